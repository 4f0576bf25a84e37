/*
 * Checks the quota and balance rules: how many quotas a balance allows, how the typed count, the
 * quota value and the automatic debit are settled, the day rule for debiting a single quota, the
 * effective rate, the refund test and the cash percentage. Each test sets declaration variables
 * directly, calls one function and reads back what it wrote.
 */
#include "tax/quotas.h"

#include <gtest/gtest.h>

namespace {

using util::Decimal;

TEST(Quotas, MaximumByTheMinimumQuota) {
  struct Case {
    Decimal to_pay;
    int quotas;
  } cases[] = {{0_dec, 0}, {-5_dec, 0}, {0.01_dec, 1}, {49.99_dec, 1}, {99.99_dec, 1}, {100_dec, 2},
               {120_dec, 2}, {399.99_dec, 7}, {400_dec, 8}, {1000_dec, 8}};
  for (const Case& c : cases) EXPECT_EQ(tax::maximum_quotas(c.to_pay), c.quotas) << c.to_pay;
}

struct QuotaCase {
  const char* what;
  Decimal to_pay;
  int typed;
  const char* final_flag;
  const char* debit;
  int quotas;
  Decimal value;
  const char* debit_after;
};

// The value is the balance over the settled count, cut to cents (1,000 / 3 = 333.33). With today
// at 20230601, every case left with a single quota loses its debit, as the day test below expects.
TEST(Quotas, NumberValueAndAutomaticDebit) {
  QuotaCase cases[] = {
      {"nothing to pay clears everything", 0_dec, 4, "N", "S", 0, 0_dec, "N"},
      {"0 becomes the maximum", 1000_dec, 0, "N", "S", 8, 125_dec, "S"},
      {"above the maximum becomes it", 120_dec, 5, "N", "S", 2, 60_dec, "S"},
      {"a typed number within stays", 1000_dec, 3, "N", "S", 3, 333.33_dec, "S"},
      {"a single quota forced clears the debit", 49.99_dec, 0, "N", "S", 1, 49.99_dec, "N"},
      {"final declaration: one quota", 1000_dec, 4, "S", "S", 1, 1000_dec, "N"},
  };
  for (const QuotaCase& c : cases) {
    SCOPED_TRACE(c.what);
    decl::Variables v;
    v.set_number("I13_36", c.to_pay);
    v.set_number("QTD_QUOTA", c.typed);
    v.set_text("DECFINAL", c.final_flag);
    v.set_text("DEBITAUT", c.debit);
    tax::Notices notices;
    tax::FQTD_QUOTA(v, "20230601", &notices);
    EXPECT_EQ(v.number("QTD_QUOTA"), Decimal(c.quotas));
    EXPECT_EQ(v.number("I13_37"), c.value);
    EXPECT_EQ(v.text("DEBITAUT"), c.debit_after);
  }
}

TEST(Quotas, FinalDeclarationAskedInQuotasIsTold) {
  decl::Variables v;
  v.set_number("I13_36", 1000_dec);
  v.set_number("QTD_QUOTA", 4);
  v.set_text("DECFINAL", "S");
  tax::Notices notices;
  tax::FQTD_QUOTA(v, "20230401", &notices);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, tax::NoticeKind::kSingleQuota);
}

// Without a delivery date, today decides: 10 May keeps the debit and 11 May clears it. A delivery
// date, when set, is used instead, so 20230509 keeps the debit even on 20230601.
TEST(Quotas, SingleQuotaDebitDependsOnTheDay) {
  struct Case {
    const char* today;
    const char* delivered;
    const char* debit_after;
  } cases[] = {{"20230510", "", "S"}, {"20230511", "", "N"}, {"20230601", "20230509", "S"},
               {"20230601", "20230520", "N"}};
  for (const Case& c : cases) {
    decl::Variables v;
    v.set_number("QTD_QUOTA", 1);
    v.set_text("DEBITAUT", "S");
    v.set_date("DENTREGA", c.delivered);
    tax::single_quota_debit_rule(v, c.today);
    EXPECT_EQ(v.text("DEBITAUT"), c.debit_after) << c.today << " " << c.delivered;
  }
}

// Tax due is paid plus to pay minus refund, over income, as a percent to two decimals: 6,067.68 /
// 60,000 = 10.1128 gives 10.11. The rows expect the none flag only when all three amounts are
// zero; zero income just gives 0.
TEST(EffectiveRate, TaxDueOverTaxableIncome) {
  struct Case {
    const char* what;
    Decimal income, paid, to_pay, refund, percent;
    bool none;
  } cases[] = {
      {"paying", 60000_dec, 5000_dec, 1067.68_dec, 0_dec, 10.11_dec, false},   // 6067.68 / 60000
      {"refund", 60000_dec, 7000_dec, 0_dec, 932.32_dec, 10.11_dec, false},
      {"everything refunded", 60000_dec, 700_dec, 0_dec, 700_dec, 0_dec, false},
      {"no balance", 60000_dec, 6067.68_dec, 0_dec, 0_dec, 10.11_dec, false},
      {"nothing at all", 20000_dec, 0_dec, 0_dec, 0_dec, 0_dec, true},
      {"no income", 0_dec, 100_dec, 50_dec, 0_dec, 0_dec, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    decl::Variables v;
    v.set_number("I13_08", c.income);
    v.set_number("I13_35", c.paid);
    v.set_number("I13_36", c.to_pay);
    v.set_number("I13_38", c.refund);
    tax::EffectiveRate r = tax::effective_rate(v);
    EXPECT_EQ(r.percent, c.percent);
    EXPECT_EQ(r.none, c.none);
  }
}

// With 1 as the second argument, a refund alone is enough; with 2, BANCO must also be set. A zero
// refund fails with 1.
TEST(Refund, TEM_RESTI) {
  decl::Variables v;
  v.set_number("I13_38", 10_dec);
  EXPECT_TRUE(tax::TEM_RESTI(v, 1));
  EXPECT_FALSE(tax::TEM_RESTI(v, 2));
  v.set_text("BANCO", "001");
  EXPECT_TRUE(tax::TEM_RESTI(v, 2));
  v.set_number("I13_38", 0_dec);
  EXPECT_FALSE(tax::TEM_RESTI(v, 1));
}

// A zero divisor gives 0, and the percentage is clamped to the range -99.99 to 999 (-500 % and
// 5,000 % are cut back). The cash rows expect a problem at 0 and at 9.99 against 10, but none at
// exactly 10.
TEST(CashBalance, PercentageKeptInItsRange) {
  EXPECT_EQ(tax::INDGAS_of(10_dec, 0_dec), 0_dec);
  EXPECT_EQ(tax::INDGAS_of(1_dec, 3_dec), 33.33_dec);
  EXPECT_EQ(tax::INDGAS_of(-500_dec, 100_dec), -99.99_dec);
  EXPECT_EQ(tax::INDGAS_of(5000_dec, 100_dec), 999_dec);
  EXPECT_TRUE(tax::cash_problem(0_dec, 0_dec, 10_dec));
  EXPECT_TRUE(tax::cash_problem(10_dec, 9.99_dec, 10_dec));
  EXPECT_FALSE(tax::cash_problem(10_dec, 10_dec, 10_dec));
}

}  // namespace
