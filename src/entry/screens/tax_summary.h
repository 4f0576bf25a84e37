#pragma once
// Screen 7, the summary of the declaration: every line of the annual computation under the
// model the declaration uses, the model switch, the typed lines 31 and 33, the tax paid
// abroad, the number of quotas and the simulator. The computation runs on entry and after
// every field; the screen only asks and draws.
#include "entry/entry_context.h"
#include "tax/annual.h"

namespace entry::screens {

// The computation screen 7 shows: the monthly totals, then the whole annual computation.
tax::AnnualResult summary_computation(EntryContext& context);

void draw_tax_summary(EntryContext& context);
void run_tax_summary(EntryContext& context);

}  // namespace entry::screens
