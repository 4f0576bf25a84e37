#pragma once
// The identification screen over a scratch folder with small reference tables (banks,
// municipalities, natures of occupation, occupations, countries, street types, statuses),
// the screen keys in force and a fixed date.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "entry/screen_keys.h"
#include "entry/screens/identification.h"
#include "entry_fixture.h"
#include "store/catalog.h"
#include "util/text.h"

class IdentificationTest : public EntryTest {
 public:
  // The table-driven cases read these through the fixture.
  using EntryTest::declaration;
  using ShellTest::console;
  using ShellTest::text_at;

 protected:
  void SetUp() override {
    EntryTest::SetUp();
    context.today = [] { return util::Date::from_ymd(2023, 4, 10); };
    make_reference_tables();
  }

  static void make_reference_tables() {
    reference(55, {{{"NUMBAN", "001"}, {"NOMEBAN", "Banco do Brasil S.A."}, {"DEPOSITO", "S"}, {"DEBAUTO", "S"}},
                   {{"NUMBAN", "104"}, {"NOMEBAN", "Caixa Econômica Federal"}, {"DEPOSITO", "S"}, {"DEBAUTO", "S"}},
                   {{"NUMBAN", "237"}, {"NOMEBAN", "Banco Bradesco S.A."}, {"DEPOSITO", "S"}},
                   {{"NUMBAN", "999"}, {"NOMEBAN", "Banco Sem Convenio"}}});
    reference(64, {{{"MUNICIPIO", "CAMPINAS"}, {"UF", "SP"}, {"NROMUNI", "6291"}},
                   {{"MUNICIPIO", "SAO PAULO"}, {"UF", "SP"}, {"NROMUNI", "7107"}},
                   {{"MUNICIPIO", "SAO PEDRO"}, {"UF", "SP"}, {"NROMUNI", "7111"}},
                   {{"MUNICIPIO", "SAO PAULO DO POTENGI"}, {"UF", "RN"}, {"NROMUNI", "1855"}}});
    reference(59, {{{"CODAT", "11"}, {"DESCRAT", "Profissional liberal ou autônomo sem vínculo de emprego"}},
                   {{"CODAT", "81"}, {"DESCRAT", "Aposentado"}}});
    reference(58, {{{"CDPRO", "212"}, {"OCUPACAO", "Engenheiro"}}, {{"CDPRO", "225"}, {"OCUPACAO", "Médico"}}});
    reference(60, {{{"CODPAIS", "105"}, {"NOMEPAIS", "Brasil"}}, {{"CODPAIS", "245"}, {"NOMEPAIS", "Espanha"}}});
    reference(65, {{{"NOMELOGRA", "AVENIDA"}}, {{"NOMELOGRA", "RUA"}}});
    reference(66, {{{"COD", "2"}, {"DESCRICAO", "Em digitação"}}, {{"COD", "7"}, {"DESCRICAO", "Transferida"}}});
  }

  // A taxpayer whose every field passes with Enter: living in Brazil, a checking account
  // at bank 237, an occupation without professional registration.
  void valid_taxpayer() {
    auto& v = declaration.vars;
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"TEMRURAL", "N"}, {"NOMECONTR", "MARIA DA SILVA"}, {"TEMCONJU", "N"}, {"RETIFICA", "N"},
             {"BANCO", "237"}, {"AGENCIA", "1234"}, {"CONTACO", "123456"}, {"E_INVALIDO", "N"},
             {"NOVOEND", "N"}, {"TIPOEND", "RUA"}, {"UF", "SP"}, {"MUNICIPIO", "SAO PAULO"}, {"CODAT", "11"},
             {"CDPRO", "212"}})
      v.set_text(name, value);
    v.set_number("TIPOCONTA", util::Decimal(1));
    v.set_date("NASCIMENTO", "19800301");
  }
  // The fields of the valid taxpayer in entry order (those its answers enable).
  static const std::vector<std::string>& field_order() {
    static const std::vector<std::string> kOrder{
        "TEMRURAL", "NOMECONTR", "NASCIMENTO", "TITULO",   "TEMCONJU",  "RETIFICA",  "DENTREGA", "RECIBOATU",
        "RECIBOANT", "TIPOCONTA", "BANCO",     "AGENCIA",  "CONTACO",   "E_INVALIDO", "EBRASIL",  "EXTERIOR",
        "NOVOEND",  "CEP",       "TIPOEND",    "ENDERECO", "NUMERO",    "COMPLEM",   "BAIRRO",   "UF",
        "MUNICIPIO", "DDDTEL",   "TELEFO",     "CENVIA",   "EMAIL",     "CODAT",     "CDPRO",    "NIT_TIT"};
    return kOrder;
  }
  // Enter on every field before `field` (of the valid taxpayer's order).
  static std::string enters_to(const std::string& field) {
    std::string keys;
    for (const auto& f : field_order()) {
      if (f == field) return keys;
      keys += "ENTER, ";
    }
    ADD_FAILURE() << "no field " << field;
    return keys;
  }

  // Screen 6 drawn and read as the screen cycle runs it.
  void run_screen() {
    entry::EntryScope scope(context);
    entry::ScreenKeys keys;
    declaration.nav.TELA = 6;
    declaration.nav.OPCIR_1 = 61;
    entry::screens::draw_identification(context);
    entry::screens::run_identification(context);
  }

 public:
  std::string text(const char* name) { return std::string(util::trim(declaration.vars.text(name))); }
  // The message boxes shown since the last forget_messages().
  std::vector<std::string> message_texts() {
    std::vector<std::string> out;
    const auto& shown = console.messages();
    for (std::size_t i = messages_seen; i < shown.size(); ++i) out.push_back(util::cp1252_to_utf8(shown[i].text));
    return out;
  }
  void forget_messages() { messages_seen = console.messages().size(); }
  std::size_t messages_seen = 0;
};
