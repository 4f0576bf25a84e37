#pragma once
// The corrected tax of a register entry: the tax still to pay (per quota) or the refund,
// brought to today with the accumulated SELIC rate; and that rate from the monthly table.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/date.h"
#include "util/decimal.h"

namespace registry {

struct CorrectedTax {
  util::Decimal imposto;  // one quota of the tax to pay
  util::Decimal restitu;  // the refund
  util::Decimal corrigi;  // the quota or refund with the rate, in cents
};

// IMPPGRE positive: tax to pay in QTD_QUOTA quotas (one when 0); negative: a refund.
CorrectedTax correct_tax(util::Decimal imppgre, int quotas, util::Decimal rate_percent);

// One month of the monthly rate table: "YYYYMM" and the month's rate in percent.
using MonthRate = std::pair<std::string, util::Decimal>;

// The accumulated rate for an amount due on `due` and paid on `paid`, as the DARFs of
// quotas count it: 1 (the payment month) plus the rates of the months after the filing
// deadline's month of the due year up to and including the payment month. Within the
// deadline month (paid on or before the due date) the rate is 0. The months come in
// ascending order; when the deadline month is not in the table nothing is added.
util::Decimal accumulated_selic(const std::vector<MonthRate>& months, util::Date due, util::Date paid);

// The month the table must reach for the correction to be right: the month before
// today's ("YYYYMM"; January asks for December of the year before).
std::string required_selic_month(util::Date today);

}  // namespace registry
