/*
 * Turns a signed amount into one quota of tax or a refund, each scaled by 1 + rate/100. Also sums
 * a monthly rate table between two months keyed "YYYYMM".
 */
#include "register/corrected_tax.h"

#include <cstdio>

namespace registry {
namespace {

std::string month_key(int year, int month) {
  char buf[32];
  // Zero padding makes string order match month order, which the comparisons below rely on.
  std::snprintf(buf, sizeof buf, "%04d%02d", year, month);
  return buf;
}

}  // namespace

CorrectedTax correct_tax(util::Decimal imppgre, int quotas, util::Decimal rate_percent) {
  CorrectedTax r;
  util::Decimal factor = util::Decimal(1) + rate_percent / util::Decimal(100);
  if (imppgre.sign() < 0) {
    r.restitu = -imppgre;
    r.corrigi = (r.restitu * factor).round(2);
  } else if (imppgre.sign() > 0) {
    // Quotas of 0 or less count as one; 1000 in 3 quotas at rate 2 gives 333.33, corrected to
    // 340.00.
    r.imposto = (imppgre / util::Decimal(quotas <= 0 ? 1 : quotas)).round(2);
    r.corrigi = (r.imposto * factor).round(2);
  }
  return r;
}

util::Decimal accumulated_selic(const std::vector<MonthRate>& months, util::Date due, util::Date paid) {
  std::string start = month_key(due.year(), due.month());
  std::string end = month_key(paid.year(), paid.month());
  if (start >= end && due.year() == paid.year() && paid <= due) return util::Decimal(0);
  util::Decimal rate(1);
  bool after_start = false;
  for (const auto& [month, value] : months) {
    // The start month itself is skipped. If it is missing, the result stays 1; if end is missing,
    // every later month is added.
    if (!after_start) {
      after_start = month == start;
      continue;
    }
    rate += value;
    if (month == end) break;
  }
  return rate;
}

std::string required_selic_month(util::Date today) {
  int year = today.year(), month = today.month() - 1;
  if (month == 0) {
    month = 12;
    --year;
  }
  return month_key(year, month);
}

}  // namespace registry
