/*
 * Sums the asset and debt tables row by row into previous-year and base-year totals and writes
 * them to the I13 lines. It also derives the patrimonial variation, split into I10_1, EMPREST and
 * I10_2. patrimony_totals runs the two list totals, merges their Lines and then stores only
 * EMPREST from the variation.
 */
#include "tax/patrimony.h"

#include "store/table.h"

namespace tax {
namespace {

const decl::Number kI13_39{"I13_39"};
const decl::Number kI13_40{"I13_40"};
const decl::Number kI13_41{"I13_41"};
const decl::Number kI13_42{"I13_42"};
const decl::Number kI13_51{"I13_51"};
const decl::Number kEMPREST{"EMPREST"};

constexpr int kAssetsTable = 4;
constexpr int kDebtsTable = 5;

Decimal field(const store::Table& t, const char* name) { return Decimal::from_field(t.get_decimal(name)); }
Decimal at_least_zero(Decimal x) { return x.sign() < 0 ? Decimal() : x; }

}  // namespace

AssetTotals asset_totals(decl::RowSource& rows) {
  AssetTotals totals;
  // Each stored row adds its fields to the running totals; with no rows every total stays
  // default-constructed.
  rows.for_each_row(kAssetsTable, [&](const store::Table& t) {
    totals.previous += field(t, "I7_3");
    totals.base += field(t, "I7_4");
    totals.original += field(t, "I7_9");
  });
  return totals;
}

DebtTotals debt_totals(decl::RowSource& rows) {
  DebtTotals totals;
  rows.for_each_row(kDebtsTable, [&](const store::Table& t) {
    totals.previous += field(t, "I8_3");
    totals.base += field(t, "I8_4");
    totals.original += field(t, "I8_6");
    totals.paid += field(t, "I8_7");
  });
  return totals;
}

Lines FI7_T(decl::Variables& vars, decl::RowSource& rows, AssetTotals* totals) {
  AssetTotals t = asset_totals(rows);
  Lines lines;
  lines.set(vars, kI13_39, t.previous);
  lines.set(vars, kI13_40, t.base);
  // Totals are copied out only when asked, so patrimony_totals can reuse them without reading the
  // rows a second time.
  if (totals != nullptr) *totals = t;
  return lines;
}

Lines FI8_T(decl::Variables& vars, decl::RowSource& rows, DebtTotals* totals) {
  DebtTotals t = debt_totals(rows);
  Lines lines;
  lines.set(vars, kI13_41, t.previous);
  lines.set(vars, kI13_42, t.base);
  lines.set(vars, kI13_51, t.paid);
  if (totals != nullptr) *totals = t;
  return lines;
}

PatrimonialVariation FI10_1(Decimal A0, Decimal A1, Decimal D0, Decimal D1) {
  PatrimonialVariation v;
  // Example: A0 100, A1 150, D0 20, D1 30 gives (150 + 20) - (100 + 30) = 40.
  v.variation = (A1 + D0) - (A0 + D1);
  v.I10_1 = at_least_zero(v.variation);
  const Decimal assets_change = A1 - A0, debts_change = D1 - D0;
  // Branches on the sign of each change. Assets +50 and debts +80 gives EMPREST 30. Assets -40 and
  // debts +10 gives EMPREST 10 and I10_2 40. Assets -40 and debts -10 gives I10_2 30. Assets
  // rising while debts fall matches no branch, and both fields stay at their defaults.
  if (assets_change.sign() >= 0 && debts_change.sign() >= 0) {
    v.EMPREST = at_least_zero(debts_change - assets_change);
  } else if (assets_change.sign() < 0 && debts_change.sign() >= 0) {
    v.EMPREST = debts_change;
    v.I10_2 = -assets_change;
  } else if (assets_change.sign() < 0 && debts_change.sign() < 0) {
    v.I10_2 = at_least_zero(-assets_change + debts_change);
  }
  return v;
}

Lines patrimony_totals(decl::Variables& vars, decl::RowSource& rows) {
  AssetTotals assets;
  DebtTotals debts;
  Lines lines = FI7_T(vars, rows, &assets);
  lines.merge(FI8_T(vars, rows, &debts));
  // FI10_1 takes the asset pair and then the debt pair, each as previous before base.
  PatrimonialVariation v = FI10_1(assets.previous, assets.base, debts.previous, debts.base);
  lines.set(vars, kEMPREST, v.EMPREST);
  return lines;
}

}  // namespace tax
