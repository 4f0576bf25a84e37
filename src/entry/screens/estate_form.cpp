/*
 * Builds and runs the estate (Espólio) and departure (Saída) forms of screen 5, whose layout
 * changes with their yes/no answers. ChangingForm holds the field list, the answers the layout was
 * built with, and a pending rebuild. When a check changes one of those answers, it marks a rebuild
 * after its own field, and the enable wrapper then turns every field off. run_changing rebuilds
 * the window and resumes after the changed field. Otherwise it asks its done callback whether the
 * key that ended the form may leave. clear_estate_and_departure resets the variables listed in the
 * three arrays and sets both switches to N.
 */
#include "entry/screens/estate_form.h"

#include <map>

#include "entry/form.h"
#include "entry/screen_keys.h"
#include "entry/screens/form_helpers.h"
#include "entry/screens/people_lists.h"
#include "entry/screens/identification_checks.h"
#include "entry/screens/identification_lookups.h"
#include "platform/keys.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using Rule = std::function<bool(EntryContext&)>;

constexpr int kScreen = 5;

// Variables reset by clear_estate_and_departure, grouped by the setter each one needs.
const char* const kEstateTexts[] = {"NOMINVENT", "NOMINVENT2", "ENDINVENT", "ENDINVENT2", "CPFINVENT", "CPFINVENT2",
                                    "NROPROCES", "NROPROCES2", "VARACIVIL", "VARACIVIL2", "COMARCA", "COMARCA2",
                                    "UFPROCES", "UFPROCES2", "NOMECARTO", "NOMECARTO2", "CNPJCARTO", "CNPJCARTO2",
                                    "MUNICARTO", "MUNICARTO2", "INDSFIM", "INDSOBRE", "INDPES", "MEEIRO", "MORTE2",
                                    "INVCONJ", "DECJUDI", "DECJUDI2"};
const char* const kEstateDates[] = {"DATAPARTI", "DATAPARTI2", "DATADECIS", "DATADECIS2",
                                    "DATALAVRA", "DATALAVRA2", "DATASAIDA"};
const char* const kEstateNumbers[] = {"ANOOBITO", "LIVRCARTO", "LIVRCARTO2", "FOLHCARTO", "FOLHCARTO2"};

// A form whose fields follow its answers: a check that changes an answer the layout
// depends on asks for the form to be built again, and the form goes on after that field.
struct ChangingForm {
  FormDesc form{.screen = kScreen};
  // pending and after are set by build_again_after and cleared by run_changing before it builds
  // again.
  FormRebuild rebuild;
  std::map<std::string, std::string> answers;  // the layout answers the form was built with

  void add(EntryContext&, const char* variable, int row, int col, std::string picture, Rule check = {},
           Rule enable = {}) {
    form.fields.push_back({.variable = variable, .row = row, .col = col, .picture = std::move(picture),
                           .check = std::move(check),
                           .enable = [this, enable](EntryContext& e) {
                             // Once a rebuild is pending, every field reports itself disabled, so
                             // no later field is entered before the rebuild.
                             return !rebuild.pending && (!enable || enable(e));
                           }});
  }
  // Remembers an answer the layout depends on.
  void depends_on(EntryContext& c, const char* variable) { answers[variable] = trimmed(c, variable); }
  // operator[] inserts an empty entry for a variable that depends_on never recorded, so such a
  // variable counts as changed whenever its value is not blank.
  bool changed(EntryContext& c, const char* variable) { return answers[variable] != trimmed(c, variable); }
  void build_again_after(const char* variable) {
    rebuild.pending = true;
    rebuild.after = variable;
  }
  // Returns 0 when the variable is not in the new layout, so the form then starts from its first
  // field.
  std::size_t index_after(const std::string& variable) const {
    for (std::size_t i = 0; i < form.fields.size(); ++i)
      if (form.fields[i].variable == variable) return i + 1;
    return 0;
  }
};

// ----- estate -----

bool VESEFINAL(EntryContext& c, ChangingForm& f, const char* variable, int kind) {
  // Indexed by kind; entry 0 is not used.
  static const char* const kTexts[] = {"",
                                       "se é uma declaração final.",
                                       "se foi judicial.",
                                       "se houve sobrepartilha.",
                                       "se foi judicial.",
                                       "se ha bens ainda para inventariar.",
                                       "se a partilha e sobrepartilha foram no mesmo ano."};
  // When ESIMOUNAO refuses the answer, the check fails and nothing below runs.
  if (!ESIMOUNAO(c, variable, util::utf8_to_cp850(kTexts[kind]))) return false;
  auto& v = c.vars();
  // Compared with the answer the layout was built with, so a value typed twice the same way is not
  // a change.
  const bool changed = f.changed(c, variable);
  switch (kind) {
    case 1:
      // For kind 1, a blank Judicial? answer defaults to S.
      if (trimmed(c, "DECJUDI").empty()) v.set_text("DECJUDI", "S");
      break;
    case 2:
    case 4:
      if (changed) {
        // What a final declaration may not carry.
        for (const char* name : {"CDPRO", "OCUPACAO", "EMAIL", "TITULO"}) v.set_text(name, "");
        // Kinds 2 and 4 reset these only when the answer really changed, and QTD_QUOTA is capped
        // at 1.
        v.set_text("USAPADRAO", "N");
        v.set_text("DECSAIDA", "N");
        v.set_date("DATASAIDA", "");
        if (v.number("QTD_QUOTA") > util::Decimal(1)) v.set_number("QTD_QUOTA", util::Decimal(1));
      }
      break;
    case 3:
      // Without sobrepartilha, the same-year answer INDPES is cleared.
      if (trimmed(c, variable) == "N") v.set_text("INDPES", "");
      break;
    case 5:
      // Kind 5 only warns, with a message chosen by the new answer.
      if (changed)
        shell::AVISOSN(yes(c, variable) ? std::vector<std::string>{"Retire o(s) nome(s) do(s) herdeiro(s) no bem",
                                                                   u8"que ainda está para inventariar"_cp}
                                        : std::vector<std::string>{"Recoloque o(s) nome(S) do(s) herdeiro(s) no bem",
                                                                   "que estava para inventariar e foram retirados"},
                       0);
      break;
    default: break;
  }
  // Every variable that reaches this function was registered with depends_on, so any change
  // rebuilds the layout after its field.
  if (changed) f.build_again_after(variable);
  return true;
}

bool VECONJ(EntryContext& c) {
  // Meeiro = S needs the spouse CPF from the identification screen; this refusal comes before the
  // yes/no check.
  if (yes(c, "MEEIRO") && trimmed(c, "CPFCONJU").empty())
    return refuse({u8"Não foi encontrado o CPF do(a) Meeiro(a) na tela de identificação!(F6)"_cp});
  return ESIMOUNAO(c, "MEEIRO", u8"se conjuge/parceiro(a) é Meeiro(a)"_cp);
}

bool VEMORTE(EntryContext& c, ChangingForm& f) {
  if (!ESIMOUNAO(c, "MORTE2", "se Morte de Ambos")) return false;
  // Without the death of both there is no joint inventory, so INVCONJ is cleared.
  if (trimmed(c, "MORTE2") == "N") c.vars().set_text("INVCONJ", "");
  if (f.changed(c, "MORTE2")) f.build_again_after("MORTE2");
  return true;
}

bool inventory_cpf(EntryContext& c, const char* variable) {
  // All zeros skips CPF validation; leaving the form then offers to cancel the final declaration.
  if (trimmed(c, variable) == "00000000000") return true;  // cancels the final declaration
  // VAL_CPF gets true as its second argument here and false for the attorney CPF of the departure
  // form.
  return shown(util::VAL_CPF(c.vars().text(variable), true));
}

bool date_check(EntryContext& c, int kind, const char* date, const char* earlier) {
  // A missing earlier date is passed as an empty Date. Kinds 1 and 3 check the trânsito date
  // against the decision date of the partilha and the sobrepartilha; kinds 2 and 4 check the deed
  // date alone.
  return shown(estate_date_check(kind, util::STOD(c.vars().date(date)),
                                 earlier ? util::STOD(c.vars().date(earlier)) : util::Date(), base_year()));
}

// One block of the estate form: the partilha (suffix "") or the sobrepartilha ("2").
int add_block(EntryContext& c, ChangingForm& f, int row, bool second) {
  // Fields keep const char* variable names, so the suffixed names live in a static map whose nodes
  // outlive the form. emplace returns the existing entry on later calls, so the pointer stays the
  // same across rebuilds.
  auto name = [second](const char* base) {
    static std::map<std::string, std::string> names;
    std::string n = std::string(base) + (second ? "2" : "");
    return names.emplace(n, n).first->second.c_str();
  };
  const char* judicial = name("DECJUDI");
  // VESEFINAL gets kind 2 for the partilha and 4 for the sobrepartilha, and both take the same
  // branch.
  const int judicial_kind = second ? 4 : 2;
  say_label(c, kScreen, row, 2, second ? "Sobrepartilha" : "Partilha");
  ++row;
  say_label(c, kScreen, row, 2, "CPF inventariante");
  say_label(c, kScreen, row, 36, "Nome");
  const char* cpf = name("CPFINVENT");
  f.add(c, cpf, row, 20, "@r 999.999.999-99", [cpf](EntryContext& e) { return inventory_cpf(e, cpf); });
  // The name can be entered only once a CPF has been typed.
  f.add(c, name("NOMINVENT"), row, 41, "@S25", {}, [cpf](EntryContext& e) { return !trimmed(e, cpf).empty(); });
  ++row;
  // Meeiro and Morte de ambos belong to the partilha block only.
  if (!second) {
    say_label(c, kScreen, row, 2, "Meeiro?");
    say_label(c, kScreen, row, 13, "Morte de ambos?");
    f.add(c, "MEEIRO", row, 10, "!", VECONJ);
    // Recorded before its field is added, so VEMORTE can detect a change and rebuild to show or
    // hide Inventário conjunto.
    f.depends_on(c, "MORTE2");
    f.add(c, "MORTE2", row, 29, "!", [&f](EntryContext& e) { return VEMORTE(e, f); });
    if (yes(c, "MORTE2")) {
      say_label(c, kScreen, row, 32, u8"Inventário conjunto?"_cp);
      f.add(c, "INVCONJ", row, 53, "!", [](EntryContext& e) { return ESIMOUNAO(e, "INVCONJ", ""); });
    }
    ++row;
  }
  say_label(c, kScreen, row, 2, "Judicial?");
  f.depends_on(c, judicial);
  f.add(c, judicial, row, 12, "!",
        [&f, judicial, judicial_kind](EntryContext& e) { return VESEFINAL(e, f, judicial, judicial_kind); });
  ++row;
  const char* uf = name("UFPROCES");
  auto uf_check = [uf](EntryContext& e) { return state_or_pick(e, uf); };
  // A judicial block asks for the process data and the decision dates and returns after them;
  // otherwise the cartório fields follow.
  if (yes(c, judicial)) {
    say_label(c, kScreen, row, 2, "Processo");
    say_label(c, kScreen, row, 38, "Vara");
    say_label(c, kScreen, row, 49, "Comarca");
    f.add(c, name("NROPROCES"), row, 11, "@S25");
    f.add(c, name("VARACIVIL"), row, 43, "");
    f.add(c, name("COMARCA"), row, 57, "@S10");
    ++row;
    say_label(c, kScreen, row, 2, "UF");
    say_label(c, kScreen, row, 8, u8"Decisão"_cp);
    say_label(c, kScreen, row, 28, u8"Trânsito em julgado"_cp);
    // Both branches use the same UF variable, at column 5 or column 37.
    f.add(c, uf, row, 5, "@!", uf_check);
    const char* decided = name("DATAPARTI");
    const char* final_date = name("DATADECIS");
    f.add(c, decided, row, 16, "@D");
    f.add(c, final_date, row, 48, "@D", [second, final_date, decided](EntryContext& e) {
      return date_check(e, second ? 3 : 1, final_date, decided);
    });
    return row + 1;
  }
  say_label(c, kScreen, row, 2, u8"Cartório"_cp);
  say_label(c, kScreen, row, 44, "CNPJ");
  const char* cnpj = name("CNPJCARTO");
  f.add(c, name("NOMECARTO"), row, 11, "@S32");
  f.add(c, cnpj, row, 49, "@r 99.999.999/9999-99",
        [cnpj](EntryContext& e) { return shown(util::VAL_CGC(e.vars().text(cnpj), true)); });
  ++row;
  say_label(c, kScreen, row, 2, u8"Município"_cp);
  say_label(c, kScreen, row, 34, "UF");
  say_label(c, kScreen, row, 41, "Livro");
  f.add(c, name("MUNICARTO"), row, 12, "@S20");
  f.add(c, uf, row, 37, "@!", uf_check);
  f.add(c, name("LIVRCARTO"), row, 47, "@ 9999999");
  ++row;
  say_label(c, kScreen, row, 2, "Folha");
  say_label(c, kScreen, row, 18, "Data da lavratura");
  const char* deed = name("DATALAVRA");
  f.add(c, name("FOLHCARTO"), row, 8, "@ 9999999");
  f.add(c, deed, row, 36, "@D",
        [second, deed](EntryContext& e) { return date_check(e, second ? 4 : 2, deed, nullptr); });
  return row + 1;
}

void build_estate(EntryContext& c, ChangingForm& f) {
  // Each build starts from an empty field list and an empty answer map, because build_estate runs
  // again on every rebuild.
  f.form.fields.clear();
  f.answers.clear();
  open_form_window(c, kScreen, 3, 10, 22, 77, u8"Declaração de Espólio"_cp);
  say_label(c, kScreen, 1, 2, "Partilha?");
  say_label(c, kScreen, 1, 15, u8"Ano do óbito"_cp);
  f.depends_on(c, "DECFINAL");
  f.add(c, "DECFINAL", 1, 12, "!", [&f](EntryContext& e) { return VESEFINAL(e, f, "DECFINAL", 1); });
  f.add(c, "ANOOBITO", 1, 28, "@z 9999");
  // final decides which fields exist and is read once per build.
  const bool final = yes(c, "DECFINAL");
  if (final) {
    say_label(c, kScreen, 1, 34, "Bens a inventariar?");
    f.depends_on(c, "INDSFIM");
    f.add(c, "INDSFIM", 1, 54, "!", [&f](EntryContext& e) { return VESEFINAL(e, f, "INDSFIM", 5); });
  }
  say_label(c, kScreen, 2, 2, "Sobrepartilha?");
  f.depends_on(c, "INDSOBRE");
  f.add(c, "INDSOBRE", 2, 17, "!", [&f](EntryContext& e) { return VESEFINAL(e, f, "INDSOBRE", 3); });
  // The same-year question appears only when the declaration is final and has a sobrepartilha.
  if (final && yes(c, "INDSOBRE")) {
    say_label(c, kScreen, 2, 20, "Partilha e sobrepartilha no mesmo ano?");
    f.depends_on(c, "INDPES");
    f.add(c, "INDPES", 2, 59, "!", [&f](EntryContext& e) { return VESEFINAL(e, f, "INDPES", 6); });
  }
  int row = 3;
  // The sobrepartilha block starts where the partilha block ended, or at row 3 when there is no
  // partilha block.
  if (final) row = add_block(c, f, row, false);
  if (yes(c, "INDSOBRE")) add_block(c, f, row, true);
  say_label(c, kScreen, 18, 1, u8" Cancele uma declaração final preenchendo o CPF com zeros.        "_cp);
  if (final) {
    // A final declaration carries no spouse values.
    c.vars().set_text("I9_4", "N");
    c.vars().set_text("I9_5", "N");
    for (const char* name : {"I13_1C", "I13_2C", "I13_3C", "I13_4C", "I13_5C"}) c.vars().set_number(name, util::Decimal());
  }
}

// The date a final declaration must have before the form may be left; "" when it has it.
std::string missing_partilha_date(EntryContext& c) {
  const bool judicial = yes(c, "DECJUDI");
  // A judicial partilha needs DATAPARTI; otherwise DATALAVRA is required.
  if (c.vars().date(judicial ? "DATAPARTI" : "DATALAVRA").empty())
    return judicial ? u8"Informe a data da decisão judicial da partilha.Sem a data o cálculo estará errado"_cp
                    : u8"Informe a data da lavratura da partilha.Sem a data o cálculo estará errado"_cp;
  // The sobrepartilha date is required only when sobrepartilha, same year and goods still to
  // inventory are all S.
  if (yes(c, "INDSOBRE") && yes(c, "INDPES") && yes(c, "INDSFIM")) {
    const bool judicial2 = yes(c, "DECJUDI2");
    if (c.vars().date(judicial2 ? "DATAPARTI2" : "DATALAVRA2").empty())
      return judicial2 ? u8"Informe a data da decisão judicial da sobrepartilha.Sem a data o cálculo estará errado"_cp
                       : u8"Informe a data da lavratura da sobrepartilha.Sem a data o cálculo estará errado"_cp;
  }
  return "";
}

bool left_forward(EntryContext& c, int key) {
  // Esc, Tab, Shift-Tab or an ended screen do not count as leaving forward, and the done callbacks
  // let those keys out at once.
  return key != k::kEsc && key != k::kTab && key != k::kShiftTab && !screen_ended(c);
}

// ----- departure -----

bool VESESAIDA(EntryContext& c, ChangingForm& f) {
  if (!ESIMOUNAO(c, "DECSAIDA", u8"se é uma declaração saída."_cp)) return false;
  auto& v = c.vars();
  if (yes(c, "DECSAIDA")) {
    // A departure declaration cannot be final; it also gets USAPADRAO N and one quota.
    v.set_text("DECFINAL", "N");
    v.set_text("USAPADRAO", "N");
    v.set_number("QTD_QUOTA", util::Decimal(1));
  } else {
    v.set_date("DATASAIDA", "");
    v.set_date("DATAPARTI", "");
  }
  if (f.changed(c, "DECSAIDA")) f.build_again_after("DECSAIDA");
  return true;
}

bool ANO_CERTO(EntryContext& c, int kind) {
  // Kind 1 checks DATASAIDA and kind 2 checks DATADECIS, each against DATASAIDA.
  const char* date = kind == 1 ? "DATASAIDA" : "DATADECIS";
  return shown(departure_date_check(kind, util::STOD(c.vars().date(date)), util::STOD(c.vars().date("DATASAIDA")),
                                    base_year()));
}

void build_departure(EntryContext& c, ChangingForm& f) {
  f.form.fields.clear();
  f.answers.clear();
  open_form_window(c, kScreen, 3, 10, 12, 77, u8"Declaração de Saída"_cp);
  say_label(c, kScreen, 1, 2, u8"Saída definitiva do país?"_cp);
  f.depends_on(c, "DECSAIDA");
  f.add(c, "DECSAIDA", 1, 28, "@!", [&f](EntryContext& e) { return VESESAIDA(e, f); });
  // Until the answer is S only the question is shown; the rebuild after a change adds or removes
  // the rest.
  if (!yes(c, "DECSAIDA")) return;
  say_label(c, kScreen, 3, 2, "CPF do procurador");
  say_label(c, kScreen, 4, 2, "Nome");
  say_label(c, kScreen, 5, 2, u8"Endereço"_cp);
  say_label(c, kScreen, 6, 2, u8"Data da saída"_cp);
  say_label(c, kScreen, 7, 2, u8"Data em que passou a não residente"_cp);
  f.add(c, "CPFINVENT", 3, 20, "@r 999.999.999-99",
        [](EntryContext& e) { return shown(util::VAL_CPF(e.vars().text("CPFINVENT"), false)); });
  f.add(c, "NOMINVENT", 4, 20, "");
  f.add(c, "ENDINVENT", 5, 20, "@S46");
  f.add(c, "DATASAIDA", 6, 38, "@D", [](EntryContext& e) { return ANO_CERTO(e, 1); });
  f.add(c, "DATADECIS", 7, 38, "@D", [](EntryContext& e) { return ANO_CERTO(e, 2); });
}

// Runs a changing form until it is left; `done` says whether leaving forward may end it.
void run_changing(EntryContext& c, const std::function<void(ChangingForm&)>& build,
                  const std::function<bool(int key)>& done) {
  ChangingForm f;
  // build runs once here and again every time run_form returns.
  build(f);
  std::size_t start = 0;
  while (!c.leaving()) {
    int key = run_form(c, f.form, start);
    // A pending rebuild takes priority over done: the window is rebuilt and the form resumes after
    // the changed field. For example, a change to DECFINAL at index 0 resumes at index 1.
    if (f.rebuild.pending) {
      std::string after = f.rebuild.after;
      // Cleared before build so that the enable wrappers of the new fields see no pending rebuild.
      f.rebuild = {};
      close_form_window();
      build(f);
      start = f.index_after(after);
      continue;
    }
    // When done refuses, the form is rebuilt and starts again from its first field.
    if (done(key)) break;
    close_form_window();
    build(f);
    start = 0;
  }
  // Closes the window opened by the last build, once, on leaving.
  close_form_window();
}

}  // namespace

void clear_estate_and_departure(EntryContext& c) {
  auto& v = c.vars();
  // Texts become empty, dates blank and numbers zero; then both form switches are set to N.
  for (const char* name : kEstateTexts) v.set_text(name, "");
  for (const char* name : kEstateDates) v.set_date(name, "");
  for (const char* name : kEstateNumbers) v.set_number(name, util::Decimal());
  v.set_text("DECFINAL", "N");
  v.set_text("DECSAIDA", "N");
}

void run_estate_form(EntryContext& context) {
  run_changing(
      context, [&](ChangingForm& f) { build_estate(context, f); },
      [&](int key) {
        // Backward exits and non-final declarations leave without any checks.
        if (!left_forward(context, key) || !yes(context, "DECFINAL")) return true;
        // A CPF of eleven zeros in either block offers to cancel the final declaration; declining
        // goes on to the date check.
        if (trimmed(context, "CPFINVENT") == "00000000000" || trimmed(context, "CPFINVENT2") == "00000000000") {
          if (shell::AVISOSN("Deseja cancelar como declaração final?"_cp, 2) == "S") {
            clear_estate_and_departure(context);
            return true;
          }
        }
        std::string missing = missing_partilha_date(context);
        // A missing date refuses the exit, and the form starts over with the message shown.
        if (missing.empty()) return true;
        refuse({missing});
        return false;
      });
}

void run_departure_form(EntryContext& context) {
  run_changing(
      context, [&](ChangingForm& f) { build_departure(context, f); },
      [&](int key) {
        // Only a forward exit from a departure declaration without DATASAIDA is held back.
        if (!left_forward(context, key) || !yes(context, "DECSAIDA") || !context.vars().date("DATASAIDA").empty())
          return true;
        refuse({u8"Informe a data de saída. Sem ela o cálculo estará errado"_cp});
        return false;
      });
}

}  // namespace entry::screens
