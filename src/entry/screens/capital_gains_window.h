#pragma once
// The window of exempt line 04 of screen 3 ("Ganhos de capital"): the four parts of the
// exempt capital gain, each with the value informed here (typed) beside the value carried
// from the capital-gain operations, and their totals.
#include <string>
#include <vector>

#include "declaration/variables.h"
#include "entry/entry_context.h"

namespace entry::screens {

struct CapitalGainsLine {
  std::string label;     // code page 850
  std::string informed;  // the typed part's variable (I3_04GCPV ...)
  std::string carried;   // the part carried from the operations (I3_04GCPVC ...)
};
const std::vector<CapitalGainsLine>& capital_gains_lines();

// The window's rows as drawn: label, informed value and carried value, then the totals.
std::vector<std::string> capital_gains_rows(const decl::Variables& vars);

// Runs the window over screen 3; every typed part rebuilds line 04 and the exempt total.
void capital_gains_window(EntryContext& context);

}  // namespace entry::screens
