#pragma once
// The assets and rights (sub-screen 51, upper half) and the debts and liens (lower half):
// their columns, per-column checks and totals. The headings of the value columns follow
// the kind of declaration (an estate's final declaration, a departure).
#include "declaration/variables.h"
#include "entry/browse.h"

namespace entry::screens {

constexpr int kDebtsSlot = 25;  // work copy of the debts table

BrowseDesc assets_list(const decl::Variables& vars);
BrowseDesc debts_list(const decl::Variables& vars);

// The asset groups: "01 - Bens Imóveis" ...; the name of one group ("" when invalid).
const std::vector<std::string>& asset_groups();
std::string group_name(int group);

// Items shown to the user (I7_1 / I8_1) renumbered 1, 2, 3 ... in line order, and the
// totals recomputed (`FI7_T`, `FI8_T`).
void after_asset_change(EntryContext& context);
void after_debt_change(EntryContext& context);

}  // namespace entry::screens
