#pragma once
// Screen 4: the dependants (sub-screen 41), the alimony beneficiaries (42), the payments
// and donations (43) and the heirs of an estate (45), one list at a time.
#include "entry/entry_context.h"

namespace entry::screens {

void draw_people_screen(EntryContext& context);
void run_people_screen(EntryContext& context);

// After the dependants' list: the rows of the monthly self-employed table that belong to
// a CPF no longer among the people are deleted; the number of dependants.
int after_dependants(EntryContext& context);

}  // namespace entry::screens
