#pragma once
// `FI1_T`: the income table totalled into the declaration variables — the company income
// and tax withheld of the holder and the dependants, the exempt lines (I3_nn) and the
// exclusive lines (I4_nn) that come from the rows, the accumulated income of both
// taxations, the official social security, and the exempt and exclusive grand totals.
// Run after every change of an income cell and by the full recomputation.
#include "declaration/declaration.h"
#include "declaration/row_source.h"
#include "tax/lines.h"
#include "util/decimal.h"

namespace tax {

// What the summary of the income screen shows besides the lines: the subtotals of the
// holder's and the dependants' rows.
struct IncomeTotals {
  Lines lines;                       // every variable set, with its value
  util::Decimal holder_contribution;     // I1_6 of the holder's company-income rows
  util::Decimal dependants_contribution;
  util::Decimal holder_13th;             // 13th salary of the holder's rows
  util::Decimal dependants_13th;
  util::Decimal dependants_exempt;       // exempt columns of the dependants' rows
  util::Decimal dependants_exclusive;    // exclusive columns, 13th (line 08) and line 09
  util::Decimal holder_exempt_share;     // max(0, I13_44 - dependants' exempt)
  util::Decimal holder_exclusive_share;  // max(0, I13_45 - dependants' exclusive - I4_01)
};

// Step 2 when the monthly self-employed computation is filled from detail rows (modes 1 and
// 3): the social-security payments of kind "P" summed into `CARNEINSS` (the holder's rows)
// and `CARNEDEPEN` (the dependants' rows).
Lines social_security_payments(decl::Variables& vars, decl::RowSource& rows);

IncomeTotals FI1_T(decl::Declaration& d, decl::RowSource& rows);

}  // namespace tax
