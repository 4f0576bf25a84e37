// The monthly self-employed tax: each edge case of the grid's computation as a row of one
// table (read from a real data folder), the column-5 split, the accumulated income, the kind
// letters, and a year of twelve months against totals computed by hand, through the library
// and through the batch command.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <tuple>

#include "declaration/read_only_load.h"
#include "tax/accumulated_income.h"
#include "tax/annual.h"
#include "tax/income_letters.h"
#include "tax/self_employed.h"
#include "program_run.h"
#include "tax_fixture.h"

namespace {

using tax_test::DataFolder;
using tax_test::Fields;
using util::Decimal;
using Cell = std::tuple<int, int, std::string>;  // month, column, amount

// The holder of the twelve-month tests. The dependants' CPFs serve both as people rows and as the
// person whose grid is computed.
constexpr const char* kCpf = "40000000001";
constexpr const char* kDependantA = "11111111111";
constexpr const char* kDependantB = "22222222222";

// Twelve monthly values I1_401..I1_412 (or I6_4..), zero where not given.
Fields months(const std::string& prefix, const std::vector<std::pair<int, std::string>>& values) {
  Fields out;
  for (const auto& [month, value] : values) out.emplace_back(prefix + (month < 10 ? "0" : "") + std::to_string(month), value);
  return out;
}

// Appends b after a on a copy, so shared constants such as holder_payer stay unchanged.
Fields with(Fields a, const Fields& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One grid scenario, written with designated initializers so each case names only what differs
// from mode 1 for the holder with no rows.
struct LeaoCase {
  std::string what{};
  // In run_grid this is compared with 1 and 3, where the grid is rebuilt, and with tax::kInverse,
  // where VE_LEAO runs after each typed cell.
  int mode = 1;
  bool only_paid = false;        // SO_REC
  std::string person{};          // "" the holder, else the dependant's CPF
  // At most three, because build takes the people's CPFs from a three-entry list.
  int dependants = 0;
  std::vector<Fields> income{};    // income rows (table 02)
  std::vector<Fields> payments{};  // payments (table 06)
  std::vector<Cell> typed{};       // cells typed in modes 2 and 4
  int changed_column = 0;          // mode 4: the column whose edit recomputes the month
  std::vector<Cell> cells{};       // the grid expected
  Fields expected{};               // declaration variables expected
};

struct Opened {
  std::unique_ptr<decl::SharedTableRows> tables;
  decl::Declaration d;
};

// Adds the taxpayer with CAL_AUTO set to the mode and SO_REC as T or F, and one people row per
// dependant numbered from 1. It adds a table-12 row naming the person when that person is a
// dependant, then the income rows in table 2 and the payments in table 6.
void build(DataFolder& folder, const std::string& cpf, const LeaoCase& c) {
  tax_test::Taxpayer p{cpf, "CARNE LEAO", {{"CAL_AUTO", std::to_string(c.mode)}, {"SO_REC", c.only_paid ? "T" : "F"}}};
  const char* cpfs[] = {kDependantA, kDependantB, "33333333333"};
  for (int i = 0; i < c.dependants; ++i) p.people.push_back({i + 1, 21, cpfs[i]});
  folder.add(p);
  if (!c.person.empty()) folder.add_row(12, cpf, {{"CPFDEPEN", c.person}});
  for (const Fields& row : c.income) folder.add_row(2, cpf, row);
  for (const Fields& row : c.payments) folder.add_row(6, cpf, row);
}

// The grid of the case's person after its screen rebuilt it (modes 1 and 3) or after the
// typed cells (modes 2 and 4).
void run_grid(decl::Declaration& d, decl::RowSource& rows, const LeaoCase& c) {
  // The person is chosen through CPFDEPEN and I1_11 (S for the holder, N for a dependant), both
  // set before the grid is loaded from the variables.
  d.vars.set_text("CPFDEPEN", c.person);
  d.vars.set_text("I1_11", c.person.empty() ? "S" : "N");
  tax::load_leao_grid_from_variables(d);
  // Each typed cell is put and FX_RT runs for its column. In inverse mode, VE_LEAO then runs for
  // the month with the edited column.
  for (const auto& [month, column, value] : c.typed) {
    tax::put_leao_cell(d, month, column, Decimal::from_field(value));
    tax::FX_RT(d, column);
    if (c.mode == tax::kInverse) tax::VE_LEAO(d, month, true, c.changed_column);
  }
  // The last argument is 1 for the rebuilt modes 1 and 3 and 0 for the typed modes 2 and 4.
  tax::FDE_LEAO(d, rows, c.mode == 1 || c.mode == 3 ? 1 : 0);
}

// An income row of kind F for the holder with a payer CPF. In the mode-1 totals case, such a row
// counts as work income, while the same kind without a CPF counts as other income.
const Fields holder_payer{{"I1_1", "F"}, {"I1_11", "S"}, {"I1_3", "98765432100"}};

std::vector<LeaoCase> edge_cases() {
  // More traces: 3,400 x 15 % - 354.80 = 155.20 is due against 100.00 paid, and the larger counts
  // unless SO_REC keeps only the paid. In mode 3 only dated entries count, so March's 3,000 - 250
  // = 2,750 gives 63.45. Two dependants make 2 x 189.59 = 379.18 of deduction.
  return {
      {.what = "two dependants: 300.00 of income gets no deduction, 400.00 gets 379.18",
       .dependants = 2,
       .income = {with(holder_payer, months("I1_4", {{1, "300.00"}, {2, "400.00"}}))},
       .cells = {{1, 5, "0.00"}, {2, 5, "379.18"}, {1, 7, "0.00"}, {2, 7, "0.00"}, {13, 5, "379.18"}},
       .expected = {{"NTOTDEP", "379.18"}, {"I13_03", "700.00"}, {"TOTTRABT", "700.00"}}},
      {.what = "alimony lowers the holder's base in mode 1",
       .income = {with(holder_payer, months("I1_4", {{1, "5000.00"}}))},
       .payments = {with({{"I6_3", "30"}, {"I6_4", "1000.00"}}, months("I6_4", {{1, "1000.00"}}))},
       .cells = {{1, 5, "1000.00"}, {1, 7, "263.87"}},  // 4,000 x 22.5 % - 636.13
       .expected = {{"PENSAOM", "1000.00"}, {"I13_29", "263.87"}}},
      {.what = "alimony lowers the holder's base in mode 3",
       .mode = 3,
       .income = {with(holder_payer, {{"I1_4", "5000.00"}, {"DT_LC", "20220110"}, {"TIPOCR", "C"}})},
       .payments = {with({{"I6_3", "34"}, {"I6_4", "1000.00"}}, months("I6_4", {{1, "1000.00"}}))},
       .cells = {{1, 2, "5000.00"}, {1, 5, "1000.00"}, {1, 7, "263.87"}},
       .expected = {{"PENSAOM", "1000.00"}}},
      {.what = "alimony is not taken in mode 2",
       .mode = 2,
       .payments = {with({{"I6_3", "30"}, {"I6_4", "1000.00"}}, months("I6_4", {{1, "1000.00"}}))},
       .typed = {{1, 2, "5000.00"}},
       .cells = {{1, 5, "0.00"}, {1, 7, "505.64"}},  // 5,000 x 27.5 % - 869.36
       .expected = {{"PENSAOM", "0.00"}, {"I13_29", "505.64"}}},
      {.what = "a dependant's grid carries no alimony and no dependants' deduction",
       .person = kDependantA,
       .dependants = 2,
       .income = {with({{"I1_1", "F"}, {"I1_11", "N"}, {"I1_8", kDependantA}}, months("I1_4", {{1, "5000.00"}})),
                  with(holder_payer, months("I1_4", {{1, "777.00"}}))},
       .payments = {with({{"I6_3", "30"}, {"I6_4", "1000.00"}}, months("I6_4", {{1, "1000.00"}}))},
       .cells = {{1, 2, "5000.00"}, {1, 5, "0.00"}, {1, 7, "505.64"}},
       .expected = {{"NTOTDEP", "0.00"}, {"I13_04", "5000.00"}, {"I13_30", "505.64"}, {"TOTOUTRD", "5000.00"}}},
      {.what = "bases 1,903.99 and 1,904.00 pay nothing; 2,000.00 pays 7.20",
       .mode = 2,
       .typed = {{1, 2, "1903.99"}, {2, 2, "1904.00"}, {3, 2, "2000.00"}},
       .cells = {{1, 7, "0.00"}, {2, 7, "0.00"}, {3, 7, "7.20"}},
       .expected = {{"I13_03", "5807.99"}, {"I13_29", "7.20"}, {"TOTOUTRT", "5807.99"}}},
      {.what = "mode 4, nothing paid: column 2 = 1,904.00 + X - column 3",
       .mode = 4,
       .typed = {{1, 3, "500.00"}, {1, 4, "100.00"}, {1, 5, "200.00"}},
       .changed_column = 5,
       .cells = {{1, 2, "1704.00"}, {1, 6, "0.00"}, {1, 7, "0.00"}}},
      {.what = "mode 4, 100.00 paid: the 15 % bracket agrees",
       .mode = 4,
       .typed = {{1, 6, "100.00"}},
       .changed_column = 6,
       .cells = {{1, 2, "3032.00"}, {1, 7, "100.00"}, {13, 2, "3032.00"}}},
      {.what = "paid 100.00, due 155.20: the larger counts when SO_REC is false",
       .mode = 2,
       .typed = {{1, 2, "3400.00"}, {1, 6, "100.00"}},
       .cells = {{1, 7, "155.20"}},
       .expected = {{"I13_29", "155.20"}}},
      {.what = "paid 100.00: only the paid counts when SO_REC is true",
       .mode = 1,
       .only_paid = true,
       .income = {with(holder_payer, months("I1_4", {{1, "3400.00"}})),
                  with({{"I1_1", "I"}, {"I1_11", "S"}, {"I1_4", "100.00"}}, months("I1_4", {{1, "100.00"}}))},
       .cells = {{1, 6, "100.00"}, {1, 7, "155.20"}},
       .expected = {{"I13_29", "100.00"}}},
      {.what = "mode 3: an entry without a date counts nowhere, one of 15/03/2022 in March",
       .mode = 3,
       .income = {with(holder_payer, {{"I1_4", "500.00"}}),
                  with(holder_payer, {{"I1_4", "3000.00"}, {"DT_LC", "20220315"}}),
                  {{"I1_1", "L"}, {"I1_11", "S"}, {"I1_4", "250.00"}, {"DT_LC", "20220320"}}},
       .cells = {{3, 2, "3000.00"}, {3, 4, "250.00"}, {13, 2, "3000.00"}, {1, 2, "0.00"}, {3, 7, "63.45"}},
       .expected = {{"I13_03", "3000.00"}, {"I13_18", "250.00"}}},
      {.what = "mode 1: the kind column and the payer's CPF share the work, rent and other totals",
       .income = {with(holder_payer, months("I1_4", {{1, "100.00"}})),
                  with({{"I1_1", "F"}, {"I1_11", "S"}, {"I1_41", "A"}}, months("I1_4", {{2, "200.00"}})),
                  with({{"I1_1", "F"}, {"I1_11", "S"}}, months("I1_4", {{3, "400.00"}}))},
       .expected = {{"TOTTRABT", "100.00"}, {"TOTALUGT", "200.00"}, {"TOTOUTRT", "400.00"}}},
  };
}

// All cases share one folder under new CPFs 40000000010, 40000000011 and so on, which keep eleven
// digits while n stays below 100. A fresh SharedTableRows and Declaration are made for each case
// after its rows are added.
TEST(SelfEmployedGrid, EdgeCases) {
  DataFolder folder;
  int n = 10;
  for (const LeaoCase& c : edge_cases()) {
    SCOPED_TRACE(c.what);
    std::string cpf = "400000000" + std::to_string(n++);
    build(folder, cpf, c);
    decl::SharedTableRows tables(folder.path(), "23");
    decl::Declaration d;
    ASSERT_TRUE(decl::read_only_load(d, tables, cpf));
    run_grid(d, tables, c);
    // Cells and variables are compared as fixed(2) strings, so each must agree to the cent.
    for (const auto& [month, column, value] : c.cells)
      EXPECT_EQ(tax::leao_cell(d, month, column).fixed(2), value) << "month " << month << " column " << column;
    for (const auto& [name, value] : c.expected) EXPECT_EQ(d.vars.number(name).fixed(2), value) << name;
  }
}

// CONF_CARNE splits an amount typed in column 5 of month 3, with one dependant, between the
// dependants' part (NTOTDEP, up to 189.59) and social security (CARNEINSS). The rows expect a
// question only when the amount differs from the dependants' part.
TEST(SelfEmployedGrid, ColumnFiveSplit) {
  struct SplitCase {
    std::string typed;
    bool answer;
    std::string cell, social_security, dependants;
    bool asked;
  };
  // 500.00 answered S stays 500.00, made of 189.59 for dependants plus 310.41 for social security;
  // answered N, the cell is cut to 189.59. 100.00 is below the dependants' part, so S makes all of
  // it social security and N clears it.
  const std::vector<SplitCase> cases{
      {"500.00", true, "500.00", "310.41", "189.59", true},
      {"500.00", false, "189.59", "0.00", "189.59", true},
      {"100.00", true, "100.00", "100.00", "0.00", true},
      {"100.00", false, "0.00", "0.00", "0.00", true},
      {"189.59", false, "189.59", "0.00", "189.59", false},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.typed + (c.answer ? " S" : " N"));
    decl::Declaration d;
    // The arrays are started before any cell is written, as in each test here that builds a
    // Declaration without loading one.
    d.arrays.start();
    bool asked = false;
    std::vector<std::string> question;
    Decimal kept = tax::CONF_CARNE(d, 3, Decimal::from_field(c.typed), 1, [&](const std::vector<std::string>& q) {
      asked = true;
      question = q;
      return c.answer;
    });
    EXPECT_EQ(kept.fixed(2), c.cell);
    EXPECT_EQ(tax::leao_cell(d, 3, 5).fixed(2), c.cell);
    EXPECT_EQ(d.vars.number("CARNEINSS").fixed(2), c.social_security);
    EXPECT_EQ(d.vars.number("NTOTDEP").fixed(2), c.dependants);
    EXPECT_EQ(asked, c.asked);
  }
  // The question shows the amount right-aligned with a decimal comma.
  EXPECT_EQ(tax::social_security_question(310.41_dec)[0],
            std::string("O valor      310,41 deve ser considerado como  Previd\x88ncia?"));
}

// Cells hold eleven characters, with dot thousands and a decimal comma. An amount that is too wide
// has no text, and putting it leaves the earlier 1.234,56 in place.
TEST(SelfEmployedGrid, AmountsBeyondTheCellWidthAreNotWritten) {
  decl::Declaration d;
  d.arrays.start();
  tax::put_leao_cell(d, 1, 2, 1234.56_dec);
  EXPECT_FALSE(tax::leao_cell_text(10000000_dec).has_value());
  tax::put_leao_cell(d, 1, 2, 10000000_dec);
  // REC_MENSAL is indexed by month, then by column.
  EXPECT_EQ(d.arrays.REC_MENSAL[1][2], "   1.234,56");
}

TEST(AccumulatedIncome, SeparateTaxAndTheExemptPart) {
  tax::AccumulatedRow row{.income = 36000_dec, .months = 12_dec, .month = "05", .option = "N"};
  // Taxed separately, 36,000 x 15 % - 354.79725 x 12 = 5,400 - 4,257.567 = 1,142.433, which is cut
  // to 1,142.43. Under option S the tax is 0, but the whole income stays taxable.
  EXPECT_TRUE(tax::CALC_RAA(row, false).ok);
  EXPECT_EQ(row.tax.fixed(2), "1142.43");  // 36,000 x 15 % - 354.79725 x 12, cut
  EXPECT_EQ(row.taxable.fixed(2), "36000.00");

  tax::AccumulatedRow annual = row;
  annual.option = "S";
  tax::CALC_RAA(annual, false);
  EXPECT_EQ(annual.tax, 0_dec);
  EXPECT_EQ(annual.taxable.fixed(2), "36000.00");

  // Without months: kept from the list, refused from the months column; without a month.
  tax::AccumulatedRow no_months{.income = 1000_dec, .month = "05", .option = "N", .tax = 7_dec};
  EXPECT_TRUE(tax::CALC_RAA(no_months, false).ok);
  EXPECT_EQ(no_months.tax, 7_dec);
  // With true as the second argument, a row without months is refused instead of keeping its tax
  // of 7. A row without a month fails even with false.
  tax::RowCheck refused = tax::CALC_RAA(no_months, true);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message.at(0), std::string("\x90 necess\xa0rio informar a quantidade de meses"));
  tax::AccumulatedRow no_month{.income = 1000_dec, .months = 2_dec, .option = "N"};
  EXPECT_FALSE(tax::CALC_RAA(no_month, false).ok);
}

TEST(AccumulatedIncome, ExemptPartAboveTheMonthlyLimitUnderTheAnnualOption) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keeps the annual adjustment" : "moves to taxed separately");
    // The row has 2,000 of exempt part against the 1,903.98 accepted. Keeping the annual option
    // moves the 96.02 excess into income (10,096.02) with no separate tax. Refusing turns the row
    // to N and taxes all 12,000 as accumulated income over 10 months.
    tax::AccumulatedRow row{.income = 10000_dec, .exempt65 = 2000_dec, .months = 10_dec, .month = "03", .option = "S"};
    std::vector<std::string> question;
    tax::ExemptPartContext context{.ask = [&](const std::vector<std::string>& q) {
      question = q;
      return keep;
    }};
    EXPECT_TRUE(tax::VER_APOSRAA(row, row.exempt65, context).ok);
    // The question has four lines, and the second and third must carry the excess and the limit as
    // text.
    ASSERT_EQ(question.size(), 4u);
    EXPECT_NE(question[1].find("   96.02 ser"), std::string::npos) << question[1];
    EXPECT_NE(question[2].find("1.1 x 1903.98"), std::string::npos) << question[2];
    if (keep) {
      EXPECT_EQ(row.income.fixed(2), "10096.02");
      EXPECT_EQ(row.exempt65.fixed(2), "1903.98");
      EXPECT_EQ(row.tax, 0_dec);
    } else {
      EXPECT_EQ(row.option, "N");
      EXPECT_EQ(row.taxable.fixed(2), "12000.00");  // the exempt part is taxed under "N"
      EXPECT_EQ(row.tax, tax::accumulated_tax(12000_dec, 10_dec));
    }
  }
  // The company rows already use the annual limit: the option becomes "N" without asking.
  tax::AccumulatedRow row{.income = 10000_dec, .exempt65 = 2000_dec, .months = 10_dec, .month = "03", .option = "S"};
  std::vector<int> boxes;
  // ask would accept, yet the expected option is N, and tell must be called exactly once, with
  // mode 0.
  tax::ExemptPartContext full{.company_exempt65 = 21000_dec,
                              .ask = [](const std::vector<std::string>&) { return true; },
                              .tell = [&](const std::vector<std::string>&, int mode) { boxes.push_back(mode); }};
  tax::VER_APOSRAA(row, row.exempt65, full);
  EXPECT_EQ(row.option, "N");
  EXPECT_EQ(boxes, std::vector<int>{0});
}

TEST(AccumulatedIncome, OptionLetter) {
  tax::AccumulatedRow row{.income = 36000_dec, .months = 12_dec, .month = "05", .option = "S"};
  // X is refused with its message. N is then accepted and recomputes the separate tax, giving the
  // 1,142.43 of the first accumulated test.
  tax::RowCheck wrong = tax::VERAA(row, "X", {});
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.message.at(0), "Informe com S (Sim) para lan\x87" "ar os rendimentos no Ajuste Anual");
  EXPECT_TRUE(tax::VERAA(row, "N", {}).ok);
  EXPECT_EQ(row.tax.fixed(2), "1142.43");
}

TEST(IncomeKindLetters, HolderAndPayerRows) {
  decl::Declaration d;
  auto& v = d.vars;
  v.set_number("CAL_AUTO", 2);
  struct LetterCase {
    std::string letter;
    int where;
    std::string payer, beneficiary;
    bool ok;
    std::string first_line;  // "" no message
  };
  // With where 1, only the letter itself is checked. With 0, the payer and beneficiary CPFs are
  // also weighed: O with a payer, A with a beneficiary and T without a payer are all accepted,
  // each with an advice line. Unknown letters are refused either way.
  const std::vector<LetterCase> cases{
      {"T", 1, "", "", true, ""},
      {"X", 1, "", "", false, "O caracter X digitado est\xa0 errado"},
      {" ", 0, "", "", true, ""},
      {"O", 0, "98765432100", "12345678909", true, "Para outros n\xc6o \x82 conveniente ter o CPF do pagador"},
      {"A", 0, "", "12345678909", true, "Para aluguel n\xc6o \x82 conveniente ter o CPF do Benefici\xa0rio"},
      {"T", 0, "", "", true, "Para Trabalho Aut\x93nomo \x82 necess\xa0rio ter o CPF do pagador"},
      {"Z", 0, "", "", false, "O caracter Z digitado est\xa0 errado"},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.letter + " where " + std::to_string(c.where));
    tax::LetterCheck r = tax::CHECK_LETRA(c.letter, c.where, v, c.payer, c.beneficiary);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message.empty() ? "" : r.message[0], c.first_line);
  }
  // A liberal professional in the totals modes is warned, and the letter is still taken.
  v.set_text("CODAT", "11");
  // CODAT 11 with CDPRO 225 makes T at where 1 accepted with a three-line warning, whose second
  // line names the occupation code.
  v.set_text("CDPRO", "225");
  // The payer and beneficiary come from the default arguments here.
  tax::LetterCheck warned = tax::CHECK_LETRA("T", 1, v);
  EXPECT_TRUE(warned.ok);
  ASSERT_EQ(warned.message.size(), 3u);
  EXPECT_EQ(warned.message[1], "Com ocupa\x87\xc6o c\xa2" "digo 225 como \x82 esse contribuinte.");
}

// A year of twelve months, mode 1, one dependant: income from individuals 3,000.00 a month
// and 10,000.00 in December, 1,000.00 from abroad in June, cash book 200.00 and social
// security 300.00 a month, tax paid 20.00 a month and 2,000.00 in December.
//   deductions a month: 300.00 + 189.59 = 489.59
//   ordinary month: base 3,000 - 200 - 489.59 = 2,310.41 -> 7.5 % - 142.80 = 30.48
//   June: base 3,310.41 -> 15 % - 354.80 = 141.76
//   December: base 9,310.41 -> 27.5 % - 869.36 = 1,691.00
//   due in the year: 10 x 30.48 + 141.76 + 1,691.00 = 2,137.56
//   counted (larger of paid and due): 10 x 30.48 + 141.76 + 2,000.00 = 2,446.56
class TwelveMonths : public ::testing::Test {
 protected:
  // Gives value for every month and then for month except. Since months run from 1, except 0
  // replaces none.
  static std::vector<std::pair<int, std::string>> every_month(const std::string& value, int except = 0,
                                                              const std::string& then = "") {
    std::vector<std::pair<int, std::string>> out;
    for (int m = 1; m <= 12; ++m) out.emplace_back(m, m == except ? then : value);
    return out;
  }
  // Each income row starts with its year total in I1_4, followed by the months: 11 x 3,000 +
  // 10,000 = 43,000, 12 x 200 = 2,400, 12 x 300 = 3,600 and 11 x 20 + 2,000 = 2,220.
  LeaoCase year() {
    return {.what = "twelve months",
            .dependants = 1,
            .income = {with(holder_payer, with({{"I1_4", "43000.00"}}, months("I1_4", every_month("3000.00", 12, "10000.00")))),
                       with({{"I1_1", "E"}, {"I1_11", "S"}, {"I1_4", "1000.00"}}, months("I1_4", {{6, "1000.00"}})),
                       with({{"I1_1", "L"}, {"I1_11", "S"}, {"I1_4", "2400.00"}}, months("I1_4", every_month("200.00"))),
                       with({{"I1_1", "P"}, {"I1_11", "S"}, {"I1_4", "3600.00"}}, months("I1_4", every_month("300.00"))),
                       with({{"I1_1", "I"}, {"I1_11", "S"}, {"I1_4", "2220.00"}},
                            months("I1_4", every_month("20.00", 12, "2000.00")))}};
  }
};

TEST_F(TwelveMonths, GridAndYearTotalsAgreeWithTheHandComputation) {
  DataFolder folder;
  LeaoCase c = year();
  build(folder, kCpf, c);
  decl::SharedTableRows tables(folder.path(), "23");
  decl::Declaration d;
  ASSERT_TRUE(decl::read_only_load(d, tables, kCpf));
  run_grid(d, tables, c);
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    // Column 5 holds 300.00 of social security plus one dependant's 189.59 every month.
    EXPECT_EQ(tax::leao_cell(d, m, 5).fixed(2), "489.59");
    EXPECT_EQ(tax::leao_cell(d, m, 7).fixed(2), m == 12 ? "1691.00" : m == 6 ? "141.76" : "30.48");
  }
  // In row 13, column 5 is 12 x 489.59 = 5,875.08 and column 7 is the due tax of 2,137.56. I13_29
  // gets the counted 2,446.56, and NTOTDEP gets 12 x 189.59 = 2,275.08.
  const std::vector<std::pair<int, std::string>> totals{{2, "43000.00"}, {3, "1000.00"}, {4, "2400.00"},
                                                        {5, "5875.08"},  {6, "2220.00"}, {7, "2137.56"}};
  for (const auto& [column, total] : totals) EXPECT_EQ(tax::leao_cell(d, 13, column).fixed(2), total) << column;
  const Fields expected{{"I13_03", "43000.00"}, {"I13_49", "1000.00"}, {"I13_18", "2400.00"},
                        {"I13_29", "2446.56"},  {"NTOTDEP", "2275.08"}, {"CARNEINSS", "3600.00"},
                        {"TOTTRABT", "43000.00"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(d.vars.number(name).fixed(2), value) << name;

  // The annual computation reads the same totals.
  tax::AnnualResult r = tax::annual_computation(d, tables, {"20230401"});
  // I13_08 adds the 1,000.00 from abroad to the 43,000.00, and I13_35 takes the counted tax of the
  // grid.
  EXPECT_EQ(d.vars.number("I13_08").fixed(2), "44000.00");
  EXPECT_EQ(d.vars.number("I13_09").fixed(2), "3600.00");
  EXPECT_EQ(d.vars.number("I13_35").fixed(2), "2446.56");
}

// The batch reads the stored monthly record as the screen left it (columns 2-6) and
// recomputes the months' tax and the year's totals.
TEST_F(TwelveMonths, BatchRecomputationIncludesTheStoredMonths) {
  DataFolder folder;
  tax_test::Taxpayer p{kCpf, "DOZE MESES", {{"CAL_AUTO", "1"}, {"SO_REC", "F"}}};
  p.people.push_back({1, 21, kDependantA});
  // I2_1 to I2_5 plus the two-digit month store columns 2 to 6: income, abroad, cash book,
  // deductions and paid. They hold the same year as the grid test.
  for (int m = 1; m <= 12; ++m) {
    std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
    p.main.emplace_back("I2_1" + mm, m == 12 ? "10000.00" : "3000.00");
    if (m == 6) p.main.emplace_back("I2_2" + mm, "1000.00");
    p.main.emplace_back("I2_3" + mm, "200.00");
    p.main.emplace_back("I2_4" + mm, "489.59");
    p.main.emplace_back("I2_5" + mm, m == 12 ? "2000.00" : "20.00");
  }
  folder.add(p);
  // Its 5,000.00 in January would raise I13_03 if rows of other CPFs were read.
  folder.add({"40000000002", "OUTRO", {{"I2_101", "5000.00"}}});  // another taxpayer's months stay out

  tax_test::ProgramRun run =
      tax_test::run_program("--recompute=" + folder.path() + " --cpf=" + kCpf + " --json --today=20230401");
  ASSERT_EQ(run.status, 0) << run.out;
  // The output is a JSON array, and the test reads its first element.
  nlohmann::json j = nlohmann::json::parse(run.out).at(0);
  // nlohmann dumps whole doubles with a trailing .0, so these values are JSON numbers, not
  // strings.
  EXPECT_EQ(j["I13_03"].dump(), "43000.0");
  EXPECT_EQ(j["I13_49"].dump(), "1000.0");
  EXPECT_EQ(j["I13_18"].dump(), "2400.0");
  EXPECT_EQ(j["I13_29"].dump(), "2446.56");
  EXPECT_EQ(j["I13_08"].dump(), "44000.0");
}

}  // namespace
