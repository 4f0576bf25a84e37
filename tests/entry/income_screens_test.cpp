// Screens 1 and 3 and the quick entries over a real open declaration: the income lists
// with their checks, the monthly-values window in an estate's final declaration, the quick
// entries posted by account, and the values after a save and a new opening.
#include <gtest/gtest.h>

#include "../declaration/office_fixture.h"
#include "declaration/loading.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "declaration/work_copies.h"
#include "entry/screen_cycle.h"
#include "entry/screen_keys.h"
#include "entry/screens/quick_entry.h"
#include "entry/screens/quick_entry_posting.h"
#include "entry_fixture.h"

namespace {

namespace k = platform::keys;
using util::Decimal;

constexpr int kIncome = 22, kPeople = 23, kQuick = 33;
constexpr const char* kDependantCpf = "11144477735";

class IncomeScreens : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    store::set_store_ui(&ui);
    decl_test::use_office(folder, "00");
    for (int table : {9, 1}) {
      ASSERT_TRUE(store::ABERTURA(table, true));
      store::Table& t = store::area(table);
      t.append();
      t.put_text("CPF", kCpf);
      if (t.field_index("NOMECONTR") >= 0) t.put_text("NOMECONTR", "CONTRIBUINTE RENDAS");
      t.commit();
      store::close_slot(table);
    }
    ASSERT_TRUE(open());
  }
  void TearDown() override {
    store::close_all_slots();
    store::close_slot(decl::kSharedTableSlot);
    store::set_store_ui(nullptr);
    EntryTest::TearDown();
  }
  bool open() {
    decl::give_start_values(declaration, {"20230410", "10:00:00", ""});
    declaration.vars.set_text("CPF", kCpf);
    declaration.vars.set_text("NOMEAG", "TESTE");
    bool ok = decl::INIC_VAR(declaration, session, 1);
    declaration.vars.set_text("TEMRURAL", "N");
    declaration.vars.set_text("CATVATUAL", "S");
    return ok;
  }
  // Screen 1 (or 3) from sub-screen `sub` with the keys given, through the screen cycle.
  void run_screen(int screen, int sub, const std::string& keys) {
    console.add_keys(keys);
    declaration.nav.TELA = screen;
    declaration.nav.OPCIR_1 = sub;
    entry::GIRO(context);
  }
  bool shown(const std::string& utf8) {
    for (const auto& m : console.messages())
      if (util::cp1252_to_utf8(m.text).find(utf8) != std::string::npos) return true;
    return false;
  }
  std::vector<std::uint32_t> rows(int slot) {
    std::vector<std::uint32_t> out;
    store::Table& t = work_copy(slot);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (!t.deleted()) out.push_back(r);
    }
    return out;
  }
  Decimal amount(int slot, std::uint32_t recno, const std::string& field) {
    store::Table& t = store::area(slot);
    t.go_to(recno);
    return Decimal::from_field(t.get_decimal(field));
  }
  std::string line(const char* name) { return declaration.vars.number(name).fixed(2); }
  void add_dependant() {
    add_row(kPeople, {{"CPF", kCpf}, {"NOMEDEPEN", "FILHO"}, {"CODIDEPEN", "21"}, {"CPFDEPEN", kDependantCpf},
                      {"NRODEPEN", "1"}});
  }

  decl_test::QuietUi ui;
  decl::SessionContext session = decl_test::context("00");
};

// Columns of the holder's list: 0 name, 1 income, 2 social security, 3 tax, 4 13th salary,
// ... 12 serious illness.
TEST_F(IncomeScreens, TaxableAndSeriousIllnessOnOneRowWarnsAndTheRowsThirteenthIsExempt) {
  run_screen(1, 11,
             "TEXT:ACME LTDA, ENTER, RIGHT, TEXT:50000, ENTER, RIGHT, RIGHT, RIGHT, TEXT:4000, ENTER, "
             "RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, TEXT:30000, ENTER, ESC");
  auto income = rows(kIncome);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(field_of(kIncome, income[0], "I1_1"), "J");
  EXPECT_EQ(field_of(kIncome, income[0], "I1_11"), "S");
  EXPECT_EQ(amount(kIncome, income[0], "I1_18"), Decimal(30000));  // the warning does not block
  EXPECT_TRUE(shown("ATENÇÃO! Já existe um lançamento nessa linha no rendimento tributavével."));
  // The totals are current after the last cell.
  EXPECT_EQ(line("I13_01"), "50000.00");
  EXPECT_EQ(line("I3_07"), "34000.00");
  EXPECT_EQ(line("I4_01"), "0.00");
  EXPECT_EQ(line("I13_44"), "34000.00");

  // Saved and opened again: the row and the lines are there.
  ASSERT_TRUE(decl::SALVATUDO(declaration, session, 1));
  store::close_all_slots();
  declaration = decl::Declaration();
  ASSERT_TRUE(open());
  income = rows(kIncome);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(amount(kIncome, income[0], "I1_4"), Decimal(50000));
  EXPECT_EQ(amount(kIncome, income[0], "I1_7"), Decimal(4000));
  EXPECT_EQ(line("I3_07"), "34000.00");
  EXPECT_EQ(line("I13_01"), "50000.00");
}

TEST_F(IncomeScreens, TheIncomeWarnsWhenTheRowHasSeriousIllness) {
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "INSS"}, {"I1_18", "20000"}});
  run_screen(1, 11, "RIGHT, TEXT:1000, ENTER, ESC");
  EXPECT_TRUE(shown("ATENÇÃO! Já existe nessa linha valor na aposentadoria por moléstia grave"));
  EXPECT_EQ(line("I13_01"), "1000.00");
}

// Columns of the dependants' list: 0 dependant's CPF, 1 name, 2 income, 3, 4, 5 13th salary.
// The CPF's eleventh digit fills the cell and ends its edit.
TEST_F(IncomeScreens, ADependantsThirteenthGoesToExclusiveLineEight) {
  add_dependant();
  run_screen(1, 13,
             "TEXT:11144477735, RIGHT, TEXT:ESCOLA, ENTER, RIGHT, TEXT:20000, ENTER, "
             "RIGHT, RIGHT, RIGHT, TEXT:1700, ENTER, ESC");
  auto income = rows(kIncome);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(field_of(kIncome, income[0], "I1_1"), "D");
  EXPECT_EQ(field_of(kIncome, income[0], "I1_11"), "N");
  EXPECT_EQ(field_of(kIncome, income[0], "I1_8"), kDependantCpf);
  EXPECT_EQ(amount(kIncome, income[0], "I1_7"), Decimal(1700));
  EXPECT_EQ(line("I13_02"), "20000.00");
  EXPECT_EQ(line("I4_06"), "1700.00");
  EXPECT_EQ(line("I4_01"), "0.00");
}

TEST_F(IncomeScreens, ACpfThatIsNoDependantOpensTheListOfDependants) {
  add_dependant();
  // 529.982.247-25 is a valid CPF but nobody's here: Enter picks the first dependant. (A
  // CPF's eleventh digit fills the cell and ends its edit.)
  run_screen(1, 13, "TEXT:52998224725, ENTER, ESC");
  EXPECT_TRUE(shown("CPF digitado não consta na relação dos dependentes"));
  auto income = rows(kIncome);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(field_of(kIncome, income[0], "I1_8"), kDependantCpf);
}

TEST_F(IncomeScreens, PartilhaInJuneZeroesJulyToDecemberOfTheMonthlyWindow) {
  declaration.vars.set_text("DECFINAL", "S");
  declaration.vars.set_text("DECJUDI", "S");
  declaration.vars.set_date("DATADECIS", "20220615");
  std::vector<std::pair<std::string, std::string>> fields{
      {"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA"}, {"I1_4", "1200"}};
  for (int m = 1; m <= 12; ++m) fields.push_back({"I1_4" + std::string(m < 10 ? "0" : "") + std::to_string(m), "100"});
  std::uint32_t row = add_row(kIncome, fields);
  run_screen(1, 11, "RIGHT, ALT+U, ESC, ESC");
  EXPECT_TRUE(shown("ou pagamentos é o mês 06 - Junho"));
  for (int m = 1; m <= 12; ++m) {
    std::string field = "I1_4" + std::string(m < 10 ? "0" : "") + std::to_string(m);
    EXPECT_EQ(amount(kIncome, row, field), Decimal(m <= 6 ? 100 : 0)) << field;
  }
  EXPECT_EQ(amount(kIncome, row, "I1_4"), Decimal(600));
  EXPECT_EQ(line("I13_01"), "600.00");
}

TEST_F(IncomeScreens, EnterOnTheIncomeOpensTheMonthlyWindowAndAMonthTypedThereMakesTheColumn) {
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA"}});
  // March: two rows down from January.
  run_screen(1, 11, "RIGHT, ENTER, DOWN, DOWN, TEXT:2500, ENTER, ESC, ESC");
  EXPECT_EQ(amount(kIncome, row, "I1_403"), Decimal(2500));
  EXPECT_EQ(amount(kIncome, row, "I1_4"), Decimal(2500));
  EXPECT_EQ(line("I13_01"), "2500.00");
}

class QuickEntries : public IncomeScreens {
 protected:
  void SetUp() override {
    IncomeScreens::SetUp();
    auto& s = store::catalog_settings();
    store::CRIA(entry::screens::kAccountPlan,
                store::table_path(store::catalog_entry(entry::screens::kAccountPlan, s.year, s.terminal)));
    // A few accounts of the plan: code, status, page, line, CPF, CNPJ, months, name, other.
    const std::vector<std::vector<std::string>> plan{{"1000", "N", "0", "0", "N", "N", "N", "N", "N"},
                                                     {"1004", "S", "1", "4", "S", "S", "N", "N", "N"},
                                                     {"2001", "S", "2", "1", "S", "N", "S", "S", "N"},
                                                     {"3002", "S", "3", "2", "N", "N", "N", "N", "N"},
                                                     {"6010", "S", "6", "10", "S", "S", "S", "S", "N"}};
    for (const auto& a : plan)
      add_row(entry::screens::kAccountPlan, {{"CDCONTA", a[0]}, {"DESCONTA", "CONTA " + a[0]}, {"CDSTATUS", a[1]},
                                             {"PAGINA", a[2]}, {"LINHA", a[3]}, {"TEMCPF", a[4]}, {"TEMCGC", a[5]},
                                             {"LIVROCX", a[6]}, {"TEMDESCR", a[7]}, {"TEMOBSV", a[8]}});
    // The shared table of the entries, and the client's work table of them.
    ASSERT_TRUE(store::ABERTURA(13));
    store::close_slot(13);
    ASSERT_TRUE(entry::screens::take_quick_entries(kCpf));
  }
  bool posted(std::uint32_t recno) {
    store::Table& t = store::area(kQuick);
    t.go_to(recno);
    return t.get_logical("LANCADO");
  }
};

TEST_F(QuickEntries, MonthsThreeToFiveFillOnlyThoseMonthsAndTheRowTotalIsTheTwelveMonths) {
  std::uint32_t existing = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "F"}, {"I1_11", "S"}, {"I1_2", "JOAO DA SILVA"},
                                             {"I1_401", "200"}, {"I1_4", "200"}});
  // Typed through "Lancar", then posted through "Transferir".
  console.add_answers("YES");
  console.add_keys(
      "TEXT:L, TEXT:2001, TEXT:JOAO DA SILVA, ENTER, TEXT:1500, ENTER, ENTER, TEXT:3, ENTER, TEXT:5, ENTER, "
      "ENTER, TEXT:T, TEXT:S");
  entry::screens::LANCAMEN(context);
  EXPECT_TRUE(shown("Feito 1 lancamento"));
  ASSERT_EQ(rows(kIncome).size(), 1u);
  for (int m = 1; m <= 12; ++m) {
    std::string field = "I1_4" + std::string(m < 10 ? "0" : "") + std::to_string(m);
    Decimal expected = m == 1 ? Decimal(200) : (m >= 3 && m <= 5) ? Decimal(1500) : Decimal();
    EXPECT_EQ(amount(kIncome, existing, field), expected) << field;
  }
  EXPECT_EQ(amount(kIncome, existing, "I1_4"), Decimal(4700));
  auto entries = rows(kQuick);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(posted(entries[0]));
}

TEST_F(QuickEntries, EntriesThatCannotBePostedStayUnpostedButAMissingDependantIsMarkedPosted) {
  using entry::screens::QuickEntry;
  auto store = [&](QuickEntry e) { ASSERT_TRUE(entry::screens::store_quick_entry(declaration, e)); };
  store({.code = "1004", .value = Decimal(900), .document = "11.222.333/0001-81"});  // no source of that CNPJ
  store({.code = "6010", .source_name = "CLINICA", .value = Decimal(300), .dependant_cpf = "52998224725"});
  store({.code = "1000", .value = Decimal(50)});  // a title account is never posted
  store({.code = "3002", .value = Decimal(800)});
  entry::screens::PostingReport report = entry::screens::post_quick_entries(declaration);
  EXPECT_EQ(report.posted, 1);
  ASSERT_EQ(report.messages.size(), 2u);
  EXPECT_EQ(util::cp850_to_utf8(report.messages[0][0]),
            "O Lançamento código 1004 precisa ter Fonte Pagadora c/ mesmo CNPJ");
  EXPECT_EQ(report.messages[1][0], "Lancamento para dependente nao existente");
  auto entries = rows(kQuick);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_FALSE(posted(entries[0]));
  EXPECT_TRUE(posted(entries[1]));
  EXPECT_FALSE(posted(entries[2]));
  EXPECT_TRUE(posted(entries[3]));
  EXPECT_EQ(line("I3_02"), "800.00");
  EXPECT_EQ(line("I13_44"), "800.00");
  EXPECT_TRUE(rows(26).empty());  // no payment was written for the missing dependant
  // A second transfer posts nothing again.
  EXPECT_EQ(entry::screens::post_quick_entries(declaration).posted, 0);
  EXPECT_EQ(line("I3_02"), "800.00");
}

TEST_F(IncomeScreens, ExemptScreenTypedLineRecomputesTheTotal) {
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "BANCO"}, {"I1_37", "120"}});
  // The first typed line of the exempt form is line 03 (insurance).
  run_screen(3, 31, "TEXT:1000, ENTER, ESC");
  EXPECT_EQ(line("I3_02"), "1000.00");
  EXPECT_EQ(line("I3_08"), "120.00");
  EXPECT_EQ(line("I13_44"), "1120.00");
}

}  // namespace
