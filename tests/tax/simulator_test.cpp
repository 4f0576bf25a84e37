#include "tax/simulator.h"

#include <gtest/gtest.h>

#include "tax/annual.h"
#include "tax/progressive_tax.h"

namespace {

using util::Decimal;

// The income found must give back the wanted balance when computed forward.
TEST(Simulator, SimplifiedIncomeGivesTheBalanceBack) {
  // 7,600 + 500 paid is a tax between 7,997.45 (where the discount reaches its limit) and
  // 8,127.07.
  for (Decimal balance : {0_dec, 100_dec, 1500_dec, 7000_dec, 7600_dec, 8000_dec, 8100_dec, 20000_dec, -400_dec}) {
    SCOPED_TRACE(balance.str());
    decl::Variables v;
    v.set_number("I13_35", 500_dec);
    tax::SimulationAnswer a = tax::simplified_income_for_balance(v, balance);
    ASSERT_FALSE(a.refused);
    Decimal income = a.value;
    Decimal tax = tax::annual_tax(income - tax::simplified_discount(income));
    if (balance + 500 > 0) {
      EXPECT_EQ(tax - 500, balance);
    } else {
      EXPECT_EQ(tax, 0_dec);
    }
  }
}

TEST(Simulator, RefundAboveTheTaxPaidIsRefused) {
  decl::Variables v;
  v.set_number("I13_35", 500_dec);
  EXPECT_TRUE(tax::simplified_income_for_balance(v, -500.01_dec).refused);
  EXPECT_TRUE(tax::complete_income_for_balance(v, -600_dec).refused);
  EXPECT_FALSE(tax::complete_income_for_balance(v, -500_dec).refused);
}

TEST(Simulator, CompleteIncomeWithPensionFollowingTheIncome) {
  // Deductions: 3,000 of medical expenses and a private pension of 20,000 paid, limited to
  // 12 % of whatever income is found.
  decl::Variables v;
  v.set_number("I13_14", 3000_dec);
  v.set_number("I13_11T", 20000_dec);
  v.set_number("I13_11", 9000_dec);
  v.set_number("I13_19", 12000_dec);
  v.set_number("I13_35", 1000_dec);
  tax::SimulationAnswer a = tax::complete_income_for_balance(v, 4000_dec);
  ASSERT_FALSE(a.refused);
  Decimal pension = tax::FI13_11(20000_dec, a.value);
  Decimal tax = tax::annual_tax(a.value - 3000 - pension);
  EXPECT_EQ(tax - 1000, 4000_dec) << a.value;
}

TEST(Simulator, CompleteBalanceWithAnExtraDeduction) {
  decl::Variables v;
  v.set_number("I13_20", 60000_dec);
  v.set_number("I13_35", 5000_dec);
  EXPECT_EQ(tax::complete_balance_with_deduction(v, {}, 0_dec), 1067.68_dec);
  EXPECT_EQ(tax::complete_balance_with_deduction(v, {}, 10000_dec), -1383.51_dec);  // 3,616.49 - 5,000
}

}  // namespace
