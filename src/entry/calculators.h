#pragma once
// Alt-K and the menu's calculator item: the system's own calculator program. (Alt-S, the
// pop-up calculator over the current field, is the context's default calculator.)
#include <string>
#include <vector>

#include "entry/entry_context.h"

namespace entry {

// The calculator programs tried in turn.
const std::vector<std::string>& system_calculator_programs();
// Starts the first of `programs` that can be started (no wait); false when none could,
// after telling the user.
bool start_system_calculator(const std::vector<std::string>& programs = system_calculator_programs());

// Installs the system calculator in the context's system_calculator service.
void install_calculators(EntryContext& context);

}  // namespace entry
