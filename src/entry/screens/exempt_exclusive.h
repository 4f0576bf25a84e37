#pragma once
// Screen 3: the summary lines of exempt and non-taxable income (sub-screen 31) and of
// income taxed exclusively at source (sub-screen 32). Most lines are totals of the income
// rows (screen 1); the few typed here recompute the totals as they are left.
#include "entry/entry_context.h"
#include "entry/form.h"

namespace entry::screens {

const FormDesc& exempt_income_form();
const FormDesc& exclusive_income_form();

void draw_exempt_exclusive(EntryContext& context);
void run_exempt_exclusive(EntryContext& context);

}  // namespace entry::screens
