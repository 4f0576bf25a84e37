// What the computation has to tell, and how it reads and writes the taxpayer's rows: the
// register and main record in their order, other taxpayers' and deleted rows left out, and
// the non-deductible parts written into the open work copy of the payments.
#include <gtest/gtest.h>

#include "declaration/read_only_load.h"
#include "declaration/row_source.h"
#include "tax/calc.h"
#include "tax_fixture.h"

namespace {

using tax_test::DataFolder;
using tax_test::Taxpayer;

bool has(const tax::Notices& notices, tax::NoticeKind kind) {
  for (const tax::Notice& n : notices)
    if (n.kind == kind) return true;
  return false;
}

tax::AnnualResult compute(DataFolder& folder, const std::string& cpf, decl::Declaration& d) {
  decl::SharedTableRows tables(folder.path(), "23");
  EXPECT_TRUE(decl::read_only_load(d, tables, cpf));
  return tax::whole_computation(d, tables, {"20230401"});
}

TEST(ComputationNotices, ModelAdviceBothWays) {
  DataFolder folder;
  // Complete with no deductions: the simplified discount would pay less.
  folder.add({"30000000001", "COMPLETO", {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}}});
  // Simplified with large medical expenses: the complete model would pay less.
  folder.add({"30000000002", "SIMPLES", {{"USAPADRAO", "S"}, {"I13_01", "60000.00"}}, {}, {}, {{10, 0, "30000.00"}}});
  decl::Declaration d;
  tax::AnnualResult complete = compute(folder, "30000000001", d);
  EXPECT_TRUE(has(complete.notices, tax::NoticeKind::kBetterSimplified));
  EXPECT_LT(complete.simplified_tax, complete.complete_tax);
  tax::AnnualResult simplified = compute(folder, "30000000002", d);
  EXPECT_TRUE(has(simplified.notices, tax::NoticeKind::kBetterComplete));
  EXPECT_EQ(d.vars.number("I13_14"), 30000_dec);  // shown for the comparison
  EXPECT_EQ(d.vars.number("I13_22"), 0_dec);
  EXPECT_EQ(d.vars.number("I13_20"), 48000_dec);
}

TEST(ComputationNotices, ForeignTaxAboveTheLimitIsExplained) {
  DataFolder folder;
  folder.add({"30000000003", "EXTERIOR",
              {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}, {"CAL_AUTO", "2"}, {"SO_REC", "T"}, {"I2_201", "20000.00"}, {"IR_EXTER", "7000.00"}}});
  decl::Declaration d;
  tax::AnnualResult r = compute(folder, "30000000003", d);
  ASSERT_TRUE(has(r.notices, tax::NoticeKind::kForeignTaxLimit));
  for (const tax::Notice& n : r.notices)
    if (n.kind == tax::NoticeKind::kForeignTaxLimit) {
      ASSERT_EQ(n.lines.size(), 5u);
      EXPECT_NE(n.lines[0].find("7.000,00"), std::string::npos);
      EXPECT_NE(n.lines[4].find("5.500,00"), std::string::npos);
    }
}

TEST(ComputationNotices, BadRowsAreReportedAndTheRestComputed) {
  DataFolder folder;
  folder.add({"30000000004", "LINHAS RUINS", {{"USAPADRAO", "N"}, {"I13_01", "40000.00"}}, {}, {},
              {{1, 5, "1000.00"}, {12, 0, "100.00", "400.00"}, {1, 0, "500.00"}}});
  decl::Declaration d;
  tax::AnnualResult r = compute(folder, "30000000004", d);
  int bad = 0;
  for (const tax::Notice& n : r.notices) bad += n.kind == tax::NoticeKind::kBadRow;
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(d.vars.number("I13_13"), 500_dec);
  EXPECT_EQ(d.vars.number("I13_14"), 100_dec);
}

TEST(ReadOnlyLoad, MainRecordOverridesTheRegisterAndRowsStayApart) {
  DataFolder folder;
  // The register holds I13_27 too: the main record's value is the one used.
  folder.add_row(9, "40000000001", {{"NOMECONTR", "PRIMEIRO"}, {"USAPADRAO", "N"}, {"I13_27", "111.00"}});
  folder.add_row(1, "40000000001", {{"I13_01", "60000.00"}, {"I13_27", "222.00"}});
  folder.add({"40000000002", "SEGUNDO", {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}}, {}, {}, {{10, 0, "5000.00"}}});
  // A deleted payment of the first taxpayer does not count.
  folder.add_row(6, "40000000001", {{"I6_3", "10"}, {"I6_4", "9000.00"}}, true);
  folder.add_row(6, "40000000001", {{"I6_3", "10"}, {"I6_4", "1000.00"}});
  decl::Declaration d;
  compute(folder, "40000000001", d);
  EXPECT_EQ(d.cpf(), "40000000001");
  EXPECT_EQ(d.vars.number("I13_27"), 222_dec);
  EXPECT_EQ(d.vars.number("I13_14"), 1000_dec);
  compute(folder, "40000000002", d);
  EXPECT_EQ(d.vars.number("I13_14"), 5000_dec);
  EXPECT_EQ(d.vars.number("I13_27"), 0_dec);

  decl::SharedTableRows tables(folder.path(), "23");
  EXPECT_EQ(tables.register_cpfs(), (std::vector<std::string>{"40000000001", "40000000002"}));
  EXPECT_FALSE(decl::read_only_load(d, tables, "40000000009"));
}

TEST(Recalculation, LimitsRewriteTheWorkCopyOfThePayments) {
  DataFolder folder;
  ASSERT_TRUE(store::ABERTURA(26));  // the work copy of the payments
  const std::string cpf = "50000000001";
  folder.add_row(26, cpf, {{"I6_3", "41"}, {"I6_4", "400.00"}});
  folder.add_row(26, cpf, {{"I6_3", "39"}, {"I6_4", "300.00"}});
  folder.add_row(26, cpf, {{"I6_3", "10"}, {"I6_4", "50.00"}, {"I6_5", "20.00"}});
  decl::Declaration d;
  d.vars.set_text("CPF", cpf);
  d.vars.set_text("USAPADRAO", "N");
  d.vars.set_number("I13_01", 74299.36_dec + 30);  // 30 of medical expenses keep the tax at 10,000
  decl::WorkCopyRows rows;
  tax::CALC(d, rows, 4);
  tax::AnnualResult r = tax::CALC(d, rows, 7);
  EXPECT_EQ(d.vars.number("I13_21"), 10000_dec);
  EXPECT_EQ(d.vars.number("I13_22"), 600_dec);
  store::Table& copy = store::area(26);
  copy.go_to(2);
  EXPECT_EQ(copy.get_decimal("I6_5"), "100.00");
  copy.go_to(3);
  EXPECT_EQ(copy.get_decimal("I6_5"), "20.00");  // a medical reimbursement is not a limit
  // Kind 1 is the monthly tax: with no monthly record its year totals are zero.
  tax::AnnualResult monthly = tax::CALC(d, rows, 1);
  ASSERT_NE(monthly.lines.find("I13_29"), nullptr);
  EXPECT_EQ(*monthly.lines.find("I13_29"), 0_dec);
}

}  // namespace
