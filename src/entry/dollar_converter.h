#pragma once
// The one-month dollar converter of Alt-U: reais and dollars of one month of the base
// year at that month's dollar rate, and its small form (MUDATEL13 / ATUAVAL).
#include "util/decimal.h"

namespace entry {

// The dollar rate of a month of the base year in reais per dollar (1..12; 0 otherwise).
util::Decimal dollar_rate(int month);
// Reais to dollars and back at the month's rate, to the cent (half away from zero).
util::Decimal reais_to_dollars(util::Decimal reais, int month);
util::Decimal dollars_to_reais(util::Decimal dollars, int month);

// ATUAVAL(mode, value, month): mode 1 (browse lists 12 and 16, the alimony value) runs the
// converter form; any other mode the monthly-values window. A month of 0 counts as 1; a
// month above 12 returns the value unchanged. The result is the value in reais.
util::Decimal ATUAVAL(int mode, util::Decimal value, int month);
// MUDATEL13(month, value): the converter form on a value of that month.
util::Decimal MUDATEL13(int month, util::Decimal value);

}  // namespace entry
