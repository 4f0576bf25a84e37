#pragma once
// Legal constants of base year 2022: the progressive tables, the deduction limits and the
// quota rules.
#include <array>

#include "util/decimal.h"

namespace tax {

using util::Decimal;

struct Bracket {
  Decimal up_to;      // the bracket's upper limit (the last bracket has none)
  Decimal rate;       // as a fraction: 0.075 for 7.5 %
  Decimal deduction;  // the amount subtracted from base × rate
};

// Annual table: a base up to the first limit pays nothing.
inline constexpr std::array<Bracket, 5> kAnnualTable{{
    {22847.76_dec, 0_dec, 0_dec},
    {33919.80_dec, 0.075_dec, 1713.58_dec},
    {45012.60_dec, 0.15_dec, 4257.57_dec},
    {55976.16_dec, 0.225_dec, 7633.51_dec},
    {0_dec, 0.275_dec, 10432.32_dec},
}};

// Monthly table; summed month by month it also gives the prorated tax.
inline constexpr std::array<Bracket, 5> kMonthlyTable{{
    {1903.99_dec, 0_dec, 0_dec},
    {2826.66_dec, 0.075_dec, 142.80_dec},
    {3751.06_dec, 0.15_dec, 354.80_dec},
    {4664.68_dec, 0.225_dec, 636.13_dec},
    {0_dec, 0.275_dec, 869.36_dec},
}};

inline constexpr Decimal kSimplifiedRate = 0.20_dec;
inline constexpr Decimal NDESCPRAD = 16754.34_dec;  // the simplified discount's limit

inline constexpr Decimal NVALDEPANO = 2275.08_dec;  // per dependant, a year
inline constexpr Decimal NVALDEPEN = 189.59_dec;    // per dependant, a month
inline constexpr Decimal NVALESCOL = 3561.50_dec;   // education, a year per person
inline constexpr Decimal NVALAPOSE = 1903.98_dec;   // exempt pension of 65 or more, a month
inline constexpr Decimal NVALAPOSA = 22847.76_dec;  // the same, a year

inline constexpr Decimal kPrivatePensionShare = 0.12_dec;  // of the total taxable income
inline constexpr Decimal kIncentiveShare = 0.06_dec;       // of the tax on the base
inline constexpr Decimal kDirectDonationShare = 0.03_dec;  // per fund, of the tax on the base
inline constexpr Decimal kHealthProjectShare = 0.01_dec;   // codes 45 and 46, each

inline constexpr Decimal kMinimumQuota = 50_dec;
inline constexpr int kMaximumQuotas = 8;
inline constexpr const char* DDIADEBA = "20230510";  // last day of automatic debit, one quota

inline constexpr int kBaseYear = 2022;

}  // namespace tax
