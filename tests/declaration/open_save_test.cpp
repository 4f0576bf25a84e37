// Loading a declaration into the work copies and saving it back, in one process.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "declaration/loading.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "declaration/time_and_size.h"
#include "declaration/work_copies.h"
#include "office_fixture.h"

namespace {

using decl::Decimal;
using namespace decl_test;

// Each test gets a fresh scratch office with three taxpayers, and the rows of each are recorded in
// `before`. A test can then show that saving touched only the taxpayer it opened.
class OpenSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The UI goes in before any table opens, so messages and lock waits reach `ui`.
    store::set_store_ui(&ui);
    use_office(office.root, "01");
    for (int n = 1; n <= 3; ++n) add_taxpayer(cpf_of(n), "CONTRIBUINTE " + std::to_string(n));
    for (int n = 1; n <= 3; ++n)
      for (auto [table, count] : rows_per_table()) before[n][table] = rows_of(table, cpf_of(n));
  }
  // Slots close before `office`'s destructor removes the scratch folder. The UI pointer is cleared
  // because `ui` is destroyed with the fixture.
  void TearDown() override {
    store::close_all_slots();
    store::close_slot(decl::kSharedTableSlot);
    store::set_store_ui(nullptr);
  }
  // Opens taxpayer n as command 11 does.
  bool open(int n, int mode = 1) {
    // Start values are given before CPF on each call, so a test can open again with the same `d`.
    decl::give_start_values(d, {"20230410", "10:00:00", ""});
    d.vars.set_text("CPF", cpf_of(n));
    d.vars.set_text("NOMEAG", "TESTE");
    bool ok = decl::INIC_VAR(d, c, mode);
    // Any message shown while opening fails the test; statuses are reported only when INIC_VAR
    // itself fails.
    for (const auto& e : ui.errors) ADD_FAILURE() << e;
    if (!ok) for (const auto& e : ui.statuses) ADD_FAILURE() << "status: " << e;
    return ok;
  }
  std::string register_field(const std::string& cpf, const char* field) {
    auto& s = store::catalog_settings();
    // Reads the register (table 9) from disk read-only, so the check sees what a save wrote.
    store::Table reg(store::resolve_path_nocase(store::table_path(store::catalog_entry(9, s.year, s.terminal))),
                     store::OpenMode::kReadOnly);
    for (std::uint32_t r = 1; r <= reg.record_count(); ++r) {
      reg.go_to(r);
      if (reg.get_text("CPF") == cpf) return reg.get_text(field);
    }
    // Marks a CPF absent from the register, apart from an entry with a blank field.
    return "<none>";
  }
  void expect_others_unchanged(int opened) {
    for (int n = 1; n <= 3; ++n) {
      if (n == opened) continue;
      for (auto [table, count] : rows_per_table())
        EXPECT_EQ(rows_of(table, cpf_of(n)), before[n][table]) << "taxpayer " << n << " table " << table;
    }
  }

  QuietUi ui;
  ScratchOffice office;
  decl::Declaration d;
  decl::SessionContext c = context("01");
  // before[n][table] holds the signatures of taxpayer n's rows in that table, taken in SetUp.
  std::map<int, std::map<int, std::vector<std::string>>> before;
};

TEST_F(OpenSave, WorkCopiesHoldOnlyTheTaxpayersRowsAndTheClaimIsSet) {
  ASSERT_TRUE(open(2));
  EXPECT_EQ(d.vars.text("NOMECONTR").substr(0, 14), "CONTRIBUINTE 2");
  for (auto [table, count] : rows_per_table())
    EXPECT_EQ(store::area(table + 20).record_count(), static_cast<std::uint32_t>(count)) << table;
  // Slot 29 is register table 9 at the same +20 offset the row tables use.
  EXPECT_EQ(store::area(29).record_count(), 1u);  // the register entry
  EXPECT_EQ(register_field(cpf_of(2), "NUSUAT"), "01");
  EXPECT_EQ(register_field(cpf_of(1), "NUSUAT"), "  ");
}

TEST_F(OpenSave, SavingReplacesTheTaxpayersRowsAndNumbersAssetsByTens) {
  ASSERT_TRUE(open(2));
  store::Table& assets = store::area(24);
  assets.append();
  assets.put_text("CPF", cpf_of(2));
  // Number 0 sorts before the existing items, so after renumbering by tens the five items read 10
  // through 50.
  assets.put_number("I7_0", 0);  // a new item goes first in number order
  assets.put_text("I7_2", "NOVO BEM");
  assets.commit();
  store::Table& payments = store::area(26);
  payments.go_top();
  // Payments are table 6, with five rows, so deleting one leaves the four checked after the save.
  payments.delete_record();
  payments.commit();
  d.vars.set_number("I13_30", Decimal::from_field("1234.56"));
  ASSERT_TRUE(decl::SALVATUDO(d, c, 2));
  // Mode 2 keeps the claim, and mode 1 blanks NUSUAT.
  EXPECT_EQ(register_field(cpf_of(2), "NUSUAT"), "01");  // an intermediate save keeps the claim
  ASSERT_TRUE(decl::SALVATUDO(d, c, 1));
  EXPECT_EQ(register_field(cpf_of(2), "NUSUAT"), "  ");

  EXPECT_EQ(rows_of(6, cpf_of(2)).size(), 4u);
  std::vector<std::string> items = rows_of(4, cpf_of(2));
  ASSERT_EQ(items.size(), 5u);
  std::vector<std::string> numbers;
  // The item number is taken as the four bytes at offset 11 of each signature, after the CPF's 11
  // digits.
  for (const auto& r : items) numbers.push_back(r.substr(11, 4));
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"  10", "  20", "  30", "  40", "  50"}));
  expect_others_unchanged(2);

  // Loaded again: the saved values; saved twice without changes: the same records.
  ASSERT_TRUE(open(2));
  EXPECT_EQ(d.vars.number("I13_30"), Decimal::from_field("1234.56"));
  std::map<int, std::vector<std::string>> saved;
  for (auto [table, count] : rows_per_table()) saved[table] = rows_of(table, cpf_of(2));
  ASSERT_TRUE(decl::SALVATUDO(d, c, 1));
  ASSERT_TRUE(open(2));
  ASSERT_TRUE(decl::SALVATUDO(d, c, 1));
  for (auto [table, count] : rows_per_table()) {
    auto now = rows_of(table, cpf_of(2)), was = saved[table];
    std::sort(now.begin(), now.end());
    std::sort(was.begin(), was.end());
    EXPECT_EQ(now, was) << table;
  }
  expect_others_unchanged(2);
}

TEST_F(OpenSave, ANewTaxpayerReachesTheRegisterOnlyAtTheFirstSave) {
  d.session.new_taxpayer = true;
  ASSERT_TRUE(open(7, 0));
  EXPECT_EQ(register_field(cpf_of(7), "CPF"), "<none>");
  EXPECT_EQ(d.vars.number("ESTATUS"), 2);
  EXPECT_EQ(d.vars.text("USAPADRAO"), "S");
  store::Table& deps = store::area(23);
  deps.append();
  deps.put_text("CPF", cpf_of(7));
  deps.commit();
  // The dependant row and the main record land under the new CPF in tables 3 and 1.
  ASSERT_TRUE(decl::SALVATUDO(d, c, 1));
  EXPECT_EQ(register_field(cpf_of(7), "CPF"), cpf_of(7));
  EXPECT_EQ(rows_of(3, cpf_of(7)).size(), 1u);
  EXPECT_EQ(rows_of(1, cpf_of(7)).size(), 1u);
  expect_others_unchanged(7);
}

// Every variable of the register, main and monthly records survives a save and a load.
TEST_F(OpenSave, EveryStoredVariableSurvivesASaveAndALoad) {
  ASSERT_TRUE(open(3));
  const auto& schema = decl::VariableSchema::get();
  // Fields the save itself sets, and the ones stored combined in the register.
  const std::set<std::string> kept_by_save{"CPF",      "NOMEAG",  "NUSUAT",  "TEM_USO",  "TAM_USO",  "NRQUOTA",
                                           "DFQUOTA",  "NRCLEAO", "DFCLEAO", "NRGCAPIT", "DFGCAPIT", "NRRVARIV",
                                           "DFRVARIV", "CPFDEPEN", "ESTATUS"};
  int k = 0;
  for (std::size_t i = 0; i < schema.size(); ++i) {
    const decl::VarDesc& s = schema.description(i);
    if (!s.stored || kept_by_save.count(s.name)) continue;
    ++k;
    switch (s.type) {
      // Text fills the field's full length with a letter cycling by k, so a cut or trimmed value
      // on loading shows as a mismatch.
      case decl::VarType::Text: d.vars.set_text(s.name, std::string(static_cast<size_t>(s.length), char('A' + k % 26))); break;
      case decl::VarType::Memo: d.vars.set_text(s.name, "memo"); break;
      case decl::VarType::Logical: d.vars.set_logical(s.name, k % 2 == 1); break;
      case decl::VarType::Date: d.vars.set_date(s.name, "20220315"); break;
      case decl::VarType::Number: d.vars.set_number(s.name, k % 9); break;
    }
  }
  d.vars.set_text("TEMRURAL", "S");  // without rural activity the loading zeroes the rural results
  // Copy taken before the save, for comparing every stored variable after the reload.
  decl::Variables saved = d.vars;
  // The monthly record is saved from its work copy.
  store::Table& monthly = store::area(32);
  monthly.go_top();
  // Monthly variables are stored into work copy 32 (table 12) before saving.
  d.vars.store_into(monthly);
  monthly.put_text("CPF", cpf_of(3));
  monthly.commit();
  ASSERT_TRUE(decl::SALVATUDO(d, c, 1));
  ASSERT_TRUE(open(3));
  for (std::size_t i = 0; i < schema.size(); ++i) {
    const decl::VarDesc& s = schema.description(i);
    if (!s.stored || kept_by_save.count(s.name)) continue;
    EXPECT_EQ(d.vars.value(i), saved.value(i)) << s.name;
  }
}

TEST_F(OpenSave, AnInterruptedOpeningIsRecoveredFromTheWorkCopiesOfThatTaxpayerOnly) {
  ASSERT_TRUE(open(1));
  store::Table& deps = store::area(23);
  deps.append();
  deps.put_text("CPF", cpf_of(1));
  deps.commit();
  d.vars.set_number("I13_30", 77);
  store::Table& main = store::area(21);
  main.go_top();
  d.vars.store_into(main);
  main.commit();
  // Without SALVATUDO the work copies keep the new dependant and I13_30 = 77, as after a crash.
  store::close_all_slots();  // the program stops here, nothing saved

  EXPECT_TRUE(decl::recovery_possible(cpf_of(1)));
  EXPECT_FALSE(decl::recovery_possible(cpf_of(2)));
  decl::give_start_values(d, {"20230410", "10:00:00", ""});
  d.vars.set_text("CPF", cpf_of(1));
  // With LRECUPERA set, INIC_VAR loads from the leftover work copies: three dependants, the two
  // original rows plus the added one.
  d.session.LRECUPERA = true;
  ASSERT_TRUE(decl::INIC_VAR(d, c, 1));
  EXPECT_EQ(d.vars.number("I13_30"), 77);
  EXPECT_EQ(store::area(23).record_count(), 3u);
  ASSERT_TRUE(decl::SALVATUDO(d, c, 1));
  EXPECT_EQ(rows_of(3, cpf_of(1)).size(), 3u);
  expect_others_unchanged(1);
}

TEST(PaymentSlips, CountsComeFromTheMonthlyAndGainsWorkCopies) {
  QuietUi ui;
  store::set_store_ui(&ui);
  ScratchOffice office;
  use_office(office.root, "02");
  decl::Declaration d;
  // Only the work copies of tables 12 and 7 open, at slots 32 and 27, and no taxpayer is loaded.
  for (int table : {12, 7}) ASSERT_TRUE(decl::open_work_copy(table));
  store::Table& monthly = store::area(32);
  monthly.append();
  monthly.put_number("I2_701", 100.5);
  monthly.put_number("I2_703", 20);
  monthly.put_number("I2_705", -3);
  store::Table& gains = store::area(27);
  gains.append();  // an item with no gain: counted, nothing to pay
  gains.put_number("TIPO_BEM", 1);
  gains.put_number("VAL_ALI", 100);
  gains.put_number("CUS_ATUAL", 150);
  gains.commit();
  monthly.commit();
  d.vars.set_number("QTD_QUOTA", 3);
  d.vars.set_number("I13_37", 50);
  decl::count_payment_slips(d);
  // Of 100.5, 20 and -3 the test expects two months counted and 120.5 summed, leaving the negative
  // month out.
  EXPECT_EQ(d.vars.number("NRCLEAO"), 2);
  EXPECT_EQ(d.vars.number("DFCLEAO"), Decimal::from_field("120.5"));
  EXPECT_EQ(d.vars.number("NRGCAPIT"), -1);
  EXPECT_EQ(d.vars.number("NRRVARIV"), 0);
  EXPECT_EQ(d.vars.number("NRQUOTA"), 3);
  EXPECT_EQ(d.vars.number("DFQUOTA"), 50);
  store::close_all_slots();
  store::set_store_ui(nullptr);
}

TEST(TimeCounter, MidnightAddsADayOfOneSecondLess) {
  decl::Declaration d;
  decl::SessionContext c;
  std::int64_t now = 100;
  c.seconds_now = [&] { return now; };
  d.vars.set_number("TEM_USO", 50);
  d.session.INI_DECLA = 86000;
  // Start 86000 after now 100 means midnight passed: 100 - 86000 + 86399 = 499 seconds, plus the
  // stored 50, gives 549.
  EXPECT_EQ(decl::VETEMPO(d, c, 1), 50 + 100 - 86000 + 86399);
  d.session.INI_DECLA = 40;
  // Start 40 before now 100: 60 seconds elapse, 110 in all.
  EXPECT_EQ(decl::VETEMPO(d, c, 1), 50 + 60);
  d.session.SEMHORA = true;  // clock off: nothing accrues
  EXPECT_EQ(decl::VETEMPO(d, c, 1), 50);
}

}  // namespace
