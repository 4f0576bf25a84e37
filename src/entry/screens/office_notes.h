#pragma once
// Screen 11, the office's notes on the client: the program's warnings (sub-screen 62)
// and the client's personal notes (sub-screen 63), both rows of the notes table's work
// copy. Tab on the warnings, or typing on them, moves to the personal notes; Shift-Tab on
// the notes goes back to the warnings.
#include "entry/browse.h"
#include "entry/entry_context.h"

namespace entry::screens {

const BrowseDesc& program_warnings();
const BrowseDesc& personal_notes();

void draw_office_notes(EntryContext& context);
void run_office_notes(EntryContext& context);

}  // namespace entry::screens
