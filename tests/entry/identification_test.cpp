// Screen 6 through the front door: keys typed over an open declaration, the checks and
// their messages, the pick lists of the reference tables, the forms of screen 5.
#include "entry/screens/identification.h"

#include "entry/screens/estate_form.h"
#include "entry/screens/identification_forms.h"
#include "identification_fixture.h"

namespace {

using util::Decimal;

bool contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// The edge cases of the identification, one row each: what the declaration holds before,
// the keys typed on screen 6 (or on the form of screen 5 named), the answers to the
// questions, and what must hold after.
struct EdgeCase {
  const char* name;
  std::function<void(decl::Variables&)> before;
  std::string keys;
  std::string answers;
  std::function<void(IdentificationTest&)> after;
  int sub_screen = 0;  // 0: screen 6
};

class IdentificationEdges : public IdentificationTest {};

TEST_F(IdentificationEdges, TheEdgeCasesOfTheIdentification) {
  const std::vector<EdgeCase> cases{
      {"a receipt without check digits is completed",
       [](decl::Variables&) {},
       enters_to("RECIBOATU") + "TEXT:1234567890, ENTER, ESC", "",
       [](IdentificationTest& t) {
         EXPECT_EQ(t.text("RECIBOATU"), "123456789091");
         EXPECT_EQ(t.text_at(7, 24, 13), "1234567890-91");
       }},
      {"a receipt with a wrong pair is refused and not kept",
       [](decl::Variables& v) { v.set_text("RECIBOANT", "123456789095"); },
       enters_to("RECIBOANT") + "TEXT:123456789000, ESC", "",
       [](IdentificationTest& t) {
         EXPECT_TRUE(contains(t.message_texts(), "Número do recibo inválido"));
         EXPECT_EQ(t.text("RECIBOANT"), "123456789095");
       }},
      {"born 15/07/1960: 62 years and 5 months",
       [](decl::Variables&) {},
       enters_to("NASCIMENTO") + "TEXT:15071960, ESC", "",
       [](IdentificationTest& t) {
         EXPECT_EQ(t.declaration.vars.date("NASCIMENTO"), "19600715");
         EXPECT_EQ(t.text_at(3, 63, 3), " 62");
         EXPECT_EQ(t.text_at(3, 71, 2), " 5");
       }},
      {"an e-mail with two characters before the at sign is refused",
       [](decl::Variables& v) { v.set_text("EMAIL", "abc@xyz.co"); },
       enters_to("EMAIL") + "TEXT:ab@xyz.com, ENTER, ESC", "",
       [](IdentificationTest& t) {
         EXPECT_TRUE(contains(t.message_texts(), "Email invalido"));
         EXPECT_EQ(t.text("EMAIL"), "abc@xyz.co");
       }},
      {"an e-mail of three, three and two characters is accepted",
       [](decl::Variables&) {},
       enters_to("EMAIL") + "TEXT:abc@xyz.co, ENTER, ESC", "",
       [](IdentificationTest& t) {
         EXPECT_TRUE(t.message_texts().empty());
         EXPECT_EQ(t.text("EMAIL"), "abc@xyz.co");
       }},
      {"account kind 4 with tax to pay is refused",
       [](decl::Variables& v) { v.set_number("IMPPGRE", Decimal(350)); },
       enters_to("TIPOCONTA") + "TEXT:4, ENTER, ESC", "",
       [](IdentificationTest& t) {
         ASSERT_EQ(t.message_texts().size(), 1u);
         EXPECT_EQ(t.message_texts()[0], "1 - Conta corrente\r\n2 - Conta Poupança\r\n3 - Conta pagamento\r\n");
         EXPECT_EQ(t.declaration.vars.number("TIPOCONTA"), Decimal(1));
       }},
      {"bank 104: an account typed with 14 characters starting 013 loses its 4th and 5th",
       [](decl::Variables& v) {
         v.set_text("BANCO", "104");
         v.set_text("CONTACO", "01300000123456");
       },
       enters_to("AGENCIA") + "ENTER, ENTER, ESC", "",
       [](IdentificationTest& t) {
         EXPECT_EQ(t.text("CONTACO"), "013000123456");
         EXPECT_EQ(t.text_at(9, 62, 15), "013--00012345-6");
         EXPECT_TRUE(contains(t.message_texts(), "A conta da caixa pode ser preenchida de 2 modos:"));
       }},
      {"an inventory CPF of eleven zeros cancels the final declaration",
       [](decl::Variables& v) {
         v.set_text("DECFINAL", "S");
         v.set_text("DECJUDI", "N");
         v.set_text("MEEIRO", "N");
         v.set_text("MORTE2", "N");
         v.set_text("UFPROCES", "SP");
         v.set_text("INDSOBRE", "N");
         v.set_text("INDSFIM", "N");
         v.set_text("NOMINVENT", "JOSE INVENTARIANTE");
         v.set_text("NOMECARTO", "CARTORIO DO 1 OFICIO");
         v.set_text("CNPJCARTO", "11222333000181");
         v.set_number("ANOOBITO", Decimal(2021));
         v.set_date("DATALAVRA", "20220510");
       },
       // Partilha, year of death, assets to inventory, sobrepartilha; then the block.
       "ENTER, ENTER, ENTER, ENTER, TEXT:00000000000, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, "
       "ENTER, ENTER, ENTER",
       "YES",
       [](IdentificationTest& t) {
         EXPECT_TRUE(contains(t.message_texts(), "Deseja cancelar como declaração final?"));
         EXPECT_EQ(t.text("DECFINAL"), "N");
         EXPECT_EQ(t.text("CPFINVENT"), "");
         EXPECT_EQ(t.text("NOMINVENT"), "");
         EXPECT_EQ(t.text("NOMECARTO"), "");
         EXPECT_EQ(t.text("CNPJCARTO"), "");
         EXPECT_EQ(t.declaration.vars.date("DATALAVRA"), "");
         EXPECT_EQ(t.declaration.vars.number("ANOOBITO"), Decimal(0));
       },
       57},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    declaration.vars.clear_all();
    declaration.vars.set_text("CPF", kCpf);
    valid_taxpayer();
    c.before(declaration.vars);
    forget_messages();
    console.add_keys(c.keys);
    if (!std::string(c.answers).empty()) console.add_answers(c.answers);
    if (c.sub_screen == 0) {
      run_screen();
    } else {
      entry::EntryScope scope(context);
      entry::ScreenKeys keys;
      declaration.nav.TELA = 5;
      declaration.nav.OPCIR_1 = c.sub_screen;
      EXPECT_TRUE(entry::screens::run_identification_form(context));
    }
    EXPECT_TRUE(console.script_done());
    c.after(*this);
  }
}

// Wrong document numbers are refused with the reason and never reach the declaration.
TEST_F(IdentificationTest, DocumentNumberFieldsRefuseWrongNumbers) {
  struct Case {
    const char* field;
    std::function<void(decl::Variables&)> before;
    const char* typed;
    const char* message;  // part of the refusal
  } cases[] = {
      {"CPFCONJU", [](decl::Variables& v) { v.set_text("CPFCONJU", "11144477735"); }, "12345678900", "CPF"},
      {"PROCBRASIL", [](decl::Variables& v) {
         v.set_text("EBRASIL", "N");
         v.set_text("EXTERIOR", "S");
       }, "11111111112", "CPF"},
      {"NIT_TIT", [](decl::Variables&) {}, "12345678901", "NIT"},
      {"NIT_TIT", [](decl::Variables&) {}, "123456", "NIT"},
      {"CEP", [](decl::Variables&) {}, "1234567", "CEP incompleto!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    declaration.vars.clear_all();
    declaration.vars.set_text("CPF", kCpf);
    valid_taxpayer();
    c.before(declaration.vars);
    const std::string kept = text(c.field);
    forget_messages();
    // The fields that the answers enable come in entry order before the one tested.
    std::string keys;
    for (const auto& f : std::vector<std::string>{
             "TEMRURAL", "NOMECONTR", "NASCIMENTO", "TITULO", "TEMCONJU", "TIPOREL", "CPFCONJU", "RETIFICA",
             "DENTREGA", "RECIBOATU", "RECIBOANT", "TIPOCONTA", "BANCO", "AGENCIA", "CONTACO", "E_INVALIDO",
             "EBRASIL", "EXTERIOR", "PROCBRASIL", "NOVOEND", "CEP", "TIPOEND", "ENDERECO", "NUMERO", "COMPLEM",
             "BAIRRO", "UF", "MUNICIPIO", "MUNICIPIO_EX", "CODPAIS", "CODEMB", "DDDTEL", "TELEFO", "CENVIA",
             "EMAIL", "CODAT", "CDPRO", "NIT_TIT"}) {
      if (f == c.field) break;
      const bool abroad = text("EXTERIOR") == "S";
      // The screen marks a spouse when the spouse's CPF is filled.
      if ((f == "TIPOREL" || f == "CPFCONJU") && text("CPFCONJU").empty()) continue;
      if ((f == "PROCBRASIL" || f == "MUNICIPIO_EX" || f == "CODPAIS" || f == "CODEMB") && !abroad) continue;
      if ((f == "CEP" || f == "UF" || f == "MUNICIPIO" || f == "TIPOEND") && abroad) continue;
      keys += "ENTER, ";
    }
    console.add_keys(keys + "TEXT:" + c.typed + ", ENTER, ESC");
    run_screen();
    EXPECT_TRUE(console.script_done());
    EXPECT_TRUE(contains(message_texts(), c.message)) << (message_texts().empty() ? "" : message_texts()[0]);
    EXPECT_EQ(text(c.field), kept) << "a refused number stays out of the declaration";
  }
}

TEST_F(IdentificationTest, AMunicipalityNotInTheTableIsChosenFromTheListOfItsState) {
  valid_taxpayer();
  declaration.vars.set_text("MUNICIPIO", "");
  // "Sao Pau" is no municipality of SP: the list of SP opens near it; Down and Enter pick
  // the one after it.
  console.add_keys(enters_to("MUNICIPIO") + "TEXT:Sao Pau, ENTER, DOWN, ENTER, ESC");
  run_screen();
  EXPECT_TRUE(console.script_done());
  EXPECT_EQ(text("MUNICIPIO"), "SAO PEDRO");
  EXPECT_EQ(text("CODMUNI"), "7111");
  EXPECT_EQ(text_at(15, 20, 9), "SAO PEDRO");
}

TEST_F(IdentificationTest, AnInvalidStateOpensTheListOfStates) {
  valid_taxpayer();
  // "XX" is no state: the list opens; typing R then N goes to RN and Enter chooses it. The
  // municipality typed is not one of RN, so the list of RN opens near it.
  console.add_keys(enters_to("UF") + "TEXT:XX, TEXT:RN, ENTER, ENTER, ENTER, ESC");
  run_screen();
  EXPECT_EQ(text("UF"), "RN");
  EXPECT_EQ(text("MUNICIPIO"), "SAO PAULO DO POTENGI");
  EXPECT_EQ(text("CODMUNI"), "1855");
}

TEST_F(IdentificationTest, CodesNotInTheirTablesOpenThePickLists) {
  valid_taxpayer();
  std::string after_bank_to_nature = enters_to("CODAT").substr(enters_to("AGENCIA").size());
  declaration.vars.set_text("CODAT", "");
  declaration.vars.set_text("CDPRO", "");
  // Nature 12 is not in the table: the list opens, End and Enter pick 81, which says it has
  // no main occupation and skips it. Bank 998 is not authorised: the list of authorised
  // banks (001, 104, 237) opens and End chooses 237.
  console.add_keys(enters_to("BANCO") + "TEXT:998, END, ENTER, " + after_bank_to_nature + "TEXT:12, END, ENTER, ENTER");
  run_screen();
  EXPECT_EQ(text("BANCO"), "237");
  EXPECT_TRUE(contains(message_texts(), "Esse banco não está autorizado para depósito em conta"));
  EXPECT_EQ(text("CODAT"), "81");
  EXPECT_EQ(text("DESCRAT"), "Aposentado");
  EXPECT_TRUE(contains(message_texts(), "O código 81 não tem a ocupação principal"));
}

TEST_F(IdentificationTest, TheSpouseFormFetchesTheValuesOrTakesThemByHand) {
  valid_taxpayer();
  declaration.vars.set_text("CPFCONJU", "11144477735");
  // Manual values: base 1.000, tax paid 150, exempt 20, exclusive 30, suspended 5.
  console.add_keys("ENTER, TEXT:N, TEXT:S, TEXT:1000, ENTER, TEXT:150, ENTER, TEXT:20, ENTER, TEXT:30, ENTER, "
                   "TEXT:5, ENTER, ESC");
  entry::EntryScope scope(context);
  entry::ScreenKeys keys;
  declaration.nav.TELA = 5;
  declaration.nav.OPCIR_1 = 56;
  ASSERT_TRUE(entry::screens::run_identification_form(context));
  EXPECT_EQ(declaration.vars.number("I9_2"), Decimal(905));
  EXPECT_EQ(declaration.vars.number("I13_43"), Decimal(905));
  EXPECT_EQ(text("I9_6"), "S");
  EXPECT_TRUE(contains(message_texts(), "Atenção! Somente deve-se lançar valores aqui"));
  // Asking to fetch a spouse that is in no folder is refused.
  forget_messages();
  console.add_keys("ENTER, TEXT:S, ESC");
  ASSERT_TRUE(entry::screens::run_identification_form(context));
  EXPECT_TRUE(contains(message_texts(), "ATENÇÃO!CPF do conjuge não foi localizado nenhuma pasta."));
}

TEST_F(IdentificationTest, TheDepartureFormInsistsOnTheDepartureDate) {
  valid_taxpayer();
  // "S" shows the attorney and the dates; passing the form without the date repeats it.
  console.add_keys("TEXT:S, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, ENTER, TEXT:15062022, ENTER");
  entry::EntryScope scope(context);
  entry::ScreenKeys keys;
  declaration.nav.TELA = 5;
  declaration.nav.OPCIR_1 = 58;
  ASSERT_TRUE(entry::screens::run_identification_form(context));
  EXPECT_TRUE(console.script_done());
  EXPECT_TRUE(contains(message_texts(), "Informe a data de saída. Sem ela o cálculo estará errado"));
  EXPECT_EQ(declaration.vars.date("DATASAIDA"), "20220615");
  EXPECT_EQ(text("DECSAIDA"), "S");
  EXPECT_EQ(text("USAPADRAO"), "N");
  EXPECT_EQ(declaration.vars.number("QTD_QUOTA"), Decimal(1));
}

}  // namespace

namespace {

TEST_F(IdentificationTest, TheEstateFormRefusesAWrongRegistryCnpjAndAsksForThePartilhaDate) {
  valid_taxpayer();
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"DECFINAL", "S"}, {"DECJUDI", "N"}, {"INDSFIM", "N"}, {"INDSOBRE", "N"}, {"MEEIRO", "N"},
           {"MORTE2", "N"}, {"UFPROCES", "SP"}})
    declaration.vars.set_text(name, value);
  // Partilha, year, assets to inventory, sobrepartilha, the administrator and the deed:
  // the wrong CNPJ is refused; a right one passes; without the deed date the form is
  // shown again with the reason.
  console.add_keys("ENTER, ENTER, ENTER, ENTER, TEXT:11144477735, TEXT:JOSE, ENTER, ENTER, ENTER, ENTER, "
                   "TEXT:CARTORIO, ENTER, TEXT:11222333000180, TEXT:11222333000181, ENTER, ENTER, ENTER, ENTER, "
                   "ENTER, ESC");
  entry::EntryScope scope(context);
  entry::ScreenKeys keys;
  declaration.nav.TELA = 5;
  declaration.nav.OPCIR_1 = 57;
  ASSERT_TRUE(entry::screens::run_identification_form(context));
  EXPECT_TRUE(console.script_done());
  const auto shown = message_texts();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_NE(shown[0].find("CNPJ"), std::string::npos) << shown[0];
  EXPECT_EQ(shown.back(), "Informe a data da lavratura da partilha.Sem a data o cálculo estará errado");
  EXPECT_EQ(text("CNPJCARTO"), "11222333000181");
  EXPECT_EQ(text("CPFINVENT"), "11144477735");
  // A final declaration carries no spouse values.
  EXPECT_EQ(text("I9_4"), "N");
}

}  // namespace
