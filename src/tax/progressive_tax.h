#pragma once
// The progressive tax of a base: annual, monthly and prorated over a number of months, cut
// to cents the way the tax rules cut (rounded at four decimals, the last two dropped).
#include "declaration/variables.h"
#include "tax/constants.h"
#include "tax/notices.h"

namespace tax {

// Cut to cents: DESPREZA(x, 15, 2).
Decimal cut_cents(Decimal x);

// The annual table; a negative or zero base gives 0.
Decimal annual_tax(Decimal base);
// One month of the monthly table.
Decimal monthly_tax(Decimal base);
// `CALC_PARCIAL`: the monthly table summed over `months` months. A base just above a summed
// limit can give a cut product one cent below the summed deduction: a tax is never below 0.
Decimal CALC_PARCIAL(Decimal base, int months);

// How many months a final (estate) or departure declaration is taxed for; 0 for an ordinary
// declaration (the annual table applies). A missing date gives 12 and a notice.
int prorated_months(const decl::Variables& vars, Notices* notices);

// The date the estate was shared: with a judicial partilha the date the decision became
// final (the decision date when that one is blank), otherwise the deed date. "" when none.
std::string partilha_date(const decl::Variables& vars);

// `CALC_IMPOS`: mode 1 the annual tax of the declaration (prorated for a final or departure
// declaration), any other mode one month of the monthly table.
Decimal CALC_IMPOS(const decl::Variables& vars, int mode, Decimal base, Notices* notices = nullptr);

// True for a final (estate) declaration and for a departure declaration.
bool is_final(const decl::Variables& vars);
bool is_departure(const decl::Variables& vars);

}  // namespace tax
