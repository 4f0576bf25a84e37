// FI1_T: the income rows totalled into the declaration's lines, over rows written in a real
// data folder and read as the batch reads them.
#include <gtest/gtest.h>

#include <map>

#include "declaration/read_only_load.h"
#include "tax/income_totals.h"
#include "tax_fixture.h"

namespace {

using tax_test::DataFolder;
using tax_test::Fields;

struct TotalsCase {
  const char* what;
  std::vector<Fields> rows;                      // income rows (table 02)
  std::map<std::string, std::string> expected;   // line -> value
};

std::vector<TotalsCase> cases() {
  return {
      // A taxable row beside a row of serious illness: that row's 13th salary is exempt
      // (line 11) and its tax joins the holder's withheld tax.
      {"serious illness makes the 13th exempt",
       {{{"I1_1", "J"}, {"I1_11", "S"}, {"I1_4", "50000"}, {"I1_5", "4000"}, {"I1_7", "4200"}, {"I1_39", "300"}},
        {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_18", "30000"}, {"I1_7", "2500"}, {"I1_39", "100"}}},
       {{"I13_01", "50000.00"}, {"I13_27", "4100.00"}, {"I3_07", "32500.00"}, {"I4_01", "4200.00"},
        {"I13_44", "32500.00"}, {"I13_45", "4200.00"}}},
      // A dependant's 13th salary without serious illness is exclusive line 08, not 01.
      {"dependant's 13th to line 08",
       {{{"I1_1", "D"}, {"I1_11", "N"}, {"I1_8", "11144477735"}, {"I1_4", "20000"}, {"I1_5", "150"},
         {"I1_7", "1700"}}},
       {{"I13_02", "20000.00"}, {"I13_28", "150.00"}, {"I4_06", "1700.00"}, {"I4_01", "0.00"}, {"I13_01", "0.00"}}},
      // Accumulated income taxed at source whose taxable total is below its deductions adds
      // nothing to line 07; its tax goes to the exclusive-taxation totals all the same.
      {"accumulated income below its deductions",
       {{{"I1_1", "A"}, {"I1_11", "S"}, {"TIPOCR", "N"}, {"I1_25", "1000"}, {"I1_5", "600"}, {"I1_6", "300"},
         {"I1_12", "200"}, {"I1_20", "80"}, {"I1_42", "55"}}},
       {{"I4_05", "0.00"}, {"I13_25", "80.00"}, {"I13_34", "600.00"}, {"I3_25", "55.00"}, {"I13_05", "0.00"}}},
      // A small mixed declaration, summed by hand line by line.
      //   holder J: income 60,000 tax 5,000 INSS 6,000, 13th 5,000, scholarship 1,200,
      //     dividends 10,000, savings 300, financial investments 800, other exempt 50,
      //     suspended 700 with a deposit of 200;
      //   dependant D: income 12,000, 13th 1,000, dividends 2,000, interest on capital 400,
      //     profit sharing 900;
      //   holder A (annual): 8,000 income, 500 tax, 700 INSS, 1,000 alimony, 65+ part 1,500;
      //   dependant A (at source): total 3,000 less 100 tax, 200 INSS: 2,700 to line 09;
      //   V row: 250.
      // Exempt: 01 1,200; 09 12,000; 10 1,500; 12 300; 99 50 -> 15,050 (dependants 2,000).
      // Exclusive: 01 5,000; 06 800; 08 1,000; 09 2,700; 10 400; 11 900 -> 10,800.
      // Holder's exclusive share: 10,800 - (1,000 + 400 + 900 + 2,700) - 5,000 = 800.
      {"small mixed declaration",
       {{{"I1_1", "J"}, {"I1_11", "S"}, {"I1_3", "11.222.333/0001-81"}, {"I1_4", "60000"}, {"I1_5", "5000"},
         {"I1_6", "6000"}, {"I1_7", "5000"}, {"I1_29", "1200"}, {"I1_15", "10000"}, {"I1_37", "300"},
         {"I1_38", "800"}, {"I1_9", "50"}, {"I1_19", "700"}, {"I1_20", "200"}},
        {{"I1_1", "D"}, {"I1_11", "N"}, {"I1_4", "12000"}, {"I1_7", "1000"}, {"I1_15", "2000"}, {"I1_32", "400"},
         {"I1_33", "900"}},
        {{"I1_1", "A"}, {"I1_11", "S"}, {"I1_4", "8000"}, {"I1_5", "500"}, {"I1_6", "700"}, {"I1_12", "1000"},
         {"I1_17", "1500"}},
        {{"I1_1", "A"}, {"I1_11", "N"}, {"TIPOCR", "N"}, {"I1_25", "3000"}, {"I1_5", "100"}, {"I1_6", "200"}},
        {{"I1_1", "V"}, {"I1_4", "250"}}},
       {{"I13_01", "60000.00"}, {"I13_02", "12000.00"}, {"I13_27", "5500.00"}, {"I13_05", "8000.00"},
        {"I13_10", "700.00"}, {"I13_17", "1000.00"}, {"I13_09", "6000.00"}, {"I13_34", "100.00"},
        {"EXGSUSP", "500.00"}, {"VARIA", "250.00"},
        {"I3_01", "1200.00"}, {"I3_05", "12000.00"}, {"I3_06", "1500.00"}, {"I3_07", "0.00"}, {"I3_08", "300.00"},
        {"I3_24", "50.00"}, {"I13_44", "15050.00"},
        {"I4_01", "5000.00"}, {"I4_04", "800.00"}, {"I4_06", "1000.00"}, {"I4_07", "2700.00"}, {"I4_08", "400.00"},
        {"I4_09", "900.00"}, {"I13_45", "10800.00"}}},
  };
}

TEST(IncomeTotals, LinesOfTheRowsAsComputedByHand) {
  DataFolder folder;
  std::vector<TotalsCase> all = cases();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string cpf = "7000000000" + std::to_string(i);
    folder.add({cpf, all[i].what, {{"USAPADRAO", "N"}}});
    for (const Fields& row : all[i].rows) folder.add_row(2, cpf, row);
  }
  decl::SharedTableRows tables(folder.path(), "23");
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].what);
    decl::Declaration d;
    ASSERT_TRUE(decl::read_only_load(d, tables, "7000000000" + std::to_string(i)));
    // A stale value of an earlier computation does not survive.
    d.vars.set_number("I3_07", 99);
    tax::IncomeTotals totals = tax::FI1_T(d, tables);
    for (const auto& [line, value] : all[i].expected) EXPECT_EQ(d.vars.number(line).fixed(2), value) << line;
    if (std::string(all[i].what) == "small mixed declaration") {
      EXPECT_EQ(totals.dependants_exempt.fixed(2), "2000.00");
      EXPECT_EQ(totals.holder_exempt_share.fixed(2), "13050.00");
      EXPECT_EQ(totals.holder_exclusive_share.fixed(2), "800.00");
      EXPECT_EQ(d.vars.text("CGCPAGADOR").substr(0, 18), "11.222.333/0001-81");
    }
  }
}

// Step 2: with screen 2 filled from detail rows (modes 1 and 3) the social-security payments
// of kind "P" are the monthly social security of the holder and of the dependants; with
// totals typed on the grid (modes 2 and 4) the stored values stand.
TEST(IncomeTotals, SocialSecurityPaymentsRebuiltFromTheRowsInModesOneAndThree) {
  DataFolder folder;
  for (int mode = 1; mode <= 4; ++mode) {
    const std::string cpf = "7100000000" + std::to_string(mode);
    folder.add({cpf, "CARNE", {{"CAL_AUTO", std::to_string(mode)}, {"CARNEINSS", "999"}, {"CARNEDEPEN", "55"}}});
    folder.add_row(2, cpf, {{"I1_1", "P"}, {"I1_11", "S"}, {"I1_2", "INSS - Grps"}, {"I1_4", "1200"}});
    folder.add_row(2, cpf, {{"I1_1", "P"}, {"I1_11", "N"}, {"I1_8", "11144477735"}, {"I1_4", "300"}});
    folder.add_row(2, cpf, {{"I1_1", "P"}, {"I1_11", "N"}, {"I1_8", "52998224725"}, {"I1_4", "200"}});
    folder.add_row(2, cpf, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_4", "40000"}, {"I1_6", "4000"}});
  }
  decl::SharedTableRows tables(folder.path(), "23");
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    decl::Declaration d;
    ASSERT_TRUE(decl::read_only_load(d, tables, "7100000000" + std::to_string(mode)));
    tax::FI1_T(d, tables);
    const bool from_rows = mode == 1 || mode == 3;
    EXPECT_EQ(d.vars.number("CARNEINSS").fixed(2), from_rows ? "1200.00" : "999.00");
    EXPECT_EQ(d.vars.number("CARNEDEPEN").fixed(2), from_rows ? "500.00" : "55.00");
    EXPECT_EQ(d.vars.number("I13_09").fixed(2), from_rows ? "5700.00" : "5054.00");
  }
}

}  // namespace
