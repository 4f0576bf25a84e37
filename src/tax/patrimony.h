#pragma once
// The statement of assets and debts: the totals of the two lists for the end of the
// previous and of the base year, and the patrimonial variation between them.
#include "declaration/declaration.h"
#include "declaration/row_source.h"
#include "tax/lines.h"

namespace tax {

using util::Decimal;

struct AssetTotals {
  Decimal previous;  // I13_39: values on 31 December of the previous year
  Decimal base;      // I13_40: values on 31 December of the base year
  Decimal original;  // the previous-year values as last year's declaration gave them
};

struct DebtTotals {
  Decimal previous;  // I13_41
  Decimal base;      // I13_42
  Decimal original;  // the previous-year balances as last year's declaration gave them
  Decimal paid;      // I13_51: paid in the base year
  Decimal amortisation() const { return previous - base; }
};

// Sums of the assets (table 04) and of the debts (table 05) of the declaration.
AssetTotals asset_totals(decl::RowSource& rows);
DebtTotals debt_totals(decl::RowSource& rows);

// `FI7_T` and `FI8_T`: the totals computed and stored in I13_39, I13_40 / I13_41, I13_42,
// I13_51.
Lines FI7_T(decl::Variables& vars, decl::RowSource& rows, AssetTotals* totals = nullptr);
Lines FI8_T(decl::Variables& vars, decl::RowSource& rows, DebtTotals* totals = nullptr);

struct PatrimonialVariation {
  Decimal variation;  // (A1 + D0) - (A0 + D1)
  Decimal I10_1;      // the variation when positive
  Decimal EMPREST;    // debts grown beyond the assets
  Decimal I10_2;      // assets that went down
};

// `FI10_1` over the asset totals A0, A1 and the debt totals D0, D1 of the previous and
// the base year.
PatrimonialVariation FI10_1(Decimal A0, Decimal A1, Decimal D0, Decimal D1);

// Both lists' totals and the patrimonial variation's EMPREST, as the batch recomputation
// and the screens store them.
Lines patrimony_totals(decl::Variables& vars, decl::RowSource& rows);

}  // namespace tax
