/*
 * Builds the three browse descriptions over the one people table, each showing only rows whose
 * kind code matches, together with the field checks they use. Every change renumbers the whole
 * table through NRODP, which also stores the alimony count and the dependant count, and deletions
 * go through the removal questions and payment renumbering. Most checks warn and then replace a
 * bad value with a default instead of refusing it.
 */
#include "entry/screens/people_lists.h"

#include "entry/screens/code_lookup.h"
#include "entry/screens/list_rows.h"
#include "entry/screens/people_removal.h"
#include "store/catalog.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"
#include "util/docnum.h"

namespace entry::screens {
namespace {

const decl::Number kDESPALIM{"DESPALIM"};

int code_of(const store::Table& t) { return static_cast<int>(t.get_number("CODIDEPEN")); }
// Any code below 98 counts as a dependant, including 0.
bool is_dependant_row(const store::Table& t) { return code_of(t) < kAlimonyAbroad; }
bool is_alimony_row(const store::Table& t) {
  const int code = code_of(t);
  return code == kAlimonyAbroad || code == kAlimonyBrazil;
}
bool is_heir_row(const store::Table& t) { return code_of(t) == kHeir; }

// 0 on the append row, which no age rule matches.
int current_code(CellEdit& edit) { return edit.on_new_row ? 0 : code_of(edit.browse.table()); }

bool check_dependant_code(CellEdit& edit) {
  TES_COD(edit.browse.context(), CodeList::kDependants, edit.value);
  return true;
}

bool check_birth(CellEdit& edit) {
  // Fewer than four characters cannot hold a year, so no warning is attempted; otherwise the first
  // four characters are read as the year.
  if (edit.value.text.size() < 4) return true;
  const int year = std::stoi(edit.value.text.substr(0, 4));
  std::vector<std::string> warning = dependant_age_warning(current_code(edit), year, base_year());
  if (!warning.empty()) shell::AVISOSN(warning, 0);
  return true;  // the date is stored in every case
}

bool check_cpf(CellEdit& edit) { return show_check(util::VAL_CPF(trimmed(edit.value.text), false)); }

bool check_lives_with(CellEdit& edit) {
  const std::string v = trimmed(edit.value.text);
  // Anything other than S or N is replaced by S after a warning and still accepted.
  if (v == "S" || v == "N") return true;
  shell::AVISOSN(u8"Coloque S(Sim) ou N(não) se o dependente mora com o titular!"_cp, 0);
  edit.value.text = "S";
  return true;
}

bool check_nit(CellEdit& edit) { return show_check(util::VAL_NIT(trimmed(edit.value.text))); }

bool check_alimony_code(CellEdit& edit) {
  const int code = static_cast<int>(edit.value.number.to_int());
  // Any other code becomes 99 after the warning.
  if (code == kAlimonyAbroad || code == kAlimonyBrazil) return true;
  shell::AVISOSN(std::vector<std::string>{"Informe com 99 se alimentando no Brasil ", "ou com 98 se alimentando  no Exterior"}, 0);
  edit.value.number = util::Decimal(kAlimonyBrazil);
  return true;
}

bool check_payer(CellEdit& edit) {
  const std::string v = trimmed(edit.value.text);
  // Any other value becomes T after the warning.
  if (v == "T" || v == "D") return true;
  shell::AVISOSN(u8"Coloque T(Titular) ou D(Dependente) de quem é o alimentando"_cp, 0);
  edit.value.text = "T";
  return true;
}

bool check_heir_document(CellEdit& edit) {
  std::string field = edit.value.text;
  // CPFCGC1 may rewrite the text it is given, so the rewritten copy is stored back before its
  // result is shown.
  util::Check c = util::CPFCGC1(field, false);
  edit.value.text = field;
  return show_check(c);
}

bool check_share(CellEdit& edit) {
  // Exactly 100 is accepted; only more is refused.
  if (edit.value.number > util::Decimal(100)) {
    shell::AVISOSN(u8"O percentual não pode ser maior que 100%"_cp, 8);
    return false;
  }
  return true;
}

void renumber(Browse& browse) { NRODP(browse.context()); }

BrowseDesc dependants_description(bool departure) {
  std::vector<Column> columns{
      {.heading = "N.", .field = "NRODEPEN", .picture = "@ez 99", .read_only = true},
      {.heading = "Nome Completo do Dependente", .field = "NOMEDEPEN", .picture = "@S39",
       .width = departure ? 26 : 39},
      {.heading = u8"Cód"_cp, .field = "CODIDEPEN", .picture = "@EZ 99", .check = check_dependant_code},
      {.heading = "Nascim.", .field = "DATADEPEN", .picture = "@d", .check = check_birth},
      {.heading = "CPF", .field = "CPFDEPEN", .picture = "@R 999.999.999-99", .check = check_cpf},
      {.heading = "Mora", .field = "MORAJUNT", .picture = "@!", .check = check_lives_with},
      {.heading = "NIT/PIS", .field = "NITDEPEN", .picture = "@R 999.99999.99-9", .check = check_nit},
      {.heading = "Celular", .field = "TEL_DEPEN", .picture = "@R (99)99999-9999"},
      {.heading = "E-mail - opcional", .field = "EMAIL_DEPE", .picture = "@S20"},
  };
  // With departures a Sai column goes in before the phone at position 7, the name column narrows
  // from 39 to 26 and the last editable position moves from 7 to 8.
  if (departure) columns.insert(columns.begin() + 7, Column{.heading = "Sai", .field = "SAIUJUNT", .picture = "@!"});
  return BrowseDesc{
      .number = 3,
      .table = kPeopleSlot,
      .columns = std::move(columns),
      .frozen = 1,
      .last_editable = departure ? 8 : 7,
      .in_view = is_dependant_row,
      .insert = InsertRule::kNone,
      .after_change = renumber,
      .confirm_delete = [](Browse& b) { return confirm_person_removal(b, PersonKind::kDependant); },
      .on_delete = [](Browse& b) { remove_person_references(b, PersonKind::kDependant); },
  };
}

}  // namespace

int base_year() { return shell::G().NANOANTER; }

std::vector<std::string> dependant_age_warning(int code, int birth_year, int B) {
  // Codes 21, 24 and 41 allow ages up to 22 and codes 22 and 25 up to 25, the age being the base
  // year minus the birth year.
  const bool to_22 = code == 21 || code == 24 || code == 41;
  const bool to_25 = code == 22 || code == 25;
  if (!to_22 && !to_25) return {};
  // Codes 22 and 25 also warn below age 21, pointing to code 21.
  if (to_25 && B - birth_year < 21)
    return {u8"ATENÇÃO! O código para essa idade mesmo sendo"_cp, u8"universitário ou escola técnica deve ser  21"_cp};
  const int limit = to_22 ? B - 22 : B - 25;
  // Example: with code 21 and birth year B-23 the limit is B-22, the birth year is below it and
  // the change-code warning follows; born B-22 gives no warning.
  if (birth_year >= limit) return {};
  if (code == 21 || code == 24)
    return {u8"ATENÇÃO! Ou o código está  errado ou essa pessoa "_cp, u8"não pode mais ser dependente. Se for estudante  "_cp,
            u8"universitário ou escola técnica mude para código"_cp, u8"22 ou 25. Se for incapaz troque código para 23 "_cp};
  // Code 41 past its limit reaches the end and gives no warning.
  if (to_25) return {u8"ATENÇÃO! Utrapassou a idade de ser dependente."_cp};
  return {};
}

int NRODP(EntryContext& context) {
  int number = 0, dependants = 0, alimony = 0;
  store::Table* t = store::slot(kPeopleSlot);
  // With the table not open nothing is renumbered and DESPALIM and QTD_DEP are left unchanged.
  if (t == nullptr) return 0;
  for (std::uint32_t recno : live_rows(kPeopleSlot)) {
    t->go_to(recno);
    ++number;
    if (is_dependant_row(*t)) ++dependants;
    if (is_alimony_row(*t)) ++alimony;
    // Every live row, heirs included, gets the next number in record order; only rows whose number
    // differs are rewritten.
    if (static_cast<int>(t->get_number("NRODEPEN")) != number)
      change_row(kPeopleSlot, recno, [number](store::Table& row) { row.put_number("NRODEPEN", number); });
  }
  // The alimony count is capped at 9 when stored.
  context.vars().set(kDESPALIM, util::Decimal(std::min(alimony, 9)));
  context.menu.QTD_DEP = dependants;
  return dependants;
}

const BrowseDesc& dependants_list(bool departure) {
  // Each variant is built once, on its first request.
  static const BrowseDesc resident = dependants_description(false);
  static const BrowseDesc leaving = dependants_description(true);
  return departure ? leaving : resident;
}

const BrowseDesc& alimony_list() {
  static const BrowseDesc description{
      .number = 3,
      .table = kPeopleSlot,
      .columns = {{.heading = "Nro", .field = "NRODEPEN", .picture = "@ez 99", .read_only = true},
                  {.heading = "Nome Completo do Alimentando", .field = "NOMEDEPEN", .picture = "@S40", .width = 40},
                  {.heading = "Cd", .field = "CODIDEPEN", .picture = "@EZ 99", .check = check_alimony_code},
                  {.heading = "Nascim.", .field = "DATADEPEN", .picture = "@d"},
                  {.heading = "CPF", .field = "CPFDEPEN", .picture = "@R 999.999.999-99", .check = check_cpf},
                  {.heading = "Tit", .field = "TIT_DEPE", .picture = "@!", .check = check_payer},
                  {.heading = "Responsavel", .field = "CPFRESPON", .picture = "@R 999.999.999-99", .check = check_cpf}},
      .frozen = 1,
      .in_view = is_alimony_row,
      .new_row = [](EntryContext&, store::Table& t) {
        // New alimony rows start as in Brazil (99), paid by the holder (T).
        t.put_number("CODIDEPEN", kAlimonyBrazil);
        t.put_text("TIT_DEPE", "T");
      },
      .insert = InsertRule::kNone,
      .after_change = renumber,
      .confirm_delete = [](Browse& b) { return confirm_person_removal(b, PersonKind::kAlimony); },
      .on_delete = [](Browse& b) { remove_person_references(b, PersonKind::kAlimony); },
  };
  return description;
}

const BrowseDesc& heirs_list() {
  static const BrowseDesc description{
      .number = 3,
      .table = kPeopleSlot,
      .columns = {{.heading = "Nome Completo do Herdeiro", .field = "NOMEDEPEN", .picture = "@S41", .width = 41},
                  {.heading = "CPF/CNPJ", .field = "CPFHERDE", .picture = "@s18", .check = check_heir_document},
                  {.heading = "% Herdado", .field = "PERCENT", .picture = "@Z999.99", .check = check_share}},
      .in_view = is_heir_row,
      .new_row = [](EntryContext&, store::Table& t) { t.put_number("CODIDEPEN", kHeir); },
      .insert = InsertRule::kNone,
      .after_change = renumber,
      .confirm_delete = [](Browse& b) { return confirm_person_removal(b, PersonKind::kHeir); },
      .on_delete = [](Browse& b) { remove_person_references(b, PersonKind::kHeir); },
  };
  return description;
}

}  // namespace entry::screens
