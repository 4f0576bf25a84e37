// Alt-= on the income lists: every column of the current row as a labelled field of one
// form, with the columns' own checks; the cursor starts on the current column's field.
#include <algorithm>
#include <cstdlib>

#include "entry/screens/income_columns.h"
#include "entry/screens/income_screen.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

constexpr int kWindow = 7;
constexpr int kTop = 1, kLeft = 0, kBottom = 23, kRight = 79;
constexpr int kRowsPerColumn = 19;

struct Place {
  int row, label_col, value_col;
  int label_width = 21;
  int value_end = kRight;  // the first column the value may not reach (the next label, the frame)
};

// The name takes the first row alone; the others run down two columns.
Place place_of(std::size_t index, bool name_first) {
  if (name_first && index == 0) return {kTop + 1, 2, 24};
  const int n = static_cast<int>(index) - (name_first ? 1 : 0);
  const int column = n / kRowsPerColumn, row = n % kRowsPerColumn;
  return {kTop + 3 + row, 2 + column * 40, 24 + column * 40, 21, column == 0 ? 42 : kRight};
}

// The accumulated-income form: the computed tax and taxable total at rows 5 and 7, column
// 17, the name on the first row, the other fields down the right half.
Place accumulated_place_of(const std::vector<Column>& columns, std::size_t index) {
  const std::string& field = columns[index].field;
  if (field == "I1_2") return {kTop + 1, 2, 24};
  if (field == "I1_20") return {5, 1, 17, 16};
  if (field == "I1_25") return {7, 1, 17, 16};
  int n = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::string& f = columns[i].field;
    if (f != "I1_2" && f != "I1_20" && f != "I1_25") ++n;
  }
  return {kTop + 3 + n, 34, 56};
}

EditValue value_of(store::Table& t, const std::string& field) {
  EditValue v;
  const auto& desc = t.fields()[static_cast<std::size_t>(t.field_index(field))];
  v.length = desc.length;
  v.decimals = desc.decimals;
  switch (desc.type) {
    case 'N': v.type = 'N'; v.number = Decimal::from_field(t.get_decimal(field)); break;
    case 'D': v.type = 'D'; v.text = t.get_date(field); break;
    default: v.type = 'C'; v.text = t.get_text(field);
  }
  return v;
}

void write_value(store::Table& t, const std::string& field, const EditValue& v) {
  switch (v.type) {
    case 'N': t.put_decimal(field, v.number.fixed(v.decimals)); break;
    case 'D': t.put_date(field, v.text); break;
    default: t.put_text(field, v.text);
  }
}

// The picture a field is edited with in the form: a text that scrolls ("@S n") scrolls in the
// room its place leaves, at most 38 columns.
std::string form_picture(const Column& c, const Place& p) {
  if (c.picture.size() < 3 || c.picture[0] != '@' || (c.picture[1] != 'S' && c.picture[1] != 's')) return c.picture;
  const int width = std::atoi(c.picture.c_str() + 2);
  const int room = std::min(38, p.value_end - p.value_col);
  return width > room ? "@S" + std::to_string(room) : c.picture;
}

}  // namespace

void all_fields_form(Browse& browse) {
  EntryContext& context = browse.context();
  store::Table& t = browse.table();
  const std::uint32_t recno = browse.current_recno();
  if (recno == 0) return;
  const auto& columns = browse.description().columns;
  const bool name_first = !columns.empty() && columns[0].field == "I1_2";
  const bool accumulated = browse.description().number == 20;
  auto place = [&](std::size_t i) { return accumulated ? accumulated_place_of(columns, i) : place_of(i, name_first); };
  const auto& g = shell::G();
  shell::DEFINEJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop - 1, kLeft, kBottom, kRight, 2);
  shell::ABREJAN(kWindow);
  shell::clear_window_inside(kWindow);
  auto& screen = shell::console().screen();
  const std::uint8_t label = shell::attribute_of(g.COR_1_CLI), shown = shell::attribute_of(g.COR_SAY);
  auto draw = [&] {
    t.go_to(recno);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Place p = place(i);
      std::string heading = columns[i].heading;
      heading.resize(static_cast<std::size_t>(p.label_width), ' ');
      screen.write(p.row, p.label_col, heading, label);
      screen.write(p.row, p.value_col, shown_value(value_of(t, columns[i].field), form_picture(columns[i], p)), shown);
    }
    shell::console().present();
  };
  const decl::NavigationState before = context.nav();
  std::size_t index = static_cast<std::size_t>(std::clamp(browse.column(), 0, static_cast<int>(columns.size()) - 1));
  bool changed = false, screen_key = false, backwards = false;
  while (index < columns.size() && !context.leaving()) {
    const Column& c = columns[index];
    // Computed values are only shown; without alimony the beneficiary's CPF is passed over.
    t.go_to(recno);
    const bool no_alimony = c.field == "I1_22" && Decimal::from_field(t.get_decimal("I1_12")).is_zero();
    if (c.read_only || no_alimony) {
      if (backwards && index > 0) --index;
      else if (backwards) backwards = false;
      else ++index;
      continue;
    }
    draw();
    t.go_to(recno);
    EditValue value = value_of(t, c.field);
    const Place p = place(index);
    EditOptions options;
    options.row = p.row;
    options.col = p.value_col;
    options.picture = form_picture(c, p);
    EditResult r = edit_value(value, options);
    screen_key = r.by_screen_key;
    if (context.leaving() || r.key == k::kEsc || r.by_screen_key) break;
    if (r.changed) {
      t.go_to(recno);
      CellEdit edit{browse, value, false};
      if (c.check && !c.check(edit)) continue;  // the check told why; the field stays
      t.go_to(recno);
      store::select(kIncomeCopy);
      if (store::REC_LOCK(5)) {
        write_value(t, c.field, value);
        t.commit();
        t.unlock_record(recno);
        changed = true;
      }
      // The tax and the taxable total of an accumulated-income row follow at once.
      if (accumulated) recompute_accumulated_row(t, recno);
    }
    backwards = r.key == k::kUp;
    if (r.key == k::kUp) {
      if (index > 0) --index;
      continue;
    }
    if (r.key == k::kPgDn || r.key == k::kPgUp || r.key == k::kCtrlW) break;
    ++index;
  }
  shell::FECHAJAN(kWindow);
  // The form's ending key does not end the list; a screen key ends both.
  if (!context.leaving() && !screen_key) context.nav() = before;
  t.go_to(recno);
  if (changed && browse.description().after_change) browse.description().after_change(browse);
}

}  // namespace entry::screens
