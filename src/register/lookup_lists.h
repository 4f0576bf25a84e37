#pragma once
// Lookup lists: for the entry field being edited, the table of its possible values as a
// list; Enter puts the chosen value into the field (and into the other fields the list
// names), Esc leaves the field as it was.
//
//   registry::LookupList occupations;
//   occupations.table = 58;
//   occupations.columns = {registry::field_column("Cód", "CDPRO", ""), ...};
//   occupations.value = [](store::Table& t) { return t.get_text("CDPRO"); };
//   registry::add_lookup({"M->CDPRO", "M->OCUPACAO"}, occupations);
//   ...
//   std::string chosen = registry::GERAL(0, "M->CDPRO");  // "" when Esc
#include <functional>
#include <string>
#include <vector>

#include "shell/screen/list_browse.h"

namespace registry {

struct LookupList {
  int table = 0;   // opened by number when not open (and closed again)
  int order = 1;   // order the list runs in
  std::string title = "F1- Ordena pelo nome Nro F2 - Ordena pelo N\xA3mero";
  int rows = 14;   // height of the list
  std::vector<ListColumn> columns;
  bool footers = false;
  // The value put into the field being edited.
  std::function<std::string(store::Table&)> value;
  // Other effects of the choice (other fields, settings).
  std::function<void(store::Table&)> on_choose;
  KeyHandler on_key;
  std::function<bool(store::Table&)> filter;
};

// The list of the fields named (as QUALHLP names them, e.g. "M->ESTATUS"); it replaces
// the list those fields had. Built in: the status list, the folder list and the code
// tables (occupations, natures of occupation, countries, embassies, dependant
// relationships, debt and payment codes, street types, banks, accounts), each giving its
// code; the register list is GERAL(1).
void add_lookup(const std::vector<std::string>& fields, LookupList list);
bool has_lookup(const std::string& field);

// Settings shared with the entry engine.
struct LookupSettings {
  std::string QUALHLP;  // the field whose list is shown (empty: the field being edited)
  bool PROG = false;    // a list is being shown
};
LookupSettings& lookup_settings();

// GERAL: mode 0 the list of QUALHLP (or of `field`); 1 from a CPF or name field (the
// register list); 2 the status list. Returns ENTER(): the value put into the field, or ""
// (Esc, no list, or a list already open). The table that was selected is selected again.
std::string GERAL(int mode, const std::string& field = "");
// GERAL2: the status list; the code chosen, or -1 on Esc.
int GERAL2();
// ENTER: the value the last list put into its field ("" when it was left with Esc).
std::string ENTER();

}  // namespace registry
