#pragma once
// The code tables the lists of screens 4 and 5 look their codes up in (`TES_COD`): a code
// in the table shows its description in a box captioned "Descrição"; a code that is not
// there opens the table to pick from (Enter takes the highlighted code, Esc leaves the
// value as typed). A lookup never keeps the cursor in the cell.
#include <optional>
#include <string>

#include "entry/browse.h"
#include "entry/entry_context.h"

namespace entry::screens {

enum class CodeList {
  kDependants,  // "CODEPEN"
  kPayments,    // "DESPESA"
  kAssets,      // "CODBENS", group + code
  kDebts,       // "CODDIVI"
  kCountries,   // "TABPAIS"
};

// The description of a code ("" when the table does not hold it); for assets `code` is the
// group followed by the code ("0111").
std::optional<std::string> code_description(CodeList list, const std::string& code);
// The detail kind (`TIPO`) of an asset code, -1 when the table does not hold it.
int asset_detail_kind(const std::string& group, const std::string& code);

// `TES_COD`: true when the value (typed or picked) is in the table. For assets `group`
// narrows the list to the group's codes.
bool TES_COD(EntryContext& context, CodeList list, EditValue& value, const std::string& group = "");

// The table opened to pick from: the code picked, nothing after Esc.
std::optional<std::string> pick_code(EntryContext& context, CodeList list, const std::string& group = "");

}  // namespace entry::screens
