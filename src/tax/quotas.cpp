/*
 * Works out how the final balance is paid or refunded. FQTD_QUOTA reads the tax to pay and fixes
 * the quota count: within maximum_quotas, or one quota for final and departure declarations. It
 * then applies the automatic-debit rule and stores the FPARCELA quota value, recording each step
 * in Lines. The other functions decide whether there is a refund, compute the effective rate and
 * the INDGAS cash percentage, and say whether the model may be switched.
 */
#include "tax/quotas.h"

#include "tax/constants.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"
#include "util/date.h"

namespace tax {
namespace {

using util::Decimal;

const decl::Number kI13_08{"I13_08"};
const decl::Number kI13_35{"I13_35"};
const decl::Number kI13_36{"I13_36"};
const decl::Number kI13_37{"I13_37"};
const decl::Number kI13_38{"I13_38"};
const decl::Number kQTD_QUOTA{"QTD_QUOTA"};
const decl::Text kDEBITAUT{"DEBITAUT"};
const decl::Text kBANCO{"BANCO"};
const decl::Date kDENTREGA{"DENTREGA"};

std::string today_or(const std::string& today) {
  // An empty value is replaced by the machine's date in DTOS form, so it can be compared as a
  // string with DDIADEBA below.
  return today.empty() ? util::DTOS(util::Date::today()) : today;
}

}  // namespace

int maximum_quotas(Decimal tax_to_pay) {
  if (tax_to_pay.sign() <= 0) return 0;
  // The count is the tax over the minimum quota, kept between 1 and kMaximumQuotas; a tax smaller
  // than one minimum quota still gets 1.
  std::int64_t by_minimum = (tax_to_pay / kMinimumQuota).to_int();
  if (by_minimum < 1) return 1;
  return by_minimum > kMaximumQuotas ? kMaximumQuotas : static_cast<int>(by_minimum);
}

Decimal FPARCELA(const decl::Variables& vars) {
  std::int64_t quotas = vars[kQTD_QUOTA].to_int();
  if (quotas <= 0) return 0;
  // A zero or negative quota count gives 0. Otherwise, 100.00 in 3 quotas gives 33.3333, cut to
  // 33.33.
  return cut_cents(vars[kI13_36] / Decimal(quotas));
}

void single_quota_debit_rule(decl::Variables& vars, const std::string& today) {
  // Acts only on one quota with a DEBITAUT starting with 'S'. Dates are compared as YYYYMMDD text,
  // where a later date sorts higher.
  if (vars[kQTD_QUOTA] != 1 || vars[kDEBITAUT].rfind("S", 0) != 0) return;
  if (today_or(today) <= DDIADEBA) return;
  std::string delivered = vars[kDENTREGA];
  // A declaration delivered on or before DDIADEBA keeps the debit even when today is later.
  if (!delivered.empty() && delivered <= DDIADEBA) return;
  vars.set(kDEBITAUT, "N");
}

Lines FQTD_QUOTA(decl::Variables& vars, const std::string& today, Notices* notices) {
  Lines lines;
  Decimal to_pay = vars[kI13_36];
  // With nothing to pay: zero quotas, zero quota value and no debit.
  if (to_pay.sign() <= 0) {
    lines.set(vars, kQTD_QUOTA, 0);
    lines.set(vars, kI13_37, 0);
    lines.set(vars, kDEBITAUT, "N");
    return lines;
  }
  int maximum = maximum_quotas(to_pay);
  bool single = is_final(vars) || is_departure(vars);
  std::int64_t typed = vars[kQTD_QUOTA].to_int();
  std::int64_t quotas = typed;
  if (single) {
    // Only a final declaration with more than one quota typed gets the notice; a departure is set
    // to one quota without one.
    if (typed > 1 && is_final(vars))
      tell(notices, NoticeKind::kSingleQuota,
           {u8" ATENÇÃO! Não é permitido o"_cp, u8"parcelamento em declaração final"_cp});
    quotas = 1;
  } else if (typed <= 0 || typed > maximum) {
    quotas = maximum;
    if (quotas == 1) lines.set(vars, kDEBITAUT, "N");
  }
  lines.set(vars, kQTD_QUOTA, Decimal(quotas));
  // The debit rule reads QTD_QUOTA, so it must run after the count is stored. DEBITAUT is then
  // recorded with whatever value the rule left.
  single_quota_debit_rule(vars, today);
  lines.set(vars, kDEBITAUT, vars[kDEBITAUT]);
  lines.set(vars, kI13_37, FPARCELA(vars));
  return lines;
}

bool TEM_RESTI(const decl::Variables& vars, int kind) {
  bool refund = vars[kI13_38].sign() > 0;
  // Kind 2 also needs a BANCO field with at least one non-space character.
  if (kind == 2) return refund && vars[kBANCO].find_first_not_of(' ') != std::string::npos;
  return refund;
}

EffectiveRate effective_rate(const decl::Variables& vars) {
  EffectiveRate out;
  Decimal income = vars[kI13_08], paid = vars[kI13_35], to_pay = vars[kI13_36], refund = vars[kI13_38];
  Decimal due;
  if (to_pay.sign() > 0) {
    due = to_pay + paid;
    out.balance_label = "Imposto a PAGAR";
  } else if (refund.sign() > 0) {
    due = paid - refund;  // all of it refunded: nothing was due
    out.balance_label = "Imposto a Restituir";
  } else {
    due = paid;
    out.balance_label = "Sem saldo de Imposto";
    out.none = paid.is_zero();
  }
  out.percent = util::DESPREZA(due / income * 100, 15, 2);  // a zero income gives 0
  return out;
}

Decimal INDGAS_of(Decimal balance, Decimal receipts) {
  if (receipts.is_zero()) return 0;
  Decimal percent = (balance / receipts * 100).round(2);
  // Example: balance 50 on receipts 200 gives 25.00; balance -300 on receipts 200 gives -150,
  // clamped to -99.99.
  if (percent < -99.99_dec) return -99.99_dec;
  if (percent > 999_dec) return 999_dec;
  return percent;
}

bool cash_problem(Decimal balance, Decimal indgas, Decimal alert_percent) {
  return balance.sign() <= 0 || indgas < alert_percent;
}

bool MUDA_allowed(const decl::Variables& vars, std::string* why) {
  if (is_final(vars)) {
    if (why) *why = u8"A declaração final de espólio só pode ser uma completa"_cp;
    return false;
  }
  if (is_departure(vars)) {
    if (why) *why = u8"A declaração de saída definitiva só pode ser uma completa"_cp;
    return false;
  }
  return true;
}

}  // namespace tax
