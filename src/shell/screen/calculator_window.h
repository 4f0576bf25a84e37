#pragma once
// The pop-up calculator drawn in a text window over the current screen.
#include <string>

#include "util/calculator.h"

namespace shell {

struct CalculatorOutcome {
  bool confirmed = false;  // Ctrl-Enter without a division by zero
  util::Decimal result;    // RESULT
  std::string mask;        // PIC_USU: the display mask at the end
  int top = 0, left = 0;   // where the window was left (LCAL, CCAL)
};

// `CALCULADORA(window, top, left)`: top at most 11 and left at most 48 so that the 14 × 26
// window stays on the screen.
CalculatorOutcome CALCULADORA(int window = 9, int top = 11, int left = 11);

// What a confirmed result makes of a text field: its own text without trailing blanks,
// a blank and the result with the mask (blanks trimmed), cut or padded to the width.
std::string calculator_text_for_field(const std::string& field_text, int width, util::Decimal result,
                                      const std::string& mask);

}  // namespace shell
