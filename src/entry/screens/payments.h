#pragma once
// Payments and donations (sub-screen 43): the beneficiary, the payment code, the number of
// the dependant or alimony beneficiary the payment refers to (0 the holder), the
// beneficiary's CPF/CNPJ/NIT, the amount paid with its monthly companions, the part not
// deductible and a description.
#include "entry/browse.h"

namespace entry::screens {

constexpr int kPaymentsSlot = 26;  // work copy of the payments table

const BrowseDesc& payments_list();

}  // namespace entry::screens
