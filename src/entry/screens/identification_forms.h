#pragma once
// The forms of screen 5 that complete the identification: the spouse (sub-screen 56),
// the estate (57) and the departure (58).
#include "entry/entry_context.h"

namespace entry::screens {

// Runs the form of the current sub-screen (OPCIR_1); false for a sub-screen that is not one
// of these three.
bool run_identification_form(EntryContext& context);

}  // namespace entry::screens
