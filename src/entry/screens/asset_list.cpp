/*
 * Describes the two lists of screen 51: assets and rights, and debts and liens, with their
 * columns, per-column checks and footer totals. The checks put group and code into two-digit form
 * and validate the marks. Filling the code opens the asset detail window, and typing a first
 * base-year value offers the income entry. The assets list's extra keys reach the registers, the
 * property window and the parcels. After any change the visible items are renumbered 1, 2, 3 in
 * line order and the totals recomputed. Column headings follow the declaration kind, read from
 * `DECFINAL` and `DECSAIDA`.
 */
#include "entry/screens/asset_list.h"

#include <algorithm>

#include "declaration/row_source.h"
#include "entry/screens/asset_detail.h"
#include "entry/screens/asset_income.h"
#include "entry/screens/asset_parcels.h"
#include "entry/screens/auxiliary_registers.h"
#include "entry/screens/code_lookup.h"
#include "entry/screens/list_rows.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "platform/keys.h"
#include "tax/patrimony.h"
#include "util/codepage.h"

namespace entry::screens {
namespace {

using util::Decimal;

const decl::Text kDECFINAL{"DECFINAL"};
const decl::Text kDECSAIDA{"DECSAIDA"};

// Returns -1 for a blank or any non-digit character, so `valid_group` rejects it. "7" and "07"
// both give 7; "7a" gives -1.
int as_number(const std::string& s) {
  const std::string t = trimmed(s);
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  return std::stoi(t);
}
// Groups 1 to 8 and 99, the same set `asset_groups` lists.
bool valid_group(int group) { return (group >= 1 && group <= 8) || group == 99; }
// 7 becomes "07"; 12 stays "12".
std::string two_digits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// A valid group is stored as two digits and its name shown. An invalid one lists every group and
// blanks the cell. True is returned in both cases, so the blank is what gets stored.
bool check_group(CellEdit& edit) {
  const int group = as_number(edit.value.text);
  if (valid_group(group)) {
    edit.value.text = two_digits(group);
    shell::AVISOSN(group_name(group), 0, {}, "Grupo");
    return true;
  }
  std::vector<std::string> lines{u8"Grupo não existe. Confira!"_cp};
  for (const std::string& g : asset_groups()) lines.push_back(g);
  shell::AVISOSN(lines, 0);
  edit.value.text.assign(2, ' ');
  return true;  // stored blank
}

// The code needs a valid group already on the row. On the new row the group counts as blank, so
// the code is refused there.
bool check_code(CellEdit& edit) {
  const std::string group_text = edit.on_new_row ? "" : trimmed(edit.browse.table().get_text("GRPO"));
  if (group_text.empty() || !valid_group(as_number(group_text))) {
    shell::AVISOSN(std::string(group_text.empty() ? "Preencha " : "Corrija ") + "antes o Grupo na coluna anterior!", 8);
    return false;
  }
  const int code = as_number(edit.value.text);
  if (code >= 0) edit.value.text = two_digits(code);
  // The code is checked against the list of the row's group, then written to `CODB` under the
  // row's lock before the detail window opens, because that window works from the stored row.
  TES_COD(edit.browse.context(), CodeList::kAssets, edit.value, group_text);
  // The detail window works on the row: the code goes in first.
  const std::uint32_t recno = edit.browse.current_recno();
  change_row(kAssetsSlot, recno, [&](store::Table& t) { t.put_text("CODB", edit.value.text); });
  VEJA_IMOV(edit.browse.context(), recno);
  // The browse table is put back on the row after the window.
  edit.browse.table().go_to(recno);
  return true;
}

// A base-year value typed where there was none: the income of the asset is offered.
bool check_base_value(CellEdit& edit) {
  // A new row never triggers the income prompt.
  if (edit.on_new_row) return true;
  const Decimal before = Decimal::from_field(edit.browse.table().get_decimal("I7_4"));
  // The row still holds the value from before this edit; zero or 0.01 counts as no value yet, so
  // only such a row gets the prompt.
  if (before.is_zero() || before == Decimal::from_field("0.01")) {
    const std::uint32_t recno = edit.browse.current_recno();
    LANCA_REND(edit.browse.context(), recno);
    edit.browse.table().go_to(recno);
  }
  return true;
}

// Only blank, P, S or N are kept; anything else is explained and replaced by a blank.
bool check_mark(CellEdit& edit) {
  const std::string v = trimmed(edit.value.text);
  if (v.empty() || v == "P" || v == "S" || v == "N") return true;
  shell::AVISOSN(std::vector<std::string>{"Marque nessa coluna com:", "Letra S dados totalmente preenchidos ",
                  "Letra P dados parcialmente preenchidos ", "Letra N nada foi preenchido"},
                 0);
  edit.value.text = " ";
  return true;
}

// "S" asks for the country code in the next column; any other non-blank value is explained and
// replaced by a blank.
bool check_abroad(CellEdit& edit) {
  const std::string v = trimmed(edit.value.text);
  if (v.empty()) return true;
  if (v == "S") {
    shell::AVISOSN(u8"Informe no Campo ao lado o Código do País"_cp, 0);
    return true;
  }
  shell::AVISOSN(std::vector<std::string>{u8"Marque com a letra S(sim) se o bem está no exterior"_cp, u8"ou deixe em branco se está no Brasil.             "_cp}, 0);
  edit.value.text = " ";
  return true;
}

bool check_country(CellEdit& edit) {
  // A blank country is not looked up.
  if (!trimmed(edit.value.text).empty()) TES_COD(edit.browse.context(), CodeList::kCountries, edit.value);
  return true;
}

bool check_debt_code(CellEdit& edit) {
  TES_COD(edit.browse.context(), CodeList::kDebts, edit.value);
  return true;
}

// Items 1, 2, 3 ... in the order of the lines.
void number_items(int slot, const char* line, const char* item) {
  store::Table* t = store::slot(slot);
  if (t == nullptr) return;
  std::vector<std::pair<double, std::uint32_t>> rows;
  for (std::uint32_t r : live_rows(slot)) {
    t->go_to(r);
    rows.emplace_back(t->get_number(line), r);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  int n = 0;
  for (const auto& [order, r] : rows) {
    ++n;
    t->go_to(r);
    if (static_cast<int>(t->get_number(item)) != n)
      change_row(slot, r, [&](store::Table& row) { row.put_number(item, n); });
  }
}

// The assets list's own keys: the descriptions register (Ctrl-Enter, Alt-F5), Alt-Q the
// property's details shown, Alt-P its parcels.
bool asset_keys(Browse& browse, int key) {
  namespace k = platform::keys;
  // The register keys come first. Alt-Q and Alt-P are then consumed, even on the append row (recno
  // 0), where they do nothing.
  if (description_register_keys(browse, key)) return true;
  if (key != k::alt_letter('Q') && key != k::alt_letter('P')) return false;
  const std::uint32_t recno = browse.current_recno();
  if (recno == 0) return true;
  if (key == k::alt_letter('Q')) show_property(browse.context(), recno);
  else asset_parcels(browse.context(), recno);
  // The list's table is put back on the row after the window.
  browse.table().go_to(recno);
  return true;
}

// The year's last two digits come from `CANOANTES` in the shell globals.
std::string previous_heading() { return "Em 31/12/20" + shell::G().CANOANTES; }
// An estate's final declaration titles the column with a transfer value, or for debts a sharing
// date. A departure titles it with the non-residence date. Otherwise it is the year end of
// `CANOANTER`.
std::string base_heading(const decl::Variables& vars, bool debts) {
  if (vars[kDECFINAL] == "S") return debts ? " Data Partilha" : " Val. Transf. ";
  if (vars[kDECSAIDA] == "S") return u8"Dt.Não Resid."_cp;
  return "Em 31/12/20" + shell::G().CANOANTER;
}
std::string asset_previous_heading(const decl::Variables& vars) {
  return vars[kDECFINAL] == "S" ? " Data Partilha" : previous_heading();
}

}  // namespace

// Built once. `group_name` finds an entry by its "NN - " prefix, so each entry must start that
// way.
const std::vector<std::string>& asset_groups() {
  static const std::vector<std::string> kGroups{
      u8"01 - Bens Imóveis"_cp, u8"02 - Bens Móveis"_cp, u8"03 - Participações Societárias"_cp,
      u8"04 - Aplicações e Investimentos"_cp, u8"05 - Créditos"_cp, u8"06 - Depósito à Vista e Numerário"_cp,
      "07 - Fundos", "08 - Criptoativos", "99 - Outros Bens e Direitos"};
  return kGroups;
}

// `group_name(4)` looks for "04 - " and finds the investments entry. 99 looks for "99 - ". A group
// such as 9 matches nothing and gives "".
std::string group_name(int group) {
  const std::string prefix = two_digits(group) + " - ";
  for (const std::string& g : asset_groups())
    if (g.rfind(prefix, 0) == 0) return g;
  return "";
}

// Renumbering comes before `FI7_T`, which recomputes the totals from the work-copy rows.
void after_asset_change(EntryContext& context) {
  number_items(kAssetsSlot, "I7_0", "I7_1");
  decl::WorkCopyRows rows;
  tax::FI7_T(context.vars(), rows);
}

void after_debt_change(EntryContext& context) {
  number_items(kDebtsSlot, "I8_0", "I8_1");
  decl::WorkCopyRows rows;
  tax::FI8_T(context.vars(), rows);
}

// The list is ordered by the line number `I7_0`. The item column is frozen, and the three value
// columns show their totals in the footer.
BrowseDesc assets_list(const decl::Variables& vars) {
  const std::string value_picture = "@EZ 9999,999,999.99";
  return BrowseDesc{
      .number = 5,
      .table = kAssetsSlot,
      .columns =
          {{.heading = "Item", .field = "I7_1", .picture = "@Ez 999", .read_only = true},
           {.heading = u8"Discriminação, data aquisição ou venda "_cp, .field = "I7_2", .picture = "@S72", .width = 39},
           {.heading = asset_previous_heading(vars), .field = "I7_3", .picture = value_picture,
            .footing = [](Browse& b) { return column_total(b, "I7_3"); }},
           {.heading = base_heading(vars, false), .field = "I7_4", .picture = value_picture, .check = check_base_value,
            .footing = [](Browse& b) { return column_total(b, "I7_4"); }},
           {.heading = "Gr", .field = "GRPO", .picture = "@ 99", .check = check_group},
           {.heading = "Cod", .field = "CODB", .picture = "@ 99", .check = check_code},
           {.heading = "OK", .field = "JA_FEZ", .picture = "@!", .check = check_mark},
           {.heading = "Ext.", .field = "I7_7", .picture = "@!", .check = check_abroad},
           {.heading = u8"País"_cp, .field = "I7_8", .picture = "@s3", .check = check_country},
           {.heading = "Linha", .field = "I7_0", .picture = "@Z 9999", .read_only = true},
           {.heading = "20" + shell::G().CANOANTES + " Original", .field = "I7_9", .picture = value_picture,
            .footing = [](Browse& b) { return column_total(b, "I7_9"); }},
           {.heading = "Cod.antigo", .field = "I7_5", .picture = "@Z 999"}},
      .frozen = 1,
      .last_editable = 7,
      .order_field = "I7_0",
      .insert = InsertRule::kAfterNumbered,
      .footer_hint = 3,
      .keys = asset_keys,
      .after_change = [](Browse& b) { after_asset_change(b.context()); },
  };
}

// Same layout rules as the assets list; the debt code is checked against the debts code list, with
// no other column checks.
BrowseDesc debts_list(const decl::Variables& vars) {
  const std::string value_picture = "@EZ 9999,999,999.99";
  return BrowseDesc{
      .number = 6,
      .table = kDebtsSlot,
      .columns = {{.heading = "Item", .field = "I8_1", .picture = "@Ez 999", .read_only = true},
                  {.heading = u8" Discriminação                         "_cp, .field = "I8_2", .picture = "@S73", .width = 39},
                  {.heading = previous_heading() + " ", .field = "I8_3", .picture = value_picture,
                   .footing = [](Browse& b) { return column_total(b, "I8_3"); }},
                  {.heading = base_heading(vars, true), .field = "I8_4", .picture = value_picture,
                   .footing = [](Browse& b) { return column_total(b, "I8_4"); }},
                  {.heading = "Pago em 20" + shell::G().CANOANTER, .field = "I8_7", .picture = value_picture,
                   .footing = [](Browse& b) { return column_total(b, "I8_7"); }},
                  {.heading = "Cod.", .field = "I8_5", .picture = "@Z 99", .check = check_debt_code},
                  {.heading = "Linha", .field = "I8_0", .picture = "@Z 9999", .read_only = true},
                  {.heading = "20" + shell::G().CANOANTES + " original", .field = "I8_6", .picture = value_picture,
                   .footing = [](Browse& b) { return column_total(b, "I8_6"); }}},
      .frozen = 1,
      .last_editable = 5,
      .order_field = "I8_0",
      .insert = InsertRule::kAfterNumbered,
      .footer_hint = 5,
      .after_change = [](Browse& b) { after_debt_change(b.context()); },
  };
}

}  // namespace entry::screens
