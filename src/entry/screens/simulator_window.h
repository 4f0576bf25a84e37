#pragma once
// The simulator of the summary screen (`SIMUL`): in the simplified model a box on the
// screen itself (a desired balance gives the taxable income needed), in the complete
// model a window (an extra deduction gives the balance; a desired balance gives the
// income). The arithmetic is the tax computation's; these ask and show.
#include "entry/entry_context.h"

namespace entry::screens {

// Simplified box: the balance typed in VALSIMUL gives the income, shown at (row, col). A
// refund larger than the tax paid is refused with its message (false keeps the cursor).
bool simplified_simulation(EntryContext& context, int row, int col);

// Complete model: the "Simulador" window, read until Esc.
void complete_simulator(EntryContext& context);

}  // namespace entry::screens
