#pragma once
// The summaries under the lists of screens 1 and 4: labels in the label colour and amounts
// ("@Ez 9,999,999.99") in the value colour, at rows counted from the first row of the
// screen's frame. The screen is shown when the pen goes out of use.
#include <cstdint>
#include <string>

#include "entry/entry_context.h"
#include "util/decimal.h"

namespace entry::screens {

class SummaryPen {
 public:
  SummaryPen(const EntryContext& context, int screen);
  ~SummaryPen();
  SummaryPen(const SummaryPen&) = delete;
  SummaryPen& operator=(const SummaryPen&) = delete;

  void label(int row, int col, const std::string& cp850) const;
  void amount(int row, int col, util::Decimal value) const;

 private:
  int top_;
  std::uint8_t label_colour_, value_colour_;
};

}  // namespace entry::screens
