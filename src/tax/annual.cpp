#include "tax/annual.h"

#include <string>

#include "tax/balance.h"
#include "tax/constants.h"
#include "tax/income_totals.h"
#include "tax/patrimony.h"
#include "tax/progressive_tax.h"
#include "tax/quotas.h"
#include "tax/self_employed.h"
#include "util/codepage.h"
#include "util/text.h"

namespace tax {
namespace {

// Handles of the summary lines I13_01 .. I13_51, made once.
const decl::Number& L(int n) {
  // The names live in a static vector that is never changed after it is built, so the c_str each
  // handle is made from stays valid for the program's life.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 0; i <= 51; ++i) out.push_back("I13_" + util::two_digits(i));
    return out;
  }();
  static const std::vector<decl::Number> handles = [] {
    std::vector<decl::Number> out;
    out.reserve(52);
    for (int i = 0; i <= 51; ++i) out.emplace_back(names[static_cast<std::size_t>(i)].c_str());
    return out;
  }();
  // n must be 0 to 51; it is not checked.
  return handles[static_cast<std::size_t>(n)];
}

const decl::Number kI13_49{"I13_49"};
const decl::Number kI13_50{"I13_50"};
const decl::Number kI13_11T{"I13_11T"};
const decl::Number kI13_22T{"I13_22T"};
const decl::Number kDESPADRAO{"DESPADRAO"};
const decl::Number kIMPPGRE{"IMPPGRE"};
const decl::Number kIR_EXTER{"IR_EXTER"};
const decl::Number kCARNEINSS{"CARNEINSS"};
const decl::Number kCARNEDEPEN{"CARNEDEPEN"};
const decl::Text kUSAPADRAO{"USAPADRAO"};
const decl::Number kI3_04{"I3_04"};
const decl::Number kI3_04D{"I3_04D"};
const decl::Number kI3_04C{"I3_04C"};

Decimal at_least_zero(Decimal x) { return x.sign() < 0 ? Decimal() : x; }
Decimal smaller(Decimal a, Decimal b) { return a < b ? a : b; }

}  // namespace

bool uses_simplified(const decl::Variables& vars) {
  std::string model = vars[kUSAPADRAO];
  // Only a first character 'S' selects the simplified model; empty means complete.
  return !model.empty() && model[0] == 'S';
}

Lines SOMA_TRIBENAO(decl::Variables& vars) {
  Decimal exempt, exclusive;
  // I3_01 to I3_26 go into I13_44 and I4_01 to I4_12 into I13_45.
  for (int n = 1; n <= 26; ++n) exempt += vars.number("I3_" + util::two_digits(n));
  for (int n = 1; n <= 12; ++n) exclusive += vars.number("I4_" + util::two_digits(n));
  Lines lines;
  lines.set(vars, L(44), exempt);
  lines.set(vars, L(45), exclusive);
  return lines;
}

Lines capital_gains_exempt_line(decl::Variables& vars) {
  Decimal typed, carried;
  // Each part has a carried twin named with a trailing "C", for example I3_04GCPV and I3_04GCPVC.
  for (const char* part : {"I3_04GCPV", "I3_04UNIC", "I3_04REDU", "I3_04EXTR"}) {
    typed += vars.number(part);
    carried += vars.number(std::string(part) + "C");
  }
  Lines lines;
  lines.set(vars, kI3_04D, typed);
  lines.set(vars, kI3_04C, carried);
  lines.set(vars, kI3_04, typed + carried);
  return lines;
}

Lines official_social_security(decl::Declaration& d, decl::RowSource& rows) {
  // Both booklet contributions, plus the contributions of income rows of kind "J" or "D", plus the
  // servant pension found among the classified payments.
  Decimal total = d.vars[kCARNEINSS] + d.vars[kCARNEDEPEN];
  for (const IncomeRow& row : read_income(rows))
    if (row.kind == "J" || row.kind == "D") total += row.contribution;
  total += classify_payments(read_payments(rows), nullptr).servant_pension;
  Lines lines;
  lines.set(d.vars, L(9), total);
  return lines;
}

Decimal FI13_08(const decl::Variables& v) {
  return v[L(1)] + v[L(2)] + v[L(3)] + v[L(4)] + v[L(5)] + v[L(6)] + v[L(7)] + v[kI13_49] + v[kI13_50];
}

Decimal FI13_19(const decl::Variables& v) {
  Decimal total;
  for (int n = 9; n <= 18; ++n) total += v[L(n)];
  return total;
}

Decimal simplified_discount(Decimal taxable_income) {
  // A zero or negative income gets no discount; otherwise the rate's share, cut to cents, at most
  // NDESCPRAD.
  if (taxable_income.sign() <= 0) return 0;
  return smaller(cut_cents(taxable_income * kSimplifiedRate), NDESCPRAD);
}

Decimal FI13_35(const decl::Variables& v) {
  Decimal total;
  for (int n = 27; n <= 34; ++n) total += v[L(n)];
  return total;
}

ForeignCredit FI13_32(const decl::Variables& v, const std::vector<Payment>& payments, Notices* notices) {
  ForeignCredit out;
  Decimal foreign = v[kI13_49] + v[kI13_50];
  // Without income from abroad every field stays zero and no notice is told.
  if (foreign.sign() <= 0) return out;
  Decimal income = v[L(8)];
  Decimal rest = income - foreign;
  if (uses_simplified(v)) {
    // Each side takes the discount of its own income, since the discount depends on it.
    out.with_foreign = CALC_IMPOS(v, 1, at_least_zero(income - simplified_discount(income)));
    out.without_foreign = CALC_IMPOS(v, 1, at_least_zero(rest - simplified_discount(rest)));
  } else {
    // Both sides are the tax after the incentive deductions, before the tax on income
    // received accumulatedly and the domestic employer's contribution, which the income
    // from abroad does not change.
    out.with_foreign = v[L(23)];
    Decimal deductions = v[L(9)] + v[L(10)] + FI13_11(v[kI13_11T], rest) + v[L(12)] + v[L(13)] + v[L(14)] +
                         v[L(15)] + v[L(17)] + v[L(18)];
    Decimal tax = CALC_IMPOS(v, 1, at_least_zero(rest - deductions));
    out.without_foreign = at_least_zero(tax - FI13_22(tax, payments).total);
  }
  out.limit = out.with_foreign - out.without_foreign;
  // A zero or negative limit leaves the credit at zero.
  if (out.limit.sign() <= 0) return out;
  Decimal paid_abroad = at_least_zero(v[kIR_EXTER]);
  out.credit = smaller(paid_abroad, out.limit);
  if (paid_abroad > out.limit && v[L(32)] != paid_abroad)
    tell(notices, NoticeKind::kForeignTaxLimit,
         {"O imposto pago no exterior " + paid_abroad.format_br(2) + u8" não pode execeder "_cp,
          u8"a diferença entre o imposto devido com e sem esses rendimentos.     "_cp,
          "Ir devido com o Rendimento Exterior:" + out.with_foreign.format_br(2) + "     ",
          "Ir devido sem o Rendimento Exterior:" + out.without_foreign.format_br(2) + "     ",
          u8"      O limite Legal assumido é de.....:"_cp + out.limit.format_br(2)});
  return out;
}

AnnualResult annual_computation(decl::Declaration& d, decl::RowSource& rows, const ComputeOptions& options) {
  AnnualResult r;
  decl::Variables& v = d.vars;
  Lines& lines = r.lines;
  // Forced before the model is read, so final and departure declarations always take the complete
  // branch.
  if (is_final(v) || is_departure(v)) lines.set(v, kUSAPADRAO, "N");
  bool simplified = uses_simplified(v);
  std::vector<Payment> payments = read_payments(rows);
  std::vector<Person> people = read_people(rows);

  lines.merge(CALC_LEAOTOTAL(d, rows));
  lines.merge(official_social_security(d, rows));
  lines.set(v, L(8), FI13_08(v));
  Decimal income = v[L(8)];

  // Deductions of the complete model, shown in both models for the comparison.
  lines.set(v, L(11), FI13_11(v[kI13_11T], income));
  lines.set(v, L(12), FI13_12(people));
  lines.set(v, L(13), FI13_13(payments, people, &r.notices));
  lines.set(v, L(19), FI13_19(v));

  Notices tax_notices;  // a missing date is told once, however often the tax is computed
  Decimal complete_base = at_least_zero(income - v[L(19)]);
  Decimal complete_tax_on_base = CALC_IMPOS(v, 1, complete_base, &tax_notices);
  IncentiveDeduction incentives = FI13_22(complete_tax_on_base, payments);
  r.complete_tax = complete_tax_on_base - incentives.total - v[L(24)];

  Decimal discount = simplified_discount(income);
  lines.set(v, kDESPADRAO, discount);
  Decimal simplified_base = at_least_zero(income - discount);
  Decimal simplified_tax_on_base = CALC_IMPOS(v, 1, simplified_base);
  r.simplified_tax = simplified_tax_on_base;

  if (simplified) {
    lines.set(v, L(20), simplified_base);
    lines.set(v, L(21), simplified_tax_on_base);
    lines.set(v, L(22), 0);
    lines.set(v, L(23), simplified_tax_on_base);
    lines.set(v, L(26), v[L(23)] + v[L(25)]);
    if (r.simplified_tax > r.complete_tax && income.sign() > 0)
      tell(&r.notices, NoticeKind::kBetterComplete,
           {u8"  ATENÇAO!!  "_cp, u8" Melhor opção"_cp, "  Formulario ", "   Completo  "});
  } else {
    lines.set(v, L(20), complete_base);
    lines.set(v, L(21), complete_tax_on_base);
    lines.set(v, L(22), incentives.total);
    lines.set(v, L(23), complete_tax_on_base - incentives.total);
    lines.set(v, L(26), at_least_zero(v[L(23)] + v[L(25)] - v[L(24)]));
    r.payment_changes = incentives.changes;
    if (r.simplified_tax < r.complete_tax) {
      std::string text = is_final(v)       ? u8"Na declaração Final somente uma quota e completa"_cp
                         : is_departure(v) ? u8"Na declaração de Saida so uma quota e completa"_cp
                                           : u8"ATENÇÃO! É mais vantajoso usar o formulário simples"_cp;
      tell(&r.notices, NoticeKind::kBetterSimplified, {text});
    }
  }
  // The tax-table notices go first, ahead of the comparison notices.
  r.notices.insert(r.notices.begin(), tax_notices.begin(), tax_notices.end());

  lines.set(v, L(32), FI13_32(v, payments, &r.notices).credit);
  lines.set(v, L(35), FI13_35(v));
  Decimal balance = v[L(26)] - v[L(35)];
  lines.set(v, kIMPPGRE, balance);
  lines.set(v, L(36), balance.sign() > 0 ? balance : Decimal());
  lines.set(v, L(38), balance.sign() < 0 ? -balance : Decimal());
  lines.merge(SOMA_TRIBENAO(v));
  lines.merge(FQTD_QUOTA(v, options.today, &r.notices));
  // The cash of the year: the patrimonial variation, then receipts against expenses.
  lines.merge(patrimonial_variation(v, rows));
  lines.merge(VE_SALDO(v));
  if (balance_alert(v)) tell(&r.notices, NoticeKind::kCashProblem, {u8"PROBLEMA NO CAIXA!"_cp});
  return r;
}

AnnualResult whole_computation(decl::Declaration& d, decl::RowSource& rows, const ComputeOptions& options) {
  Lines before;
  // The monthly self-employed tax as the opening computes it: totals row, then the months.
  load_leao_grid_from_variables(d);
  // The totals row (2) before the months (0).
  before.merge(FDE_LEAO(d, rows, 2));
  before.merge(FDE_LEAO(d, rows, 0));
  before.merge(FI1_T(d, rows).lines);
  before.merge(capital_gains_exempt_line(d.vars));
  before.merge(SOMA_TRIBENAO(d.vars));
  Notices notices;
  before.merge(FDE_TUDO(d, rows, &notices));
  before.merge(patrimony_totals(d.vars, rows));
  AnnualResult r = annual_computation(d, rows, options);
  // The annual lines are merged after the earlier kinds' lines.
  before.merge(r.lines);
  r.lines = before;
  // The earlier kinds' notices go before the annual ones.
  r.notices.insert(r.notices.begin(), notices.begin(), notices.end());
  return r;
}

AnnualResult CSIMPLES(decl::Declaration& d, decl::RowSource& rows, const ComputeOptions& options) {
  return annual_computation(d, rows, options);
}

}  // namespace tax
