#pragma once
// One value edited on screen through its picture: the editor under every entry field,
// browse cell and grid cell of the entry screens.
//
// Texts edit in place (a template's literals are shown and skipped, "@R" keeps them out of
// the value, "@S n" scrolls in n columns, "!" and "@!" give upper case); numbers are typed
// as on a calculator (the first key clears the field, "," or "." starts the decimals) and
// are refused with a message when they do not fit the field or its picture; dates are typed
// as "dd/mm/yyyy" and a date that does not exist is refused. A refused value keeps the
// cursor in the field.
//
// Keys that end the edit: Enter, Up, Down, PgUp, PgDn, Ctrl-W, Esc (the value is left as it
// was), a character typed past the end (it is the ending key), mouse clicks, and with
// `leave_at_edges` Left/Right past the first/last position. Keys bound to actions run them;
// a screen key that ends the screen ends the edit with the value kept (a value its picture
// refuses cancels the screen key instead). Alt-S opens the calculator on the field and the
// lookup key (Ctrl-F1) the field's lookup list.
#include <cstdint>
#include <functional>
#include <string>

#include "util/decimal.h"

namespace entry {

constexpr int kLookupKey = -20;  // Ctrl-F1

struct EditValue {
  char type = 'C';          // C text, N number, D date, L logical
  std::string text{};       // C: the value, `length` wide; D: "YYYYMMDD" or "" when blank
  util::Decimal number{};   // N
  bool logical = false;     // L
  int length = 0;           // C: stored width; N: the field's width (0: no limit but the picture)
  int decimals = 0;         // N: the field's decimals
};

// The value as shown through the picture when it is not being edited.
std::string shown_value(const EditValue& value, const std::string& picture);
// Cells the value takes on screen.
int shown_width(const EditValue& value, const std::string& picture);

struct EditOptions {
  int row = 0, col = 0;
  std::string picture{};
  int first_key = 0;            // a key typed on the cell that starts the edit
  bool leave_at_edges = false;  // browse and grid cells
  std::uint8_t colour = 0;      // 0: the entry colour of the settings
  std::function<void(EditValue&)> lookup{};  // the lookup list of the field (may change the value)
};

struct EditResult {
  int key = 0;              // the key that ended the edit
  bool changed = false;     // the value was confirmed with a change
  bool by_screen_key = false;  // a screen key (or leaving the declaration) ended it
};

// Edits `value` at (row, col). Esc leaves it untouched.
EditResult edit_value(EditValue& value, const EditOptions& options);

// Whether a number fits the field and the picture (no asterisks when shown or stored).
bool number_fits(util::Decimal number, int length, int decimals, const std::string& picture);

}  // namespace entry
