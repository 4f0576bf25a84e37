// LIMIT3: the exempt pension of a person aged 65 or more typed into a company-income row,
// over declarations written in a real data folder. The dialog is scripted: its answers are
// given per case and everything it was told is kept.
#include <gtest/gtest.h>

#include <deque>

#include "declaration/read_only_load.h"
#include "tax/exempt_pension.h"
#include "tax_fixture.h"
#include "util/codepage.h"

namespace {

using tax_test::DataFolder;
using tax_test::Fields;
using util::Decimal;
using util::operator""_dec;

// The holder, the dependant whose rows are edited (dependant 1) and a second dependant born 1940
// whose rows must never count.
constexpr const char* kCpf = "12345678909";
constexpr const char* kChild = "11144477735";
constexpr const char* kOther = "52998224725";

// A dialog that answers from a script and keeps what it showed (as UTF-8).
struct ScriptedDialog {
  // Consumed front first; once empty, every further question is answered no.
  std::deque<bool> answers;
  std::deque<Decimal> thirteenths;  // typed for "Rendimento Isento do 13ro: "; empty: kept
  std::vector<std::string> shown;   // every line of every question and message
  // Counts of yes/no questions and of requests for the 13th, so tests can prove a question was or
  // was not asked.
  int questions = 0, thirteenth_asked = 0;

  // The callbacks capture this, so the ScriptedDialog must outlive every use of the returned
  // dialog. The int passed to tell is ignored.
  tax::PensionDialog dialog() {
    return {.ask =
                [this](const std::vector<std::string>& lines) {
                  ++questions;
                  keep(lines);
                  bool yes = answers.empty() ? false : answers.front();
                  if (!answers.empty()) answers.pop_front();
                  return yes;
                },
            .tell = [this](const std::vector<std::string>& lines, int) { keep(lines); },
            .ask_13th =
                [this](Decimal current) {
                  ++thirteenth_asked;
                  // With no scripted value the offered amount comes back unchanged, which is how a
                  // test sees the value LIMIT3 proposes.
                  if (thirteenths.empty()) return current;
                  Decimal typed = thirteenths.front();
                  thirteenths.pop_front();
                  return typed;
                }};
  }
  void keep(const std::vector<std::string>& lines) {
    // Lines arrive in CP850; converting them lets the tests match accented UTF-8 text.
    for (const std::string& l : lines) shown.push_back(util::cp850_to_utf8(l));
  }
  // Matches a substring within a single line, so a phrase split over two lines is not found.
  bool said(const std::string& text) const {
    for (const std::string& l : shown)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// One declaration: the holder's birth and nature of occupation, a dependant, and the
// company-income rows (the first is the row being edited, record 1).
class PensionLimit : public ::testing::Test {
 protected:
  // Always adds the second dependant born 1940 next to the configurable first one. Income rows go
  // to table 2 in order, so the first becomes record 1, the row being edited.
  void write(const Fields& main, std::vector<Fields> rows, int dependant_code = 21, std::string dependant_birth = "19500310") {
    folder.add({kCpf, "APOSENTADO", main});
    folder.add_row(3, kCpf,
                   {{"NRODEPEN", "1"}, {"CODIDEPEN", std::to_string(dependant_code)}, {"CPFDEPEN", kChild},
                    {"DATADEPEN", dependant_birth}});
    folder.add_row(3, kCpf, {{"NRODEPEN", "2"}, {"CODIDEPEN", "21"}, {"CPFDEPEN", kOther}, {"DATADEPEN", "19400101"}});
    for (const Fields& r : rows) folder.add_row(2, kCpf, r);
    // An ASSERT here returns only from write; the test body still runs after a failed load.
    ASSERT_TRUE(decl::read_only_load(d, tables, kCpf));
  }
  // A fresh dialog is built on each call but over the same script, so answers not used by one call
  // are left for the next.
  tax::PensionOutcome limit3(const tax::PensionRow& row, Decimal value) {
    return tax::LIMIT3(d, tables, row, value, dialog.dialog());
  }

  DataFolder folder;
  // Declared after folder, so folder exists before its path is read here.
  decl::SharedTableRows tables{folder.path(), "23"};
  decl::Declaration d;
  ScriptedDialog dialog;
};

// CODAT 61 passes the occupation check; the cases with CODAT 11 get the warning instead.
const Fields kRetiredHolder{{"NASCIMENTO", "19500101"}, {"CODAT", "61"}};

// I1_17 carries the exempt pension and I1_43 the exempt 13th of another holder row.
Fields holder_row(const char* pension = "0", const char* thirteenth = "0") {
  return {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "INSS"}, {"I1_17", pension}, {"I1_43", thirteenth}};
}

TEST_F(PensionLimit, ExcessAcceptedMovesToANewRowAndTheThirteenthToTaxableIncome) {
  write(kRetiredHolder, {holder_row()});
  dialog.answers = {true};
  dialog.thirteenths = {1903.98_dec};
  tax::PensionOutcome out = limit3({.recno = 1, .holder = true, .income = 1000_dec}, 30000_dec);
  // 30,000 - 22,847.76 = 7,152.24 of excess; the question names it plus one month.
  EXPECT_TRUE(dialog.said("O limite para esse ano é de R$ 22.847,76 e o excedente"));
  EXPECT_TRUE(dialog.said("de R$ 9.056,22 deve ser  rendimento tributável"));
  EXPECT_EQ(out.pension, 22847.76_dec);
  EXPECT_TRUE(out.add_row);
  EXPECT_EQ(out.new_row_income, 7152.24_dec);
  EXPECT_EQ(out.new_row_exempt_13th, 0_dec);
  // The 13th asked afterwards goes with the excess to taxable income.
  EXPECT_EQ(dialog.thirteenth_asked, 1);
  // The 1,000 already on the row plus the typed 1,903.98, taken out of the exempt 13th.
  EXPECT_EQ(out.income, 2903.98_dec);
  EXPECT_EQ(out.exempt_13th, 0_dec);
}

TEST_F(PensionLimit, ExcessRefusedKeepsTheRoomLeftAndTheTypedThirteenth) {
  // Another row of the holder already holds 20,000 of pension and 1,000 of exempt 13th.
  write(kRetiredHolder, {holder_row(), holder_row("20000", "1000")});
  // The 20,000 and 1,000 of the other row both count against the limit, leaving 1,847.76.
  dialog.answers = {false};
  dialog.thirteenths = {800_dec};
  tax::PensionOutcome out = limit3({.recno = 1, .holder = true}, 5000_dec);
  EXPECT_EQ(out.pension, 1847.76_dec);  // 22,847.76 - 21,000
  EXPECT_FALSE(out.add_row);
  // Refusing moves nothing to taxable income, and the typed 13th stays exempt.
  EXPECT_EQ(out.exempt_13th, 800_dec);
  EXPECT_EQ(out.income, 0_dec);
}

TEST_F(PensionLimit, AnExcessOfOneMonthBecomesTheNewRowsExemptThirteenth) {
  write(kRetiredHolder, {holder_row()});
  dialog.answers = {true};
  // The excess is exactly 1,903.98, so the new row takes it all as exempt 13th and none as taxable
  // income.
  tax::PensionOutcome out = limit3({.recno = 1, .holder = true}, 22847.76_dec + 1903.98_dec);
  EXPECT_TRUE(out.add_row);
  EXPECT_EQ(out.new_row_income, 0_dec);
  EXPECT_EQ(out.new_row_exempt_13th, 1903.98_dec);
  EXPECT_EQ(out.pension, 22847.76_dec);
}

TEST_F(PensionLimit, TurningSixtyFiveInAugustLowersTheLimitsAndSaysWhy) {
  write({{"NASCIMENTO", "19570815"}, {"CODAT", "61"}}, {holder_row()});
  dialog.answers = {false};
  // 12,000 is above the August limit of 9,519.90; refusing keeps the value at that limit.
  tax::PensionOutcome out = limit3({.recno = 1, .holder = true}, 12000_dec);
  EXPECT_TRUE(dialog.said("O limite para esse ano é de R$ 9.519,90 e o excedente"));
  EXPECT_TRUE(dialog.said("Obs. O limite é menor pois o contribuinte fez 65 anos no mês 08"));
  EXPECT_EQ(out.pension, 9519.90_dec);
  EXPECT_EQ(out.exempt_13th, 732.30_dec);  // the lower 13th limit, kept when nothing is typed
}

TEST(PensionLimitCases, WhoMayNotUseTheExemption) {
  struct Case {
    const char* what;
    Fields main;
    tax::PensionRow row;
    int dependant_code;
    std::string dependant_birth;
    std::deque<bool> answers;
    const char* message;
    Decimal pension;
  };
  // Each case gets its own folder with a single dependant and a single income row. The message
  // must appear, and the value kept is 0 unless the wrong occupation is confirmed.
  const std::vector<Case> cases{
      {"younger holder", {{"NASCIMENTO", "19600101"}, {"CODAT", "61"}}, {.recno = 1, .holder = true}, 21, "19500101",
       {}, "O contribuinte tem menos de 65 anos", 0_dec},
      {"holder without birth date", {{"CODAT", "61"}}, {.recno = 1, .holder = true}, 21, "19500101", {},
       "O contribuinte tem menos de 65 anos", 0_dec},
      {"dependant without birth date", kRetiredHolder,
       {.recno = 1, .holder = false, .dependant_cpf = kChild}, 21, "", {},
       "Falta data do nascimento do dependente.", 0_dec},
      {"younger dependant", kRetiredHolder, {.recno = 1, .holder = false, .dependant_cpf = kChild}, 21, "19900101",
       {}, "O dependente tem menos de 65 anos", 0_dec},
      {"holder not retired, answered N", {{"NASCIMENTO", "19500101"}, {"CODAT", "11"}}, {.recno = 1, .holder = true},
       21, "19500101", {false}, "ATENÇÃO! Esse campo só pode ser usado por", 0_dec},
      {"holder not retired, answered S", {{"NASCIMENTO", "19500101"}, {"CODAT", "11"}}, {.recno = 1, .holder = true},
       21, "19500101", {true}, "A situação é essa mesmo com o código errado? ", 5000_dec},
      {"code 31 above the limit", kRetiredHolder, {.recno = 1, .holder = false, .dependant_cpf = kChild}, 31,
       "19500101", {}, "o limite R$ 22.847,76 permitido para ser dependente.", 0_dec},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    DataFolder own;
    decl::SharedTableRows rows(own.path(), "23");
    own.add({kCpf, "PESSOA", c.main});
    own.add_row(3, kCpf, {{"NRODEPEN", "1"}, {"CODIDEPEN", std::to_string(c.dependant_code)}, {"CPFDEPEN", kChild},
                          {"DATADEPEN", c.dependant_birth}});
    // Dependant rows point at kChild through I1_8; holder rows carry it too, which does not affect
    // them.
    own.add_row(2, kCpf, {{"I1_1", c.row.holder ? "J" : "D"}, {"I1_11", c.row.holder ? "S" : "N"}, {"I1_8", kChild}});
    decl::Declaration declaration;
    ASSERT_TRUE(decl::read_only_load(declaration, rows, kCpf));
    ScriptedDialog said;
    said.answers = c.answers;
    // Only the code-31 case needs a value above 22,847.76 to reach its message; 5,000 stays under
    // every limit.
    const Decimal value = std::string(c.what) == "code 31 above the limit" ? 25000_dec : 5000_dec;
    tax::PensionOutcome out = tax::LIMIT3(declaration, rows, c.row, value, said.dialog());
    EXPECT_TRUE(said.said(c.message));
    EXPECT_EQ(out.pension, c.pension);
    EXPECT_FALSE(out.add_row);
    if (std::string(c.what) == "code 31 above the limit") {
      // The dependant's CPF is shown formatted.
      EXPECT_TRUE(said.said("O dependente 111.444.777-35 tem o rendimento maior que"));
    }
    // Only a value that stays asks for the exempt 13th.
    EXPECT_EQ(said.thirteenth_asked, c.pension.is_zero() ? 0 : 1);
  }
}

TEST_F(PensionLimit, ADependantsOtherRowsCountButNotOtherPeoplesRows) {
  write(kRetiredHolder,
        {{{"I1_1", "D"}, {"I1_11", "N"}, {"I1_8", kChild}},
         {{"I1_1", "D"}, {"I1_11", "N"}, {"I1_8", kChild}, {"I1_17", "10000"}, {"I1_43", "1000"}},
         {{"I1_1", "D"}, {"I1_11", "N"}, {"I1_8", kOther}, {"I1_17", "20000"}},
         {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_17", "20000"}}});
  dialog.answers = {true};
  // Dependant 1's second row counts with both its pension and its 13th (11,000). The kOther and
  // holder rows, each 20,000, are left out.
  tax::PensionOutcome out = limit3({.recno = 1, .holder = false, .dependant_cpf = kChild}, 15000_dec);
  // 15,000 + 11,000 - 22,847.76 = 3,152.24; no question about the nature of occupation.
  EXPECT_EQ(dialog.questions, 1);
  EXPECT_EQ(out.new_row_income, 3152.24_dec);
  // 22,847.76 - 11,000 left for this row.
  EXPECT_EQ(out.pension, 11847.76_dec);
}

TEST_F(PensionLimit, AnEmptiedPensionTakesTheExemptThirteenthUnlessKept) {
  write(kRetiredHolder, {holder_row("5000", "900")});
  // Both calls share this script: the first takes no and the second yes.
  dialog.answers = {false, true};
  tax::PensionRow row{.recno = 1, .holder = true, .pension = 5000_dec, .exempt_13th = 900_dec};
  // Emptying a pension while an exempt 13th stays asks first; answered no, both old values are
  // kept.
  tax::PensionOutcome kept = limit3(row, 0_dec);
  EXPECT_TRUE(dialog.said("Existe(m) valore(s) lançando(s) no 13ro Isento"));
  EXPECT_EQ(kept.pension, 5000_dec);
  EXPECT_EQ(kept.exempt_13th, 900_dec);
  // Answered yes, both are cleared and the 13th is never asked for.
  tax::PensionOutcome emptied = limit3(row, 0_dec);
  EXPECT_EQ(emptied.pension, 0_dec);
  EXPECT_EQ(emptied.exempt_13th, 0_dec);
  EXPECT_EQ(dialog.thirteenth_asked, 0);
}

TEST_F(PensionLimit, AThirteenthAboveTheMonthlyLimitIsAskedAgain) {
  write(kRetiredHolder, {holder_row()});
  // 2,000 is above the monthly 1,903.98 and is asked again; 1,500 is accepted.
  dialog.thirteenths = {2000_dec, 1500_dec};
  tax::PensionOutcome out = limit3({.recno = 1, .holder = true}, 10000_dec);
  EXPECT_TRUE(dialog.said("o Valor máximo desse rendimento é R$ R$ 1.903,98"));
  EXPECT_EQ(dialog.thirteenth_asked, 2);
  EXPECT_EQ(out.exempt_13th, 1500_dec);
  EXPECT_EQ(out.pension, 10000_dec);
  // 10,000 is under the limit, so no yes/no question is asked.
  EXPECT_EQ(dialog.questions, 0);
}

}  // namespace
