/*
 * Shows an in-memory table of text cells in a framed window and lets the user move over it and
 * edit one cell at a time. run reads each key and offers it, in order, to the grid's own key hook,
 * to the grid-ending test, to a key binding, and last to act. act moves the cursor or opens GETMTX
 * on the current cell, and the whole grid is redrawn before the next key is read. GETMTX decides
 * from the column's picture whether a cell is a number or text and edits it through edit_value. A
 * number is stored back formatted by its picture, so the cell keeps the shown text. Columns before
 * `frozen` stay at the left while first_shown_ scrolls the others sideways.
 */
#include "entry/grid.h"

#include <algorithm>

#include "entry/field_edit.h"
#include "entry/screen_keys.h"
#include "platform/keys.h"
#include "shell/screen/calculator_window.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/window_layer.h"
#include "util/picture.h"

namespace entry {
namespace {

namespace k = platform::keys;
using util::Decimal;

// Characters 32 to 255 except 127; such a key starts an edit with that character as its first key.
bool printable(int key) { return key >= 32 && key < 256 && key != 127; }

// Pads with blanks or cuts to exactly `width`; a negative width gives an empty string.
std::string fit(std::string s, int width) {
  s.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
  return s;
}

// A picture of digits with a decimal point or thousands separator holds money.
bool is_number_picture(const std::string& picture) {
  // Only the template counts: a template made only of 9, #, '.' and ',' such as "99,999.99" is a
  // number, and an empty template is text.
  util::Picture p = util::Picture::parse(picture);
  if (p.tmpl.empty()) return false;
  return std::all_of(p.tmpl.begin(), p.tmpl.end(), [](char c) { return c == '9' || c == '#' || c == '.' || c == ','; });
}

// The decimals are the template characters after the first '.': "99,999.99" has 9 characters with
// '.' at index 6, giving 9 - 6 - 1 = 2.
int decimals_of(const std::string& picture) {
  util::Picture p = util::Picture::parse(picture);
  auto point = p.tmpl.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(p.tmpl.size() - point - 1);
}

}  // namespace

Decimal grid_number(const std::string& cell) { return util::shown_amount(cell); }

Grid::Grid(EntryContext& context, const GridDesc& description, GridCells& cells, int top, int left, int bottom, int right)
    : context_(context), description_(description), cells_(cells), top_(top), left_(left), bottom_(bottom), right_(right) {}

// A column is as wide as the widest of its heading, its picture's template and each cell's text.
// The width is worked out again on every call, so an edit that lengthens a cell widens the column
// on the next draw.
int Grid::width(int c) const {
  const std::string& picture = description_.TAB_MASC[static_cast<std::size_t>(c)];
  int w = static_cast<int>(description_.TAB_DESC[static_cast<std::size_t>(c)].size());
  util::Picture p = util::Picture::parse(picture);
  w = std::max(w, static_cast<int>(p.tmpl.size()));
  for (const auto& row : cells_)
    if (static_cast<std::size_t>(c) < row.size()) w = std::max(w, static_cast<int>(row[static_cast<std::size_t>(c)].size()));
  return w;
}

// Columns between the frozen ones and first_shown_ are scrolled out to the left.
bool Grid::shown(int c) const { return c < description_.frozen || c >= first_shown_; }

// Starts at the left edge and adds each shown column before c plus one for its separator: with
// widths 5 and 8 both shown, column 2 starts at left + 6 + 9 = left + 15.
int Grid::column_x(int c) const {
  int x = left_;
  for (int i = 0; i < c; ++i)
    if (shown(i)) x += width(i) + 1;
  return x;
}

// Scrolls the unfrozen columns so that the current one fits between the edges.
void Grid::show_current_column() {
  // The first scrolled column is never a frozen one.
  first_shown_ = std::max(first_shown_, description_.frozen);
  // Moving left onto a scrolled-out column makes it the first shown. Otherwise columns scroll out
  // one at a time until the current one's right end is within right_, stopping when the current
  // one is itself the first shown, even if it is still too wide.
  if (col_ >= description_.frozen && col_ < first_shown_) first_shown_ = col_;
  while (first_shown_ < col_ && column_x(col_) + width(col_) - 1 > right_) ++first_shown_;
}

void Grid::draw() {
  auto& screen = shell::console().screen();
  const auto& g = shell::G();
  const std::uint8_t normal = shell::attribute_of(g.COR_1_CLI), frame = shell::attribute_of(g.COR_2_CLI),
                     chosen = shell::attribute_of(g.COR_ESC_CL);
  screen.fill(platform::Rect{top_, left_, bottom_, right_}, ' ', normal);
  const int page = data_bottom() - data_top() + 1;
  // Keeps the current row on the page: with 10 rows per page and row_ at 25, top_row_ ends between
  // 16 and 25, and is left unchanged if it is already in that range.
  top_row_ = std::clamp(top_row_, std::max(0, row_ - page + 1), row_);
  show_current_column();
  for (int c = 0; c < description_.N_CAM; ++c) {
    if (!shown(c)) continue;
    const int x = column_x(c), w = std::min(width(c), right_ - x + 1);
    // Columns are cut at right_. A column starting past the edge stops the drawing, since every
    // later shown column lies further right.
    if (w <= 0) break;
    const bool last = c + 1 == description_.N_CAM;
    screen.write(top_, x, fit(description_.TAB_DESC[static_cast<std::size_t>(c)], w), frame);
    screen.write(top_ + 1, x, std::string(static_cast<std::size_t>(w), '\xC4'), frame);
    if (!last) {
      screen.write(top_, x + w, "\xB3", frame);
      screen.write(top_ + 1, x + w, "\xC2", frame);
    }
    for (int r = 0; r < page && top_row_ + r < rows(); ++r) {
      const auto& line = cells_[static_cast<std::size_t>(top_row_ + r)];
      // Missing cells in a short row are drawn blank.
      std::string cell = static_cast<std::size_t>(c) < line.size() ? line[static_cast<std::size_t>(c)] : "";
      const bool current = top_row_ + r == row_ && c == col_;
      screen.write(data_top() + r, x, fit(cell, w), current ? chosen : normal);
      if (!last) screen.write(data_top() + r, x + w, "\xB3", frame);
    }
    if (description_.footing) {
      screen.write(bottom_ - 1, x, std::string(static_cast<std::size_t>(w), '\xC4'), frame);
      if (!last) screen.write(bottom_ - 1, x + w, "\xC1", frame);
      screen.write(bottom_, x, fit(description_.footing(*this, c), w), frame);
    }
  }
  shell::console().present();
}

void Grid::move_row(int n) { row_ = std::clamp(row_ + n, 0, std::max(0, rows() - 1)); }

void Grid::move_column(int n) {
  col_ = std::clamp(col_ + n, std::min(description_.frozen, description_.N_CAM - 1), description_.N_CAM - 1);
}

int Grid::GETMTX(int first_key) {
  // A cell that refuses the edit hands back its key unused. act then sees a printable key returned
  // equal to itself and drops it, while Enter gives back 0.
  if (description_.editable && !description_.editable(*this, row_, col_)) return first_key;
  if (row_ >= rows()) return 0;
  auto& line = cells_[static_cast<std::size_t>(row_)];
  // The row is widened so that the cell exists before a reference to it is taken.
  if (line.size() <= static_cast<std::size_t>(col_)) line.resize(static_cast<std::size_t>(col_) + 1);
  std::string& cell = line[static_cast<std::size_t>(col_)];
  const std::string& picture = description_.TAB_MASC[static_cast<std::size_t>(col_)];
  EditValue value;
  if (is_number_picture(picture)) {
    value.type = 'N';
    value.decimals = decimals_of(picture);
    value.number = grid_number(cell);
  } else {
    value.type = 'C';
    // Text cells are edited at the column's full width, padded with blanks.
    value.length = width(col_);
    value.text = fit(cell, value.length);
  }
  EditOptions options;
  options.row = data_top() + (row_ - top_row_);
  options.col = column_x(col_);
  options.picture = picture;
  options.first_key = first_key;
  options.leave_at_edges = true;
  EditResult r = edit_value(value, options);
  // Esc, or leaving the declaration, discards the edit and gives no next key.
  if (r.key == k::kEsc || context_.leaving()) return 0;
  if (r.changed) {
    // A number is stored as its picture formats it, so the cell keeps the shown form that
    // grid_number reads back.
    cell = value.type == 'N' ? util::TRANSFORM(value.number, picture) : value.text;
    if (description_.after_edit) description_.after_edit(*this, row_, col_);
  }
  // A screen key that ended the edit is left to the screen, so the grid does not act on it.
  if (r.by_screen_key) return 0;
  // Only vertical moves are passed back to act, which moves the cursor after the edit. Other
  // ending keys, such as Enter, leave the cursor on the cell.
  if (r.key == k::kUp || r.key == k::kDown || r.key == k::kPgUp || r.key == k::kPgDn) return r.key;
  return 0;
}

bool Grid::HANDLEMOUSE(int key, int row, int col) {
  if (key != k::kMouseLeftDown && key != k::kMouseLeftDoubleClick) return false;
  // Clicks on the heading rows, on the footing or outside the window are not taken.
  if (row < top_ + 2 || row > bottom_ - 1 || col < left_ || col > right_ || row > data_bottom()) return false;
  // The clicked screen row becomes a cell row through top_row_ and is clamped to the rows that
  // exist.
  row_ = std::clamp(top_row_ + (row - data_top()), 0, std::max(0, rows() - 1));
  for (int c = 0; c < description_.N_CAM; ++c)
    if (shown(c) && col >= column_x(c) && col <= column_x(c) + width(c)) {
      col_ = std::max(c, std::min(description_.frozen, description_.N_CAM - 1));
      break;
    }
  return true;
}

bool Grid::ends_grid(int key) const {
  if (key == k::kEsc || key == k::kTab || key == k::kShiftTab) return true;
  // Grids numbered 40 or more end only on Esc, Tab and Shift-Tab.
  if (description_.number >= 40) return false;
  for (int n = 1; n <= 10; ++n)
    if (key == k::function_key(n)) return true;
  return key == k::alt_function_key(1) || key == k::alt_function_key(2) || key == k::alt_function_key(3) ||
         key == k::alt_function_key(7);
}

int Grid::act(int key) {
  const int page = data_bottom() - data_top() + 1;
  switch (key) {
    case k::kUp: move_row(-1); break;
    case k::kDown: move_row(1); break;
    case k::kPgUp: move_row(-page); break;
    case k::kPgDn: move_row(page); break;
    case k::kCtrlPgUp: move_row(-rows()); break;
    case k::kCtrlPgDn: move_row(rows()); break;
    case k::kLeft: move_column(-1); break;
    case k::kRight: move_column(1); break;
    case k::kHome: case k::kCtrlHome: case k::kCtrlLeft: move_column(-description_.N_CAM); break;
    case k::kEnd: case k::kCtrlEnd: case k::kCtrlRight: move_column(description_.N_CAM); break;
    case k::kEnter:
      // When the grid's own Enter action runs, it takes the place of the edit.
      if (description_.enter && description_.enter(*this, row_, col_)) break;
      // The key that ended the edit is acted on at once, so Down after an edit both confirms it
      // and moves to the next row.
      if (int next = GETMTX()) return act(next);
      break;
    case k::kAltS:
      // The calculator's result goes into the cell only when the cell takes edits. A number column
      // stores it formatted by the picture; a text column stores it through
      // shell::calculator_text_for_field.
      if (context_.calculator && (!description_.editable || description_.editable(*this, row_, col_)))
        if (auto result = context_.calculator()) {
          const std::string& picture = description_.TAB_MASC[static_cast<std::size_t>(col_)];
          std::string& cell = cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)];
          cell = is_number_picture(picture)
                     ? util::TRANSFORM(result->value, picture)
                     : shell::calculator_text_for_field(cell, width(col_), result->value, result->mask);
          if (description_.after_edit) description_.after_edit(*this, row_, col_);
        }
      break;
    case k::alt_letter('M'): copied_ = cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)]; break;
    case k::kAltC:
      if (!description_.editable || description_.editable(*this, row_, col_)) {
        cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = copied_;
        if (description_.after_edit) description_.after_edit(*this, row_, col_);
      }
      break;
    case k::kMouseLeftDown: HANDLEMOUSE(key, shell::last_mouse().row, shell::last_mouse().col); break;
    default:
      if (printable(key)) {
        if (description_.enter && description_.enter(*this, row_, col_)) break;
        if (int next = GETMTX(key); next != 0 && next != key) return act(next);
      }
      break;
  }
  return 0;
}

int Grid::run() {
  auto& nav = context_.nav();
  // A grid with no columns, with fewer headings or pictures than N_CAM, or with no rows is not
  // shown and reports Esc.
  if (description_.N_CAM <= 0 || static_cast<int>(description_.TAB_DESC.size()) < description_.N_CAM ||
      static_cast<int>(description_.TAB_MASC.size()) < description_.N_CAM || cells_.empty())
    return k::kEsc;
  // A zero move still clamps, which takes the cursor off a frozen first column onto the first
  // column it may rest on.
  move_column(0);
  while (true) {
    draw();
    int key = shell::read_key(-1);
    // A zero key is not acted on; only whether the screen has ended is tested.
    if (key == 0) {
      if (screen_ended(context_)) break;
      continue;
    }
    context_.last_key = key;
    if (description_.keys && description_.keys(*this, key)) {
      if (screen_ended(context_)) break;
      continue;
    }
    if (ends_grid(key)) {
      // A bound action for the ending key still runs before the grid ends, and TECLAMUDA marks
      // that the key changes the screen.
      if (auto action = shell::key_bindings().get(key)) action();
      nav.ULTTECLA = key;
      nav.TECLAMUDA = true;
      break;
    }
    const bool function_key = key < 0;
    // Control keys, characters and the grid's editing keys go to act even when a binding exists
    // for them. In grids numbered 40 or more, bound function keys go to act as well.
    const bool own = (key >= 1 && key <= 31) || key == k::kAltS || key == k::alt_letter('M') || key == k::kAltC ||
                     (key >= 32 && key < 256) || key == k::kMouseLeftDown;
    if (auto action = own ? shell::KeyAction{} : shell::key_bindings().get(key);
        action && !(function_key && description_.number >= 40)) {
      action();
      if (screen_ended(context_)) break;
      continue;
    }
    act(key);
    if (screen_ended(context_)) break;
  }
  col_ = 0;  // the column pointer goes back to the first column
  return nav.ULTTECLA;
}

int MBROWSE(EntryContext& context, const GridDesc& description, GridCells& cells, int top, int left, int bottom, int right) {
  Grid grid(context, description, cells, top, left, bottom, right);
  return grid.run();
}

}  // namespace entry
