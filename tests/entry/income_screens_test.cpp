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
#include "entry/screens/capital_gains_window.h"
#include "entry/screens/quick_entry.h"
#include "entry/screens/quick_entry_posting.h"
#include "entry_fixture.h"
#include "recording_console.h"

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
  // The first typed line of the exempt form is line 03 (insurance); the capital-gains window
  // of line 04 opens next and Esc closes it.
  run_screen(3, 31, "TEXT:1000, ENTER, ESC, ESC");
  EXPECT_EQ(line("I3_02"), "1000.00");
  EXPECT_EQ(line("I3_08"), "120.00");
  EXPECT_EQ(line("I13_44"), "1120.00");
}

// Screens 1 and 3 with a console that records what it showed while waiting for keys.
class IncomeWindows : public IncomeScreens {
 protected:
  void SetUp() override {
    IncomeScreens::SetUp();
    use_recording_console(recording);
    declaration.vars.set_date("NASCIMENTO", "19500101");
    declaration.vars.set_text("CODAT", "61");
  }
  void run(int screen, int sub, const std::string& keys) {
    recording.add_keys(keys);
    declaration.nav.TELA = screen;
    declaration.nav.OPCIR_1 = sub;
    entry::GIRO(context);
  }
  bool said(const std::string& utf8) {
    for (const auto& m : recording.messages())
      if (util::cp1252_to_utf8(m.text).find(utf8) != std::string::npos) return true;
    return false;
  }
  std::string text(std::uint32_t recno, const char* field) {
    std::string s = field_of(kIncome, recno, field);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // Keys moving right `n` columns.
  static std::string right(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "RIGHT, ";
    return keys;
  }
  RecordingConsole recording;
};

// Column 12 of the holder's list (index 11): LIMIT3 over the real rows.
TEST_F(IncomeWindows, PensionAboveTheLimitMovesTheExcessToANewRowOfTheSameSource) {
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "INSS"},
                                        {"I1_3", "29.979.036/0001-40"}});
  recording.add_answers("YES");
  // 30,000 typed; the excess goes to a new row; the exempt 13th proposed (1,903.98) is taken
  // with Enter and, with the excess moved, becomes taxable income of the row.
  run(1, 11, right(11) + "TEXT:30000, ENTER, ENTER, HOME, ESC");
  EXPECT_TRUE(said("O limite para esse ano é de R$ 22.847,76 e o excedente"));
  EXPECT_TRUE(recording.showed(11, 22, "Rendimento Isento do 13ro: "));
  auto income = rows(kIncome);
  ASSERT_EQ(income.size(), 2u);
  EXPECT_EQ(amount(kIncome, row, "I1_17"), Decimal::from_field("22847.76"));
  EXPECT_EQ(amount(kIncome, row, "I1_4"), Decimal::from_field("1903.98"));
  EXPECT_EQ(amount(kIncome, row, "I1_43"), Decimal());
  EXPECT_EQ(text(income[1], "I1_2"), "INSS");
  EXPECT_EQ(text(income[1], "I1_3"), "29.979.036/0001-40");
  EXPECT_EQ(text(income[1], "I1_1"), "J");
  EXPECT_EQ(amount(kIncome, income[1], "I1_4"), Decimal::from_field("7152.24"));
  // The new row is in the list at once and the totals follow.
  EXPECT_TRUE(recording.showed_in_row(4, "INSS"));
  EXPECT_EQ(line("I3_06"), "22847.76");
  EXPECT_EQ(line("I13_01"), "9056.22");
}

// The same typed on the empty row of an empty list: the row is made for the 13th and the
// excess, and the payer typed afterwards stays on it.
TEST_F(IncomeWindows, PensionTypedOnTheEmptyRowKeepsItsThirteenthAndItsExcess) {
  recording.add_answers("YES");
  run(1, 11, right(11) + "TEXT:30000, ENTER, ENTER, HOME, TEXT:INSS, ENTER, ESC");
  auto income = rows(kIncome);
  ASSERT_EQ(income.size(), 2u);
  EXPECT_EQ(amount(kIncome, income[0], "I1_17"), Decimal::from_field("22847.76"));
  EXPECT_EQ(amount(kIncome, income[0], "I1_4"), Decimal::from_field("1903.98"));
  EXPECT_EQ(text(income[0], "I1_2"), "INSS");
  EXPECT_EQ(text(income[0], "I1_1"), "J");
  EXPECT_EQ(amount(kIncome, income[1], "I1_4"), Decimal::from_field("7152.24"));
  EXPECT_EQ(line("I3_06"), "22847.76");
}

TEST_F(IncomeWindows, AltEqualsFormRunsTheSameLimitAndAsksTheThirteenthAgainAboveItsLimit) {
  declaration.vars.set_text("CODAT", "11");
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "PREVI"}});
  // Not retired by the nature of occupation: confirmed. The form starts on the pension field;
  // 2,000 is refused for the 13th and 1,000 taken.
  recording.add_answers("YES");
  run(1, 11, right(11) + "KEY:387, TEXT:5000, ENTER, TEXT:2000, ENTER, TEXT:1000, ENTER, ESC, ESC");
  EXPECT_TRUE(said("A situação é essa mesmo com o código errado? "));
  EXPECT_TRUE(said("o Valor máximo desse rendimento é R$ R$ 1.903,98"));
  EXPECT_EQ(amount(kIncome, row, "I1_17"), Decimal(5000));
  EXPECT_EQ(amount(kIncome, row, "I1_43"), Decimal(1000));
  EXPECT_EQ(line("I3_06"), "6000.00");  // I1_17 + I1_43
}

// The all-fields form covers the list and its summary, and a long text stays inside its place:
// the label of the second column and the window's right edge are never written over.
TEST_F(IncomeWindows, AllFieldsFormHidesTheListAndKeepsEachValueInItsPlace) {
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA"},
                    {"I1_3", "29.979.036/0001-40"}, {"I1_35", "OUTROS RENDIMENTOS X"}, {"I1_4", "1000.00"}});
  run(1, 11, "KEY:387, ESC, ESC");
  const std::string description = util::utf8_to_cp850("Descrição do outros");
  bool seen = false;
  for (const auto& rows : recording.seen) {
    int at = -1;
    for (int r = 0; r < 25 && at < 0; ++r)
      if (rows[static_cast<std::size_t>(r)].find(description) != std::string::npos) at = r;
    if (at < 0) continue;
    seen = true;
    const std::string& line = rows[static_cast<std::size_t>(at)];
    EXPECT_EQ(line[79], '\xB3') << util::cp850_to_utf8(line);  // the frame
    EXPECT_EQ(line.find(description), 42u) << util::cp850_to_utf8(line);
    // The list and its summary are hidden: the payer shows once, in the form.
    int payer_rows = 0;
    for (const auto& row : rows) payer_rows += row.find("EMPRESA") != std::string::npos ? 1 : 0;
    EXPECT_EQ(payer_rows, 1);
  }
  EXPECT_TRUE(seen);
}

TEST_F(IncomeWindows, AYoungerDependantCannotUseTheExemption) {
  add_row(kPeople, {{"CPF", kCpf}, {"NOMEDEPEN", "FILHO"}, {"CODIDEPEN", "21"}, {"CPFDEPEN", kDependantCpf},
                    {"NRODEPEN", "1"}, {"DATADEPEN", "19900101"}});
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "D"}, {"I1_11", "N"}, {"I1_8", kDependantCpf},
                                        {"I1_2", "INSS"}});
  // The dependants' list is shifted by one column.
  run(1, 13, right(12) + "TEXT:3000, ENTER, ESC");
  EXPECT_TRUE(said("O dependente tem menos de 65 anos"));
  EXPECT_EQ(amount(kIncome, row, "I1_17"), Decimal());
}

// Accumulated income, holder's list: 0 name, 1 income, 2 social security, 3 tax, 4 65 or
// more, 5 interest, 6 source, 7 alimony, 8 beneficiary, 9 month, 10 option, 11 months,
// 12 tax due, 13 taxable total.
TEST_F(IncomeWindows, AccumulatedRowsTaxFollowsEachColumnThatChangesIt) {
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "S"}, {"I1_2", "TRIBUNAL"},
                                        {"TIPOCR", "N"}, {"I1_36", "05"}});
  // Income without months keeps the tax; 12 months give 36,000 x 15 % - 354.79725 x 12;
  // 6,000 of social security lowers it to 30,000 x 7.5 % - 142.7985 x 12.
  // Without alimony Right and Left pass over the beneficiary's column (8).
  run(1, 12, "RIGHT, TEXT:36000, ENTER, " + right(9) + "TEXT:12, ENTER, " +
                 "LEFT, LEFT, LEFT, LEFT, LEFT, LEFT, LEFT, LEFT, TEXT:6000, ENTER, " + right(9) + "TEXT:5, ESC");
  EXPECT_EQ(amount(kIncome, row, "I1_20"), Decimal::from_field("536.41"));
  EXPECT_EQ(amount(kIncome, row, "I1_25"), Decimal(36000));
  EXPECT_TRUE(said("O imposto calculado não pode ser modificado!"));
  // The tax after the months, in the summary under the list ("Isento/IRRA").
  EXPECT_TRUE(recording.showed(19, 29, "1.142,43"));
  EXPECT_EQ(line("I4_05"), "30000.00");
  EXPECT_EQ(line("I13_25"), "536.41");
}

// One row per case, the cursor going down the month column (9): two wrong months become
// "01" after the message, a right one is kept, a wrong option letter is refused (and Esc
// keeps "N"). Two digits fill the cell and end its edit.
TEST_F(IncomeWindows, AccumulatedMonthAndOptionChecks) {
  struct Case {
    const char* keys;
    const char* field;
    const char* stored;
  };
  const Case cases[] = {
      {"TEXT:13", "I1_36", "01"},
      {"TEXT:00", "I1_36", "01"},
      {"TEXT:07", "I1_36", "07"},
      {"RIGHT, TEXT:X, ESC, LEFT", "TIPOCR", "N"},
  };
  std::vector<std::uint32_t> added;
  std::string keys = right(9);
  for (const Case& c : cases) {
    added.push_back(add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "S"}, {"I1_2", "VARA"},
                                      {"TIPOCR", "N"}, {"I1_36", "05"}, {"I1_12", "10"}}));
    keys += std::string(c.keys) + ", DOWN, ";
  }
  run(1, 12, keys + "ESC");
  for (std::size_t i = 0; i < added.size(); ++i) {
    SCOPED_TRACE(cases[i].keys);
    EXPECT_EQ(text(added[i], cases[i].field), cases[i].stored);
  }
  int wrong_months = 0;
  for (const auto& m : recording.messages())
    if (util::cp1252_to_utf8(m.text).find("O mes deve ser de 01 ate 12") != std::string::npos) ++wrong_months;
  EXPECT_EQ(wrong_months, 2);
  EXPECT_TRUE(said("Informe com S (Sim) para lançar os rendimentos no Ajuste Anual"));
}

TEST_F(IncomeWindows, InterestReceivedNamesTheRowsDescription) {
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "S"}, {"I1_2", "JUROS"}});
  run(1, 12, right(5) + "TEXT:100, ENTER, ESC");
  EXPECT_EQ(text(row, "I1_35"), "Juros Recebidos");
  EXPECT_EQ(line("I3_25"), "100.00");
}

TEST_F(IncomeWindows, SixtyFiveOrMoreUnderTheAnnualOptionKeepsOneMonthAndMovesTheRest) {
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "S"}, {"I1_2", "INSS"},
                                        {"TIPOCR", "S"}, {"I1_36", "03"}, {"I1_4", "10000"}});
  recording.add_answers("OK, YES");  // the explanation, then the question
  run(1, 12, right(4) + "TEXT:2000, ENTER, ESC");
  EXPECT_TRUE(said("A insenção dos proventos de aponsentadoria com 65 anos ou"));
  EXPECT_TRUE(said("Mantendo a opção pelo Ajuste Anual o valor   96.02 será somada ao tributado."));
  EXPECT_EQ(amount(kIncome, row, "I1_17"), Decimal::from_field("1903.98"));
  EXPECT_EQ(amount(kIncome, row, "I1_4"), Decimal::from_field("10096.02"));
  EXPECT_EQ(amount(kIncome, row, "I1_25"), Decimal::from_field("10096.02"));
  EXPECT_EQ(line("I13_05"), "10096.02");
  EXPECT_EQ(line("I3_06"), "1903.98");
}

TEST_F(IncomeWindows, WithoutAlimonyTheBeneficiaryIsPassedOverAndOtherwiseMustBeOne) {
  add_row(kPeople, {{"CPF", kCpf}, {"NOMEDEPEN", "EX-ESPOSA"}, {"CODIDEPEN", "98"}, {"CPFDEPEN", kDependantCpf},
                    {"NRODEPEN", "1"}});
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "S"}, {"I1_2", "VARA"},
                                        {"I1_36", "05"}});
  // No alimony: Right from the alimony column (7) lands on the month (9), Left comes back.
  // With alimony the beneficiary column is next; a CPF of nobody's opens the list of the
  // alimony beneficiaries and Enter picks the first.
  run(1, 12, right(8) + "TEXT:09, LEFT, TEXT:800, ENTER, RIGHT, TEXT:52998224725, ENTER, ESC");
  EXPECT_EQ(text(row, "I1_36"), "09");
  EXPECT_EQ(amount(kIncome, row, "I1_12"), Decimal(800));
  EXPECT_TRUE(said("CPF digitado não consta na relação dos alimentandos"));
  EXPECT_EQ(text(row, "I1_22"), kDependantCpf);
  EXPECT_EQ(line("I13_17"), "800.00");
}

TEST_F(IncomeWindows, AccumulatedFormRedrawsTaxAndTaxableTotalAsAFieldIsLeft) {
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "S"}, {"I1_2", "TRIBUNAL"},
                                        {"TIPOCR", "N"}, {"I1_36", "05"}, {"I1_21", "12"}, {"I1_4", "36000"},
                                        {"I1_25", "36000"}, {"I1_20", "1142.43"}});
  // From the income field: 48,000 over 12 months is taxed at 22.5 %; the tax is on the form
  // (row 5, column 17) while the next fields are read. "IR Devido" is never a field to type.
  run(1, 12, "RIGHT, KEY:387, TEXT:48000, ENTER, ENTER, ESC, ESC");
  EXPECT_EQ(amount(kIncome, row, "I1_20"), Decimal::from_field("3166.48"));
  EXPECT_EQ(amount(kIncome, row, "I1_25"), Decimal(48000));
  EXPECT_TRUE(recording.showed(5, 17, "3.166,48"));
  EXPECT_TRUE(recording.showed(7, 17, "48.000,00"));
  EXPECT_TRUE(recording.showed(5, 17, "1.142,43"));  // before the income was left
}

TEST_F(IncomeWindows, AccumulatedFormNeverTypesTheComputedTax) {
  // Option "N" without months keeps its tax; the form opened on "IR Devido" (column 12)
  // starts on the next field, the taxable total.
  std::uint32_t row = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "S"}, {"I1_2", "TRIBUNAL"},
                                        {"TIPOCR", "N"}, {"I1_36", "05"}, {"I1_20", "77"}});
  run(1, 12, right(11) + "KEY:387, TEXT:500, ENTER, ESC");
  EXPECT_EQ(amount(kIncome, row, "I1_20"), Decimal(77));
  EXPECT_EQ(amount(kIncome, row, "I1_25"), Decimal(500));
}

// Screen 3: the capital-gains window of line 04.
TEST_F(IncomeWindows, CapitalGainsWindowTypesTheInformedPartsBesideTheCarriedOnes) {
  declaration.vars.set_number("I3_04GCPVC", Decimal(500));
  declaration.vars.set_number("I3_04UNICC", Decimal(250));
  // Line 03, then the window: 700 small-value, Enter, 300 reduction, Enter; back on the form.
  run(3, 31, "TEXT:1000, ENTER, TEXT:700, ENTER, ENTER, TEXT:300, ENTER, ENTER, ESC");
  EXPECT_EQ(line("I3_04GCPV"), "700.00");
  EXPECT_EQ(line("I3_04REDU"), "300.00");
  EXPECT_EQ(line("I3_04D"), "1000.00");
  EXPECT_EQ(line("I3_04C"), "750.00");
  EXPECT_EQ(line("I3_04"), "1750.00");
  EXPECT_EQ(line("I13_44"), "2750.00");
  EXPECT_TRUE(recording.showed_in_row(6, "Ganhos de capital"));
  EXPECT_TRUE(recording.showed(8, 5, "05.Bens de pequeno valor"));
  EXPECT_TRUE(recording.showed(9, 5, "06.Único imóvel nos últimos 5 anos"));
  EXPECT_TRUE(recording.showed(11, 5, "08.Moeda extrangeira em espécie"));
  // Informed (column 41) and carried (column 60) side by side, and their totals once typed.
  EXPECT_TRUE(recording.showed(8, 60, "500,00"));
  EXPECT_TRUE(recording.showed(8, 41, "700,00"));
  EXPECT_TRUE(recording.showed(9, 60, "250,00"));
  EXPECT_TRUE(recording.showed(12, 41, "1.000,00"));
  EXPECT_TRUE(recording.showed(12, 60, "750,00"));
}

}  // namespace
