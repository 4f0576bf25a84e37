#pragma once
// A detail window over the fields of one row of a work copy: labels and values drawn in
// text window 2, the fields read one after another (Enter or Down forwards, Up back) and
// the round repeated until Esc. The row stays locked while the window is open and every
// accepted value is written into it at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "entry/field_edit.h"
#include "store/table.h"

namespace entry::screens {

struct RowField {
  std::string field{};
  std::string label{};
  std::string picture{};
  // Sees (and may change) the new value; false keeps the cursor in the field.
  std::function<bool(store::Table&, EditValue&)> check{};
  bool required = false;  // the check runs even when the value was not changed
  // Whether the field is asked now (the row holds the values typed so far).
  std::function<bool(const store::Table&)> enable{};
  // A question of the window whose one-letter answer is kept here, not in the row
  // (`field` is then only a name).
  std::shared_ptr<std::string> answer{};
};

struct RowForm {
  std::string title{};
  std::vector<RowField> fields{};
};

// Runs the window over record `recno` of the work copy in `slot`; false when the row
// could not be locked.
bool run_row_form(EntryContext& context, int slot, std::uint32_t recno, const RowForm& form);
// The same window only shown: it closes at the next key and nothing can be changed.
void show_row_form(int slot, std::uint32_t recno, const RowForm& form);

}  // namespace entry::screens
