// Screen 10 through the front door: the balance in the alert colour, and the check asked
// for on its last field writing the warnings into the notes work copy (the user's own notes
// kept) and removing the payment the check removes.
#include "entry/consistency_check.h"
#include "entry/screen_cycle.h"
#include "entry/screens/balance_sheet.h"
#include "entry_fixture.h"
#include "shell/screen/colours.h"
#include "shell/screen/globals.h"
#include "util/codepage.h"

namespace {

constexpr int kIncome = 22, kPayments = 26, kNotes = 31;

class BalanceSheetTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    shell::G().CCONFERE = "N";
    declaration.vars.set_text("USAPADRAO", "N");
  }
  void show_screen_10(const std::string& keys) {
    console.add_keys(keys);
    declaration.nav.TELA = 10;
    declaration.nav.OPCIR_1 = 101;
    entry::GIRO(context, entry::entry_screens());
  }
  // The screen as it stands when it opens (the cycle closes its window when it ends).
  void draw_screen_10() {
    entry::EntryScope scope(context);
    declaration.nav.TELA = 10;
    entry::MTELA(context, 10);
    entry::screens::MOS_BALAN(context);
  }
  bool any_message_has(const std::string& text) {
    for (const auto& m : console.messages())
      if (util::cp1252_to_utf8(m.text).find(text) != std::string::npos) return true;
    return false;
  }
};

// A balance of 10 % of the receipts: in the alert colour under an alert of 20 %, in the
// screen's colour under an alert of 5 %.
TEST_F(BalanceSheetTest, LowBalanceIsShownInTheAlertColour) {
  struct Case {
    int alert_percent;
    bool alert;
  };
  for (const Case& c : {Case{20, true}, Case{5, false}}) {
    SCOPED_TRACE(c.alert_percent);
    declaration.vars.set_number("I13_08", 100000);
    declaration.vars.set_number("OUTRDES", 90000);
    declaration.vars.set_number("INDALERTA", c.alert_percent);
    draw_screen_10();
    EXPECT_EQ(text_at(15, 64, 14), "     10.000,00");
    EXPECT_EQ(text_at(15, 55, 7), " 10,00%");
    EXPECT_EQ(text_at(15, 40, 12), "   Saldo de ");
    const std::uint8_t alert = shell::list_attribute(shell::G().CORATEN);
    EXPECT_EQ(attr_at(15, 70) == alert, c.alert);
    EXPECT_EQ(attr_at(15, 57) == alert, c.alert);
    EXPECT_EQ(declaration.vars.number("SALDO"), 10000);
    EXPECT_EQ(declaration.vars.number("INDGAS"), 10);
  }
}

TEST_F(BalanceSheetTest, DeficitIsShownInTheAlertColour) {
  declaration.vars.set_number("I13_08", 1000);
  declaration.vars.set_number("OUTRDES", 3000);
  draw_screen_10();
  EXPECT_EQ(text_at(15, 40, 12), "Déficit de  ");
  EXPECT_EQ(text_at(15, 64, 14), "     -2.000,00");
  EXPECT_EQ(attr_at(15, 70), shell::list_attribute(shell::G().CORATEN));
}

TEST_F(BalanceSheetTest, CheckAskedOnTheLastFieldWritesTheWarnings) {
  // The warnings list of the office: one description.
  ASSERT_TRUE(store::ABERTURA(54));
  store::Table& list = store::area(54);
  ASSERT_TRUE(list.append());
  list.put_number("CODERR", 26);
  list.put_text("DESCRI", "Fonte pagadora com nome e sem nenhum valor");
  list.put_number("GRAU", 2);
  list.commit();
  list.unlock_all();
  store::close_slot(54);

  declaration.vars.set_number("I13_08", 50000);
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA VAZIA"},
                    {"I1_3", "11.222.333/0001-81"}});
  const std::uint32_t domestic = add_row(kPayments, {{"CPF", kCpf}, {"I6_1", "MARIA"}, {"I6_2", "123.456.789-09"},
                                                     {"I6_3", "50"}, {"I6_4", "1200"}});
  add_row(kNotes, {{"CPF", kCpf}, {"CODERR", "5"}, {"OBSERV", "Aviso da conferencia anterior"}});
  add_row(kNotes, {{"CPF", kCpf}, {"CODERR", "0"}, {"NOTAS", "Cliente viaja em abril"}});

  // Seven fields (the deferred gain and the simplified choice are skipped), then "S".
  console.add_answers("OK");
  show_screen_10("ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, TEXT:S, ENTER, ESC");

  store::Table& payments = store::area(kPayments);
  payments.go_to(domestic);
  EXPECT_TRUE(payments.deleted());

  store::Table& notes = store::area(kNotes);
  bool note_kept = false, old_warning = false, company_warning = false;
  int warnings = 0;
  for (std::uint32_t n = 1; n <= notes.record_count(); ++n) {
    notes.go_to(n);
    if (notes.deleted()) continue;
    const int code = static_cast<int>(notes.get_number("CODERR"));
    if (code == 0) note_kept = notes.get_text("NOTAS").rfind("Cliente viaja em abril", 0) == 0;
    if (code != 0) ++warnings;
    if (code == 5) old_warning = true;
    if (code == 26) {
      company_warning = true;
      EXPECT_EQ(notes.get_text("OBSERV").substr(0, 65),
                "Fonte pagadora com nome e sem nenhum valor (Tit.) - EMPRESA VAZIA");
      EXPECT_EQ(notes.get_number("PAGINA"), 1);
      EXPECT_EQ(notes.get_number("OPCIR"), 11);
      EXPECT_EQ(notes.get_number("COLUN"), 1);
    }
  }
  EXPECT_TRUE(note_kept);
  EXPECT_FALSE(old_warning);
  EXPECT_TRUE(company_warning);
  EXPECT_GT(warnings, 1);  // the registration data are missing too
  EXPECT_TRUE(any_message_has("Atenção! O programa localizou erros que devem"));
  EXPECT_EQ(shell::G().CCONFERE, "S");
}

}  // namespace
