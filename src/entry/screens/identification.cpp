/*
 * Draws and runs screen 6, the taxpayer's identification. draw_identification opens the window and
 * writes the fixed labels. run_identification fills defaults from related variables (on_entry),
 * writes the derived notes, then builds and runs the form. The form is rebuilt on every run
 * because the current answers decide whether it has the automatic-debit field and which pictures
 * the account and mobile fields use. Checks later change those pictures through indices kept in
 * IdentificationForm. Many checks also rewrite paired variables so the answers stay consistent,
 * and several redraw the notes after they run.
 */
#include "entry/screens/identification.h"

#include "entry/form.h"
#include "entry/screen_keys.h"
#include "entry/screens/form_helpers.h"
#include "entry/screens/people_lists.h"
#include "entry/screens/identification_checks.h"
#include "entry/screens/identification_lookups.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "tax/constants.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/picture.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

// Index of this screen's origin in the navigation arrays ALJ/ACJ.
constexpr int kScreen = 6;
// Rural properties slot; it is read only when it is already open.
constexpr int kRuralSlot = 35;  // work copy of the rural properties

// Labels of the screen: row offset, column, text (UTF-8).
struct Label {
  int row, col;
  const char* text;
};
// Rows are offsets from the screen origin. Texts are UTF-8 and are converted to the code page when
// drawn.
constexpr Label kLabels[] = {
    {1, 1, ""},  // the CPF is drawn there
    {1, 16, "Ativ. Rural"},
    {1, 33, "Rural no Exterior"},
    {2, 0, "Nome"},
    {2, 58, "Idade"},
    {2, 67, "anos"},
    {2, 74, "meses"},
    {3, 1, "Nascimento"},
    {3, 22, "Tít.Eleitor"},
    {4, 1, "Tem"},
    {4, 13, "ou Companheiro?"},
    {4, 31, "Tipo de relação"},
    {4, 60, "CPF"},
    {5, 22, "Entrega"},
    {5, 46, "Recibo a retificar"},
    {6, 50, "Recibo de 20"},
    {7, 0, "── Dados bancários ─────────────────────────────────────────────────────────────"},
    {8, 22, "Tp.conta"},
    {8, 33, "Banco"},
    {8, 43, "Agência"},
    {8, 56, "Conta"},
    {9, 19, "Declarante com doença grave ou deficiente?"},
    {10, 0, "── Endereço ────────────────────────────────────────────────────────────────────"},
    {11, 1, "Brasil"},
    {11, 10, "Exterior"},
    {11, 33, "CPF do procurador"},
    {11, 67, "Mud.end."},
    {12, 0, "CEP"},
    {12, 13, "Tipo"},
    {12, 31, "Endereço"},
    {13, 1, "Número"},
    {13, 16, "Complemento"},
    {13, 50, "Bairro"},
    {14, 1, "UF"},
    {14, 10, "Município"},
    {15, 1, "País"},
    {15, 56, "Telefone"},
    {16, 1, "Embaixada"},
    {17, 1, "Envia"},
    {17, 11, "Cel."},
    {17, 31, "E-mail"},
    {18, 0, "── Ocupação ────────────────────────────────────────────────────────────────────"},
    {19, 1, "Nat."},
    {20, 1, "Ocp"},
    {21, 2, "Registro profissional"},
    {21, 50, "NIT/PIS/PASEP"},
};

const decl::Text kTEMRURAL{"TEMRURAL"};

int row0(EntryContext& c) { return c.nav().ALJ[kScreen]; }
int col0(EntryContext& c) { return c.nav().ACJ[kScreen]; }

std::uint8_t label_colour() { return shell::attribute_of(shell::G().COR_1_CLI); }
std::uint8_t value_colour() { return shell::attribute_of(shell::G().COR_SAY); }

void say(EntryContext& c, int row, int col, const std::string& cp850, std::uint8_t colour) {
  shell::console().screen().write(row0(c) + row, col0(c) + col, cp850, colour);
}

bool final_declaration(const EntryContext& c) { return yes(c, "DECFINAL"); }
bool lives_abroad(const EntryContext& c) { return yes(c, "EXTERIOR"); }
// QTD_QUOTA as an integer; a value above zero adds the automatic-debit field and its label.
int quotas(const EntryContext& c) { return static_cast<int>(c.declaration.vars.number("QTD_QUOTA").to_int()); }


// Everything the screen shows besides the fields: the texts that follow the answers.
void draw_notes(EntryContext& c) {
  auto& v = c.vars();
  const auto label = label_colour();
  // The CPF fills the empty label slot at offset (1, 1).
  say(c, 1, 1, util::TRANSFORM(c.declaration.cpf(), "@r 999.999.999-99"), value_colour());
  // DIZANOS: age by the end of the base year, birthday note.
  util::Date birth = util::STOD(v.date("NASCIMENTO"));
  std::string note = birthday_note(birth, c.today());
  // Padded to 22 so a shorter text overwrites a longer one. With no birthday note, the trimmed
  // NOMEAG text is shown instead.
  say(c, 1, 54, util::pad_right(note.empty() ? std::string(util::trim(v.text("NOMEAG"))) : note, 22), label);
  auto age = age_in_base_year(birth, base_year());
  // When age_in_base_year gives no age, blanks of the same width clear the earlier numbers.
  say(c, 2, 63, age ? util::pad_left(std::to_string(age->years), 3) : "   ", value_colour());
  say(c, 2, 71, age ? util::pad_left(std::to_string(age->months), 2) : "  ", value_colour());
  // Both words are eight characters wide, so either one replaces the other completely.
  say(c, 4, 5, final_declaration(c) ? "Meeiro  " : u8"Cônjuge "_cp, label);
  // The rectification number and the end of the label that goes with it.
  const int rectifications = static_cast<int>(v.number("NRETIF").to_int());
  say(c, 5, 1, rectifications > 0 ? util::STRZERO(rectifications, 2) : "  ", value_colour());
  // NRETIF 0 gives "Retificadora?" with no number. 1 gives "01" and "Retificadora ". 3 gives "03"
  // and "Retificadoras".
  say(c, 5, 4, std::string("Retificadora") + (rectifications == 0 ? "?" : rectifications == 1 ? " " : "s"), label);
  say(c, 6, 2, u8"Último recibo de 20"_cp + filing_year_two_digits(), label);
  // The previous year sits right after the "Recibo de 20" label at column 50, whose 12 characters
  // end at column 61.
  say(c, 6, 62, shell::G().CANOANTER, label);
  // The 17 blanks match the label's length, so they erase it when there are no quotas.
  say(c, 8, 1, quotas(c) > 0 ? u8"Débito automatico"_cp : std::string(17, ' '), label);
  // The country and the embassy of a taxpayer abroad.
  std::string country = lives_abroad(c) ? country_name(v.text("CODPAIS")) : "";
  // Cut to 44 characters and padded to 44, so the name fits its space and wipes out a longer
  // earlier one.
  say(c, 15, 10, util::pad_right(country.substr(0, 44), 44), value_colour());
  std::string embassy = lives_abroad(c) ? embassy_description(v.text("CODEMB")) : "";
  say(c, 16, 15, util::pad_right(embassy, 62), value_colour());
  shell::console().present();
}

// What the screen does when it starts.
void on_entry(EntryContext& c) {
  auto& v = c.vars();
  // The rural flags follow the rural rows (when their work copy is open).
  store::Table* rural = store::slot(kRuralSlot);
  // Only an "S" answer is re-checked, and only if the rural slot is open. Records are scanned from
  // 1 until one is live and belongs to this CPF.
  if (v[kTEMRURAL] == "S" && rural != nullptr) {
    bool has_rows = false;
    for (std::uint32_t r = 1; r <= rural->record_count() && !has_rows; ++r) {
      rural->go_to(r);
      has_rows = !rural->deleted() && rural->get_text("CPF") == c.declaration.cpf();
    }
    // With no matching row, both flags become "N".
    v.set_text("TEMRURAL", has_rows ? "S" : "N");
    v.set_text("ATV_BRASIL", has_rows ? "S" : "N");
  }
  if (trimmed(c, "AGRIX_EXTER").empty()) v.set_text("AGRIX_EXTER", v.text("AGRIX_EXTE"));
  // TEMCONJU follows whether a spouse CPF is present, overwriting the stored answer.
  v.set_text("TEMCONJU", trimmed(c, "CPFCONJU").empty() ? "N" : "S");
  // When both answers are blank, the address defaults to Brazil.
  if (trimmed(c, "EXTERIOR").empty() && trimmed(c, "EBRASIL").empty()) {
    v.set_text("EXTERIOR", "N");
    v.set_text("EBRASIL", "S");
  }
  v.set_text("CENVIA", v.logical("NOVREG") ? "S" : "N");
  // Receipts are looked up only when a lookup is set and the delivery date or the current receipt
  // is missing.
  if ((v.date("DENTREGA").empty() || trimmed(c, "RECIBOATU").empty()) && c.find_receipts) c.find_receipts();
}

// ----- checks of the fields -----

bool rural_total_nonzero(EntryContext& c, bool brazil_too) {
  // Abroad totals are always checked; Brazil totals only when `brazil_too` is set. The first
  // nonzero total decides.
  for (const char* name : {"TRIB_EX", "NTRIB_EX", "PREJU_EX", "DIVAD_EX", "DIVPG_EX"})
    if (!c.vars().number(name).is_zero()) return true;
  if (brazil_too)
    for (const char* name : {"TRIB_BR", "NTRIB_BR", "PREJU_BR", "DIVAD_BR", "DIVPG_BR"})
      if (!c.vars().number(name).is_zero()) return true;
  return false;
}

bool VEJARUR(EntryContext& c, int kind) {
  // A check reached while the screen is ending accepts without looking.
  if (screen_ended(c)) return true;
  const char* variable = kind == 1 ? "TEMRURAL" : "AGRIX_EXTER";
  if (!VE_LETRSN(c, variable)) return false;
  const std::string answer = trimmed(c, variable);
  if (kind == 2) {
    // Refusing also puts "S" back, so the stored answer matches the entries that remain.
    if (answer == "N" && rural_total_nonzero(c, false)) {
      c.vars().set_text(variable, "S");
      return refuse({"Existem lançamentos na Atividade que devem ser retirados"_cp,
                     u8"antes da retirada da Atividade Rural no exterior!"_cp});
    }
    // AGRIX_EXTE mirrors the accepted answer, the reverse of the copy in on_entry.
    c.vars().set_text("AGRIX_EXTE", answer);
    return true;
  }
  if (answer == "N") {
    if (rural_total_nonzero(c, true)) {
      c.vars().set_text(variable, "S");
      return refuse({"Existem lançamentos na Atividade que devem ser retirados"_cp, "antes da retirada da Atividade Rural!"});
    }
    // Dropping the activity clears the category, the Brazil flag and both abroad flags.
    for (const char* name : {"CATVATUAL", "ATV_BRASIL", "AGRIX_EXTER", "AGRIX_EXTE"}) c.vars().set_text(name, "");
  } else if (answer == "S") {
    c.vars().set_text("ATV_BRASIL", "S");
  }
  // A blank answer is accepted and changes nothing else.
  return true;
}

bool VE_TEMCONJ(EntryContext& c) {
  // An "N" clears the relationship type, whose field is then skipped.
  if (trimmed(c, "TEMCONJU") == "N") c.vars().set_number("TIPOREL", 0);
  return VE_LETRSN(c, "TEMCONJU");
}

bool VE_TIPREL(EntryContext& c) {
  // Values up to 5 are accepted; larger ones are refused with the list of relationship kinds.
  if (c.vars().number("TIPOREL").to_int() <= 5) return true;
  return refuse(relationship_kinds());
}

bool VE_RETIF(EntryContext& c) {
  if (!VE_LETRSN(c, "RETIFICA")) return false;
  if (trimmed(c, "RETIFICA") != "S") return true;
  auto& v = c.vars();
  const bool current = !trimmed(c, "RECIBOATU").empty(), earlier = !trimmed(c, "NRORECIBO").empty();
  // A current receipt becomes the receipt to rectify, and the current receipt and delivery date
  // are cleared. If NRORECIBO already has a receipt, the taxpayer is asked first, and "N" leaves
  // both as they are.
  if (current) {
    if (earlier && shell::AVISOSN("Uma nova retificadora?", 2) == "N") return true;
    v.set_text("NRORECIBO", v.text("RECIBOATU"));
    v.set_text("RECIBOATU", "");
    v.set_date("DENTREGA", "");
  } else if (!earlier) {
    // With neither receipt, a warning is shown but the answer is still accepted.
    shell::AVISOSN({u8"Para ser uma retificadora é necessário ter o campo"_cp,
                    u8"Último recibo de 20"_cp + filing_year_two_digits() + " preenchido"},
                   0);
  }
  return true;
}

bool receipt_check(EntryContext& c, const char* variable) {
  std::string receipt = c.vars().text(variable);
  util::Check check = util::VENROREC(receipt);
  // The value given to VENROREC is stored back only when the check passes.
  if (check.ok) c.vars().set_text(variable, receipt);
  return shown(check);
}

bool VE_DEBIT(EntryContext& c) {
  // This is the enable hook of DEBITAUT. The rule is evaluated each time the cursor reaches the
  // field, from the quotas, today, the delivery date, the current answer and the DDIADEBA date.
  DebitRule rule = automatic_debit_rule(quotas(c), c.today(), util::STOD(c.vars().date("DENTREGA")),
                                        c.vars().text("DEBITAUT"), util::STOD(tax::DDIADEBA));
  // When forced, DEBITAUT becomes "N" and the rule's message is shown, whether or not the field
  // then opens.
  if (rule.force_no) {
    c.vars().set_text("DEBITAUT", "N");
    refuse(rule.message);
  }
  return rule.enabled;
}

bool VE_TIPBAN(EntryContext& c) {
  return shown(account_kind_check(static_cast<int>(c.vars().number("TIPOCONTA").to_int()),
                                  c.vars().number("IMPPGRE")));
}

bool no_account_or_pix(EntryContext& c) {
  auto kind = c.vars().number("TIPOCONTA").to_int();
  // With kind 0 or Pix, the agency check passes without asking anything.
  return kind == 0 || kind == kPix;
}

bool CECK_EXTERIOR(EntryContext& c, int kind) {
  const char* variable = kind == 1 ? "EBRASIL" : "EXTERIOR";
  if (!ESIMOUNAO(c, variable, "Se Brasil ou Exterior")) return false;
  // The other flag gets the opposite answer: EBRASIL "S" sets EXTERIOR "N", and EXTERIOR "S" sets
  // EBRASIL "N".
  c.vars().set_text(kind == 1 ? "EXTERIOR" : "EBRASIL", yes(c, variable) ? "N" : "S");
  return true;
}

bool cep_check(EntryContext& c) {
  std::string cep = util::TIRA_PONTO(c.vars().text("CEP"));
  // Punctuation is removed first: "12345-678" leaves 8 digits and passes, "12345-67" leaves 7 and
  // is refused. A blank CEP passes.
  if (util::trim(cep).empty() || cep.size() == 8) return true;
  return refuse({"CEP incompleto!"});
}

bool cpf_check(EntryContext& c, const char* variable) { return shown(util::VAL_CPF(c.vars().text(variable), false)); }

bool MOSOUNAO(EntryContext& c) {
  if (!ESIMOUNAO(c, "CENVIA", "")) return false;
  // NOVREG follows CENVIA; it decides whether the mobile fields open and how they are shown.
  c.vars().set_logical("NOVREG", yes(c, "CENVIA"));
  return true;
}

// Skipped on a final declaration or when CODAT is "81".
bool occupation_enabled(EntryContext& c) { return !final_declaration(c) && trimmed(c, "CODAT") != "81"; }

bool registration_enabled(EntryContext& c) {
  const std::string code = trimmed(c, "CDPRO");
  // Only these six codes open the registration field.
  for (const char* with_registration : {"225", "226", "229", "241", "254", "255"})
    if (code == with_registration) return true;
  return false;
}

// The screen's form. The account and mobile pictures follow the answers, so the form is
// built for each run and its pictures are changed by the checks.
struct IdentificationForm {
  // Positions are kept as indices because each push_back during build may reallocate the field
  // vector.
  FormDesc form{.screen = kScreen};
  std::size_t account = 0, mobile_area = 0, mobile = 0;

  void show_phones(bool shown_plain) {
    // Without NOVREG, the mobile fields show masked pictures.
    form.fields[mobile_area].picture = shown_plain ? "@R 99" : "@R **";
    form.fields[mobile].picture = shown_plain ? "@R #9999-9999" : "@R *****-****";
  }
};

void build(IdentificationForm& f, EntryContext& c) {
  auto& fields = f.form.fields;
  using Check = std::function<bool(EntryContext&)>;
  // Returns the new field's index, so later checks can find it to change its picture.
  auto add = [&](const char* variable, int row, int col, std::string picture, Check check = {}, Check enable = {}) {
    fields.push_back({.variable = variable, .row = row, .col = col, .picture = std::move(picture),
                      .check = std::move(check), .enable = std::move(enable)});
    return fields.size() - 1;
  };
  auto sn = [](const char* variable) { return [variable](EntryContext& e) { return VE_LETRSN(e, variable); }; };
  // Runs the wrapped check, redraws the notes, and keeps the check's result.
  auto redraw = [](Check check) {
    return [check](EntryContext& e) {
      bool ok = check(e);
      draw_notes(e);
      return ok;
    };
  };
  auto in_brazil = [](EntryContext& e) { return yes(e, "EBRASIL"); };
  auto abroad = [](EntryContext& e) { return lives_abroad(e); };
  // Checks capture this pointer to change pictures while the form runs, so the IdentificationForm
  // must stay in place until run_form returns; run_identification keeps it as a local for that
  // time.
  IdentificationForm* self = &f;

  add("TEMRURAL", 1, 28, "!", [](EntryContext& e) { return VEJARUR(e, 1); });
  add("AGRIX_EXTER", 1, 51, "!", [](EntryContext& e) { return VEJARUR(e, 2); },
      [](EntryContext& e) { return yes(e, "TEMRURAL"); });
  add("NOMECONTR", 2, 5, "");
  // Always accepted; the wrapper only redraws the age and the birthday note.
  add("NASCIMENTO", 3, 12, "@d", redraw([](EntryContext&) { return true; }));
  add("TITULO", 3, 35, "@r 99999999999-99", {}, [](EntryContext& e) { return !final_declaration(e); });
  add("TEMCONJU", 4, 28, "@!", VE_TEMCONJ);
  add("TIPOREL", 4, 50, "9", VE_TIPREL, [](EntryContext& e) { return yes(e, "TEMCONJU"); });
  add("CPFCONJU", 4, 64, "@r 999.999.999-99", [](EntryContext& e) { return cpf_check(e, "CPFCONJU"); },
      [](EntryContext& e) { return yes(e, "TEMCONJU"); });
  add("RETIFICA", 5, 18, "!", VE_RETIF);
  add("DENTREGA", 5, 30, "@d");
  add("NRORECIBO", 5, 65, "@r 9999999999-99", [](EntryContext& e) { return receipt_check(e, "NRORECIBO"); },
      [](EntryContext& e) { return yes(e, "RETIFICA"); });
  add("RECIBOATU", 6, 24, "@r 9999999999-99", [](EntryContext& e) { return receipt_check(e, "RECIBOATU"); });
  add("RECIBOANT", 6, 65, "@r 9999999999-99", [](EntryContext& e) { return receipt_check(e, "RECIBOANT"); });
  // Because this field is optional, later fields have no fixed positions, which is why indices are
  // recorded as fields are added.
  if (quotas(c) > 0) add("DEBITAUT", 8, 19, "!", sn("DEBITAUT"), VE_DEBIT);  // placed only with quotas
  add("TIPOCONTA", 8, 31, "9", VE_TIPBAN);
  add("BANCO", 8, 39, "@r ###", QUALBAN);
  // Besides requiring an agency, this check reshapes the account: account_shape gives the account
  // text and picture for the bank, and both are set before CONTACO is reached.
  add("AGENCIA", 8, 51, "@r !!!!", [self](EntryContext& e) {
    if (no_account_or_pix(e)) return true;
    if (trimmed(e, "AGENCIA").empty()) return refuse({u8"Informe a Agência!"_cp});
    // PICBANCO: the account's picture for this bank.
    AccountShape shape = account_shape(e.vars().text("BANCO"), e.vars().text("CONTACO"));
    e.vars().set_text("CONTACO", shape.account);
    self->form.fields[self->account].picture = shape.picture;
    return true;
  });
  // The starting picture comes from the stored bank and account.
  f.account = add("CONTACO", 8, 62, account_shape(c.vars().text("BANCO"), c.vars().text("CONTACO")).picture,
                  [](EntryContext& e) {
                    // For bank 104 an explanation is shown, and the account is accepted either
                    // way.
                    if (trimmed(e, "BANCO") == "104")
                      shell::AVISOSN(caixa_account_explanation(), 0);
                    return true;
                  });
  add("E_INVALIDO", 9, 62, "!", sn("E_INVALIDO"));
  // Both address flags redraw the notes, so the country and embassy appear or clear at once.
  add("EBRASIL", 11, 8, "!", redraw([](EntryContext& e) { return CECK_EXTERIOR(e, 1); }));
  add("EXTERIOR", 11, 19, "!", redraw([](EntryContext& e) { return CECK_EXTERIOR(e, 2); }));
  add("PROCBRASIL", 11, 51, "@r 999.999.999-99", [](EntryContext& e) { return cpf_check(e, "PROCBRASIL"); }, abroad);
  add("NOVOEND", 11, 76, "!", sn("NOVOEND"));
  add("CEP", 12, 4, "@r 99999-999", cep_check, in_brazil);
  add("TIPOEND", 12, 18, "", VELOGRA, [](EntryContext& e) { return !lives_abroad(e); });
  add("ENDERECO", 12, 40, "");
  add("NUMERO", 13, 8, "");
  add("COMPLEM", 13, 28, "");
  add("BAIRRO", 13, 57, "@s19");
  add("UF", 14, 4, "@!", [](EntryContext& e) { return state_or_pick(e, "UF"); }, in_brazil);
  // MUNICIPIO is placed twice at the same position: checked by VEESTADO in Brazil, free text
  // abroad. The two enable hooks read EBRASIL and EXTERIOR, which CECK_EXTERIOR keeps opposite.
  add("MUNICIPIO", 14, 20, "", VEESTADO, in_brazil);
  add("MUNICIPIO", 14, 20, "", {}, abroad);
  add("CODPAIS", 15, 6, "", redraw(country_check), abroad);
  add("CODEMB", 16, 11, "", redraw(embassy_check), abroad);
  add("DDDTEL", 15, 65, "@R 99");
  add("TELEFO", 15, 68, "@R #9999-9999");
  // The mobile pictures change here, before the cursor reaches those fields.
  add("CENVIA", 17, 8, "@!", [self](EntryContext& e) {
    if (!MOSOUNAO(e)) return false;
    self->show_phones(e.vars().logical("NOVREG"));
    return true;
  });
  // Both mobile fields open only when NOVREG is set.
  f.mobile_area = add("DDDFAX", 17, 17, "@R 99", {}, [](EntryContext& e) { return e.vars().logical("NOVREG"); });
  f.mobile = add("TELCELU", 17, 20, "@R #9999-9999", {}, [](EntryContext& e) { return e.vars().logical("NOVREG"); });
  add("EMAIL", 17, 38, "@S40", [](EntryContext& e) { return shown(util::CHECKEMAIL(e.vars().text("EMAIL"))); },
      [](EntryContext& e) { return !final_declaration(e); });
  add("CODAT", 19, 6, "99", [](EntryContext& e) { return NAT_OCU(e, false); });
  // The description is asked for only when no activity code was typed.
  add("DESCRAT", 19, 9, "@k ", [](EntryContext& e) { return NAT_OCU(e, true); },
      [](EntryContext& e) { return trimmed(e, "CODAT").empty(); });
  // occupation_enabled also skips this field on a final declaration.
  add("CDPRO", 20, 5, "999", [](EntryContext& e) { return VERPROF(e, false); }, occupation_enabled);
  add("OCUPACAO", 20, 9, "@K ", [](EntryContext& e) { return VERPROF(e, true); },
      [](EntryContext& e) { return trimmed(e, "CDPRO").empty() && trimmed(e, "CODAT") != "81"; });
  add("REGPROF", 21, 24, "@!", {}, registration_enabled);
  add("NIT_TIT", 21, 64, "@r 999.99999.99-9", [](EntryContext& e) { return shown(util::VAL_NIT(e.vars().text("NIT_TIT"))); });
  // add placed the phone pictures unmasked; this call applies the stored NOVREG before the first
  // run.
  f.show_phones(c.vars().logical("NOVREG"));
}

}  // namespace

void draw_identification(EntryContext& context) {
  const auto& g = shell::G();
  // The origin is row 1, column 0; text window 3 spans rows 1 to 23.
  context.nav().ALJ[kScreen] = 1;
  context.nav().ACJ[kScreen] = 0;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 1, 0, 23, 79, 0);
  shell::ABREJAN(3);
  for (const Label& l : kLabels) say(context, l.row, l.col, util::utf8_to_cp850(l.text), label_colour());
}

void run_identification(EntryContext& context) {
  // Order matters: on_entry settles the defaults that draw_notes shows and that build reads
  // (quotas, bank, account, NOVREG).
  on_entry(context);
  draw_notes(context);
  IdentificationForm form;
  build(form, context);
  int key = run_form(context, form.form);
  // Leaving with Esc while rural activity is "S" and no category is set makes CATVATUAL "S".
  if (key == k::kEsc && yes(context, "TEMRURAL") && trimmed(context, "CATVATUAL").empty())
    context.vars().set_text("CATVATUAL", "S");
}

}  // namespace entry::screens
