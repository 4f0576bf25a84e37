#pragma once
// Screen 5 (sub-screen 51): the assets above and the debts below, Tab alternating between
// them; screens 22 (Alt-Z) and 23 (Alt-X): one of the two lists on the whole screen.
#include "entry/entry_context.h"

namespace entry::screens {

void draw_patrimony_screen(EntryContext& context);
void run_patrimony_screen(EntryContext& context);
void draw_patrimony_zoom(EntryContext& context);
void run_patrimony_zoom(EntryContext& context);

// The totals of both lists recomputed into the declaration.
void recompute_patrimony(EntryContext& context);

}  // namespace entry::screens
