#pragma once
// Payments and donations (sub-screen 43): the beneficiary, the payment code, the number of
// the dependant or alimony beneficiary the payment refers to (0 the holder), the
// beneficiary's CPF/CNPJ/NIT, the amount paid with its monthly companions, the part not
// deductible and a description; under the list, the summary of the payments.
#include "entry/browse.h"

namespace entry::screens {

constexpr int kPaymentsSlot = 26;  // work copy of the payments table

const BrowseDesc& payments_list();

// Sub-screen 43: the summary of the payments drawn under the list (its last three rows), then
// the list. Returns the key that ended the list.
int run_payments(EntryContext& context, int top, int left, int bottom, int right);

// `FI1_T` mode 4: the totals recomputed (income totals and the payments' classification) and
// the summary drawn: `I13_09`, `I13_31`, `I13_32`, `I13_47` and `I13_14D` at row 21.
void refresh_payments_summary(EntryContext& context);
void draw_payments_summary(const EntryContext& context);

}  // namespace entry::screens
