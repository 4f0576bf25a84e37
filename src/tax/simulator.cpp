#include "tax/simulator.h"

#include "tax/annual.h"
#include "tax/constants.h"
#include "tax/deductions.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"

namespace tax {
namespace {

const decl::Number kI13_11{"I13_11"};
const decl::Number kI13_11T{"I13_11T"};
const decl::Number kI13_19{"I13_19"};
const decl::Number kI13_20{"I13_20"};
const decl::Number kI13_22{"I13_22"};
const decl::Number kI13_24{"I13_24"};
const decl::Number kI13_25{"I13_25"};
const decl::Number kI13_35{"I13_35"};

Decimal at_least_zero(Decimal x) { return x.sign() < 0 ? Decimal() : x; }

// An income shown to the cent, never below the exact one (the tax only grows with the
// income, so the cent added cannot take the tax below the one sought).
Decimal up_to_cents(Decimal x) {
  Decimal cents = x.trunc(2);
  return cents < x ? cents + 0.01_dec : cents;
}

// The brackets from the highest rate down, without the exempt one.
template <typename F>
Decimal search_brackets(F candidate_for, const std::function<bool(Decimal)>& matches) {
  Decimal found;
  for (auto b = kAnnualTable.rbegin(); b != kAnnualTable.rend(); ++b) {
    if (b->rate.is_zero()) continue;
    found = candidate_for(*b);
    if (matches(found)) break;
  }
  return found;
}

SimulationAnswer refused(const std::string& text, Decimal paid) {
  SimulationAnswer a;
  a.refused = true;
  a.message = {text + " " + paid.format_br(2)};
  return a;
}

}  // namespace

SimulationAnswer simplified_income_for_balance(const decl::Variables& v, Decimal balance) {
  Decimal paid = v[kI13_35];
  if (-balance > paid) return refused(u8"O valor máximo de restituição de imposto é R$"_cp, paid);
  Decimal target = balance + paid;
  SimulationAnswer a;
  // From the tax at which the discount reaches its limit on, the discount is fixed.
  Decimal limit_income = NDESCPRAD / kSimplifiedRate;
  if (target >= CALC_IMPOS(v, 1, limit_income - NDESCPRAD)) {
    Decimal top_rate = kAnnualTable.back().rate;
    a.value = up_to_cents((target + kAnnualTable.back().deduction + NDESCPRAD * top_rate) / top_rate);
    return a;
  }
  Decimal share = 1 - kSimplifiedRate;
  a.value = search_brackets(
      [&](const Bracket& b) { return (target + b.deduction) / (share * b.rate); },
      [&](Decimal income) { return CALC_IMPOS(v, 1, income - simplified_discount(income)) == target; });
  a.value = up_to_cents(a.value);
  return a;
}

Decimal complete_balance_with_deduction(const decl::Variables& v, const std::vector<Payment>& payments,
                                        Decimal extra_deduction) {
  Decimal tax = CALC_IMPOS(v, 1, at_least_zero(v[kI13_20] - extra_deduction));
  return tax - FI13_22(tax, payments).total - v[kI13_35] + v[kI13_25];
}

SimulationAnswer complete_income_for_balance(const decl::Variables& v, Decimal balance) {
  Decimal paid = v[kI13_35];
  if (-balance > paid) return refused(u8"O valor máximo da restituição de imposto é R$"_cp, paid);
  Decimal target = balance + v[kI13_22] + v[kI13_24] - v[kI13_25] + paid;
  bool with_pension = v[kI13_11].sign() > 0;
  Decimal fixed = v[kI13_19] - (with_pension ? v[kI13_11] : Decimal());
  Decimal pension = with_pension ? v[kI13_11] : Decimal();
  SimulationAnswer a;
  // The pension deduction depends on the income found: search again until it settles.
  for (int round = 0; round < 20; ++round) {
    Decimal deductions = fixed + pension;
    a.value = search_brackets(
        [&](const Bracket& b) { return (target + b.deduction + deductions * b.rate) / b.rate; },
        [&](Decimal income) { return CALC_IMPOS(v, 1, at_least_zero(income - deductions)) == target; });
    a.value = up_to_cents(a.value);
    if (!with_pension) break;
    Decimal next = FI13_11(v[kI13_11T], a.value);
    if (next == pension) break;
    pension = next;
  }
  return a;
}

}  // namespace tax
