// The patrimonial variation between the previous and the base year, from the totals of
// assets (A0, A1) and debts (D0, D1).
#include <gtest/gtest.h>

#include "declaration/read_only_load.h"
#include "tax/annual.h"
#include "tax/patrimony.h"
#include "tax_fixture.h"

namespace {

using util::Decimal;

// All values are text read through Decimal::from_field, so the table reads like the stored fields.
struct VariationCase {
  const char* name;
  const char *A0, *A1, *D0, *D1;
  const char *variation, *I10_1, *EMPREST, *I10_2;
};

Decimal d(const char* text) { return Decimal::from_field(text); }

// Variation is the rise of assets minus the rise of debts. A positive variation goes to I10_1; a
// negative one goes to EMPREST up to what the debts rose, and the rest to I10_2. For example,
// assets down 20 and debts up 20 give -40, split 20 and 20.
TEST(PatrimonialVariation, EachCombinationOfAssetsAndDebtsGoingUpOrDown) {
  const VariationCase cases[] = {
      {"assets grew more than debts", "100", "150", "0", "20", "30", "30", "0", "0"},
      {"debts grew more than assets", "100", "120", "0", "50", "-30", "0", "30", "0"},
      {"assets fell, debts grew", "100", "80", "10", "30", "-40", "0", "20", "20"},
      {"both fell", "100", "70", "50", "40", "-20", "0", "0", "20"},
      {"both fell, debts more", "100", "90", "50", "10", "30", "30", "0", "0"},
      {"assets grew, debts fell", "100", "130", "50", "20", "60", "60", "0", "0"},
      {"nothing changed", "500.25", "500.25", "10.10", "10.10", "0", "0", "0", "0"},
  };
  for (const VariationCase& c : cases) {
    tax::PatrimonialVariation v = tax::FI10_1(d(c.A0), d(c.A1), d(c.D0), d(c.D1));
    EXPECT_EQ(v.variation, d(c.variation)) << c.name;
    EXPECT_EQ(v.I10_1, d(c.I10_1)) << c.name;
    EXPECT_EQ(v.EMPREST, d(c.EMPREST)) << c.name;
    EXPECT_EQ(v.I10_2, d(c.I10_2)) << c.name;
  }
}

}  // namespace

// The batch recomputation: the totals come from the taxpayer's own live rows only.
namespace {

TEST(PatrimonyTotals, TheWholeComputationTotalsTheTaxpayersAssetsAndDebts) {
  tax_test::DataFolder folder;
  // A second taxpayer in the same folder checks that rows are picked by CPF.
  const std::string cpf = "30000000010", other = "30000000011";
  folder.add({cpf, "BENS", {{"USAPADRAO", "S"}}});
  folder.add({other, "OUTRO", {{"USAPADRAO", "S"}}});
  struct Row {
    std::string cpf, previous, base, original;
    bool deleted;
  };
  const Row assets[] = {{cpf, "100000.00", "120000.00", "100000.00", false},
                        {cpf, "5000.50", "0", "4000.00", false},
                        {cpf, "999.00", "999.00", "0", true},
                        {other, "7.00", "7.00", "7.00", false}};
  for (const Row& r : assets)
    folder.add_row(4, r.cpf, {{"I7_3", r.previous}, {"I7_4", r.base}, {"I7_9", r.original}}, r.deleted);
  folder.add_row(5, cpf, {{"I8_3", "30000.00"}, {"I8_4", "45000.00"}, {"I8_7", "2000.00"}});
  folder.add_row(5, other, {{"I8_3", "1.00"}, {"I8_4", "1.00"}, {"I8_7", "1.00"}});
  decl::Declaration d;
  decl::SharedTableRows tables(folder.path(), "23");
  ASSERT_TRUE(decl::read_only_load(d, tables, cpf));
  tax::whole_computation(d, tables, {"20230401"});
  // 100,000 + 5,000.50; the deleted row and the other taxpayer's 7 are left out.
  EXPECT_EQ(d.vars.number("I13_39"), Decimal::from_field("105000.50"));
  EXPECT_EQ(d.vars.number("I13_40"), Decimal::from_field("120000.00"));
  EXPECT_EQ(d.vars.number("I13_41"), Decimal::from_field("30000.00"));
  EXPECT_EQ(d.vars.number("I13_42"), Decimal::from_field("45000.00"));
  // I8_7 of the debt row is totalled here; I7_9 of the assets is not checked.
  EXPECT_EQ(d.vars.number("I13_51"), Decimal::from_field("2000.00"));
  // Assets up 14,999.50, debts up 15,000.00: the debts paid for more than the assets grew.
  EXPECT_EQ(d.vars.number("EMPREST"), Decimal::from_field("0.50"));
}

}  // namespace
