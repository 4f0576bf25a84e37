#pragma once
// Screen 10, the balance of receipts and expenses of the year: the receipts on the left,
// the expenses on the right, the balance and its percentage (in the alert colour when it is
// low or negative), the monthly averages, the time spent and the fee; the typed parts of
// the balance are edited here and each recomputes it, and the last field runs the
// consistency check ("S" now, "A" every time the screen opens, "N" not).
#include "entry/entry_context.h"
#include "entry/form.h"

namespace entry::screens {

const FormDesc& balance_fields();

void draw_balance_sheet(EntryContext& context);
void run_balance_sheet(EntryContext& context);

// Recomputes the patrimonial variation and the balance from the work copies and redraws
// the figures (MOS_BALAN).
void MOS_BALAN(EntryContext& context);

}  // namespace entry::screens
