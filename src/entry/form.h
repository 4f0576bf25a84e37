#pragma once
// Forms: a screen's entry fields over declaration variables, described as data.
//
//   const entry::FormDesc kDeparture{
//       .screen = 5,
//       .fields = {
//           {.variable = "DATASAIDA", .row = 3, .col = 30, .picture = "@D",
//            .label = "Data da saída definitiva", .check = check_departure_date},
//           {.variable = "I13_01", .row = 5, .col = 30, .picture = "@Ez 999,999,999.99",
//            .label = "Rendimentos", .check = recompute_screen},
//       }};
//   int key = entry::run_form(context, kDeparture);
//
// Positions are offsets from the screen origin (ALJ/ACJ of the screen). The form is read
// with the movement keys Enter/Down (next field), Up (previous field) and the ending keys
// PgDn, PgUp, Ctrl-W, Esc, passing the last field forwards, and the screen keys. The key
// that ended it goes into ULTTECLA.
#include <functional>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "entry/field_edit.h"

namespace entry {

struct FormField {
  std::string variable{};        // the declaration variable the field edits
  int row = 0, col = 0;        // offsets from the screen origin
  std::string picture{};
  std::string label{};           // shown before the field, one blank apart (empty: none)
  // Run when the user leaves the field forwards or backwards (the new value is already in
  // the variable); false keeps the cursor in the field. It explains a refusal itself.
  std::function<bool(EntryContext&)> check{};
  // Run before the field is entered; false skips it.
  std::function<bool(EntryContext&)> enable{};
  // The lookup list of the field (the lookup key); it may change the value.
  std::function<void(EntryContext&, EditValue&)> lookup{};
  std::string hint{};            // footer hint while the field is current (empty: unchanged)
};

struct FormDesc {
  int screen = 0;              // whose origin the positions count from
  std::vector<FormField> fields{};
};

// The field's variable as an editable value, and back.
EditValue variable_value(const EntryContext& context, const std::string& variable);
void store_value(EntryContext& context, const std::string& variable, const EditValue& value);

// Draws the labels and the values of the form.
void draw_form(EntryContext& context, const FormDesc& form);
// Reads the form from field `start`; returns the key that ended it (also in ULTTECLA).
int run_form(EntryContext& context, const FormDesc& form, std::size_t start = 0);

}  // namespace entry
