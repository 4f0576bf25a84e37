/*
 * Runs and shows a detail window over one row of a table. run_row_form moves to the record,
 * selects the slot, locks the row and opens text window 2, sized to the number of fields. It then
 * walks the fields, redrawing the whole form before each edit and writing each accepted value into
 * the row through put_value. A field can keep its answer in a shared string instead of the row,
 * and `enable` can hide it for this row. When the walk ends, the row is committed and unlocked and
 * the window is closed. show_row_form draws the same window without locking and waits for one key.
 */
#include "entry/screens/row_form.h"

#include <algorithm>

#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

// The window spans columns 4 to 75 from row 3; the title goes on row 4 and field i on row 5 + i.
constexpr int kTop = 3, kLeft = 4, kRight = 75;
constexpr int kWindow = 2;

// An answer field is shown as a one-character text. A row field takes its type, length and
// decimals from the table's field descriptor, and any type other than N, D or L is edited as text.
EditValue value_of(const store::Table& t, const RowField& f) {
  if (f.answer) return EditValue{.type = 'C', .text = *f.answer, .length = 1};
  const std::string& field = f.field;
  EditValue v;
  const int index = t.field_index(field);
  const auto& desc = t.fields()[static_cast<std::size_t>(index)];
  v.type = desc.type == 'N' ? 'N' : desc.type == 'D' ? 'D' : desc.type == 'L' ? 'L' : 'C';
  v.length = desc.length;
  v.decimals = desc.decimals;
  switch (v.type) {
    case 'N': v.number = util::Decimal::from_field(t.get_decimal(index)); break;
    case 'D': v.text = t.get_date(index); break;
    case 'L': v.logical = t.get_logical(index); break;
    default: v.text = t.get_text(index);
  }
  return v;
}

// Numbers are stored rounded to the field's decimals, so a field with 2 decimals gets 12.345 as
// fixed(2).
void put_value(store::Table& t, const RowField& f, const EditValue& v) {
  if (f.answer) {
    *f.answer = v.text;
    return;
  }
  const int index = t.field_index(f.field);
  switch (v.type) {
    case 'N': t.put_decimal(index, v.number.fixed(v.decimals)); break;
    case 'D': t.put_date(index, v.text); break;
    case 'L': t.put_logical(index, v.logical); break;
    default: t.put_text(index, v.text);
  }
}

// Values start one column after the longest label. With labels up to 10 characters, value_col is 4
// + 2 + 10 + 1 = 17.
int label_width(const RowForm& form) {
  std::size_t w = 0;
  for (const RowField& f : form.fields) w = std::max(w, f.label.size());
  return static_cast<int>(w);
}

// The frame row, the title row, one row per field and the closing frame row. For 5 fields the
// bottom is 3 + 3 + 5 = 11; it never goes past row 23.
int window_bottom(const RowForm& form) { return std::min(23, kTop + 3 + static_cast<int>(form.fields.size())); }

void draw(const RowForm& form, const store::Table& t) {
  auto& screen = shell::console().screen();
  const std::uint8_t colour = shell::attribute_of(shell::G().COR_1_CLI);
  const int value_col = kLeft + 2 + label_width(form) + 1;
  // The window's frame leaves its inside as it was: the list under it must not show through.
  screen.fill(platform::Rect{kTop + 1, kLeft + 1, window_bottom(form) - 1, kRight - 1}, ' ', colour);
  if (!form.title.empty()) screen.write(kTop + 1, kLeft + 2, form.title.substr(0, kRight - kLeft - 3), colour);
  int row = kTop + 2;
  for (const RowField& f : form.fields) {
    if (!f.enable || f.enable(t)) {
      screen.write(row, kLeft + 2, f.label, colour);
      // A hidden field leaves its row blank but still takes it, so field i always sits on row kTop
      // + 2 + i, as the editing loop expects.
      std::string shown = shown_value(value_of(t, f), f.picture);
      // The value is cut at the right border. With value_col 17, at most 75 - 17 = 58 characters
      // are shown.
      shown.resize(std::min<std::size_t>(shown.size(), static_cast<std::size_t>(std::max(0, kRight - value_col))));
      screen.write(row, value_col, shown, colour);
    }
    ++row;
  }
  shell::console().present();
}

void open_window(const RowForm& form) {
  const auto& g = shell::G();
  shell::REDEFJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop, kLeft, window_bottom(form), kRight, 2);
  shell::ABREJAN(kWindow);
}

}  // namespace

// Returns false, with nothing opened or changed, when the slot is empty, the form has no fields or
// the lock fails.
bool run_row_form(EntryContext& context, int slot, std::uint32_t recno, const RowForm& form) {
  store::Table* t = store::slot(slot);
  if (t == nullptr || form.fields.empty()) return false;
  t->go_to(recno);
  // The lock call names no table, so the slot is made the selected one just before it.
  store::select(slot);
  if (!store::REC_LOCK(5)) return false;
  open_window(form);
  const int count = static_cast<int>(form.fields.size());
  const int value_col = kLeft + 2 + label_width(form) + 1;
  auto enabled = [&](int i) {
    const RowField& f = form.fields[static_cast<std::size_t>(i)];
    return !f.enable || f.enable(*t);
  };
  // `skipped` counts hidden fields in a row; it is reset at each shown field. With 3 fields all
  // hidden, the skips go 1, 2, 3, then the wrap to field 0 makes 4 > 3 and the loop stops instead
  // of spinning.
  int i = 0, skipped = 0;
  while (!context.leaving() && skipped <= count) {
    // Moving past the last field goes back to the first, and Up on the first goes to the last.
    if (i >= count) i = 0;  // the round starts again until Esc
    if (i < 0) i = count - 1;
    if (!enabled(i)) {
      ++i;
      ++skipped;
      continue;
    }
    skipped = 0;
    draw(form, *t);
    const RowField& f = form.fields[static_cast<std::size_t>(i)];
    EditValue value = value_of(*t, f);
    EditOptions options;
    options.row = kTop + 2 + i;
    options.col = value_col;
    options.picture = f.picture;
    EditResult r = edit_value(value, options);
    // A field typed to its last position ends with that character and moves on.
    const bool typed_through = r.key >= 32 && r.key < 256;
    // Esc, a screen-switching key and any key other than a typed character, Enter, Down, Up, PgDn
    // or PgUp all end the form. The row is still committed after the loop.
    if (r.key == k::kEsc || r.by_screen_key ||
        (!typed_through && r.key != k::kEnter && r.key != k::kDown && r.key != k::kUp && r.key != k::kPgDn &&
         r.key != k::kPgUp))
      break;
    // A failed check `continue`s without moving i, so the same field is edited again. A required
    // field is checked and stored even when untouched.
    if (r.changed || f.required) {
      if (f.check && !f.check(*t, value)) continue;
      put_value(*t, f, value);
    }
    i += r.key == k::kUp || r.key == k::kPgUp ? -1 : 1;
  }
  // Values were already put into the row one by one; the commit and unlock happen however the loop
  // ended.
  t->commit();
  t->unlock_record(recno);
  shell::FECHAJAN(kWindow);
  return true;
}

void show_row_form(int slot, std::uint32_t recno, const RowForm& form) {
  store::Table* t = store::slot(slot);
  if (t == nullptr || form.fields.empty()) return;
  t->go_to(recno);
  open_window(form);
  draw(form, *t);
  // Any key closes the window; the row is never locked or written.
  shell::read_key(-1);
  shell::FECHAJAN(kWindow);
}

}  // namespace entry::screens
