/*
 * Edits the detail window of one asset row in the assets slot and marks how complete it is.
 * VEJA_IMOV gives a new asset its number and validates its group. Group 1 is edited with
 * property_form and marked by CONFIR_IMO; other groups use other_form, shaped by the detail kind,
 * and are marked by other_mark. Both forms change shape for assets abroad. The field checks reject
 * bad input, and some of them rewrite the typed text or fill neighbouring fields from reference
 * data. In an estate's final declaration, questions on inventory and the heirs' shares come first.
 */
#include "entry/screens/asset_detail.h"

#include <algorithm>
#include <memory>

#include "entry/screens/auxiliary_registers.h"
#include "entry/screens/code_lookup.h"
#include "entry/screens/entity_register.h"
#include "entry/screens/form_helpers.h"
#include "entry/screens/heirs.h"
#include "entry/screens/identification_checks.h"
#include "entry/screens/identification_lookups.h"
#include "entry/screens/list_rows.h"
#include "entry/screens/people_lists.h"
#include "entry/screens/pick_list.h"
#include "entry/screens/row_form.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/states.h"

namespace entry::screens {
namespace {

bool filled(const std::string& s) { return !trimmed(s).empty(); }
std::string text(const store::Table& t, const char* field) { return trimmed(t.get_text(field)); }
bool abroad(const store::Table& t) { return text(t, "I7_7") == "S"; }
// Gives the value of an all-digit text after trimming, and -1 for empty text or any other
// character: " 07 " gives 7, "7a" gives -1.
int number(const std::string& s) {
  const std::string t = trimmed(s);
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) ? std::stoi(t) : -1;
}

// Empty text is accepted; otherwise VESIGLA must accept it.
bool check_state(store::Table&, EditValue& v) {
  const std::string s = trimmed(v.text);
  if (s.empty() || util::VESIGLA(s)) return true;
  shell::AVISOSN(u8"Sigla do estado inválida"_cp, 8);
  return false;
}

// Only S or N pass; the message explains S as square metres and N as hectares.
bool VERUNI(store::Table&, EditValue& v) {
  const std::string s = trimmed(v.text);
  if (s == "S" || s == "N") return true;
  shell::AVISOSN(std::vector<std::string>{u8"Informe com S (sim) se a unidade de medida do imóvel é M2"_cp,
                  u8"ou N (Não) se a unidade de medida do imóvel é Ha   "_cp},
                 0);
  return false;
}

bool yes_or_no(store::Table&, EditValue& v) {
  const std::string s = trimmed(v.text);
  if (s == "S" || s == "N") return true;
  shell::AVISOSN(u8"Informe com 'S'(Sim) ou 'N'(Não) "_cp, 0);
  return false;
}

bool check_nirf(store::Table&, EditValue& v) { return show_check(util::VENIRF(trimmed(v.text))); }
bool check_renavam(store::Table&, EditValue& v) { return show_check(util::VERENAVAM(v.text)); }
// CPFCGC1 works on a copy, which is written back, so the check may rewrite the field text.
bool check_cnpj(store::Table&, EditValue& v) {
  std::string field = v.text;
  util::Check c = util::CPFCGC1(field, false);
  v.text = field;
  return show_check(c);
}

// VEESTADO target 2: the property's municipality must be one of its state's; the number
// goes with the name.
bool check_municipality(store::Table& t, EditValue& v) {
  // Empty text is accepted. A name not found among UFIMO's municipalities rejects the field, so
  // UFIMO, asked just before, must be right first. A match replaces the typed text with the listed
  // name and stores its number in CODMIMO.
  const std::string typed = trimmed(v.text);
  if (typed.empty()) return true;
  auto found = municipality_of_state(text(t, "UFIMO"), typed);
  if (!found) return false;
  v.text = found->name;
  t.put_text("CODMIMO", found->number);
  return true;
}

// The bank number against the bank table: the bank's name and CNPJ come with it; a number
// not in the table opens the table to pick from.
bool check_bank(store::Table& t, EditValue& v) {
  std::string typed = trimmed(v.text);
  if (typed.empty()) return true;
  // An all-digit number shorter than three digits is zero-padded, so 1 becomes 001 and 33 becomes
  // 033; any other text is compared as typed.
  if (number(typed) >= 0 && typed.size() < 3) typed.insert(0, 3 - typed.size(), '0');
  auto banks = reference_rows(kBanksTable, {"NUMBAN", "NOMEBAN", "CNPJBAN"});
  auto bank = std::find_if(banks.begin(), banks.end(), [&](const ReferenceRow& r) { return r[0] == typed; });
  // With no match, a list of number and name is offered. Cancelling rejects the field. A choice
  // indexes banks directly, because the lines were built in the same order.
  if (bank == banks.end()) {
    std::vector<std::string> lines;
    for (const ReferenceRow& r : banks) lines.push_back(r[0] + " " + r[1]);
    auto chosen = pick_from_list("Bancos", lines);
    if (!chosen) return false;
    bank = banks.begin() + static_cast<std::ptrdiff_t>(*chosen);
  }
  // The chosen bank replaces the typed number and fills REG_AVI with its name and CPF_CNPJ with
  // what CONTAPONTO gives for its CNPJ. Bank 104 also shows an explanation.
  v.text = (*bank)[0];
  t.put_text("REG_AVI", (*bank)[1]);
  t.put_text("CPF_CNPJ", util::CONTAPONTO((*bank)[2]).text);
  if (v.text == "104") shell::AVISOSN(caixa_account_explanation(), 0);
  return true;
}

// The name of the bank, company or fund against the office's register of its CNPJ.
bool check_entity_name(store::Table& t, EditValue& v) {
  // Always accepts; the text becomes whatever confirm_entity_name returns for the row's CPF_CNPJ.
  v.text = confirm_entity_name(t.get_text("CPF_CNPJ"), v.text);
  return true;
}

// In an estate's final declaration: whether the asset is one still to be inventoried
// (when assets remain to inventory), then whether the heirs' standard shares apply to it;
// "S" copies them when the asset has none yet.
void add_estate_questions(RowForm& form, const decl::Variables& vars, std::uint32_t recno) {
  // Nothing is added unless DECFINAL is S; FLAG2 is asked only when INDSFIM is S as well.
  if (vars.text("DECFINAL") != "S") return;
  if (vars.text("INDSFIM") == "S")
    form.fields.push_back({.field = "FLAG2", .label = "Bem ainda a inventariar (S/N)", .picture = "!"});
  auto shares = [&vars, recno](store::Table& t, EditValue& v) {
    const std::string answer = trimmed(v.text);
    // If MENSSIMNAO rejects the answer, the field stays open; N is accepted with no further step.
    if (!MENSSIMNAO(answer, "para digitar o percentual de cada herdeiro")) return false;
    if (answer != "S") return true;
    // With FLAG2 set, the user is told to zero every heir's percentage before ANEXHER runs. The
    // table goes back to recno afterwards, because the form goes on with that row.
    if (t.get_logical("FLAG2")) shell::AVISOSN("Zere o percentual de todos herdeiros", 0);
    ANEXHER(vars, recno, true);
    t.go_to(recno);
    return true;
  };
  // The answer starts as N. show_property uses the presence of an answer to find and drop this
  // question.
  form.fields.push_back({.field = "ANEXHER", .label = u8"Percentual padrão dos herdeiros (S/N)"_cp, .picture = "!",
                         .check = shares, .answer = std::make_shared<std::string>("N")});
}

// The account is kept right-aligned in 13 positions; the leading zeros typed stay.
bool align_account(store::Table&, EditValue& v) {
  // Example: "12345" becomes eight spaces followed by 12345; trimmed text of 13 characters or more
  // is kept unchanged.
  std::string s = trimmed(v.text);
  if (s.size() < 13) s.insert(0, 13 - s.size(), ' ');
  v.text = s;
  return true;
}

// Abroad rows skip CEP, state and registry and return early with a free-text municipality, a
// book/register field and a date. Domestic rows get the state and the checked municipality, then a
// register number chosen by code: NIRF for 14, aeronautical for 16, none for 17, municipal
// inscription otherwise. Code 17 also has no acquisition date.
RowForm property_form(const store::Table& t, const decl::Variables& vars, std::uint32_t recno) {
  const std::string code = text(t, "CODB");
  RowForm form{.title = trimmed(t.get_text("I7_2")).substr(0, 66)};
  add_estate_questions(form, vars, recno);
  auto add = [&](RowField f) { form.fields.push_back(std::move(f)); };
  if (!abroad(t)) add({.field = "CEPIMO", .label = "CEP", .picture = "@R 99999-999"});
  add({.field = "ENDEIMO", .label = "Logradouro", .picture = "@s30"});
  add({.field = "NUMIMO", .label = u8"Número"_cp});
  add({.field = "COMPIMO", .label = "Complemento", .picture = "@s18"});
  add({.field = "BAIRIMO", .label = "Bairro", .picture = "@s29"});
  if (abroad(t)) {
    add({.field = "MUNICIMO", .label = u8"Município"_cp, .picture = "@s21"});
    add({.field = "AREAIMO", .label = u8"Área"_cp, .picture = "@z 999,999.9"});
    add({.field = "UNIDADE", .label = "Unidade M2 (S/N)", .picture = "!", .check = VERUNI});
    add({.field = "LIVRORG", .label = "Livro/Registro", .picture = "@S30"});
    add({.field = "DATA_IMO", .label = u8"Data aquisição"_cp, .picture = "@D"});
    return form;
  }
  add({.field = "UFIMO", .label = "UF", .picture = "@!", .check = check_state});
  add({.field = "MUNICIMO", .label = u8"Município"_cp, .picture = "@S30", .check = check_municipality});
  if (code == "14") {
    add({.field = "REG_NIRF", .label = "NIRF/CIB", .picture = "@R 9999999-9", .check = check_nirf});
  } else if (code == "16") {
    add({.field = "REG_AVI", .label = u8"Registro aeronáutico"_cp, .picture = "@R 99.999.99999/99"});
  } else if (code != "17") {
    add({.field = "REG_IPTU", .label = u8"Inscrição municipal"_cp, .picture = "@S20"});
  }
  if (code != "17") add({.field = "DATA_IMO", .label = u8"Data aquisição"_cp, .picture = "@D"});
  add({.field = "AREAIMO", .label = u8"Área"_cp, .picture = "@z 999,999.9"});
  add({.field = "UNIDADE", .label = "Unidade M2 (S/N)", .picture = "!", .check = VERUNI});
  add({.field = "REGISTRO", .label = u8"Registrado em cartório (S/N)"_cp, .picture = "!", .check = yes_or_no});
  // Registry office and registration number can be edited only while REGISTRO is S.
  auto registered = [](const store::Table& row) { return text(row, "REGISTRO") == "S"; };
  add({.field = "CARTORIO", .label = u8"Cartório"_cp, .picture = "@S23", .enable = registered});
  add({.field = "MATRICU", .label = u8"Matrícula"_cp, .picture = "@S27", .enable = registered});
  return form;
}

bool check_owner(store::Table&, EditValue& v) {
  const std::string cpf = trimmed(v.text);
  if (cpf.empty()) return true;
  // Accepts a CPF that matches, after trimming, a live row of the people slot; empty text is
  // accepted.
  if (!live_rows(kPeopleSlot, [&](const store::Table& p) { return trimmed(p.get_text("CPFDEPEN")) == cpf; }).empty())
    return true;
  shell::AVISOSN("Esse CPF nao esta na relacao dos dependentes.", 8);
  return false;
}

// `owner`: the declaration has dependants and is not an estate's: the dependant who owns
// an account, a share or a credit may be told.
RowForm other_form(const store::Table& t, int kind, bool owner, const decl::Variables& vars, std::uint32_t recno) {
  RowForm form{.title = trimmed(t.get_text("I7_2")).substr(0, 66)};
  add_estate_questions(form, vars, recno);
  auto add = [&](RowField f) { form.fields.push_back(std::move(f)); };
  // Group and code joined as text: group 07 and code 02 give 0702, one of the codes that add the
  // stock-exchange questions.
  const std::string code = text(t, "GRPO") + text(t, "CODB");
  const RowField name{.field = "REG_AVI", .label = "Nome", .picture = "@S30", .check = check_entity_name};
  // The labels tie kind 2 to vehicles, 3 to aircraft, 4 to vessels, 5 to bank accounts, 6 to
  // entities by CNPJ and 7 to debtors. Abroad rows drop the checked fields, and kinds 5 and 7
  // abroad get no fields; other kinds get none.
  switch (kind) {
    case 2:
      if (abroad(t)) add({.field = "RENAVAM", .label = u8"Registro do veículo"_cp});
      else add({.field = "RENAVAM", .label = "RENAVAM", .picture = "99999999999", .check = check_renavam});
      add({.field = "DATA_IMO", .label = u8"Data aquisição"_cp, .picture = "@D"});
      break;
    case 3:
      add({.field = "REG_AVI", .label = u8"Registro da aeronave"_cp, .picture = "@S30"});
      add({.field = "DATA_IMO", .label = u8"Data aquisição"_cp, .picture = "@D"});
      break;
    case 4:
      add({.field = "REG_BAR", .label = u8"Registro da embarcação"_cp, .picture = "@S30"});
      add({.field = "DATA_IMO", .label = u8"Data aquisição"_cp, .picture = "@D"});
      break;
    case 5:
      if (abroad(t)) break;
      add({.field = "NROBANCO", .label = u8"Banco número"_cp, .picture = "999", .check = check_bank});
      add({.field = "CPF_CNPJ", .label = "CNPJ do banco", .picture = "@S18", .check = check_cnpj});
      add({.field = "AGENCBAN", .label = u8"Agência"_cp, .picture = "@r 9999"});
      add({.field = "CONTABAN", .label = "Conta", .picture = "@r 9999999999999", .check = align_account});
      add({.field = "DVBAN", .label = u8"Dígito"_cp, .picture = "@r !!"});
      add(name);
      break;
    case 6:
      if (abroad(t)) {
        add({.field = "REG_AVI", .label = "Nome", .picture = "@S30"});
        break;
      }
      add({.field = "CPF_CNPJ", .label = "CNPJ", .picture = "@S18", .check = check_cnpj});
      add(name);
      for (const char* listed : {"0301", "0404", "0702", "0703", "0706", "0707", "0708", "0709", "0710", "0799"})
        if (code == listed) {
          add({.field = "BOLSA", .label = "Negociado em bolsa (S/N)", .picture = "!", .check = yes_or_no});
          add({.field = "CODNEGO", .label = u8"Código de negociação"_cp, .picture = "@!",
               .enable = [](const store::Table& row) { return text(row, "BOLSA") == "S"; }});
          break;
        }
      break;
    case 7:
      if (abroad(t)) break;
      add({.field = "CPF_CNPJ", .label = "CPF/CNPJ do devedor", .picture = "@S18", .check = check_cnpj});
      add(name);
      break;
    default: break;
  }
  // The owning dependant is asked only for domestic kinds 5 to 7, and only when owner is true.
  if (owner && !abroad(t) && kind >= 5 && kind <= 7)
    add({.field = "CPFDEP", .label = "CPF do dependente dono", .picture = "@R 999.999.999-99", .check = check_owner});
  return form;
}

// The mark of the other kinds once their window closed.
std::string other_mark(EntryContext&, const store::Table& t, int kind) {
  // Kind 0 is always S. Kinds 2 to 7 give S when the row is abroad (kinds 5 to 7) or when the
  // required field is filled; otherwise they show a message and give N, or P for bank data. Any
  // other kind keeps the row's current JA_FEZ.
  switch (kind) {
    case 0: return "S";
    case 2: return filled(t.get_text("RENAVAM")) ? "S" : "N";
    case 3: return filled(t.get_text("REG_AVI")) ? "S" : "N";
    case 4: return filled(t.get_text("REG_BAR")) ? "S" : "N";
    case 5:
      if (abroad(t)) return "S";
      // Every bank field must be filled; the first empty one shows the message and gives P.
      for (const char* f : {"NROBANCO", "CPF_CNPJ", "AGENCBAN", "CONTABAN", "DVBAN"})
        if (!filled(t.get_text(f))) {
          shell::AVISOSN(u8"Preencha corretamente as Informações Bancarias"_cp, 0);
          return "P";
        }
      return "S";
    case 6:
      if (abroad(t) || filled(t.get_text("CPF_CNPJ"))) return "S";
      shell::AVISOSN(u8"Preencher o CNPJ é obrigatório!"_cp, 0);
      return "N";
    case 7:
      if (abroad(t) || filled(t.get_text("CPF_CNPJ"))) return "S";
      shell::AVISOSN(u8"Preencher o CPF ou CNPJ é obrigatório!"_cp, 0);
      return "N";
    default: return text(t, "JA_FEZ");
  }
}

// Groups 1 to 8 and 99 are valid, so the -1 of a non-numeric group fails here.
bool valid_group(int group) { return (group >= 1 && group <= 8) || group == 99; }

}  // namespace

PropertyDetails property_details(const store::Table& t) {
  PropertyDetails p;
  p.code = text(t, "CODB");
  p.abroad = abroad(t);
  p.street = text(t, "ENDEIMO");
  p.number = text(t, "NUMIMO");
  p.district = text(t, "BAIRIMO");
  p.municipality = text(t, "MUNICIMO");
  p.unit = text(t, "UNIDADE");
  p.book = text(t, "LIVRORG");
  p.date = t.get_date("DATA_IMO");
  p.has_area = t.get_number("AREAIMO") != 0.0;
  p.registered = text(t, "REGISTRO") == "S";
  p.registry_office = text(t, "CARTORIO");
  p.registration = text(t, "MATRICU");
  p.municipal_number = text(t, "REG_IPTU");
  p.rural_number = text(t, "REG_NIRF");
  return p;
}

std::string CONFIR_IMO(const PropertyDetails& p) {
  const bool address = filled(p.street) && filled(p.number) && filled(p.district) && filled(p.municipality) &&
                       p.has_area && filled(p.unit);
  const bool registry = !p.registered || (filled(p.registration) && filled(p.registry_office));
  const bool municipal = filled(p.date) && filled(p.municipal_number);
  // Example: a domestic code 11 property with REGISTRO S and no MATRICU fails the registry rule
  // and is marked P, even with address, date and municipal number complete; code 17 needs only the
  // address.
  bool complete;
  if (p.abroad) complete = address && filled(p.book) && filled(p.date);
  else if (p.code == "17") complete = address;
  else if (p.code == "14") complete = address && filled(p.rural_number) && filled(p.date);
  else if (p.code == "16") complete = address && filled(p.date);
  else complete = address && municipal && registry;
  return complete ? "S" : "P";
}

int next_asset_number() {
  // Takes the highest I7_6 over the live asset rows plus one: 1 when there are no rows or no slot.
  // Walking the rows moves the table's current record.
  int highest = 0;
  store::Table* t = store::slot(kAssetsSlot);
  if (t == nullptr) return 1;
  for (std::uint32_t r : live_rows(kAssetsSlot)) {
    t->go_to(r);
    highest = std::max(highest, static_cast<int>(t->get_number("I7_6")));
  }
  return highest + 1;
}

void VEJA_IMOV(EntryContext& context, std::uint32_t recno) {
  store::Table* t = store::slot(kAssetsSlot);
  if (t == nullptr) return;
  t->go_to(recno);
  // An asset whose I7_6 is 0 is numbered before anything else is done.
  if (t->get_number("I7_6") == 0) {
    const int given = next_asset_number();
    change_row(kAssetsSlot, recno, [given](store::Table& row) { row.put_number("I7_6", given); });
  }
  // Sought again because next_asset_number moved the table.
  t->go_to(recno);
  const std::string group_text = text(*t, "GRPO"), code = text(*t, "CODB");
  const int group = number(group_text);
  // An empty or invalid group shows a message and returns with no form and no mark; an empty code
  // returns silently.
  if (group_text.empty()) {
    shell::AVISOSN(u8"Código do grupo vazio!"_cp, 8);
    return;
  }
  if (!valid_group(group)) {
    shell::AVISOSN(u8"Código do grupo errado!"_cp, 8);
    return;
  }
  if (code.empty()) return;
  if (group == 1) {
    run_row_form(context, kAssetsSlot, recno, property_form(*t, context.vars(), recno));
    t->go_to(recno);
    const std::string mark = CONFIR_IMO(property_details(*t));
    change_row(kAssetsSlot, recno, [&](store::Table& row) { row.put_text("JA_FEZ", mark); });
    return;
  }
  const int kind = asset_detail_kind(group_text, code);
  // Dependants exist when some live person row has CODIDEPEN below kAlimonyAbroad. The owner
  // question is withheld in a final declaration even so.
  const bool dependants =
      !live_rows(kPeopleSlot, [](const store::Table& p) { return p.get_number("CODIDEPEN") < kAlimonyAbroad; }).empty();
  RowForm form = other_form(*t, kind, dependants && context.vars().text("DECFINAL") != "S", context.vars(), recno);
  // Kept alive until the end of this call, which covers the form run below.
  const BankListKey bank_list(recno, kind);  // Alt-B: the bank list
  // A kind with no fields skips the form but still receives its mark.
  if (!form.fields.empty()) run_row_form(context, kAssetsSlot, recno, form);
  t->go_to(recno);
  const std::string mark = other_mark(context, *t, kind);
  change_row(kAssetsSlot, recno, [&](store::Table& row) { row.put_text("JA_FEZ", mark); });
}

bool show_property(EntryContext& context, std::uint32_t recno) {
  store::Table* t = store::slot(kAssetsSlot);
  // Returns false without showing anything for recno 0, a missing slot, a group other than 1 or an
  // empty code.
  if (t == nullptr || recno == 0) return false;
  t->go_to(recno);
  if (number(text(*t, "GRPO")) != 1 || text(*t, "CODB").empty()) return false;
  RowForm form = property_form(*t, context.vars(), recno);
  // Shown only: the question of the heirs' shares is not asked here.
  std::erase_if(form.fields, [](const RowField& f) { return f.answer != nullptr; });
  show_row_form(kAssetsSlot, recno, form);
  t->go_to(recno);
  return true;
}

}  // namespace entry::screens
