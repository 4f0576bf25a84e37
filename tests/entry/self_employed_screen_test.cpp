// Screen 2 through its real grid, headless: the monthly tax typed in modes 2 and 4, the
// column-5 split answered both ways, the cells that refuse keys in every mode, the modes and
// paid-or-due switches, the holder's kind letter, a dependant's grid, and the grid rebuilt
// from dated entries (mode 3) and from a year of detail rows (mode 1).
#include <gtest/gtest.h>

#include "entry/screen_keys.h"
#include "entry/screens/self_employed.h"
#include "entry_fixture.h"
#include "tax/self_employed.h"
#include "util/decimal.h"

namespace {

namespace k = platform::keys;
using util::Decimal;

constexpr int kIncome = 22, kPeople = 23, kMonthly = 32;
constexpr int kFirstMonthRow = 7;  // screen row of January in the grid

class SelfEmployedScreen : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    declaration.arrays.start();
    declaration.vars.set_logical("SO_REC", false);
    declaration.vars.set_text("TIPO_PF", "O");
    for (int slot : {kIncome, kPeople, kMonthly}) work_copy(slot);
  }
  void mode(int m) { declaration.vars.set_number("CAL_AUTO", m); }
  void run(int sub_screen = 21) {
    entry::EntryScope scope(context);
    entry::ScreenKeys keys;
    declaration.nav.TELA = 2;
    declaration.nav.TECLAMUDA = false;
    declaration.nav.OPCIR_1 = sub_screen;
    entry::screens::JANPFIS(context);
    entry::screens::RENDPF(context);
  }
  std::string cell(int month, int column) { return tax::leao_cell(declaration, month, column).fixed(2); }
  // The holder's stored monthly record.
  std::string stored(const std::string& field) {
    store::Table& t = store::area(kMonthly);
    for (t.go_top(); !t.eof(); t.skip())
      if (t.get_text("CPFDEPEN").find_first_not_of(' ') == std::string::npos) return t.get_decimal(field);
    return "none";
  }
  std::string number(const char* name) { return declaration.vars.number(name).fixed(2); }
  bool shown(const std::string& part) {
    for (const auto& m : console.messages())
      if (util::cp1252_to_utf8(m.text).find(part) != std::string::npos) return true;
    return false;
  }
  void add_dependant(const std::string& cpf, const std::string& name) {
    add_row(kPeople, {{"CPF", kCpf}, {"CODIDEPEN", "21"}, {"CPFDEPEN", cpf}, {"NOMEDEPEN", name}, {"NRODEPEN", "1"}});
  }
};

TEST_F(SelfEmployedScreen, TotalsTypedInModeTwoGiveTheMonthsTax) {
  mode(2);
  console.add_keys("TEXT:1903\\,99, ENTER, DOWN, TEXT:1904, ENTER, DOWN, TEXT:2000, ENTER, ESC");
  run();
  EXPECT_EQ(cell(1, 7), "0.00");
  EXPECT_EQ(cell(2, 7), "0.00");
  EXPECT_EQ(cell(3, 7), "7.20");
  EXPECT_EQ(cell(13, 2), "5807.99");
  EXPECT_EQ(text_at(kFirstMonthRow + 2, 67, 11), "       7,20");
  EXPECT_EQ(text_at(kFirstMonthRow + 12, 7, 11), "   5.807,99");
  // Stored into the holder's monthly record, and the year's totals follow.
  EXPECT_EQ(stored("I2_603"), "7.20");
  EXPECT_EQ(stored("I2_113"), "5807.99");
  EXPECT_EQ(number("I13_03"), "5807.99");
  EXPECT_EQ(number("I13_29"), "7.20");
  EXPECT_EQ(text_at(23, 48, 11), "   5.807,99");  // "Outros:" with TIPO_PF "O"
}

TEST_F(SelfEmployedScreen, ColumnFiveSplitAnsweredBothWays) {
  mode(2);
  add_dependant("11111111111", "FILHO");
  console.add_keys("RIGHT, RIGHT, RIGHT, TEXT:500, ENTER, DOWN, TEXT:500, ENTER, DOWN, TEXT:100, ENTER, ESC");
  console.add_answers("YES, NO, YES");
  run();
  EXPECT_EQ(cell(1, 5), "500.00");
  EXPECT_EQ(cell(2, 5), "189.59");
  EXPECT_EQ(cell(3, 5), "100.00");
  EXPECT_EQ(number("CARNEINSS"), "410.41");  // 310.41 + 0 + 100.00
  EXPECT_EQ(number("NTOTDEP"), "379.18");    // 189.59 + 189.59 + 0
  EXPECT_TRUE(shown("O valor      310,41 deve ser considerado como  Previdência?"));
  EXPECT_TRUE(shown("O valor      100,00 deve ser considerado como  Previdência?"));
  EXPECT_EQ(text_at(22, 13, 11), "     410,41");
  EXPECT_EQ(text_at(5, 43, 11), "Depen+Previ");
}

TEST_F(SelfEmployedScreen, TaxDueCorrectedAndTotalsRefuseKeysInEveryMode) {
  struct Refused {
    std::string keys;
    int month, column;
  };
  const std::string to_totals = "KEY:" + std::to_string(k::kCtrlPgDn);
  const std::vector<Refused> cells{
      {"RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, TEXT:123, ENTER, ESC", 1, 7},
      {"RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, TEXT:123, ENTER, ESC", 1, 8},
      {to_totals + ", TEXT:123, ENTER, ESC", 13, 2},
      {to_totals + ", RIGHT, RIGHT, RIGHT, RIGHT, ENTER, TEXT:9, ENTER, ESC", 13, 6},
  };
  for (int m = 1; m <= 4; ++m)
    for (const Refused& r : cells) {
      SCOPED_TRACE(std::string("mode ") + std::to_string(m) + ": " + r.keys);
      declaration.arrays.start();
      mode(m);
      console.add_keys(r.keys);
      const std::size_t boxes = console.messages().size();
      run();
      EXPECT_EQ(cell(r.month, r.column), "0.00");
      EXPECT_EQ(console.messages().size(), boxes) << console.report();
      EXPECT_EQ(store::area(kIncome).record_count(), 0u);
    }
}

TEST_F(SelfEmployedScreen, TheCorrectedColumnScrollsIntoViewBesideTheMonths) {
  mode(2);
  console.add_keys("RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, ESC");
  run();
  EXPECT_EQ(text_at(5, 0, 4), "Mês ");
  EXPECT_EQ(text_at(5, 7, 8), "Exterior");  // the first money column scrolled out
  EXPECT_EQ(text_at(5, 67, 9), "Corrigido");
}

TEST_F(SelfEmployedScreen, InverseModeFindsTheIncomeFromTheTaxPaid) {
  mode(4);
  // Cash book 100.00 and deductions 200.00 in January, nothing paid; 100.00 paid in February.
  console.add_keys("RIGHT, RIGHT, TEXT:100, ENTER, RIGHT, TEXT:200, ENTER, DOWN, RIGHT, TEXT:100, ENTER, ESC");
  console.add_answers("YES");  // 200.00 of the deductions are social security
  run();
  EXPECT_EQ(cell(1, 2), "2204.00");  // 1,904.00 + 300.00
  EXPECT_EQ(cell(1, 7), "0.00");
  EXPECT_EQ(cell(2, 2), "3032.00");  // the 15 % bracket agrees
  EXPECT_EQ(cell(2, 7), "100.00");
  EXPECT_EQ(cell(13, 2), "5236.00");
}

TEST_F(SelfEmployedScreen, AltAChangesTheModeAndAltNThePaidOrDue) {
  mode(1);
  console.add_keys("ALT+A, ALT+N, ESC");
  console.add_answers("OK, OK");
  run();
  EXPECT_EQ(declaration.vars.number("CAL_AUTO"), Decimal(2));
  EXPECT_EQ(text_at(4, 66, 14), "2)SO OS TOTAIS");
  EXPECT_TRUE(declaration.vars.logical("SO_REC"));
  EXPECT_EQ(text_at(5, 55, 11), "LEAO PAGO *");
  EXPECT_EQ(text_at(5, 67, 11), "L. devido  ");
  ASSERT_EQ(console.messages().size(), 2u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].title), "PRENCHIMENTO ATUAL (2)SO OS TOTAIS");
  EXPECT_TRUE(shown("apenas o VALOR INFORMADO COMO PAGO"));
}

TEST_F(SelfEmployedScreen, ClicksChooseTheModeAndThePaidOrDue) {
  mode(1);
  click(3, 50);  // "(3)Livro Caixa"
  click(5, 60);  // the heading with the asterisk
  console.add_keys("ESC");
  console.add_answers("OK");
  run();
  EXPECT_EQ(declaration.vars.number("CAL_AUTO"), Decimal(3));
  EXPECT_EQ(text_at(4, 66, 14), "3)LIVRO CAIXA ");
  EXPECT_TRUE(declaration.vars.logical("SO_REC"));
  EXPECT_EQ(console.messages().size(), 1u);  // the mode chosen by a click has no box
}

TEST_F(SelfEmployedScreen, WrongKindLetterIsRefusedAndTheFieldStaysOpen) {
  mode(2);
  // A one-letter field ends when its letter is typed.
  console.add_keys("TAB, TEXT:X, TEXT:A");
  run();
  EXPECT_TRUE(shown("O caracter X digitado está errado"));
  EXPECT_EQ(declaration.vars.text("TIPO_PF"), "A");
  EXPECT_EQ(declaration.nav.ULTTECLA, k::kTab);
}

TEST_F(SelfEmployedScreen, DependantGridTakesNoDeductionsInTheTotalsModes) {
  mode(2);
  add_dependant("11111111111", "FILHA");
  console.add_keys("ENTER, TEXT:5000, ENTER, RIGHT, RIGHT, RIGHT, TEXT:300, ENTER, ESC");
  run(22);
  EXPECT_TRUE(shown("Se deseja lançar a previdência de dependentes"));
  EXPECT_EQ(cell(1, 5), "0.00");
  EXPECT_EQ(cell(1, 7), "505.64");
  EXPECT_EQ(declaration.vars.text("CPFDEPEN"), "11111111111");
  EXPECT_EQ(text_at(2, 16, 14), "111.111.111-11");
  EXPECT_EQ(number("I13_04"), "5000.00");
  EXPECT_EQ(number("I13_30"), "505.64");
  EXPECT_EQ(text_at(5, 43, 11), "Previdência");
}

TEST_F(SelfEmployedScreen, DatedEntriesOfModeThreeFillTheirMonth) {
  mode(3);
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "F"}, {"I1_11", "S"}, {"I1_4", "500.00"}});
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "F"}, {"I1_11", "S"}, {"I1_4", "3000.00"}, {"DT_LC", "20220315"}});
  console.add_keys("ESC");
  run();
  EXPECT_EQ(cell(3, 2), "3000.00");
  EXPECT_EQ(cell(13, 2), "3000.00");
  EXPECT_EQ(cell(3, 7), "95.20");  // 3,000.00 x 15 % - 354.80
  EXPECT_EQ(text_at(kFirstMonthRow + 2, 7, 11), "   3.000,00");
  EXPECT_EQ(number("I13_03"), "3000.00");
  // The dated entry's amount is its March value in the income rows; the undated one keeps none.
  auto month_value = [](std::uint32_t recno, const char* field) {
    store::Table& t = store::area(kIncome);
    t.go_to(recno);
    return t.get_decimal(field);
  };
  EXPECT_EQ(month_value(2, "I1_403"), "3000.00");
  EXPECT_EQ(month_value(2, "I1_401"), "0.00");
  EXPECT_EQ(month_value(1, "I1_403"), "0.00");
}

TEST_F(SelfEmployedScreen, DatedListOpensOnTheGridsMonth) {
  mode(3);
  for (const char* date : {"20220110", "20220320", "20220325"})
    add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "L"}, {"I1_11", "S"}, {"I1_4", "10.00"}, {"DT_LC", date}});
  // Enter on March's cash book: the list stands on the first March entry; 55.00 typed into
  // its value replaces the 10.00 of that entry only.
  console.add_keys("DOWN, DOWN, RIGHT, RIGHT, ENTER, RIGHT, RIGHT, TEXT:55, ENTER, ESC, ESC");
  run();
  EXPECT_EQ(cell(3, 4), "65.00");
  EXPECT_EQ(cell(1, 4), "10.00");
}

TEST_F(SelfEmployedScreen, TypedCharacterOnAMonthOpensTheDetailListInModeOne) {
  mode(1);
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "F"}, {"I1_11", "S"}, {"I1_2", "PACIENTE"}, {"I1_4", "1200.00"},
                    {"I1_401", "1200.00"}});
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "E"}, {"I1_11", "S"}, {"I1_2", "EXTERIOR"}, {"I1_4", "50.00"}});
  // The list opens on the holder's payers; its kind column refuses a wrong letter.
  console.add_keys("TEXT:5, RIGHT, RIGHT, RIGHT, RIGHT, TEXT:X, ENTER, ESC, ESC, ESC");
  run();
  EXPECT_TRUE(shown("O caracter X digitado está errado"));
  EXPECT_EQ(cell(1, 2), "1200.00");
  EXPECT_EQ(cell(1, 3), "0.00");  // the abroad row has no monthly values
}

TEST_F(SelfEmployedScreen, SocialSecurityMonthsTypedInModeOneAreTheMonthlySocialSecurity) {
  mode(1);
  add_dependant("11144477735", "FILHO");
  std::uint32_t holder = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "P"}, {"I1_11", "S"}, {"I1_2", "INSS - Grps"}});
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "P"}, {"I1_11", "N"}, {"I1_8", "11144477735"}, {"I1_2", "INSS - Grps"},
                    {"I1_4", "40.00"}, {"I1_402", "40.00"}});
  // Enter on January's column 5 opens the holder's row; Enter on it the months: 150.00 in
  // January and 150.00 in March.
  console.add_keys("RIGHT, RIGHT, RIGHT, ENTER, ENTER, TEXT:150, ENTER, DOWN, DOWN, TEXT:150, ENTER, ESC, ESC, ESC");
  run();
  store::Table& t = store::area(kIncome);
  t.go_to(holder);
  EXPECT_EQ(t.get_decimal("I1_401"), "150.00");
  EXPECT_EQ(t.get_decimal("I1_403"), "150.00");
  EXPECT_EQ(t.get_decimal("I1_4"), "300.00");
  EXPECT_EQ(number("CARNEINSS"), "300.00");
  EXPECT_EQ(number("CARNEDEPEN"), "40.00");
  EXPECT_EQ(number("I13_09"), "340.00");
  EXPECT_EQ(cell(3, 5), "150.00");
  EXPECT_EQ(text_at(22, 13, 11), "     300,00");
}

}  // namespace
