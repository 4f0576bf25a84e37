#pragma once
// `CALC(kind, show)`: the recomputation every screen calls after an edit. It computes,
// stores the results in the declaration and, for the incentive limits, rewrites the
// non-deductible parts in the work copy of the payments. Drawing is the caller's: with
// `show` the screen draws the returned lines and notices.
//   1 the monthly self-employed tax with its totals row rebuilt from the detail rows, 2 the
//   same without rebuilding (both give the year's totals), 3 exempt and exclusive totals, 4 payment classification, 5 exempt capital-gains line,
//   6 official social security, 7 the whole annual computation.
// A screen that shows the grid rebuilds every row itself (FDE_LEAO with show 1).
#include "declaration/declaration.h"
#include "declaration/row_source.h"
#include "tax/annual.h"

namespace tax {

AnnualResult CALC(decl::Declaration& d, decl::RowSource& rows, int kind, const ComputeOptions& options = {});

// Writes the non-deductible parts the limits gave into the open work copy of the payments
// (slot 26). Returns false when the copy is not open.
bool write_payment_changes(const std::vector<RowChange>& changes);

}  // namespace tax
