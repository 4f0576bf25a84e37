#pragma once
// The heirs of an estate's final declaration (sub-screen 45) and their standard shares
// copied to the assets (`ANEXHER`) in the heirs' shares table. The same table holds the
// parcels of sold properties: rows that name no heir.
#include <cstdint>
#include <string>

#include "declaration/variables.h"
#include "entry/entry_context.h"
#include "store/table.h"

namespace entry::screens {

constexpr int kHeirSharesSlot = 40;  // work copy of the heirs' shares table

// Every dependant becomes an heir (code 100, the CPF copied punctuated); the count.
int dependants_to_heirs();
// The partilha date a share row carries: the decision date of a judicial partilha, the
// deed date otherwise ("YYYYMMDD" or "").
std::string share_date(const decl::Variables& vars);
// Whether a row of the shares table is a parcel of a sold property (it names no heir).
bool is_parcel(const store::Table& row);
// Whether the asset numbered `asset_number` has share rows.
bool has_shares(int asset_number);
// `ANEXHER`: each heir's share of asset row `asset_recno` added to the shares table; with
// `only_when_none` only when the asset has no share rows yet. Whether rows were added.
bool ANEXHER(const decl::Variables& vars, std::uint32_t asset_recno, bool only_when_none = false);
// The shares table emptied of shares (the parcels stay) and the standard shares copied
// to every asset; the number of assets.
int transfer_standard_shares(const decl::Variables& vars);

// Sub-screen 45: the conversion offered, the list, then the transfer offered.
void run_heirs(EntryContext& context, int top, int left, int bottom, int right);

}  // namespace entry::screens
