#pragma once
// The balance of receipts and expenses of the year: can the declared income, loans and
// the fall of the assets explain the declared expenses, taxes and the growth of the assets?
#include "declaration/row_source.h"
#include "declaration/variables.h"
#include "tax/lines.h"

namespace tax {

// `VE_SALDO`: RECEITA, DESPESA, SALDO (kept at −99,999,999.99 at least) and INDGAS, the
// balance as a percentage of the receipts (−99.99 … 999).
Lines VE_SALDO(decl::Variables& vars);

// The parts screen 10 shows, each as VE_SALDO adds it up.
struct BalanceParts {
  util::Decimal taxable, exempt, exclusive, variable_income, spouse, spouse_surplus, loans, rural_loans,
      gains_inflow, exempt_reduction, smaller_assets, suspended, other_receipts, deferred_gain;
  bool deferred_added = false;
  util::Decimal taxes_of_year, earlier_taxes, declared_expenses, variable_loss, keeping_assets, small_sales_loss,
      rural_loss, rural_amortisation, cost_of_assets, larger_assets, other_expenses;
  util::Decimal receipts() const;
  util::Decimal expenses() const;
};
BalanceParts balance_parts(const decl::Variables& vars);

// The patrimonial variation of the assets (table 04) and debts (table 05) of both years
// stored for the balance: I10_1 the growth, I10_2 the fall, EMPREST the loans that explain
// a growth (`FI10_1`).
Lines patrimonial_variation(decl::Variables& vars, decl::RowSource& rows);

// Whether the balance is shown in the alert colour: not positive, or INDGAS below INDALERTA.
bool balance_alert(const decl::Variables& vars);

// The fee of a declaration: KB / 1000 × the price per KB + minutes × the price per minute,
// rounded to cents, at least the minimum fee.
util::Decimal declaration_fee(util::Decimal kilobytes, util::Decimal minutes, util::Decimal per_kilobyte,
                              util::Decimal per_minute, util::Decimal minimum);

}  // namespace tax
