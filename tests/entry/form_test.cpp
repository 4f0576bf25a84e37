// Forms of declaration variables read from the keyboard: pictures, checks, enable rules,
// movement and ending keys, the screen keys, the calculator and lookup keys.
#include "entry/form.h"

#include "entry/screen_keys.h"
#include "shell/screen/messages.h"
#include "entry_fixture.h"

namespace {

namespace k = platform::keys;
using entry::FormField;
using entry::FormDesc;
using util::Decimal;

class FormTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // Screen 6's origin, which the form adds to each field's row and column. Row 1 is drawn at row
    // 3 and column 20 at column 30, as the position checks of the first test show.
    declaration.nav.ALJ[6] = 2;
    declaration.nav.ACJ[6] = 10;
  }
  // The scope and the screen keys are made before run_form and destroyed after it returns, so each
  // run starts with fresh ones.
  int run(const FormDesc& form) {
    entry::EntryScope scope(context);
    entry::ScreenKeys keys;
    return entry::run_form(context, form);
  }
  // Accepts a CPF only when it is not eleven equal digits, and says why otherwise.
  static bool check_cpf(entry::EntryContext& c) {
    // Refuses only when every character equals the first one and that character is not a blank.
    // "11111111111" is refused, "12345678909" and an all-blank field pass.
    std::string cpf = c.vars().text("CPFCONJU");
    if (cpf.find_first_not_of(cpf[0]) == std::string::npos && cpf[0] != ' ') {
      shell::AVISOSN(u8"CPF inválido"_cp, 8);
      return false;
    }
    return true;
  }
};

TEST_F(FormTest, AFailingCheckKeepsTheCursorInTheFieldWithItsMessage) {
  FormDesc form{.screen = 6,
                .fields = {{.variable = "CPFCONJU", .row = 1, .col = 20, .picture = "@R 999.999.999-99",
                            .label = "CPF do conjuge", .check = check_cpf},
                           {.variable = "I13_01", .row = 2, .col = 20, .picture = "@Ez 999,999,999.99"},
                           {.variable = "DATASAIDA", .row = 3, .col = 20, .picture = "@D"}}};
  // Texts and dates leave the field when typed to their end; the form ends past the last field.
  console.add_keys("TEXT:11111111111, TEXT:12345678909, TEXT:1234\\,5, ENTER, TEXT:31122022");
  // The form returns the key that ended it: the last digit of the date, which filled the last
  // field and moved past it.
  int key = run(form);
  EXPECT_EQ(key, '2');
  EXPECT_EQ(declaration.nav.ULTTECLA, '2');
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(last_message_text(), "CPF inválido");
  // The refused value stayed in the field until it was typed over, and only the accepted CPF
  // reaches the variable.
  EXPECT_EQ(declaration.vars.text("CPFCONJU"), "12345678909");
  // The comma is escaped in the key script because commas separate its keys; the typed decimal
  // comma gives 1234.50.
  EXPECT_EQ(declaration.vars.number("I13_01"), Decimal::from_field("1234.50"));
  EXPECT_EQ(declaration.vars.date("DATASAIDA"), "20221231");
  // Labels and values at origin + offset, through their pictures.
  EXPECT_EQ(text_at(3, 15, 29), "CPF do conjuge 123.456.789-09");
  EXPECT_EQ(text_at(4, 30, 14), "      1.234,50");
  EXPECT_EQ(text_at(5, 30, 10), "31/12/2022");
}

TEST_F(FormTest, ValuesThePictureRefusesStayOutOfTheVariable) {
  FormDesc form{.screen = 6,
                .fields = {{.variable = "I13_01", .row = 1, .col = 20, .picture = "@Ez 999,999.99"},
                           {.variable = "DATASAIDA", .row = 2, .col = 20, .picture = "@D"}}};
  // Eight whole digits do not fit "999,999.99"; the cursor stays until the value is mended.
  console.add_keys("TEXT:12345678, ENTER, BKSP, BKSP, ENTER, TEXT:31022022, ESC");
  // Eight whole digits exceed the six of the picture, so Enter is refused. Two backspaces leave
  // 123456, which is accepted. 31/02/2022 is then refused as a date, and Esc leaves with the date
  // still empty.
  run(form);
  ASSERT_EQ(console.messages().size(), 2u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].text), "Valor maior que o campo permite.");
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[1].text), "Data inválida.");
  EXPECT_EQ(declaration.vars.number("I13_01"), Decimal(123456));
  EXPECT_EQ(declaration.vars.date("DATASAIDA"), "");
}

TEST_F(FormTest, DisabledFieldsAreSkippedBothWaysAndAScreenKeyEndsTheForm) {
  std::vector<std::string> entered;
  auto note = [&entered](const char* name) {
    return [&entered, name](entry::EntryContext&) {
      entered.push_back(name);
      return true;
    };
  };
  FormDesc form{.screen = 6,
                .fields = {{.variable = "CPFCONJU", .row = 1, .col = 20, .check = note("A")},
                           {.variable = "NOMEAG", .row = 2, .col = 20, .enable = [](entry::EntryContext&) { return false; }},
                           {.variable = "I13_01", .row = 3, .col = 20, .picture = "@Ez 999,999.99", .check = note("C")}}};
  // The check runs each time a field is left, upward too. Enter on A checks A and skips B; Up
  // checks C and skips B; Enter checks A again; F5 checks C before the screen key ends the form.
  console.add_keys("ENTER, UP, ENTER, TEXT:5, F5");
  run(form);
  EXPECT_EQ(entered, (std::vector<std::string>{"A", "C", "A", "C"}));
  EXPECT_EQ(declaration.vars.number("I13_01"), Decimal(5));
  EXPECT_TRUE(declaration.nav.TECLAMUDA);
  EXPECT_EQ(declaration.nav.TELA, 5);
  EXPECT_EQ(declaration.nav.OPCIR_1, 51);
  EXPECT_EQ(declaration.nav.ULTTECLA, k::kF5);
}

TEST_F(FormTest, AScreenKeyOnARefusedValueDoesNotChangeTheScreen) {
  declaration.nav.TELA = 6;
  declaration.nav.OPCIR_1 = 61;
  FormDesc form{.screen = 6,
                .fields = {{.variable = "CPFCONJU", .row = 1, .col = 20, .check = check_cpf}}};
  declaration.vars.set_text("CPFCONJU", "22222222222");
  // F7 runs the failing check, so no screen change is recorded. Esc then ends the form with the
  // refused value still in the variable.
  console.add_keys("F7, ESC");
  run(form);
  EXPECT_EQ(last_message_text(), "CPF inválido");
  EXPECT_EQ(declaration.nav.TELA, 6);
  EXPECT_EQ(declaration.nav.OPCIR_1, 61);
  EXPECT_FALSE(declaration.nav.TECLAMUDA);
  EXPECT_EQ(declaration.nav.ULTTECLA, k::kEsc);
}

TEST_F(FormTest, CalculatorAndLookupKeysPutTheirResultIntoTheField) {
  FormDesc form{.screen = 6,
                .fields = {{.variable = "I13_01", .row = 1, .col = 20, .picture = "@Ez 999,999.99"},
                           {.variable = "NOMEAG", .row = 2, .col = 20,
                            .lookup = [](entry::EntryContext&, entry::EditValue& v) { v.text = "ESCOLHIDO"; }}}};
  // The pop-up calculator: 12 + 3 = and Ctrl-Enter writes 15 into the money field.
  console.add_keys("ALT+S, TEXT:12+3=");
  console.add_key(k::kCtrlEnter);
  console.add_keys("ENTER");
  // The lookup key calls the field's lookup, which writes into the value being edited.
  console.add_key(entry::kLookupKey);
  console.add_keys("ENTER");
  run(form);
  EXPECT_EQ(declaration.vars.number("I13_01"), Decimal(15));
  // Only the first nine characters are compared, as the stored text may carry more after them.
  EXPECT_EQ(declaration.vars.text("NOMEAG").substr(0, 9), "ESCOLHIDO");
}

TEST_F(FormTest, ACalculatorResultIsAppendedToATextFieldAndADivisionByZeroWritesNothing) {
  declaration.vars.set_text("NOMEAG", "Total");
  declaration.vars.set_number("I13_01", 7);
  FormDesc form{.screen = 6,
                .fields = {{.variable = "NOMEAG", .row = 1, .col = 20},
                           {.variable = "I13_01", .row = 2, .col = 20, .picture = "@Ez 999,999.99"}}};
  console.add_keys("ALT+S, TEXT:40+2=");
  console.add_key(k::kCtrlEnter);
  console.add_keys("ENTER, ALT+S, TEXT:5/0=");
  console.add_key(k::kCtrlEnter);
  console.add_keys("ENTER");
  run(form);
  // The result is appended to the existing text after a blank, with a blank after it. The 5/0
  // calculation leaves the money field at its earlier 7.
  EXPECT_EQ(declaration.vars.text("NOMEAG").substr(0, 9), "Total 42 ");
  EXPECT_EQ(declaration.vars.number("I13_01"), Decimal(7));
}

}  // namespace
