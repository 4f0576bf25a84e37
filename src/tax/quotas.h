#pragma once
// The balance after the computation: the quotas of the tax to pay, the automatic debit of a
// single quota, whether there is a refund, and the effective rate.
#include <string>

#include "declaration/variables.h"
#include "tax/lines.h"
#include "tax/notices.h"

namespace tax {

// The most quotas a tax to pay allows: one per 50.00, from 1 to 8.
int maximum_quotas(util::Decimal tax_to_pay);

// `FQTD_QUOTA`: the number of quotas (a typed number within the maximum stays) and the
// value of one quota (`FPARCELA`). A final or departure declaration is paid in one quota.
// `today` ("YYYYMMDD", empty for the machine's date) decides the automatic debit of a
// single quota.
Lines FQTD_QUOTA(decl::Variables& vars, const std::string& today, Notices* notices);
// `FPARCELA`: the value of one quota, cut to cents.
util::Decimal FPARCELA(const decl::Variables& vars);

// With one quota, automatic debit may be chosen only up to DDIADEBA, unless the declaration
// was delivered by then: otherwise it is cleared.
void single_quota_debit_rule(decl::Variables& vars, const std::string& today);

// `TEM_RESTI`: kind 1 there is a refund; kind 2 a refund and a bank to receive it.
bool TEM_RESTI(const decl::Variables& vars, int kind);

// The effective rate: the tax due over the taxable income, as a percentage cut to two
// decimals; `none` when nothing is due and nothing was paid (shown "Zero").
struct EffectiveRate {
  util::Decimal percent;
  bool none = false;
  std::string balance_label;  // "Imposto a PAGAR", "Imposto a Restituir" or "Sem saldo de Imposto"
};
EffectiveRate effective_rate(const decl::Variables& vars);

// `INDGAS`: the balance of receipts and expenses as a percentage of the receipts, rounded
// to two decimals and kept between −99.99 and 999 (0 without receipts); `cash_problem` is
// true when the balance is not positive or the percentage is below `INDALERTA`.
util::Decimal INDGAS_of(util::Decimal balance, util::Decimal receipts);
bool cash_problem(util::Decimal balance, util::Decimal indgas, util::Decimal alert_percent);

// True when the model may be switched; false for final and departure declarations, with
// the reason in `why`.
bool MUDA_allowed(const decl::Variables& vars, std::string* why);

}  // namespace tax
