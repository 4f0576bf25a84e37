/*
 * Registers lookup lists under field names, and runs the right list for the field being edited.
 * GERAL chooses a list by mode, by QUALHLP or by field name, and shows it in HBROWSE. It keeps the
 * chosen value in g_entered for ENTER and pastes it into the current field. The built-in lists are
 * registered lazily on the first has_lookup, GERAL or GERAL2 call. lookup_settings().PROG keeps
 * GERAL from starting a second list while one runs.
 */
#include "register/lookup_lists.h"

#include <map>

#include "register/register_list.h"
#include "register/register_table.h"
#include "register/status_list.h"
#include "shell/screen/get_field.h"
#include "shell/screen/globals.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/decimal.h"
#include "util/text.h"

namespace registry {
namespace {

// Keys are trimmed, upper-cased field names; a later add_lookup for the same name replaces the
// earlier list.
std::map<std::string, LookupList>& lookups() {
  static std::map<std::string, LookupList> table;
  return table;
}

// Value of the last lookup; GERAL clears it on each call that gets past the PROG check, and ENTER
// returns it.
std::string g_entered;

LookupList status_lookup() {
  LookupList l;
  l.table = kStatusSlot;
  l.columns = {field_column("Cod.", "COD", "99"), field_column("Estatus", "DESCRICAO", "", 20)};
  // The code is formatted by util::STR with width 2.
  l.value = [](store::Table& t) { return util::STR(util::Decimal::from_field(t.get_decimal("COD")), 2); };
  return l;
}

LookupList folder_lookup() {
  LookupList l;
  l.table = kFolderListSlot;
  l.columns = {field_column(u8"Nome dos diretórios"_cp, "DIRETOR", "@S60", 60)};
  l.value = [](store::Table& t) { return std::string(util::trim(t.get_text("DIRETOR"))); };
  return l;
}

// A code table: its code column and description column(s); Enter gives the code.
LookupList code_table(int table, int order, std::vector<ListColumn> columns, std::string code_field) {
  LookupList l;
  l.table = table;
  l.order = order;
  l.columns = std::move(columns);
  l.value = [code_field](store::Table& t) { return field_shown(t, code_field, ""); };
  return l;
}

void add_built_in_lookups() {
  // Runs once; because it runs on first use, these built-in lists replace any add_lookup made
  // earlier for the same names.
  static bool done = false;
  if (done) return;
  done = true;
  add_lookup({"M->ESTATUS", "M->OPC_TRAN"}, status_lookup());
  add_lookup({"M->ORIGEM", "M->DESTINO"}, folder_lookup());
  add_lookup({"M->CDPRO", "M->OCUPACAO"},
             code_table(58, 1, {field_column(u8"Cód"_cp, "CDPRO", ""), field_column(" Nome da Ocupacao ", "OCUPACAO", "@S60", 60)},
                        "CDPRO"));
  add_lookup({"M->CODAT", "M->DESCRAT"},
             code_table(59, 1, {field_column(u8"Cód"_cp, "CODAT", ""), field_column(" Nome da Ocupacao ", "DESCRAT", "")},
                        "CODAT"));
  // Several field names share one list; each name's map entry gets its own copy.
  add_lookup({"I7_8", "CODPAIS", "CODEXTE", "I8R_3"},
             code_table(60, 1, {field_column("Cod.", "CODPAIS", ""), field_column(u8"Nome do País"_cp, "NOMEPAIS", "")},
                        "CODPAIS"));
  add_lookup({"M->CODEMB"},
             code_table(61, 1,
                        {field_column("Cod.", "CD_EX", ""), field_column("Cidade", "CIDADE", ""),
                         field_column(u8"Nome do País"_cp, "NOMEPAIS", "@S30", 30),
                         field_column(u8"Representaçao"_cp, "REPRESENTA", "")},
                        "CD_EX"));
  add_lookup({"CODIDEPEN"},
             code_table(47, 1, {field_column("Cod.", "CODDEP", "99"), field_column(u8"Relação de dependência"_cp, "DESCRICAO", "@S70", 70)},
                        "CODDEP"));
  add_lookup({"I8_5"},
             code_table(48, 1, {field_column("Cod.", "CODDIV", "99"), field_column("Dividas e Onus", "DESCRICAO", "")}, "CODDIV"));
  add_lookup({"I6_3", "CODIGO"},
             code_table(49, 1, {field_column("Cod.", "CODDES", "99"), field_column(u8"Doação ou Pagamento"_cp, "DESCRICAO", "@S70", 70)},
                        "CODDES"));
  add_lookup({"M->TIPOEND", "M->RUAIMO"}, code_table(65, 1, {field_column(u8"Tipo Endereço"_cp, "NOMELOGRA", "")}, "NOMELOGRA"));
  add_lookup({"M->BANCO", "NRO_BANCO", "NOM_BANCO", "M->NROBANCO"},
             code_table(55, 2, {field_column("Nro.", "NUMBAN", ""), field_column(" Nome do Banco ", "NOMEBAN", "")}, "NUMBAN"));
  add_lookup({"M->CDCONTA", "CDCONTA"},
             code_table(62, 1, {field_column(u8"Código"_cp, "CDCONTA", ""), field_column(u8"Descriçao"_cp, "DESCONTA", "")},
                        "CDCONTA"));
}

std::string upper_name(std::string s) { return util::upper_cp850(util::trim(s)); }

// Runs one lookup list; the value chosen or "" on Esc.
std::string run_lookup(const LookupList& l) {
  // The table is opened only when it is not open and closed again only then; if opening fails, ""
  // is returned with nothing changed.
  bool opened_here = store::slot(l.table) == nullptr;
  int previous = store::selected();
  if (opened_here && !store::ABERTURA(l.table)) return "";
  store::Table& t = store::area(l.table);
  // The table's order is saved and restored so the caller's order is kept; the list starts at the
  // top.
  int order = t.order();
  t.set_order(l.order);
  t.go_top();
  ListOptions o;
  o.top = 3;
  o.left = 1;
  // The window holds l.rows rows plus its frame, e.g. rows 10 gives bottom 14.
  o.bottom = 3 + l.rows + 1;
  o.right = 78;
  o.title = l.title;
  o.footers = l.footers;
  o.on_key = l.on_key;
  o.filter = l.filter;
  o.slot = l.table;
  std::string value;
  // A value is taken only when a record was chosen and the table is not at eof; on_choose runs
  // after the value is read.
  if (HBROWSE(t, l.columns, o) == ListEnd::Chosen && !t.eof()) {
    value = l.value ? l.value(t) : "";
    if (l.on_choose) l.on_choose(t);
  }
  t.set_order(order);
  if (opened_here) store::close_slot(l.table);
  store::select(previous);
  return value;
}

}  // namespace

void add_lookup(const std::vector<std::string>& fields, LookupList list) {
  for (const auto& f : fields) lookups()[upper_name(f)] = list;
}

bool has_lookup(const std::string& field) {
  add_built_in_lookups();
  return lookups().count(upper_name(field)) > 0;
}

LookupSettings& lookup_settings() {
  static LookupSettings s;
  return s;
}

std::string ENTER() { return g_entered; }

std::string GERAL(int mode, const std::string& field) {
  auto& s = lookup_settings();
  // While a lookup runs, a nested GERAL returns "" at once; Done clears PROG on every exit, early
  // returns included.
  if (s.PROG) return "";
  add_built_in_lookups();
  s.PROG = true;
  struct Done {
    ~Done() { lookup_settings().PROG = false; }
  } done;
  g_entered.clear();
  if (mode == 1) {
    // Mode 1 shows the register list instead, and the value is the prompt's CPF when
    // register_list(0) returns true.
    if (register_list(0)) g_entered = prompt_cpf();
  } else {
    // Mode 2 always gives the status list; otherwise QUALHLP, when set, takes the place of the
    // field name.
    std::string name = mode == 2 ? "M->ESTATUS" : !s.QUALHLP.empty() ? s.QUALHLP : field;
    auto it = lookups().find(upper_name(name));
    if (it == lookups().end()) return "";
    g_entered = run_lookup(it->second);
  }
  // The value is pasted only when it is non-empty and a field is being edited.
  if (!g_entered.empty() && shell::current_field()) shell::paste_into_current_field(g_entered);
  return g_entered;
}

int GERAL2() {
  add_built_in_lookups();
  // GERAL2 neither sets PROG nor pastes; Esc or a blank code gives -1, otherwise the code's
  // integer, e.g. " 3" gives 3.
  std::string chosen = run_lookup(lookups()[upper_name("M->ESTATUS")]);
  g_entered = chosen;
  if (util::trim(chosen).empty()) return -1;
  return static_cast<int>(util::Decimal::from_field(chosen).to_int());
}

}  // namespace registry
