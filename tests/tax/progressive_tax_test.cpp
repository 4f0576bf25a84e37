/*
 * Checks the progressive tax tables at their edges: the annual and the monthly tax around each
 * bracket, a table summed over a number of months, and the month count that final and departure
 * declarations take from their flags and dates. The table-driven tests stream or trace each row's
 * input, so a failure names the row that broke.
 */
#include "tax/progressive_tax.h"

#include <gtest/gtest.h>

#include "declaration/variables.h"

namespace {

using util::Decimal;

// Each row pairs a base with the tax expected. The trailing notes give the value before cutting,
// which shows the result is truncated to cents: 33,919.80 gives 830.40, not 830.41. Negative and
// zero bases both give 0.
TEST(AnnualTax, BracketEdgesCutToCents) {
  struct Case {
    Decimal base, tax;
  } cases[] = {
      {0_dec, 0_dec},
      {-100_dec, 0_dec},
      {22847.76_dec, 0_dec},
      {22847.77_dec, 0_dec},           // 0.00275 cut
      {22900_dec, 3.92_dec},           // 1717.5 - 1713.58
      {33919.80_dec, 830.40_dec},      // 830.405 rounded at four decimals, then cut
      {33919.81_dec, 830.40_dec},      // 830.4015
      {45012.60_dec, 2494.32_dec},
      {45012.61_dec, 2494.32_dec},     // 2494.32725 -> 2494.3273 -> 2494.32
      {55976.16_dec, 4961.12_dec},     // 4961.126
      {55976.17_dec, 4961.12_dec},
      {60000_dec, 6067.68_dec},
      {74299.36_dec, 10000.00_dec},    // 10000.004
  };
  for (const Case& c : cases) EXPECT_EQ(tax::annual_tax(c.base), c.tax) << c.base;
}

TEST(MonthlyTax, BracketsOfOneMonth) {
  EXPECT_EQ(tax::monthly_tax(1903.99_dec), 0_dec);
  EXPECT_EQ(tax::monthly_tax(2000_dec), 7.20_dec);       // 150 - 142.80
  EXPECT_EQ(tax::monthly_tax(3000_dec), 95.20_dec);      // 450 - 354.80
  EXPECT_EQ(tax::monthly_tax(4000_dec), 263.87_dec);     // 900 - 636.13
  EXPECT_EQ(tax::monthly_tax(10000_dec), 1880.64_dec);   // 2750 - 869.36
}

// Twelve months of the summed table must equal the annual table. 1,903.99 x 3 = 5,711.97 is the
// first three-month limit, so it pays nothing. Zero months gives 0.
TEST(ProratedTax, SummedTableOverMonths) {
  EXPECT_EQ(tax::CALC_PARCIAL(20000_dec, 3), 2891.92_dec);
  EXPECT_EQ(tax::CALC_PARCIAL(60000_dec, 12), tax::annual_tax(60000_dec));
  EXPECT_EQ(tax::CALC_PARCIAL(5711.97_dec, 3), 0_dec);  // the first summed limit
  EXPECT_EQ(tax::CALC_PARCIAL(1000_dec, 0), 0_dec);
}

// Just above a summed limit the cut product is one cent below the summed deduction
// (5,711.98 x 7.5 % = 428.3985 -> 428.39 against 428.40): the tax is 0, never -0.01.
TEST(ProratedTax, NeverBelowZero) {
  EXPECT_EQ(tax::CALC_PARCIAL(5711.98_dec, 3), 0_dec);
  // Sweeps every cent of the first unit above months x 1,903.99 for each month count, where a cut
  // product can fall one cent short of the summed deduction. ASSERT stops at the first negative
  // result.
  for (int months = 1; months <= 12; ++months)
    for (Decimal base = 1903.99_dec * months; base < 1903.99_dec * months + 1; base += 0.01_dec)
      ASSERT_GE(tax::CALC_PARCIAL(base, months), 0_dec) << base << " over " << months;
}

struct MonthsCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> fields;
  int months;
  bool warned;
};

// Judicial finals take the decision month, or the partilha month when there is no decision date. A
// deed takes its own month. Sobrepartilha and missing dates give 12, and a missing date also gives
// a notice. With a non-resident date the expected count is one less than the earlier month (April
// gives 3, February gives 1).
TEST(ProratedMonths, FinalAndDepartureDeclarations) {
  MonthsCase cases[] = {
      {"ordinary", {}, 0, false},
      {"judicial partilha final in March", {{"DECFINAL", "S"}, {"DECJUDI", "S"}, {"DATAPARTI", "20220110"}, {"DATADECIS", "20220315"}}, 3, false},
      {"judicial, only the decision date", {{"DECFINAL", "S"}, {"DECJUDI", "S"}, {"DATAPARTI", "20220510"}}, 5, false},
      {"deed in July", {{"DECFINAL", "S"}, {"DECJUDI", "N"}, {"DATALAVRA", "20220720"}, {"DATADECIS", "20220315"}}, 7, false},
      {"sobrepartilha", {{"DECFINAL", "S"}, {"INDSOBRE", "S"}, {"DATALAVRA", "20220720"}}, 12, false},
      {"final without dates", {{"DECFINAL", "S"}}, 12, true},
      {"departure in June", {{"DECSAIDA", "S"}, {"DATASAIDA", "20220610"}}, 6, false},
      {"departure, non-resident from April", {{"DECSAIDA", "S"}, {"DATASAIDA", "20220610"}, {"DATADECIS", "20220401"}}, 3, false},
      {"non-resident after the departure month", {{"DECSAIDA", "S"}, {"DATASAIDA", "20220210"}, {"DATADECIS", "20220901"}}, 1, false},
      {"departure without its date", {{"DECSAIDA", "S"}}, 12, true},
  };
  for (const MonthsCase& c : cases) {
    SCOPED_TRACE(c.what);
    decl::Variables v;
    for (const auto& [name, value] : c.fields) {
      // The variable's declared type picks the setter: Date fields go through set_date, all others
      // are set as text.
      if (v.type_of(name) == decl::VarType::Date) v.set_date(name, value);
      else v.set_text(name, value);
    }
    tax::Notices notices;
    EXPECT_EQ(tax::prorated_months(v, &notices), c.months);
    EXPECT_EQ(!notices.empty(), c.warned);
    if (c.warned) {
      EXPECT_EQ(notices[0].kind, tax::NoticeKind::kMissingDate);
    }
  }
}

}  // namespace
