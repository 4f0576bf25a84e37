/*
 * Checks the deduction rules on hand-built payment rows and fund rows. FI13_22 caps donation rows
 * against shares of the tax and rewrites their non-deductible parts. LIMDOA and VELIMD work out
 * and test the room left for a direct donation. classify_payments sorts payment codes into totals,
 * and FI7_13 and FCONFNDEDU correct a row's non-deductible column. exempt_pension_limit turns a
 * birth date into yearly limits, and direct_donation_row builds the row of a fund at each level.
 */
#include "tax/deductions.h"

#include <gtest/gtest.h>

namespace {

using tax::Payment;
using util::Decimal;

// Leaves the third member at 0 and the non-deductible part at 0 unless given, so each test states
// only the code and the amount paid.
Payment pay(std::uint32_t recno, int code, Decimal paid, Decimal non_deductible = 0) {
  return {recno, code, 0, paid, non_deductible};
}

TEST(IncentiveDeduction, RowsGetTheirNonDeductibleParts) {
  // Tax 10,000: 6 % = 600, 3 % = 300 per fund, 1 % = 100 for codes 45 and 46 each.
  std::vector<Payment> payments{pay(1, 41, 400), pay(2, 39, 300), pay(3, 49, 150),
                                pay(4, 45, 120), pay(5, 46, 80),  pay(6, 40, 100, 55)};
  // Trace: codes 41 (400) and 40 (100) take 500 of the shared 600, so code 39 gets the 100 left
  // and code 49 gets nothing. Code 45 is capped at its own 100 and code 46 (80) fits whole: 400 +
  // 100 + 100 + 100 + 80 = 780.
  tax::IncentiveDeduction r = tax::FI13_22(10000_dec, payments);
  EXPECT_EQ(r.total, 780_dec);
  std::map<std::uint32_t, Decimal> changed;
  // Keying by record number makes the check independent of the order of changes. Rows 1 and 5 are
  // absent because their typed part of 0 already matches the limit.
  for (const tax::RowChange& c : r.changes) changed[c.recno] = c.non_deductible;
  // Row 6 had 55 typed as non-deductible: the limit rewrites it to 0.
  std::map<std::uint32_t, Decimal> expected{{2, 200_dec}, {3, 150_dec}, {4, 20_dec}, {6, 0_dec}};
  // Comparing whole maps also fails on any change the limit was not expected to make.
  EXPECT_EQ(changed, expected);
}

TEST(IncentiveDeduction, DirectDonationWithinItsThreePercent) {
  // No year donations: a direct donation of 500 to the children's fund still stops at 3 %.
  tax::IncentiveDeduction r = tax::FI13_22(10000_dec, {pay(1, 39, 500), pay(2, 49, 400)});
  EXPECT_EQ(r.total, 600_dec);
  ASSERT_EQ(r.changes.size(), 2u);
  // Changes come back in the order of the rows passed in.
  EXPECT_EQ(r.changes[0].non_deductible, 200_dec);
  EXPECT_EQ(r.changes[1].non_deductible, 100_dec);
}

TEST(IncentiveDeduction, NeverAboveTheTax) {
  // A tax of zero or below leaves no room, whatever was paid.
  EXPECT_EQ(tax::FI13_22(0_dec, {pay(1, 41, 100)}).total, 0_dec);
  EXPECT_EQ(tax::FI13_22(-5_dec, {pay(1, 41, 100)}).total, 0_dec);
}

TEST(DirectDonationRoom, SharedSixAndOwnThree) {
  std::vector<Payment> payments{pay(1, 41, 400), pay(2, 39, 100)};
  // Room is the smaller of what is left of the shared 6 % (600 - 400 - 100) and of the fund's own
  // 3 %. For first argument 1, the code-39 row counts against that own share.
  EXPECT_EQ(tax::LIMDOA(1, 10000_dec, payments), 100_dec);  // six left 100, own three 200
  EXPECT_EQ(tax::LIMDOA(2, 10000_dec, payments), 100_dec);
  EXPECT_EQ(tax::LIMDOA(2, 10000_dec, {}), 300_dec);
  // Code 39 already used all 300 of the own share, so the room is 0 although 300 of the shared 600
  // remain.
  EXPECT_EQ(tax::LIMDOA(1, 10000_dec, {pay(1, 39, 300)}), 0_dec);
  // True while the first value is not above the second; the limit may carry fractions of a cent.
  EXPECT_TRUE(tax::VELIMD(100_dec, 100.004_dec));
  EXPECT_FALSE(tax::VELIMD(100.01_dec, 100.004_dec));
}

TEST(Classification, EveryKindToItsTotal) {
  std::vector<Payment> payments{pay(1, 1, 1000),     pay(2, 10, 800, 300), pay(3, 30, 500), pay(4, 34, 200),
                                pay(5, 36, 900, 100), pay(6, 37, 1000, 1500), pay(7, 38, 50),
                                pay(8, 60, 700),     pay(9, 72, 100),      pay(10, 93, 999), pay(11, 44, 10),
                                pay(12, 45, 20)};
  tax::PaymentTotals t = tax::classify_payments(payments, nullptr);
  EXPECT_EQ(t.education_paid, 1000_dec);
  EXPECT_EQ(t.medical, 500_dec);
  // Code 10 paid 800 with 300 typed as non-deductible; that 300 is the only amount of 300 in the
  // rows.
  EXPECT_EQ(t.reimbursed, 300_dec);
  EXPECT_EQ(t.alimony_court, 500_dec);
  EXPECT_EQ(t.alimony_deed, 200_dec);
  EXPECT_EQ(t.private_pension_paid, 850_dec);  // 800 + 0 + 50
  EXPECT_EQ(t.servant_pension, 1000_dec);      // what was paid, not the sponsor's 1,500
  EXPECT_EQ(t.incentive_year, 10_dec);
  EXPECT_EQ(t.health_projects, 20_dec);
  // Everything but 91..97, medical net, brokerage subtracted.
  EXPECT_EQ(t.expenses, 1000_dec + 500 + 500 + 200 + 900 + 1000 + 50 + 700 - 100 + 10 + 20);
  EXPECT_EQ(t.non_deductible_expenses, 600_dec);
}

TEST(Education, NonDeductiblePartOfOneRow) {
  // For code 1 the part is worked out from the paid amount: 4,000 leaves 438.50 non-deductible.
  // Code 6 clears a typed value, and code 10 keeps it.
  EXPECT_EQ(tax::FI7_13(1, 4000_dec, 0_dec), 438.50_dec);
  EXPECT_EQ(tax::FI7_13(6, 3000_dec, 99_dec), 0_dec);
  EXPECT_EQ(tax::FI7_13(10, 5000_dec, 99_dec), 99_dec);
}

TEST(NonDeductibleColumn, ChecksByCode) {
  std::vector<std::string> said;
  // Returns the corrected value and appends one message per problem found: a part above the paid
  // amount is cleared for code 10 but kept for code 37.
  EXPECT_EQ(tax::FCONFNDEDU(10, 100_dec, 150_dec, &said), 0_dec);
  EXPECT_EQ(said.size(), 2u);
  said.clear();
  EXPECT_EQ(tax::FCONFNDEDU(37, 100_dec, 150_dec, &said), 150_dec);
  EXPECT_EQ(said.size(), 1u);
  said.clear();
  EXPECT_EQ(tax::FCONFNDEDU(41, 100_dec, 50_dec, &said), 0_dec);
  EXPECT_EQ(said.size(), 4u);
  said.clear();
  // A value matching FI7_13's own result passes without any message.
  EXPECT_EQ(tax::FCONFNDEDU(1, 4000_dec, 438.50_dec, &said), 438.50_dec);
  EXPECT_TRUE(said.empty());
}

TEST(ExemptPension, LimitsByAge) {
  tax::ExemptPensionLimit august = tax::exempt_pension_limit("19570815");
  EXPECT_TRUE(august.eligible);
  // 9,519.90 is five times 1,903.98, the months from August to December, and 732.30 is 9,519.90
  // divided by 13.
  EXPECT_EQ(august.limit, 9519.90_dec);
  EXPECT_EQ(august.limit_13th, 732.30_dec);
  EXPECT_EQ(august.turned_65_month, 8);
  tax::ExemptPensionLimit older = tax::exempt_pension_limit("19500101");
  // A person already 65 all year gets twelve times 1,903.98.
  EXPECT_EQ(older.limit, 22847.76_dec);
  EXPECT_EQ(older.limit_13th, 1903.98_dec);
  EXPECT_FALSE(tax::exempt_pension_limit("19600101").eligible);
  // An empty birth date counts as not eligible instead of failing.
  EXPECT_FALSE(tax::exempt_pension_limit("").eligible);
  // The monthly 1,903.98 itself passes and one cent more does not.
  EXPECT_TRUE(tax::LIM_13ROISEN(1903.98_dec));
  EXPECT_FALSE(tax::LIM_13ROISEN(1903.99_dec));
}

}  // namespace

#include "tax/direct_donation.h"

namespace {

TEST(DirectDonation, RowOfEachLevel) {
  tax::DonationRow national = tax::direct_donation_row(tax::DonationFund::kChildren, tax::FundLevel::kNational, "",
                                                       "", "", 150_dec);
  // National rows take a fixed name, with a trailing space, and a CNPJ of their own.
  EXPECT_EQ(national.name, "ECA Nacional ");
  EXPECT_EQ(national.cnpj, "19.091.798/0001-52");
  EXPECT_EQ(national.code, 39);
  EXPECT_EQ(national.paid, 150_dec);
  // State rows build the name from fund and state and carry the CNPJ passed in; elderly rows get
  // code 49.
  tax::DonationRow state = tax::direct_donation_row(tax::DonationFund::kElderly, tax::FundLevel::kState, "MG", "",
                                                    "11.111.111/0001-11", 10_dec);
  EXPECT_EQ(state.name, "Idoso Estadual - MG");
  EXPECT_EQ(state.code, 49);
  EXPECT_EQ(state.cnpj, "11.111.111/0001-11");
  EXPECT_EQ(tax::direct_donation_row(tax::DonationFund::kElderly, tax::FundLevel::kNational, "", "", "", 1_dec).cnpj,
            "19.091.758/0001-00");
  // Municipal rows put the city before the state in the name.
  EXPECT_EQ(tax::direct_donation_row(tax::DonationFund::kChildren, tax::FundLevel::kMunicipal, "SP", "CAMPINAS",
                                     "22.222.222/0001-22", 1_dec)
                .name,
            "ECA CAMPINAS - SP");
}

}  // namespace
