// Screen 5 over an open declaration: the asset group and code checks, the detail window of
// a property and its completeness mark, the totals of assets and debts for the previous
// and the base year, and what the screens typed surviving a save and a new opening.
#include <gtest/gtest.h>

#include "entry/screens/asset_detail.h"
#include "people_fixture.h"
#include "util/docnum.h"

namespace {

// Store areas of the asset and debt rows that these tests add and read back through field_of and
// work_copy.
constexpr int kAssets = 24, kDebts = 25;

// Helpers that add rows under the fixture's kCpf and return the row number for later field_of
// calls.
class PatrimonyScreen : public PeopleTest {
 protected:
  // The description is "BEM " plus the line number, which the enlarged-view test searches for. The
  // previous and base values default to "0".
  std::uint32_t asset(int line, const std::string& group, const std::string& code, const std::string& previous = "0",
                      const std::string& base = "0") {
    return add_row(kAssets, {{"CPF", kCpf}, {"I7_0", std::to_string(line)}, {"GRPO", group}, {"CODB", code},
                             {"I7_2", "BEM " + std::to_string(line)}, {"I7_3", previous}, {"I7_4", base}});
  }
  // The description is always "DIVIDA", and the paid amount goes into I8_7, which feeds the paid
  // total checked below.
  std::uint32_t debt(int line, const std::string& previous, const std::string& base, const std::string& paid) {
    return add_row(kDebts, {{"CPF", kCpf}, {"I8_0", std::to_string(line)}, {"I8_2", "DIVIDA"}, {"I8_3", previous},
                            {"I8_4", base}, {"I8_7", paid}});
  }
};

// The keys typed in the group column, what GRPO must hold afterwards, and a piece of text that
// must appear among the messages of that run.
struct GroupCase {
  const char* typed;
  const char* stored;
  const char* box;  // part of the box shown
};

// Three RIGHTs reach the group column. Only one-digit input is followed by Enter. "9" appears
// twice so one run checks the error box and the other checks the list. "3" is stored padded as
// "03". "0" shows the list from "01 - Bens Imóveis" and is left blank.
TEST_F(PatrimonyScreen, AGroupIsMadeTwoDigitsAndAnInvalidOneShowsTheListAndIsLeftBlank) {
  const GroupCase cases[] = {
      {"9", "  ", "Grupo não existe. Confira!"},
      {"9", "  ", "99 - Outros Bens e Direitos"},
      {"3", "03", "03 - Participações Societárias"},
      {"99", "99", "99 - Outros Bens e Direitos"},
      {"0", "  ", "01 - Bens Imóveis"},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::uint32_t row = asset(10, "  ", "  ");
    console.add_keys(std::string("RIGHT, RIGHT, RIGHT, TEXT:") + c.typed + (std::string(c.typed).size() < 2 ? ", ENTER" : "") +
                     ", ESC");
    // The message count is taken before the run, so only this case's messages are joined and
    // searched.
    const std::size_t shown = console.messages().size();
    run_screen(5, 51);
    std::string text;
    // Messages are kept in CP-1252 and converted so the accented expected text can match.
    for (std::size_t i = shown; i < console.messages().size(); ++i) text += util::cp1252_to_utf8(console.messages()[i].text);
    EXPECT_NE(text.find(c.box), std::string::npos) << text;
    EXPECT_EQ(field_of(kAssets, row, "GRPO"), c.stored);
    store::Table& t = work_copy(kAssets);
    t.go_to(row);
    t.delete_record();
    t.commit();
  }
}

// Four RIGHTs reach the code column while the group is still blank. The code is refused and CODB
// stays blank.
TEST_F(PatrimonyScreen, ACodeBeforeItsGroupIsRefused) {
  const std::uint32_t row = asset(10, "  ", "  ");
  console.add_keys("RIGHT, RIGHT, RIGHT, RIGHT, TEXT:11, ESC, ESC");
  run_screen(5, 51);
  EXPECT_TRUE(box_shown("Preencha antes o Grupo na coluna anterior!"));
  EXPECT_EQ(field_of(kAssets, row, "CODB"), "  ");
}

// The detail window of an apartment (group 01, code 11) typed field by field, with and
// without the municipal number.
struct PropertyCase {
  const char* municipal_keys;  // keys on the municipal number field
  // The JA_FEZ value expected: "S" when the municipal number is typed, "P" when it is skipped with
  // Enter.
  const char* mark;
};

TEST_F(PatrimonyScreen, APropertyWithEveryDetailIsMarkedCompleteAndWithoutTheMunicipalNumberPartial) {
  const PropertyCase cases[] = {{"TEXT:123456, ENTER", "S"}, {"ENTER", "P"}};
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.mark);
    const std::uint32_t row = asset(10, "01", "  ");
    // The script fills the window fields in their screen order. The last two letters fill UNIDADE
    // and REGISTRO, as the checks below confirm.
    console.add_keys(std::string("RIGHT, RIGHT, RIGHT, RIGHT, TEXT:11, ") +      // the code: the window opens
                     "TEXT:01310100, TEXT:AV PAULISTA, ENTER, TEXT:1000, ENTER, ENTER, " // postal code .. complement
                     "TEXT:BELA VISTA, ENTER, TEXT:SP, TEXT:SAO PAULO, ENTER, " +       // district, state, town
                     c.municipal_keys + ", TEXT:10012020, TEXT:80, ENTER, TEXT:S, TEXT:N, ESC, ESC");
    run_screen(5, 51);
    EXPECT_EQ(field_of(kAssets, row, "CODB"), "11");
    EXPECT_EQ(field_of(kAssets, row, "ENDEIMO").substr(0, 11), "AV PAULISTA");
    EXPECT_EQ(field_of(kAssets, row, "UFIMO"), "SP");
    EXPECT_EQ(field_of(kAssets, row, "UNIDADE"), "S");
    EXPECT_EQ(field_of(kAssets, row, "REGISTRO"), "N");
    EXPECT_EQ(field_of(kAssets, row, "JA_FEZ"), c.mark);
    // "   0" is the blank-number form, so any other value shows a number was assigned when the
    // window closed.
    EXPECT_NE(field_of(kAssets, row, "I7_6"), "   0");  // the asset got its number
    store::Table& t = work_copy(kAssets);
    t.go_to(row);
    t.delete_record();
    t.commit();
  }
}

// The wrong Renavam adds one to the check digit modulo 10, so it always differs from the valid
// one: a digit 7 gives 8, and a digit 9 gives 0. The valid number typed next is stored, and the
// mark becomes "S".
TEST_F(PatrimonyScreen, AVehicleWithAWrongRenavamKeepsTheCursorUntilAValidOneIsTyped) {
  const std::string base = "0123456789";
  const char digit = util::renavam_check_digit(base);
  const std::string valid = base + digit, wrong = base + static_cast<char>('0' + (digit - '0' + 1) % 10);
  const std::uint32_t row = asset(10, "02", "  ");
  console.add_keys("RIGHT, RIGHT, RIGHT, RIGHT, TEXT:01, TEXT:" + wrong + ", TEXT:" + valid + ", TEXT:01022020, ESC, ESC");
  run_screen(5, 51);
  EXPECT_TRUE(box_shown("Renavam inválido"));
  EXPECT_EQ(field_of(kAssets, row, "RENAVAM"), valid);
  EXPECT_EQ(field_of(kAssets, row, "JA_FEZ"), "S");
}

// Screen 22/55 shows the debts over the whole screen and sets zoom_debts_shown. 22/54 clears it
// and shows only the assets.
TEST_F(PatrimonyScreen, TheEnlargedViewsShowOneListOnTheWholeScreen) {
  asset(10, "01", "11", "10.00", "20.00");
  debt(10, "5.00", "4.00", "1.00");
  console.add_keys("ESC");
  run_screen(22, 55);
  EXPECT_TRUE(context.zoom_debts_shown);
  EXPECT_NE(text_at(3, 0, 80).find("DIVIDA"), std::string::npos);
  console.add_keys("ESC");
  run_screen(22, 54);
  EXPECT_FALSE(context.zoom_debts_shown);
  EXPECT_NE(text_at(3, 0, 80).find("BEM 10"), std::string::npos);
  EXPECT_EQ(text_at(3, 0, 80).find("DIVIDA"), std::string::npos);
}

// Each case starts from the complete details and changes one thing, so the mark shows which single
// detail CONFIR_IMO needs.
TEST(PropertyMark, RegistrationAndTheKindOfPropertyDecideTheMark) {
  entry::screens::PropertyDetails full;
  full.code = "11";
  full.street = "RUA";
  full.number = "1";
  full.district = "CENTRO";
  full.municipality = "SANTOS";
  full.unit = "S";
  full.has_area = true;
  full.date = "20200110";
  full.municipal_number = "123";
  struct Case {
    const char* name;
    void (*change)(entry::screens::PropertyDetails&);
    const char* mark;
  };
  // A registered property needs both the registration and the office. Code 14 also needs
  // rural_number. Code 17 is "S" even without a date or municipal number.
  const Case cases[] = {
      {"complete, not registered", [](entry::screens::PropertyDetails&) {}, "S"},
      {"no municipal number", [](entry::screens::PropertyDetails& p) { p.municipal_number.clear(); }, "P"},
      {"registered without office", [](entry::screens::PropertyDetails& p) { p.registered = true; p.registration = "9"; }, "P"},
      {"registered with office", [](entry::screens::PropertyDetails& p) { p.registered = true; p.registration = "9"; p.registry_office = "1o"; }, "S"},
      {"no area", [](entry::screens::PropertyDetails& p) { p.has_area = false; }, "P"},
      {"rural land without NIRF", [](entry::screens::PropertyDetails& p) { p.code = "14"; }, "P"},
      {"rural land with NIRF", [](entry::screens::PropertyDetails& p) { p.code = "14"; p.rural_number = "12345678"; }, "S"},
      {"code 17 needs the address only", [](entry::screens::PropertyDetails& p) { p.code = "17"; p.date.clear(); p.municipal_number.clear(); }, "S"},
  };
  for (const Case& c : cases) {
    entry::screens::PropertyDetails p = full;
    c.change(p);
    EXPECT_EQ(entry::screens::CONFIR_IMO(p), c.mark) << c.name;
  }
}

// Worked totals: previous-year assets 150000.00+45000.50+1200.25 = 196200.75, and base-year assets
// 150000.00+0+3400.75 = 153400.75. Debts are 20000.00+0 = 20000.00, and in the base year 11000
// typed over 12000.00, plus 3000.10, gives 14000.10. The paid total is 9500.00.
TEST_F(PatrimonyScreen, TotalsOfAssetsAndDebtsForThePreviousAndTheBaseYear) {
  asset(10, "01", "11", "150000.00", "150000.00");
  asset(20, "02", "01", "45000.50", "0");
  asset(30, "06", "01", "1200.25", "3400.75");
  debt(10, "20000.00", "12000.00", "9500.00");
  debt(20, "0", "3000.10", "0");
  // The screen opens, Tab moves to the debts, the first balance of the base year is typed.
  console.add_keys("TAB, RIGHT, RIGHT, TEXT:11000, ENTER, ESC");
  run_screen(5, 51);
  struct Line {
    const char* name;
    const char* value;
  };
  const Line lines[] = {{"I13_39", "196200.75"}, {"I13_40", "153400.75"}, {"I13_41", "20000.00"},
                        {"I13_42", "14000.10"},  {"I13_51", "9500.00"}};
  // fixed(2) turns each decimal into two-place text so it compares with the strings above.
  for (const Line& l : lines) EXPECT_EQ(declaration.vars.number(l.name).fixed(2), l.value) << l.name;
}

// A savings account's first base-year value offers its income: the income row is created
// for the bank, refers to the asset and receives the yield typed in its window.
TEST_F(PatrimonyScreen, TheFirstBaseYearValueOfAnInvestmentOffersItsIncome) {
  // I7_6 "5" is the asset number the new income row must refer to in REFBEM, and CPF_CNPJ is the
  // document it must copy into I1_3.
  const std::uint32_t row = add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "10"}, {"I7_6", "5"}, {"GRPO", "04"}, {"CODB", "01"},
                                              {"CPF_CNPJ", "60.701.190/0001-04"}, {"I7_2", "POUPANCA"}});
  // Enter on the still-empty payer name brings up its box before the name is typed. The comma is
  // escaped so the script reads "85,50" as one entry, stored as 85.50.
  console.add_keys("RIGHT, RIGHT, TEXT:1500, ENTER, ENTER, TEXT:BANCO X, ENTER, TEXT:85\\,50, ENTER, ESC, ESC");
  // Answers yes to the question offering to create the income.
  console.add_answers("YES");
  run_screen(5, 51);
  EXPECT_TRUE(box_shown("Deseja criar na F1 esse rendimento?"));
  EXPECT_TRUE(box_shown("É necessario colocar o nome da fonte pagadora"));  // Enter on the empty name
  // Store area that receives the created income row.
  store::Table& t = work_copy(22);
  ASSERT_EQ(live(22).size(), 1u);
  t.go_to(live(22)[0]);
  EXPECT_EQ(t.get_text("I1_1"), "J");
  EXPECT_EQ(t.get_text("I1_3"), "60.701.190/0001-04");
  EXPECT_EQ(t.get_number("REFBEM"), 5);
  EXPECT_EQ(t.get_text("I1_2").substr(0, 7), "BANCO X");
  EXPECT_EQ(t.get_decimal("I1_37"), "85.50");
  EXPECT_NE(field_of(kAssets, row, "I7_4").find("1500.00"), std::string::npos);

  // Abroad the income is not entered here; without an answer nothing is created.
  const std::uint32_t abroad = add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "20"}, {"GRPO", "04"}, {"CODB", "02"}, {"I7_7", "S"}});
  // DOWN moves to the second asset. Typing its base value shows the message pointing elsewhere,
  // and no income row is added.
  console.add_keys("DOWN, RIGHT, RIGHT, TEXT:10, ENTER, ESC");
  run_screen(5, 51);
  EXPECT_TRUE(box_shown("deve ser apurado no GCAP de Bens Móveis no Exterior"));
  EXPECT_NE(field_of(kAssets, abroad, "I7_4").find("10.00"), std::string::npos);
  EXPECT_EQ(live(22).size(), 1u);
}

// Values typed on screens 4 and 5 are saved with SALVATUDO and read back into a fresh Declaration,
// so they must come from the stored tables rather than from memory.
TEST_F(PatrimonyScreen, WhatTheScreensTypedSurvivesASaveAndANewOpening) {
  ASSERT_NO_FATAL_FAILURE(make_taxpayer_records());
  ASSERT_TRUE(open_saved(declaration));
  // A dependant, two payments to it, an asset with its values and a debt.
  console.add_keys("TEXT:FILHO, ENTER, RIGHT, TEXT:21, ENTER, ESC");
  run_screen(4, 41);
  console.add_keys("TEXT:MEDICO, ENTER, RIGHT, TEXT:10, ENTER, RIGHT, TEXT:1, ENTER, RIGHT, RIGHT, TEXT:800, ENTER, ESC");
  run_screen(4, 43);
  console.add_keys("TEXT:CASA, ENTER, RIGHT, TEXT:1000, ENTER, RIGHT, TEXT:2000, ENTER, TAB, "
                   "TEXT:EMPRESTIMO, ENTER, RIGHT, TEXT:300, ENTER, ESC");
  run_screen(5, 51);
  EXPECT_EQ(declaration.vars.number("I13_40").fixed(2), "2000.00");
  ASSERT_TRUE(decl::SALVATUDO(declaration, saving, 1));

  decl::Declaration again;
  ASSERT_TRUE(open_saved(again));
  // 1000.00 and 2000.00 are the previous and base values typed for CASA, and 300.00 is the debt's
  // previous value.
  EXPECT_EQ(again.vars.number("I13_39").fixed(2), "1000.00");
  EXPECT_EQ(again.vars.number("I13_40").fixed(2), "2000.00");
  EXPECT_EQ(again.vars.number("I13_41").fixed(2), "300.00");
  store::Table& people = store::area(23);
  ASSERT_EQ(live(23).size(), 1u);
  people.go_to(live(23)[0]);
  EXPECT_EQ(people.get_text("NOMEDEPEN").substr(0, 5), "FILHO");
  // 21 is the code typed for the dependant, and NRODEPEN 1 is the number it was given.
  EXPECT_EQ(people.get_number("CODIDEPEN"), 21);
  EXPECT_EQ(people.get_number("NRODEPEN"), 1);
  store::Table& payments = store::area(26);
  ASSERT_EQ(live(26).size(), 1u);
  payments.go_to(live(26)[0]);
  // The payment keeps the typed 10 and 1, and the value 800 stored as 800.00.
  EXPECT_EQ(payments.get_number("I6_3"), 10);
  EXPECT_EQ(payments.get_number("I6_6"), 1);
  EXPECT_EQ(payments.get_decimal("I6_4"), "800.00");
  store::Table& assets = store::area(24);
  ASSERT_EQ(live(24).size(), 1u);
  assets.go_to(live(24)[0]);
  EXPECT_EQ(assets.get_text("I7_2").substr(0, 4), "CASA");
  EXPECT_EQ(assets.get_decimal("I7_4"), "2000.00");
  // The asset got line number 1, and exactly one debt row survived.
  EXPECT_EQ(assets.get_number("I7_1"), 1);
  ASSERT_EQ(live(25).size(), 1u);
}

}  // namespace
