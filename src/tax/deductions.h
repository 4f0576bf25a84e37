#pragma once
// The deductions and their legal limits: the classification of the payments into the
// deduction totals, private pension, dependants, education per person, the incentive
// deductions with their rooms, and the room left for a direct donation.
#include <cstdint>
#include <vector>

#include "declaration/declaration.h"
#include "tax/declaration_rows.h"
#include "tax/lines.h"
#include "tax/notices.h"

namespace tax {

// The payments by kind (`FDE_TUDO`).
struct PaymentTotals {
  Decimal education_paid;           // I13_13T: codes 1, 2
  Decimal medical;                  // I13_14: codes 8..26, paid less reimbursed
  Decimal reimbursed;               // I13_14D
  Decimal alimony_court;            // I13_15: codes 30, 31
  Decimal alimony_deed;             // I13_16: codes 33, 34
  Decimal private_pension_paid;     // I13_11T: codes 36, 37 (beyond the sponsor's), 38
  Decimal servant_pension;          // official part of code 37 (enters I13_09)
  Decimal children_fund_direct;     // I13_22C: code 39
  Decimal incentive_year;           // I13_22T: codes 40..44
  Decimal health_projects;          // I13_22P: codes 45, 46
  Decimal expenses;                 // DESPDECLA: every payment but 91..97
  Decimal non_deductible_expenses;  // DESPSIMP: 51..99 but 91..97
};
PaymentTotals classify_payments(const std::vector<Payment>& payments, Notices* notices);

// The part of a payment that counts: paid less the non-deductible part. A non-deductible
// part above the paid amount cannot be typed; stored, it is taken as 0.
Decimal net_of(const Payment& p);

// Kind 4 of the recomputation: classifies and stores the totals.
Lines FDE_TUDO(decl::Declaration& d, decl::RowSource& rows, Notices* notices);

// `FI13_11`: private pension after its limit (12 % of I13_08, cut to cents).
Decimal FI13_11(Decimal private_pension_paid, Decimal taxable_income);
// `FI13_12`: NVALDEPANO per dependant.
Decimal FI13_12(const std::vector<Person>& people);
// `FI13_13`: education, capped per person after each addition. Payments for a number that
// is not in the list of people are left out and reported.
Decimal FI13_13(const std::vector<Payment>& payments, const std::vector<Person>& people, Notices* notices);

// The non-deductible part an incentive limit gives a payment row.
struct RowChange {
  std::uint32_t recno = 0;
  Decimal non_deductible;
};

struct IncentiveDeduction {
  Decimal total;                  // I13_22 (at most the tax on the base)
  std::vector<RowChange> changes;  // rows whose non-deductible part the limits changed
};
// `FI13_22`, complete model: walks the donations with their rooms, in this order: the year's
// donations (codes 40..44) and then the direct donations (39, 49) share 6 % of the tax on
// the base, each direct donation also within 3 % per fund; codes 45 and 46 each have a room
// of 1 %. Payments walk in table order.
IncentiveDeduction FI13_22(Decimal tax_on_base, const std::vector<Payment>& payments);

// `LIMDOA`: the room left for a direct donation made in the declaration; kind 1 the
// children's fund, 2 the elderly fund.
Decimal LIMDOA(int kind, Decimal tax_on_base, const std::vector<Payment>& payments);
// `VELIMD`: a donated value is accepted when it is not above the room rounded to cents.
bool VELIMD(Decimal value, Decimal room);

// `FI7_13`: the non-deductible part of an education payment (codes 1 to 6): what is above
// the yearly limit per person; other codes keep theirs.
Decimal FI7_13(int code, Decimal paid, Decimal current_non_deductible);

// `FCONFNDEDU`: the non-deductible part typed for a payment, as it stands after the checks
// of its code; `message` receives what the user is told (empty when nothing).
Decimal FCONFNDEDU(int code, Decimal paid, Decimal typed, std::vector<std::string>* message);
// `FDOAPAG`: what the user is told when the paid amount of a payment is typed (empty when
// nothing). The value is always accepted.
std::vector<std::string> FDOAPAG(int code, Decimal official_social_security);

// The limits of the exempt pension of a person aged 65 or more in the base year (`LIMIT3`
// steps 2 and 5): `eligible` false when younger (or without a birth date).
struct ExemptPensionLimit {
  bool eligible = false;
  Decimal limit;          // the year's limit
  Decimal limit_13th;     // the limit of the exempt 13th salary
  int turned_65_month = 0;  // the birth month when the person turned 65 in the base year
};
ExemptPensionLimit exempt_pension_limit(const std::string& birth_dtos);
// `LIM_13ROISEN`: the exempt 13th salary is at most NVALAPOSE.
bool LIM_13ROISEN(Decimal value);

}  // namespace tax
