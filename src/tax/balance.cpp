/*
 * Balances the year's cash. patrimonial_variation writes I10_1, I10_2 and EMPREST from the asset
 * and debt tables, and balance_parts reads them back with the summary lines, so it must run first,
 * as annual_computation does. balance_parts sorts the variables into receipts and expenses;
 * VE_SALDO sums them into RECEITA, DESPESA, SALDO and INDGAS. balance_alert judges the stored
 * result, and declaration_fee stands apart.
 */
#include "tax/balance.h"

#include "tax/annual.h"
#include "tax/patrimony.h"
#include "tax/quotas.h"

namespace tax {
namespace {

using util::Decimal;

const decl::Number kRECEITA{"RECEITA"}, kDESPESA{"DESPESA"}, kSALDO{"SALDO"}, kINDGAS{"INDGAS"},
    kINDALERTA{"INDALERTA"}, kI10_1{"I10_1"}, kI10_2{"I10_2"}, kEMPREST{"EMPREST"};
const decl::Text kSOMAG{"SOMAG"}, kSO_SIMPLES{"SO_SIMPLES"};

Decimal n(const decl::Variables& v, const char* name) { return v.number(name); }

}  // namespace

Decimal BalanceParts::receipts() const {
  return spouse + spouse_surplus + smaller_assets + loans + rural_loans + other_receipts + gains_inflow +
         exempt_reduction + suspended + taxable + exempt + exclusive + variable_income +
         (deferred_added ? deferred_gain : Decimal());
}

Decimal BalanceParts::expenses() const {
  return taxes_of_year + earlier_taxes + declared_expenses + variable_loss + keeping_assets + small_sales_loss +
         rural_loss + rural_amortisation + cost_of_assets + larger_assets + other_expenses;
}

BalanceParts balance_parts(const decl::Variables& v) {
  BalanceParts p;
  p.taxable = n(v, "I13_08");
  p.exempt = n(v, "I13_44");
  p.exclusive = n(v, "I13_45") - n(v, "I4_03") + n(v, "I13_34");
  p.variable_income = n(v, "LUCRRVA") - n(v, "I3_20");
  p.spouse = n(v, "I9_2");
  // Receipt from the spouse's balance beyond the other income, so the two spouse parts together
  // give I9_3.
  p.spouse_surplus = n(v, "I9_3") - n(v, "I9_2");
  p.loans = v[kEMPREST];
  p.rural_loans = n(v, "EMPRUR");
  p.gains_inflow = n(v, "ENTRADGP");
  p.exempt_reduction = -n(v, "ISENTNAO");
  p.smaller_assets = v[kI10_2];
  p.suspended = n(v, "EXGSUSP");
  p.other_receipts = n(v, "OUTREC");
  p.deferred_gain = n(v, "VALFUTUR");
  // rfind with position 0 only tests the first character; empty SOMAG counts as added.
  p.deferred_added = v[kSOMAG].rfind('N', 0) != 0;

  p.taxes_of_year = n(v, "I13_35") + n(v, "I13_46") + n(v, "I13_47") + n(v, "I13_48");
  p.earlier_taxes = n(v, "IMPOANTER");
  if (uses_simplified(v)) {
    p.declared_expenses = v[kSO_SIMPLES].rfind('S', 0) == 0 ? n(v, "DESPADRAO") + n(v, "DESPSIMP")
                                                : n(v, "DESPDECLA") + n(v, "I13_09") + n(v, "I13_18");
  } else {
    p.declared_expenses = n(v, "DESPDECLA") + n(v, "I13_09") + n(v, "I13_12") + n(v, "I13_18");
  }
  p.variable_loss = n(v, "PREJRVA");
  p.keeping_assets = n(v, "DESPNAO");
  p.small_sales_loss = n(v, "PREJVEN1");
  p.rural_loss = n(v, "PREJRUR");
  p.rural_amortisation = n(v, "AMORUR");
  p.cost_of_assets = n(v, "CUSTOANO") + n(v, "CUSTOANT");
  p.larger_assets = v[kI10_1];
  p.other_expenses = n(v, "OUTRDES");
  return p;
}

Lines VE_SALDO(decl::Variables& vars) {
  BalanceParts p = balance_parts(vars);
  Decimal receipts = p.receipts(), expenses = p.expenses();
  Decimal balance = receipts - expenses;
  // Read from text so the floor is exact in decimal.
  const Decimal lowest = Decimal::from_field("-99999999.99");
  if (balance < lowest) balance = lowest;
  Lines lines;
  lines.set(vars, kRECEITA, receipts);
  lines.set(vars, kDESPESA, expenses);
  lines.set(vars, kSALDO, balance);
  lines.set(vars, kINDGAS, INDGAS_of(balance, receipts));
  return lines;
}

Lines patrimonial_variation(decl::Variables& vars, decl::RowSource& rows) {
  const AssetTotals assets = asset_totals(rows);
  const DebtTotals debts = debt_totals(rows);
  const PatrimonialVariation v = FI10_1(assets.previous, assets.base, debts.previous, debts.base);
  Lines lines;
  lines.set(vars, kI10_1, v.I10_1);
  lines.set(vars, kEMPREST, v.EMPREST);
  lines.set(vars, kI10_2, v.I10_2);
  return lines;
}

bool balance_alert(const decl::Variables& vars) {
  return cash_problem(vars[kSALDO], vars[kINDGAS], vars[kINDALERTA]);
}

Decimal declaration_fee(Decimal kilobytes, Decimal minutes, Decimal per_kilobyte, Decimal per_minute,
                        Decimal minimum) {
  // 250 KB at 2 per KB and 3 minutes at 0.5 give 0.50 + 1.50 = 2.00; with a minimum of 5 the fee
  // is 5.
  Decimal fee = (kilobytes / 1000 * per_kilobyte + minutes * per_minute).round(2);
  return fee < minimum ? minimum : fee;
}

}  // namespace tax
