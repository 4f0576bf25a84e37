// The four lists of the income table on screen 1 and their column checks.
#include <algorithm>
#include <vector>

#include "declaration/row_source.h"
#include "entry/screens/auxiliary_registers.h"
#include "entry/screens/income_columns.h"
#include "entry/screens/income_screen.h"
#include "platform/keys.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "tax/exempt_pension.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/picture.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

constexpr int kAltU = k::alt_letter('U');
constexpr int kAltEquals = k::kAltEquals;

bool holder_list(int sub) { return sub == 11 || sub == 12; }
bool company_list(int sub) { return sub == 11 || sub == 13; }

void show(const util::Check& c) {
  for (const util::Notice& n : c.notices) shell::AVISOSN(n.lines, n.mode);
}

// Income and serious illness on the same row: the 13th salary of the row would count as
// exempt, so each belongs on a row of its own. The value is still accepted.
bool warn_beside(CellEdit& edit, const char* other_field, std::vector<std::string> lines) {
  if (!edit.on_new_row && !row_number(edit.browse.table(), other_field).is_zero() && !edit.value.number.is_zero()) {
    lines.push_back(u8"Isso é necessario porque o 13ro recebido por moléstia grave será somado no"_cp);
    lines.push_back(u8" rendimento isento, o que não é feito no rendimento tributado"_cp);
    shell::AVISOSN(lines, 0);
  }
  return true;
}

bool warn_income_beside_illness(CellEdit& edit) {
  return warn_beside(edit, "I1_18",
                     {u8"ATENÇÃO! Já existe nessa linha valor na aposentadoria por moléstia grave"_cp,
                      u8"Lance o rendimento tributado em uma nova linha separada da moléstia grave."_cp});
}

bool warn_illness_beside_income(CellEdit& edit) {
  return warn_beside(edit, "I1_4",
                     {u8"ATENÇÃO! Já existe um lançamento nessa linha no rendimento tributavével."_cp,
                      u8"Lance o valor da moléstia grave em uma nova linha separada desse rendimento."_cp});
}

// Writes fields of the row `recno` of the income copy under its lock.
void write_fields(store::Table& t, std::uint32_t recno, const std::vector<std::pair<const char*, Decimal>>& values) {
  t.go_to(recno);
  store::select(kIncomeCopy);
  if (!store::REC_LOCK(5)) return;
  for (const auto& [field, value] : values) t.put_decimal(field, value.fixed(2));
  t.commit();
  t.unlock_record(recno);
}

// "Rendimento Isento do 13ro: " typed in a small window; Esc keeps the current value.
Decimal ask_exempt_13th(Decimal current) {
  constexpr int kWindow = 8, kRow = 11, kLeft = 20;
  const auto& g = shell::G();
  shell::DEFINEJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kRow - 1, kLeft, kRow + 1, kLeft + 42, 2);
  shell::ABREJAN(kWindow);
  shell::clear_window_inside(kWindow);
  const std::string label = "Rendimento Isento do 13ro: ";
  shell::ESCRLCOL(kWindow, 2, 3, label);
  EditValue value{'N', "", current, false, 7, 2};
  EditOptions options;
  options.row = kRow;
  options.col = kLeft + 2 + static_cast<int>(label.size());
  options.picture = "@z 9,999.99";
  EditResult r = edit_value(value, options);
  shell::FECHAJAN(kWindow);
  return r.key == k::kEsc ? current : value.number;
}

// LIMIT3: the exempt pension of a person aged 65 or more is at most the year's limit; the
// excess, when the user agrees, moves to a new row of taxable income of the same source.
bool check_pension_65(CellEdit& edit) {
  store::Table& t = edit.browse.table();
  if (store::slot(kPeopleCopy) == nullptr) store::ABERTURA(kPeopleCopy);
  tax::PensionRow row;
  row.holder = edit.browse.description().number == 1;
  if (!edit.on_new_row) {
    row.recno = t.recno();
    row.holder = t.get_text("I1_11") != "N";
    row.dependant_cpf = trimmed(t.get_text("I1_8"));
    row.pension = row_number(t, "I1_17");
    row.exempt_13th = row_number(t, "I1_43");
    row.income = row_number(t, "I1_4");
  }
  tax::PensionDialog dialog{
      .ask = [](const std::vector<std::string>& lines) { return shell::AVISOSN(lines, 2) == "S"; },
      .tell = [](const std::vector<std::string>& lines, int mode) { shell::AVISOSN(lines, mode); },
      .ask_13th = ask_exempt_13th};
  decl::WorkCopyRows rows;
  tax::PensionOutcome out = tax::LIMIT3(edit.browse.context().declaration, rows, row, edit.value.number, dialog);
  edit.value.number = out.pension;
  const bool more_to_write = !out.exempt_13th.is_zero() || !out.income.is_zero() || out.add_row;
  // On the empty row after the last, the row is made now so that the 13th and the excess
  // have a row to go with.
  if (row.recno == 0 && more_to_write) row.recno = edit.browse.current_row_as_record();
  if (row.recno == 0) return true;
  write_fields(t, row.recno, {{"I1_43", out.exempt_13th}, {"I1_4", out.income}});
  if (out.add_row) {
    // The excess as a new row of the same source and person.
    t.go_to(row.recno);
    const std::string name = t.get_text("I1_2"), source = t.get_text("I1_3"), kind = t.get_text("I1_1"),
                      flag = t.get_text("I1_11"), dependant = t.get_text("I1_8");
    store::select(kIncomeCopy);
    if (store::ADD_REC(5)) {
      const std::uint32_t added = t.recno();
      t.put_text("CPF", edit.browse.context().declaration.cpf());
      t.put_text("I1_1", kind);
      t.put_text("I1_11", flag);
      t.put_text("I1_8", dependant);
      t.put_text("I1_2", name);
      t.put_text("I1_3", source);
      t.put_decimal("I1_4", out.new_row_income.fixed(2));
      t.put_decimal("I1_43", out.new_row_exempt_13th.fixed(2));
      t.commit();
      t.unlock_record(added);
    }
  }
  t.go_to(row.recno);
  return true;
}

std::vector<Column> company_columns(EntryContext& context, bool holder) {
  std::vector<Column> c;
  if (!holder) {
    c.push_back(Column{.heading = "CPF Dependente", .field = "I1_8", .picture = "@R 999.999.999-99",
                       .check = [](CellEdit& e) { return check_person_cpf(e, false); }});
  }
  c.push_back(cut_text_column("Fonte pagadora", "I1_2", holder ? 34 : 25, "@S40"));
  Column income = money_column("Rendimentos", "I1_4", "@Ez 999,999,999.99");
  income.check = warn_income_beside_illness;
  c.push_back(income);
  c.push_back(money_column(u8"Previdência"_cp, "I1_6"));
  c.push_back(money_column("Imposto Fonte", "I1_5"));
  c.push_back(money_column(u8"13ro salário=>"_cp, "I1_7"));
  c.push_back(money_column("IR 13ro Sal.", "I1_39"));
  c.push_back(Column{.heading = "CNPJ/CPF Fonte", .field = "I1_3", .picture = "@S18", .check = check_source});
  const std::pair<const char*, std::string> exempt[] = {
      {"I1_29", "I01-Bolsa Estudo"},   {"I1_24", u8"I02-Bolsa Médico"_cp},    {"I1_30", u8"I04-Indenizações"_cp},
      {"I1_15", "I09-Lucro Distr."},   {"I1_17", "I10-Apos.> 65"},         {"I1_18", u8"I11-Apos. Moléstia"_cp},
      {"I1_37", "I12-Poupanca"},       {"I1_38", "E06-Aplicacao"},         {"I1_32", "E10-J.Capital Proprio"},
      {"I1_33", "E11-Part. Lucros"},   {"I1_14", u8"I18-Bonificação"_cp},     {"I1_16", u8"I13-Sócio ME/EPP"_cp},
      {"I1_23", u8"I14-Doação/Heran"_cp}, {"I1_31", "I16-IR Compensado"},     {"I1_13", "I17-75% Exter "},
      {"I1_26", "I19-Divorcio"},       {"I1_27", u8"I20-Ação <20mil"_cp},     {"I1_28", "I21-Ouro <20mil"}};
  for (const auto& [field, heading] : exempt) {
    Column column = money_column(heading, field);
    if (std::string(field) == "I1_17") column.check = check_pension_65;
    if (std::string(field) == "I1_18") column.check = warn_illness_beside_income;
    c.push_back(column);
  }
  c.push_back(cut_text_column(u8"Descrição do outros"_cp, "I1_35", 18, "@S18"));
  c.push_back(money_column("I99-Outros Isento", "I1_9"));
  c.push_back(money_column("E12-Outros Tributado", "I1_34"));
  c.push_back(money_column("I28-Pensão Alimenticia"_cp, "I1_44"));
  c.push_back(money_column("Exig. Suspensa", "I1_19"));
  c.push_back(money_column("Depo.Judicial", "I1_20"));
  if (context.vars().text("DECSAIDA") == "S") c.push_back(Column{.heading = "Data Saida", .field = "DT_LC", .picture = "@D"});
  number_footings(c, holder);
  return c;
}

// After a row was written: an accumulated-income row's tax follows its values, a row the
// checks added comes into the view, and the totals are redrawn.
void after_row_change(Browse& b) {
  store::Table& t = b.table();
  const std::uint32_t recno = b.current_recno();
  if (recno != 0) recompute_accumulated_row(t, recno);
  std::size_t in_view = 0;
  for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
    t.go_to(r);
    if (!t.deleted() && b.description().in_view(t)) ++in_view;
  }
  if (recno != 0) t.go_to(recno);
  if (recno != 0 && in_view != b.view().size()) b.FRESHORDER(recno);
  refresh_income_totals(b.context(), true);
}

// The list's own keys: the payer register, the monthly window, the all-fields form, the
// computed tax.
bool list_keys(Browse& browse, int key, int sub) {
  if (payer_register_keys(browse, key)) return true;
  const int shift = holder_list(sub) ? 0 : 1;
  const Column& column = browse.description().columns[static_cast<std::size_t>(browse.column())];
  if (!company_list(sub) && accumulated_list_keys(browse, key)) return true;
  if (key == kAltEquals) {
    if (browse.on_phantom() || trimmed(browse.table().get_text("I1_2")).empty()) {
      shell::AVISOSN("Preencha o nome da fonte pagadora antes de usar esse recurso!", 8);
      return true;
    }
    all_fields_form(browse);
    return true;
  }
  const int monthly = browse.column() - shift;  // 1, 2, 3: income, contribution, tax
  if (company_list(sub) && (key == kAltU || key == k::kEnter) && monthly >= 1 && monthly <= 3 && !browse.on_phantom()) {
    monthly_values_window(browse, column.field);
    return true;
  }
  return false;
}

}  // namespace

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

util::Decimal row_number(const store::Table& t, const char* field) { return util::Decimal::from_field(t.get_decimal(field)); }

Column money_column(const std::string& heading, const char* field, const char* picture) {
  return Column{.heading = heading, .field = field, .picture = picture};
}

Column cut_text_column(const std::string& heading, const char* field, std::size_t cut, const char* picture) {
  std::string name = field;
  return Column{.heading = heading,
                .field = field,
                .picture = picture,
                .shows = [name, cut](const store::Table& t) { return t.get_text(name).substr(0, cut); }};
}

void number_footings(std::vector<Column>& columns, bool holder) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string text = "Coluna " + util::two_digits(static_cast<int>(holder ? i + 1 : i));
    columns[i].footing = [text](Browse&) { return text; };
  }
}

// The source's CNPJ or CPF: punctuated by its length, then its check digits.
bool check_source(CellEdit& edit) {
  if (trimmed(edit.value.text).empty()) return true;
  util::Check c = util::CPFCGC1(edit.value.text, false);
  show(c);
  return c.ok;
}

// A CPF that must be one of the people of the declaration (dependants or alimony
// beneficiaries); when it is not, the list opens to pick one.
bool check_person_cpf(CellEdit& edit, bool alimony) {
  std::string cpf = util::TIRA_PONTO(edit.value.text);
  if (trimmed(cpf).empty()) return true;
  util::Check valid = util::VAL_CPF(cpf, false);
  show(valid);
  if (!valid.ok) return false;
  std::vector<PersonChoice> people = people_of(alimony);
  for (const PersonChoice& p : people)
    if (p.cpf == cpf) return true;
  shell::AVISOSN(u8"CPF digitado não consta na relação dos "_cp + (alimony ? "alimentandos" : "dependentes"), 8);
  std::string picked = pick_person(people);
  if (picked.empty()) return false;
  edit.value.text = picked;
  edit.value.text.resize(static_cast<std::size_t>(std::max(edit.value.length, 11)), ' ');
  return true;
}

BrowseDesc income_list(EntryContext& context, int sub) {
  const bool holder = holder_list(sub);
  const std::string kind = company_list(sub) ? (holder ? "J" : "D") : "A";
  BrowseDesc d;
  d.number = company_list(sub) ? (holder ? 1 : 2) : 20;
  d.table = kIncomeCopy;
  d.columns = company_list(sub) ? company_columns(context, holder) : accumulated_columns(holder);
  d.in_view = [kind, holder](const store::Table& t) {
    return trimmed(t.get_text("I1_1")) == kind && (t.get_text("I1_11") != "N") == holder;
  };
  d.new_row = [kind, holder](EntryContext&, store::Table& t) {
    t.put_text("I1_1", kind);
    t.put_text("I1_11", holder ? "S" : "N");
  };
  d.insert = InsertRule::kOpenRow;
  d.footer_hint = 2;
  d.keys = [sub](Browse& b, int key) { return list_keys(b, key, sub); };
  d.after_change = [](Browse& b) { after_row_change(b); };
  d.delete_question = [](Browse& b) {
    // Rows with values say how many they hold.
    store::Table& t = b.table();
    int filled = 0;
    for (const auto& f : t.fields())
      if (f.type == 'N' && f.name.rfind("I1_", 0) == 0 && f.name.size() <= 5 && !row_number(t, f.name.c_str()).is_zero())
        ++filled;
    if (filled == 0) return std::vector<std::string>{};
    return std::vector<std::string>{"Essa linha contem " + util::two_digits(filled) + u8" lançamentos"_cp,
                                    u8"Confirma a Exclusão dessa linha?"_cp};
  };
  return d;
}

}  // namespace entry::screens
