/*
 * Looks codes up in the reference tables behind each CodeList and, when a code is not found, opens
 * a browse of that table to pick one. table_of maps a list to its slot, its code and description
 * fields and whether codes are stored as numbers. code_description and asset_detail_kind scan
 * reference_rows for the first row that matches under same_code. TES_COD tries code_description
 * first, then pick_code, and writes a picked code back into the EditValue. pick_code sets
 * nav.SO_MOS to 1 around the MOSTRA call and restores it afterwards; its Enter handler ends the
 * browse by queuing Esc.
 */
#include "entry/screens/code_lookup.h"

#include <cctype>

#include "entry/screens/list_rows.h"
#include "entry/screens/pick_list.h"
#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

// Where one CodeList lives: the table slot, the field names for code and description, and whether
// the code field is read as a number (formatted with to_string by code_text) or as trimmed text.
struct ListTable {
  int slot;
  const char* code_field;
  const char* description_field;
  bool numeric;
};

ListTable table_of(CodeList list) {
  switch (list) {
    case CodeList::kDependants: return {47, "CODDEP", "DESCRICAO", true};
    case CodeList::kPayments: return {49, "CODDES", "DESCRICAO", true};
    case CodeList::kAssets: return {46, "GRUBEM", "DESCRICAO", false};
    case CodeList::kDebts: return {48, "CODDIV", "DESCRICAO", true};
    case CodeList::kCountries: return {60, "CODPAIS", "NOMEPAIS", false};
  }
  // Fallback for a value that matches none of the cases: slot 0 and empty field names.
  return {0, "", "", false};
}

bool all_digits(const std::string& s) {
  // An empty string does not count as digits, so same_code compares it as text.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Codes compare as numbers when both are digits ("013" and "13" are one country).
bool same_code(const std::string& a, const std::string& b) {
  const std::string x = trimmed(a), y = trimmed(b);
  // Both sides are trimmed first, so " 7" equals "7". A mixed pair such as "07" and "A7" falls
  // through to exact text comparison.
  if (all_digits(x) && all_digits(y)) return std::stol(x) == std::stol(y);
  return x == y;
}

std::string code_text(const store::Table& t, const ListTable& table) {
  // Numeric codes lose their leading zeros here: a stored 7 comes back as "7".
  return table.numeric ? std::to_string(static_cast<long>(t.get_number(table.code_field)))
                       : trimmed(t.get_text(table.code_field));
}

store::Table* open_list(const ListTable& table) {
  store::Table* t = store::slot(table.slot);
  // Opens the slot with ABERTURA only when it is not open yet, then reads the slot again. The
  // result is nullptr when opening fails.
  if (t == nullptr && store::ABERTURA(table.slot)) t = store::slot(table.slot);
  return t;
}

std::string value_text(const EditValue& value) {
  // A numeric edit value becomes the text of its to_int() so that same_code can compare it with
  // table codes.
  if (value.type == 'N') return std::to_string(value.number.to_int());
  return value.text;
}

}  // namespace

std::optional<std::string> code_description(CodeList list, const std::string& code) {
  const ListTable table = table_of(list);
  // Linear scan in which the first matching row wins. row[1] is the description field because of
  // the order of the requested fields.
  for (const ReferenceRow& row : reference_rows(table.slot, {table.code_field, table.description_field}))
    if (same_code(row[0], code)) return row[1];
  return std::nullopt;
}

int asset_detail_kind(const std::string& group, const std::string& code) {
  // The group column and the code column must both match. A TIPO that is not all digits, including
  // an empty one, gives 0, and -1 is kept for "no matching row".
  for (const ReferenceRow& row : reference_rows(table_of(CodeList::kAssets).slot, {"GRUPO", "CODIGO", "TIPO"}))
    if (same_code(row[0], group) && same_code(row[1], code)) return all_digits(row[2]) ? std::stoi(row[2]) : 0;
  return -1;
}

std::optional<std::string> pick_code(EntryContext& context, CodeList list, const std::string& group) {
  const ListTable table = table_of(list);
  // Without the table there is nothing to browse, so the caller gets the same result as after Esc.
  if (open_list(table) == nullptr) return std::nullopt;
  std::optional<std::string> picked;
  // For assets the browse shows and returns the CODIGO column rather than the list's code field,
  // and in_view narrows the rows to the group when one is given.
  const bool assets = list == CodeList::kAssets;
  BrowseDesc description{
      .number = 0,
      .table = table.slot,
      .columns = {{.heading = u8"Cód"_cp, .field = assets ? "CODIGO" : table.code_field, .read_only = true},
                  {.heading = u8"Descrição"_cp, .field = table.description_field, .picture = "@S60", .read_only = true}},
      .in_view = [assets, group](const store::Table& t) { return !assets || group.empty() || same_code(t.get_text("GRUPO"), group); },
      .can_append = false,
      .can_delete = false,
      .insert = InsertRule::kNone,
      .keys = [&](Browse& browse, int key) {
        // Any key other than Enter is left to the browse's own handling.
        if (key != k::kEnter) return false;
        // On the phantom row nothing is picked, but the browse is still ended.
        if (!browse.on_phantom()) {
          // Moves the table to the highlighted record before its code is read.
          browse.table().go_to(browse.current_recno());
          picked = assets ? trimmed(browse.table().get_text("CODIGO")) : code_text(browse.table(), table);
        }
        // Queues Esc so the browse ends after the pick; returning true marks Enter as handled.
        shell::console().push_key(k::kEsc);
        return true;
      },
  };
  auto& nav = context.nav();
  // SO_MOS is saved and put back after MOSTRA, so the caller's setting survives the browse.
  const int shown = nav.SO_MOS;
  nav.SO_MOS = 1;
  MOSTRA(context, 4, 3, 21, 76, 2, description);
  nav.SO_MOS = shown;
  return picked;
}

bool TES_COD(EntryContext& context, CodeList list, EditValue& value, const std::string& group) {
  const std::string typed = value_text(value);
  // Asset codes are looked up with the group in front: group "02" and typed "05" look up "0205".
  const std::string key = list == CodeList::kAssets ? group + typed : typed;
  if (auto description = code_description(list, key)) {
    // A code the table holds is accepted as it was typed; its description is only shown.
    shell::AVISOSN(*description, 0, {}, u8"Descrição"_cp);
    return true;
  }
  std::optional<std::string> picked = pick_code(context, list, group);
  if (!picked) return false;  // the value stays as typed
  if (value.type == 'N') {
    // The picked text is parsed with stol into the decimal value.
    value.number = util::Decimal(std::stol(*picked));
  } else {
    std::string text = *picked;
    // Codes from lists other than countries are left-padded to two characters, so "7" becomes
    // "07".
    if (list != CodeList::kCountries && text.size() < 2) text.insert(0, 2 - text.size(), '0');
    // The text is then right-padded with spaces to the field length and never cut. With length 4,
    // "07" becomes "07  "; a code longer than the field keeps its full size.
    text.resize(static_cast<std::size_t>(std::max<int>(value.length, static_cast<int>(text.size()))), ' ');
    value.text = text;
  }
  return true;
}

}  // namespace entry::screens
