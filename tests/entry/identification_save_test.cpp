// A new client identified through screen 6 of a real open declaration, saved, closed and
// opened again: every value typed comes back.
#include "declaration/loading.h"
#include "declaration/office_fixture.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "identification_fixture.h"

namespace {

using util::Decimal;

class IdentificationSaveTest : public IdentificationTest {
 protected:
  void SetUp() override {
    IdentificationTest::SetUp();
    // Slots opened by the parent's SetUp are closed before the office is set up. The reference
    // tables and the taxpayer are added after it.
    store::close_all_slots();
    store::set_store_ui(&ui);
    decl_test::use_office(folder, "01");
    make_reference_tables();
    decl_test::add_taxpayer(kCpf, "MARIA DA SILVA");
  }
  void TearDown() override {
    store::close_all_slots();
    // The store's UI pointer is cleared before the fixture, and the ui member with it, is
    // destroyed.
    store::set_store_ui(nullptr);
    IdentificationTest::TearDown();
  }
  // The first and the reopened declaration go through the same start values and INIC_VAR call. The
  // second therefore differs only by what SALVATUDO wrote.
  bool open(decl::Declaration& d) {
    decl::give_start_values(d, {"20230410", "10:00:00", ""});
    d.vars.set_text("CPF", kCpf);
    d.vars.set_text("NOMEAG", "TESTE");
    return decl::INIC_VAR(d, session, 1);
  }

  decl_test::QuietUi ui;
  decl::SessionContext session = decl_test::context("01");
};

// The value of a variable as text, whatever its type.
std::string value_of(const decl::Variables& v, const std::string& name) {
  switch (v.type_of(name)) {
    case decl::VarType::Number: return v.number(name).fixed(2);
    case decl::VarType::Date: return v.date(name);
    case decl::VarType::Logical: return v.logical(name) ? "T" : "F";
    default: return v.text(name);
  }
}

TEST_F(IdentificationSaveTest, EveryValueTypedSurvivesSavingClosingAndOpeningAgain) {
  ASSERT_TRUE(open(declaration));
  console.add_keys(
      "TEXT:N, ENTER, TEXT:15071960, TEXT:1234567890123, "        // rural, name, birth, voter title
      "TEXT:S, TEXT:2, ENTER, TEXT:11144477735, "                   // spouse, relationship, spouse CPF
      "TEXT:N, TEXT:20042023, TEXT:1234567890, ENTER, TEXT:9876543210, ENTER, "  // rectifying, delivery, receipts
      "TEXT:1, ENTER, TEXT:104, TEXT:0123, TEXT:0009866543210, "    // checking account at Caixa
      "TEXT:N, TEXT:S, TEXT:N, TEXT:S, "                            // illness, Brazil, abroad, new address
      "TEXT:01310100, TEXT:Avenida, ENTER, TEXT:PAULISTA, ENTER, TEXT:1000, ENTER, TEXT:CONJ 12, ENTER, "
      "TEXT:BELA VISTA, ENTER, TEXT:SP, TEXT:Sao Pa, ENTER, ENTER, " // municipality picked from the list
      "TEXT:11, TEXT:33334444, ENTER, TEXT:S, TEXT:11, TEXT:987654321, "
      "TEXT:maria@exemplo.com, ENTER, TEXT:11, TEXT:225, TEXT:CRM 12345, ENTER, TEXT:12345678900");
  run_screen();
  // Every scripted key was consumed, so the screen read each answer the script gives.
  EXPECT_TRUE(console.script_done());
  const auto& typed = declaration.vars;
  // "Sao Pa" with UF SP matches SAO PAULO among the reference rows, and its code 7107 is filled in
  // with it.
  EXPECT_EQ(text("MUNICIPIO"), "SAO PAULO");
  EXPECT_EQ(text("CODMUNI"), "7107");
  EXPECT_EQ(text("TIPOEND"), "AVENIDA");
  // Ten digits were typed; the stored receipt carries two more that the screen appends.
  EXPECT_EQ(text("RECIBOATU"), "123456789091");
  // A 13-character account at bank 104 is kept whole, as in the account-picture cases.
  EXPECT_EQ(text("CONTACO"), "0009866543210");
  EXPECT_EQ(text("OCUPACAO"), util::utf8_to_cp850("Médico"));
  EXPECT_EQ(text("REGPROF"), "CRM 12345");
  EXPECT_EQ(text("NIT_TIT"), "12345678900");
  EXPECT_TRUE(typed.logical("NOVREG"));
  // SALVATUDO succeeding is not enough: any error the quiet UI collected is reported as a failure.
  ASSERT_TRUE(decl::SALVATUDO(declaration, session, 1));
  for (const auto& e : ui.errors) ADD_FAILURE() << e;

  decl::Declaration reopened;
  ASSERT_TRUE(open(reopened));
  for (const char* name :
       {"TEMRURAL", "NOMECONTR", "NASCIMENTO", "TITULO",   "TEMCONJU", "TIPOREL",  "CPFCONJU", "RETIFICA",
        "DENTREGA", "RECIBOATU", "RECIBOANT", "TIPOCONTA", "BANCO",    "AGENCIA",  "CONTACO",  "E_INVALIDO",
        "EBRASIL",  "EXTERIOR",  "NOVOEND",   "CEP",       "TIPOEND",  "ENDERECO", "NUMERO",   "COMPLEM",
        "BAIRRO",   "UF",        "MUNICIPIO", "CODMUNI",   "DDDTEL",   "TELEFO",   "NOVREG",   "DDDFAX",
        "TELCELU",  "EMAIL",     "CODAT",     "DESCRAT",   "CDPRO",    "OCUPACAO", "REGPROF",  "NIT_TIT"}) {
    // Each value must also be non-blank when typed, so a field the script never reached cannot
    // pass by being empty both times.
    EXPECT_EQ(value_of(reopened.vars, name), value_of(typed, name)) << name;
    EXPECT_FALSE(std::string(util::trim(value_of(typed, name))).empty()) << name << " was typed";
  }
  EXPECT_EQ(reopened.vars.number("TIPOREL"), Decimal(2));
  // The birth date typed as 15071960 is stored year first.
  EXPECT_EQ(reopened.vars.date("NASCIMENTO"), "19600715");
}

}  // namespace
