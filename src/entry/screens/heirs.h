#pragma once
// The heirs of an estate's final declaration (sub-screen 45) and their standard shares
// copied to the assets (`ANEXHER`) in the heirs' shares table.
#include <cstdint>

#include "entry/entry_context.h"

namespace entry::screens {

constexpr int kHeirSharesSlot = 40;  // work copy of the heirs' shares table

// Every dependant becomes an heir (code 100, the CPF copied punctuated); the count.
int dependants_to_heirs();
// `ANEXHER`: each heir's share of asset row `asset_recno` added to the shares table.
void ANEXHER(std::uint32_t asset_recno);
// The shares table emptied of shares and the standard shares copied to every asset; the
// number of assets.
int transfer_standard_shares();

// Sub-screen 45: the conversion offered, the list, then the transfer offered.
void run_heirs(EntryContext& context, int top, int left, int bottom, int right);

}  // namespace entry::screens
