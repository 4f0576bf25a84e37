#pragma once
// Screen 6, the identification of the taxpayer: rural activity, name, birth date, voter
// title, spouse or partner, rectification and receipts, the bank account of the refund or
// of the automatic debit, the address in Brazil or abroad, phones, e-mail, the nature of
// the occupation and the main occupation. One form over the declaration variables.
#include "entry/entry_context.h"

namespace entry::screens {

void draw_identification(EntryContext& context);
void run_identification(EntryContext& context);

}  // namespace entry::screens
