#pragma once
// The calculators of the open declaration: the pop-up calculator over the current entry
// field (Alt-S, CHAMA_CALC) and the system's own calculator program (Alt-K).
#include <optional>
#include <string>
#include <vector>

#include "entry/entry_context.h"

namespace entry {

// CHAMA_CALC: the calculator window at LCAL/CCAL (which follow its moves); a result
// confirmed with Ctrl-Enter, or nothing. The display mask it ended with is left in
// context.calculator_mask for a text field.
std::optional<util::Decimal> CHAMA_CALC(EntryContext& context);

// The calculator programs tried in turn for Alt-K.
const std::vector<std::string>& system_calculator_programs();
// Starts the first of `programs` that can be started (no wait); false when none could,
// after telling the user.
bool start_system_calculator(const std::vector<std::string>& programs = system_calculator_programs());

// Installs both in the context's calculator and system_calculator services; the window
// position starts at row 5, column 10 when the declaration has none yet.
void install_calculators(EntryContext& context);

}  // namespace entry
