/*
 * Shows the rows of one table as an editable grid inside a window, with frozen leading columns,
 * horizontally scrolling ones, optional footings and an optional phantom row for appending. The
 * record numbers of the rows shown are kept in view_, rebuilt from the table whenever deletion, a
 * changed key or the sort order may have reordered it. Each key goes first to the description's
 * own key hook, then to a global key binding unless the grid owns the key, then to act(). act()
 * moves the row and column, or starts DOGET(), which edits one cell, validates it and writes it
 * under a record lock. The key DOGET() returns is handled by act() again, so typing moves on
 * through the row.
 */
#include "entry/browse.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "entry/footer.h"
#include "entry/screen_keys.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/date.h"
#include "util/picture.h"

namespace entry {
namespace {

namespace k = platform::keys;
using util::Decimal;

// Alt+O sorts by the current column and Alt+M copies the current cell; they are handled in act()
// and listed in owns().
constexpr int kAltO = k::alt_letter('O');
constexpr int kAltM = k::alt_letter('M');

// Keys below 32, DEL (127) and extended codes from 256 up are not taken as typed characters.
bool printable(int key) { return key >= 32 && key < 256 && key != 127; }

// Pads with spaces or cuts to exactly `width` characters; a negative width gives an empty string.
std::string fit(std::string s, int width) {
  s.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
  return s;
}

// Strips leading and trailing spaces only; an all-blank string gives "".
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// "LEFT(NOME,34)" or "SUBSTR(NOME,1,34)": the field and the cut; a plain name: no cut.
std::function<std::string(const store::Table&)> expression(const std::string& text) {
  // The text is upper-cased first, so field names and function names match in any case. The
  // arguments are split on commas and trimmed, so "SUBSTR(NOME, 3, 5)" gives field NOME, first 2
  // (0-based) and length 5, and "LEFT(NOME,34)" gives first 0 and length 34. Any other function
  // name or argument count gives an empty function.
  std::string up;
  for (char c : text) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto open = up.find('('), close = up.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return {};
  std::string args = up.substr(open + 1, close - open - 1);
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    auto comma = args.find(',', at);
    parts.push_back(trim(args.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  std::string name = up.substr(0, open);
  std::size_t first = 0, length = 0;
  if (name == "LEFT" && parts.size() == 2) length = std::stoul(parts[1]);
  else if (name == "SUBSTR" && parts.size() == 3) first = std::stoul(parts[1]) - 1, length = std::stoul(parts[2]);
  else return {};
  std::string field = parts[0];
  // The cell shows only the cut part of the field's text; a start past the end of the text shows
  // an empty cell.
  return [field, first, length](const store::Table& t) {
    std::string s = t.get_text(field);
    return first >= s.size() ? std::string() : s.substr(first, length);
  };
}

// The three colour attributes used by draw(): ordinary cells, headings and separators, and the
// current cell.
std::uint8_t normal_colour() { return shell::attribute_of(shell::G().COR_1_CLI); }
std::uint8_t frame_colour() { return shell::attribute_of(shell::G().COR_2_CLI); }
std::uint8_t chosen_colour() { return shell::attribute_of(shell::G().COR_ESC_CL); }

}  // namespace

// Builds the columns from parallel lists of N_CAM entries each. No columns are built when N_CAM is
// not positive or any list, including non-empty footings, is shorter than N_CAM.
std::optional<std::vector<Column>> columns_from_lists(const BrowseLists& l) {
  auto shorter = [&](const std::vector<std::string>& v) { return static_cast<int>(v.size()) < l.N_CAM; };
  if (l.N_CAM <= 0 || shorter(l.TABCAMPO) || shorter(l.TABCPOIN) || shorter(l.TABMASC) || shorter(l.TABDESC) ||
      (!l.footings.empty() && shorter(l.footings)))
    return std::nullopt;
  std::vector<Column> columns;
  for (int i = 0; i < l.N_CAM; ++i) {
    auto at = static_cast<std::size_t>(i);
    Column c;
    c.heading = l.TABDESC[at];
    c.field = l.TABCPOIN[at];
    c.picture = l.TABMASC[at];
    // A display expression differing from the field name is turned into a cut. When it cannot be
    // read, shows stays empty and the cell is shown through its picture as usual.
    if (l.TABCAMPO[at] != l.TABCPOIN[at]) c.shows = expression(l.TABCAMPO[at]);
    if (!l.footings.empty()) {
      std::string text = l.footings[at];
      // A footing from the lists is fixed text and does not follow the rows.
      c.footing = [text](Browse&) { return text; };
    }
    columns.push_back(std::move(c));
  }
  return columns;
}

Browse::Browse(EntryContext& context, const BrowseDesc& description, int top, int left, int bottom, int right)
    : context_(context), description_(description), top_(top), left_(left), bottom_(bottom), right_(right) {}

// ---------------------------------------------------------------- the view

bool Browse::open_table() {
  // The slot may not be open yet: it is opened through the catalogue once and looked up again. The
  // file must also still exist on disk.
  table_ = store::slot(description_.table);
  if (table_ == nullptr && !store::ABERTURA(description_.table)) return false;
  table_ = store::slot(description_.table);
  return table_ != nullptr && table_present();
}

// The work copy is still on disk (another process may have removed it).
bool Browse::table_present() {
  std::error_code ec;
  return std::filesystem::exists(table_->path(), ec);
}

void Browse::table_lost() {
  lost_ = true;
  // Only the file name is shown to the user; with no table the name is empty.
  std::string name = std::filesystem::path(table_ ? table_->path() : std::string()).filename().string();
  shell::AVISOSN({u8"A tabela de trabalho "_cp + name + u8" não existe mais."_cp,
                  u8"Nada foi gravado nessa lista. Abra a declaração novamente."_cp},
                 8);
}

void Browse::build_view() {
  view_.clear();
  // Deleted records and those the description's in_view filter rejects are left out, so view_
  // holds the record numbers of the rows shown, in table order.
  for (table_->go_top(); !table_->eof(); table_->skip())
    if (!table_->deleted() && (!description_.in_view || description_.in_view(*table_))) view_.push_back(table_->recno());
  if (sort_column_ >= 0) {
    const Column& c = description_.columns[static_cast<std::size_t>(sort_column_)];
    std::vector<std::pair<std::string, std::uint32_t>> keyed;
    for (std::uint32_t r : view_) {
      table_->go_to(r);
      EditValue v = cell_value(c);
      // Numbers are sorted as fixed-width text of 30 characters with 6 decimals. The offset of
      // 10^12 turns values above -10^12 into positive ones, so -5 sorts before 3. Text and dates
      // are compared as stored.
      std::string key = v.type == 'N' ? util::STR(v.number + Decimal(1'000'000'000'000LL), 30, 6) : v.text;
      keyed.emplace_back(key, r);
    }
    // A stable sort keeps rows with equal keys in table order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) view_[i] = keyed[i].second;
  }
}

// Footings take the last two lines of the window: a rule line and the footing text.
int Browse::data_bottom() const { return has_footings() ? bottom_ - 2 : bottom_; }

bool Browse::has_footings() const {
  return std::any_of(description_.columns.begin(), description_.columns.end(), [](const Column& c) { return bool(c.footing); });
}

EditValue Browse::blank_value(const Column& column) {
  EditValue v;
  int index = column.field.empty() ? -1 : table_->field_index(column.field);
  if (index < 0) return v;
  const auto& desc = table_->fields()[static_cast<std::size_t>(index)];
  // F fields are edited as numbers; any type other than N, F, D or L is treated as text.
  v.type = desc.type == 'N' || desc.type == 'F' ? 'N' : desc.type == 'D' ? 'D' : desc.type == 'L' ? 'L' : 'C';
  v.length = desc.length;
  v.decimals = desc.decimals;
  // A blank text value is filled with spaces to the field's length, so the editor works on the
  // full width.
  if (v.type == 'C') v.text.assign(static_cast<std::size_t>(desc.length), ' ');
  return v;
}

EditValue Browse::cell_value(const Column& column) {
  EditValue v = blank_value(column);
  int index = column.field.empty() ? -1 : table_->field_index(column.field);
  if (index < 0) return v;
  switch (v.type) {
    case 'N': v.number = Decimal::from_field(table_->get_decimal(index)); break;
    case 'D': v.text = table_->get_date(index); break;
    case 'L': v.logical = table_->get_logical(index); break;
    default: v.text = table_->get_text(index);
  }
  return v;
}

// An explicit width wins. Otherwise the wider of the heading and the field as shown through its
// picture is used, never more than the window is wide.
int Browse::column_width(int c) const {
  const Column& col = description_.columns[static_cast<std::size_t>(c)];
  if (col.width > 0) return col.width;
  int width = static_cast<int>(col.heading.size());
  int index = col.field.empty() ? -1 : table_->field_index(col.field);
  if (index >= 0) {
    const auto& desc = table_->fields()[static_cast<std::size_t>(index)];
    EditValue v;
    v.type = desc.type == 'N' ? 'N' : desc.type == 'D' ? 'D' : desc.type == 'L' ? 'L' : 'C';
    v.length = desc.length;
    v.decimals = desc.decimals;
    if (v.type == 'C') v.text.assign(static_cast<std::size_t>(desc.length), ' ');
    width = std::max(width, shown_width(v, col.picture));
  }
  return std::min(width, right_ - left_ + 1);
}

// Frozen columns first, then the scrolling ones from first_scroll_ while they fit.
std::vector<int> Browse::visible_columns() {
  std::vector<int> shown;
  int x = left_;
  const int count = static_cast<int>(description_.columns.size());
  // Each frozen column is shown, whatever its width.
  for (int c = 0; c < std::min(description_.frozen, count); ++c) {
    shown.push_back(c);
    x += column_width(c) + 1;
  }
  for (int c = std::max(first_scroll_, description_.frozen); c < count; ++c) {
    // At least one scrolling column is shown even when it overflows the window. For example, with
    // the window at columns 0..79 and one frozen column 10 wide, a following 80-wide column still
    // starts at 11; draw() cuts it at the edge and the loop stops after it.
    if (x + column_width(c) - 1 > right_ && static_cast<int>(shown.size()) > description_.frozen) break;
    shown.push_back(c);
    x += column_width(c) + 1;
  }
  return shown;
}

int Browse::column_x(int c) {
  int x = left_;
  for (int v : visible_columns()) {
    if (v == c) return x;
    x += column_width(v) + 1;
  }
  return -1;
}

void Browse::set_column(int col) {
  const int count = static_cast<int>(description_.columns.size());
  // The column is kept between the first non-frozen column and the last one. With every column
  // frozen it stays on the last column.
  col_ = std::clamp(col, std::min(description_.frozen, count - 1), count - 1);
  // Pan so that the current column is shown.
  if (col_ >= description_.frozen) {
    // Panning right one column at a time stops as soon as column_x() finds the current column on
    // screen.
    if (col_ < first_scroll_) first_scroll_ = col_;
    while (column_x(col_) < 0 && first_scroll_ < col_) ++first_scroll_;
  }
}

void Browse::draw() {
  auto& screen = shell::console().screen();
  const std::uint8_t normal = normal_colour(), frame = frame_colour(), chosen = chosen_colour();
  screen.fill(platform::Rect{top_, left_, bottom_, right_}, ' ', normal);
  const int rows = page_rows();
  const int last_row = static_cast<int>(view_.size()) - (appending_ ? 0 : 1);
  // The page top is moved only as far as needed to keep row_ on the page. With 10 rows and row_
  // 25, top_index_ ends between 16 and 25.
  top_index_ = std::clamp(top_index_, std::max(0, row_ - rows + 1), std::max(0, row_));
  (void)last_row;
  std::vector<int> shown = visible_columns();
  int x = left_;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int c = shown[i];
    const Column& col = description_.columns[static_cast<std::size_t>(c)];
    const int w = std::min(column_width(c), right_ - x + 1);
    if (w <= 0) break;
    const bool last = i + 1 == shown.size();
    screen.write(top_, x, fit(col.heading, w), frame);
    // Each heading is underlined with a single-line rule in the box-drawing characters of the
    // console code page; the separators below are drawn the same way.
    screen.write(top_ + 1, x, std::string(static_cast<std::size_t>(w), '\xC4'), frame);  // "─"
    if (!last && x + w <= right_) {
      screen.write(top_, x + w, "\xB3", frame);       // "│"
      screen.write(top_ + 1, x + w, "\xC2", frame);   // "┬"
    }
    for (int r = 0; r < rows; ++r) {
      const int index = top_index_ + r;
      std::string cell;
      if (index < static_cast<int>(view_.size())) {
        table_->go_to(view_[static_cast<std::size_t>(index)]);
        cell = col.shows ? col.shows(*table_) : shown_value(cell_value(col), col.picture);
      } else if (!(appending_ && index == static_cast<int>(view_.size()))) {
        continue;
      }
      const bool current = index == row_ && c == col_;
      screen.write(data_top() + r, x, fit(cell, w), current ? chosen : normal);
      if (!last && x + w <= right_) screen.write(data_top() + r, x + w, "\xB3", frame);
    }
    if (has_footings()) {
      screen.write(bottom_ - 1, x, std::string(static_cast<std::size_t>(w), '\xC4'), frame);
      if (!last && x + w <= right_) screen.write(bottom_ - 1, x + w, "\xC1", frame);  // "┴"
      if (col.footing) screen.write(bottom_, x, fit(col.footing(*this), w), frame);
    }
    x += w + 1;
  }
  // Drawing moves the table across the rows, so it ends by going back to the current record;
  // callers rely on the table standing there afterwards.
  if (!on_phantom() && !view_.empty()) table_->go_to(view_[static_cast<std::size_t>(row_)]);
  shell::console().present();
}

// ---------------------------------------------------------------- moving

int Browse::SKIPPED(int n) {
  // Returns how many rows were really moved. The target is clamped to the view, and to the phantom
  // row past its end while appending.
  if (view_.empty() && !appending_) return 0;
  if (view_.empty()) return 0;  // an empty table never moves
  const int last = static_cast<int>(view_.size()) - (appending_ ? 0 : 1);
  const int target = std::clamp(row_ + n, 0, last);
  const int moved = target - row_;
  // Leaving the row just appended clears pending_. From then on Esc no longer deletes it.
  if (moved != 0 && pending_ != 0) leave_pending_row();
  row_ = target;
  // Moving up leaves append mode, so the phantom row cannot be reached again without Ins.
  if (moved < 0 && !view_.empty()) appending_ = false;  // moving away leaves append mode
  return moved;
}

void Browse::leave_pending_row() { pending_ = 0; }

int Browse::first_editable() const {
  return std::min<int>(description_.frozen, static_cast<int>(description_.columns.size()) - 1);
}

int Browse::last_editable() const {
  const int count = static_cast<int>(description_.columns.size());
  return description_.last_editable > 0 ? std::min(description_.last_editable, count) - 1 : count - 1;
}

bool Browse::HANDLEMOUSE(int key, int row, int col) {
  if (key != k::kMouseLeftDown && key != k::kMouseLeftDoubleClick) return false;
  if (row < top_ + 2 || row > bottom_ - 1 || col < left_ || col > right_) return false;
  if (row > data_bottom()) return false;
  // The clicked screen row becomes an index into the view. The grid moves there one row at a time
  // so that SKIPPED's rules on pending rows and append mode hold.
  const int wanted = top_index_ + (row - data_top());
  while (row_ < wanted && SKIPPED(1) == 1) {
  }
  while (row_ > wanted && SKIPPED(-1) == -1) {
  }
  // Column by column towards the clicked one, never onto a frozen column, never beyond
  // the columns shown.
  std::vector<int> shown = visible_columns();
  int target = -1, x = left_;
  for (int c : shown) {
    int w = column_width(c);
    // A click on the separator right of a column also chooses that column.
    if (col >= x && col < x + w + 1) target = c;
    x += w + 1;
  }
  // A click past the last column shown chooses the last column shown.
  if (target < 0) target = shown.empty() ? col_ : shown.back();
  // A click on a frozen column lands on the first non-frozen column instead.
  target = std::max(target, std::min(description_.frozen, static_cast<int>(description_.columns.size()) - 1));
  while (col_ < target) ++col_;
  while (col_ > target) --col_;
  return true;
}

// ---------------------------------------------------------------- writing

std::uint32_t Browse::ADIC_REG() {
  if (!table_present()) {
    table_lost();
    return 0;
  }
  // The table's slot is made the selected one, because ADD_REC and REC_LOCK act on the selected
  // table.
  store::select(description_.table);
  // Returns 0 when the record cannot be added; the new record is left locked until the unlock
  // below.
  if (!store::ADD_REC(5)) return 0;
  const std::uint32_t recno = table_->recno();
  // Any table with a CPF field gets the open declaration's CPF, so the new row belongs to this
  // taxpayer.
  if (table_->field_index("CPF") >= 0) table_->put_text("CPF", context_.declaration.cpf());
  if (description_.new_row) description_.new_row(context_, *table_);
  // An empty order field gets ten times the record number (record 7 gets 70). This leaves gaps in
  // which insert_row() can place rows.
  if (!description_.order_field.empty() && table_->field_index(description_.order_field) >= 0 &&
      table_->get_number(description_.order_field) == 0)
    table_->put_number(description_.order_field, 10.0 * recno);
  table_->commit();
  table_->unlock_record(recno);
  return recno;
}

std::uint32_t Browse::current_row_as_record() {
  if (!on_phantom()) return current_recno();
  const std::uint32_t recno = ADIC_REG();
  if (recno == 0) return 0;
  // The record is appended at the end of the view and remembered as pending, so an Esc before the
  // row is left deletes it again.
  pending_ = recno;
  view_.push_back(recno);
  row_ = static_cast<int>(view_.size()) - 1;
  return recno;
}

void Browse::apply_asset_codes(const Column& column, EditValue& value) {
  // Only the GRPO and CODB text fields are adjusted. Digits alone are written with two digits, so
  // "5" becomes "05".
  const bool group = column.field == "GRPO", code = column.field == "CODB";
  if ((!group && !code) || value.type != 'C') return;
  std::string typed = trim(value.text);
  bool digits = !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (digits) {
    int n = std::stoi(typed);
    value.text = n < 10 ? "0" + std::to_string(n) : std::to_string(n);
  }
  // The blanking rules below hold only for list numbers 5, 8 and 22.
  const bool asset_list = description_.number == 5 || description_.number == 8 || description_.number == 22;
  if (!asset_list) return;
  auto between_9_and_98 = [](const std::string& t) {
    std::string s = trim(t);
    if (s.empty()) return false;
    int n = std::atoi(s.c_str());
    return n >= 9 && n <= 98;
  };
  // A group from 9 to 98 is blanked.
  if (group && between_9_and_98(value.text)) value.text = "  ";
  if (code) {
    std::string row_group = on_phantom() ? "" : trim(table_->get_text("GRPO"));
    // A code is blanked unless the row's group is present, non-zero and outside 9 to 98.
    if (row_group.empty() || std::atoi(row_group.c_str()) == 0 || between_9_and_98(row_group)) value.text = "  ";
  }
}

bool Browse::store_cell(const Column& column, EditValue& value, bool& key_moved) {
  key_moved = false;
  if (!table_present()) {
    table_lost();
    return false;
  }
  // On the phantom row the record is appended first, so the value always has a record to go into.
  const std::uint32_t recno = current_row_as_record();
  if (recno == 0) return false;
  table_->go_to(recno);
  // The key before and after the write tells the caller whether the record moved within the index
  // order.
  const std::string key_before = table_->current_key();
  apply_asset_codes(column, value);
  store::select(description_.table);
  // The field is looked up by name again; the value's type, taken from the field, chooses the put
  // call.
  if (!store::REC_LOCK(5)) return false;  // REC_LOCK told the user
  const int index = table_->field_index(column.field);
  switch (value.type) {
    case 'N': table_->put_decimal(index, value.number.fixed(value.decimals)); break;
    case 'D': table_->put_date(index, value.text); break;
    case 'L': table_->put_logical(index, value.logical); break;
    default: table_->put_text(index, value.text);
  }
  table_->commit();
  table_->unlock_record(recno);
  // after_change runs after each stored cell and may recompute other rows or totals.
  key_moved = table_->current_key() != key_before;
  if (description_.after_change) description_.after_change(*this);
  return true;
}

int Browse::DOGET(int first_key) {
  // Returns the key the grid should act on next, or 0 to stay. The phantom row can only be edited
  // in append mode.
  if (on_phantom() && !appending_) return 0;
  if (description_.columns.empty()) return 0;
  const Column& column = description_.columns[static_cast<std::size_t>(col_)];
  // Read-only, unbound and unknown fields cannot be edited; the user is told the values are
  // calculated.
  if (column.read_only || column.field.empty() || table_->field_index(column.field) < 0) {
    shell::AVISOSN(u8"Os valores aqui são calculados. Não pode ser editado."_cp, 0);
    return 0;
  }
  const bool new_row = on_phantom();
  EditValue value = new_row ? blank_value(column) : cell_value(column);
  // The navigation state is saved so that a screen key ending the edit can be undone when the
  // check rejects the value.
  const decl::NavigationState before = context_.nav();
  int first = first_key;
  while (true) {
    EditOptions options;
    options.row = data_top() + (row_ - top_index_);
    options.col = column_x(col_);
    options.picture = column.picture;
    options.first_key = first;
    options.leave_at_edges = true;
    options.colour = shell::attribute_of(shell::G().COR_GET);
    // The column's lookup works on the value being edited and can see the grid.
    if (column.lookup) options.lookup = [this, &column](EditValue& v) { column.lookup(*this, v); };
    first = 0;
    EditResult r = edit_value(value, options);
    // When the whole screen is being left, nothing more is done with the edit.
    if (context_.leaving()) return 0;
    if (r.key == k::kEsc) {
      // An appended row left in the middle is not kept half-filled.
      if (pending_ != 0 && !on_phantom() && view_[static_cast<std::size_t>(row_)] == pending_) {
        // The half-filled appended row is deleted under a lock, the view is rebuilt and the row
        // kept in range. An empty view goes back to append mode when the list allows it.
        table_->go_to(pending_);
        store::select(description_.table);
        if (store::REC_LOCK(5)) {
          table_->delete_record();
          table_->commit();
          table_->unlock_record(pending_);
        }
        pending_ = 0;
        build_view();
        row_ = std::min<int>(row_, static_cast<int>(view_.size()) - (appending_ ? 0 : 1));
        row_ = std::max(row_, 0);
        if (view_.empty()) appending_ = description_.can_append;
      }
      return EXITKEY(r.key);
    }
    if (!r.changed) {
      // An unchanged value is checked only when the column asks for it, the row already exists and
      // the edit was not ended by a screen key. A failed check edits the cell again.
      if (column.check_unchanged && column.check && !new_row && !r.by_screen_key) {
        CellEdit edit{*this, value, new_row};
        table_->go_to(view_[static_cast<std::size_t>(row_)]);
        if (!column.check(edit)) continue;
      }
      // After a screen key the key's own action drives what happens next, so no movement is
      // returned.
      return r.by_screen_key ? 0 : EXITKEY(r.key);
    }
    if (column.check) {
      CellEdit edit{*this, value, new_row};
      if (!new_row) table_->go_to(view_[static_cast<std::size_t>(row_)]);
      if (!column.check(edit)) {
        // A rejected value drops the navigation change the screen key made, and the cell is edited
        // again.
        if (r.by_screen_key) context_.nav() = before;
        continue;
      }
    }
    bool key_moved = false;
    if (!store_cell(column, value, key_moved)) return 0;
    // When the record's place may have changed, the view is rebuilt to follow it and no movement
    // is returned, since the next row is no longer the one expected.
    if (key_moved || sort_column_ >= 0) {
      FRESHORDER(view_[static_cast<std::size_t>(row_)]);
      return 0;
    }
    return r.by_screen_key ? 0 : EXITKEY(r.key);
  }
}

int Browse::EXITKEY(int key) {
  switch (key) {
    // While appending, PgDn and PgUp end the edit without moving; otherwise they move one row.
    case k::kPgDn: return appending_ ? 0 : k::kDown;
    case k::kPgUp: return appending_ ? 0 : k::kUp;
    case k::kUp:
    case k::kDown: return key;
    case k::kEsc: shell::FECHAJAN(10); return 0;
    default:
      if (key == k::kEnter || printable(key)) {
        // Enter or typing on the last editable column wraps to the first one and marks the row
        // complete, so Esc no longer deletes it.
        if (col_ == last_editable()) {
          set_column(first_editable());
          pending_ = 0;  // the row was completed
        }
      }
      return 0;
  }
}

void Browse::FRESHORDER(std::uint32_t recno) {
  build_view();
  // The page keeps its top; the highlight follows the record (drawing scrolls the page
  // when the record left it).
  auto it = std::find(view_.begin(), view_.end(), recno);
  // When the record is no longer in the view, the row stays where it was, within the new view.
  if (it == view_.end()) row_ = std::clamp(row_, 0, std::max(0, static_cast<int>(view_.size()) - 1));
  else row_ = static_cast<int>(it - view_.begin());
  draw();
}

// ---------------------------------------------------------------- keys

void Browse::insert_row() {
  if (!description_.can_append || description_.insert == InsertRule::kNone) return;
  // In a numbered list the new row is placed right after the current one and the rows after it are
  // renumbered.
  if (description_.insert == InsertRule::kAfterNumbered && !description_.order_field.empty() && !on_phantom() && !view_.empty()) {
    if (shell::AVISOSN(u8"Insere uma linha após esse Item?"_cp, 2, {}, "Insere linha") != "S") return;
    table_->go_to(current_recno());
    const Decimal current = Decimal::from_field(table_->get_decimal(description_.order_field));
    // The records after the current row are taken before ADIC_REG() changes the view.
    std::vector<std::uint32_t> following(view_.begin() + row_ + 1, view_.end());
    const std::uint32_t added = ADIC_REG();
    if (added == 0) return;
    store::select(description_.table);
    table_->go_to(added);
    if (store::REC_LOCK(5)) {
      // The new row takes the current number plus one: after item 30 it becomes 31.
      table_->put_decimal(description_.order_field, (current + 1).fixed(0));
      table_->commit();
      table_->unlock_record(added);
    }
    // Each following row is set ten above the one before, so after 31 come 41, 51 and so on. A row
    // that cannot be locked keeps its old number.
    Decimal next = current + 1;
    for (std::uint32_t r : following) {
      next = next + 10;
      table_->go_to(r);
      if (!store::REC_LOCK(5)) continue;
      table_->put_decimal(description_.order_field, next.fixed(0));
      table_->commit();
      table_->unlock_record(r);
    }
    if (description_.after_change) description_.after_change(*this);
    FRESHORDER(added);
    return;
  }
  if (!view_.empty() && shell::AVISOSN("Insere uma linha ANTES desse Item?", 2) != "S") return;
  // The empty row is opened at the end of the list and appended when its first cell is typed.
  appending_ = true;
  // The row index points just past the last record, the phantom row; the column is reset to the
  // first editable one.
  row_ = static_cast<int>(view_.size());
  set_column(first_editable());
}

void Browse::delete_row() {
  if (!description_.can_delete || on_phantom() || view_.empty()) return;
  if (description_.confirm_delete) {
    if (!description_.confirm_delete(*this)) return;
  } else {
    // A list may give its own confirmation or question; otherwise the standard question is asked.
    std::vector<std::string> question =
        description_.delete_question ? description_.delete_question(*this) : std::vector<std::string>{};
    if (question.empty()) question = {u8"Confirma a Exclusão dessa linha?"_cp};
    if (shell::AVISOSN(question, 2) != "S") return;
  }
  if (!table_present()) return table_lost();
  const std::uint32_t recno = current_recno();
  // on_delete runs before the record is deleted and may move the table, so the record is gone to
  // again afterwards.
  if (description_.on_delete) description_.on_delete(*this);
  table_->go_to(recno);
  store::select(description_.table);
  if (!store::REC_LOCK(5)) return;
  table_->delete_record();
  table_->commit();
  table_->unlock_record(recno);
  if (pending_ == recno) pending_ = 0;
  build_view();
  // When the last row is deleted, the list opens the phantom row if it allows appending.
  if (view_.empty()) appending_ = description_.can_append;
  // The row stays in the shorter view; in append mode it may rest on the phantom row.
  row_ = std::clamp(row_, 0, std::max(0, static_cast<int>(view_.size()) - (appending_ ? 0 : 1)));
  if (description_.after_change) description_.after_change(*this);
}

void Browse::sort_by_current_column() {
  const std::uint32_t recno = current_recno();
  sort_column_ = col_;
  // With no current record there is nothing to follow; the view is only rebuilt.
  if (recno != 0) FRESHORDER(recno);
  else build_view();
}

void Browse::copy_cell() {
  if (on_phantom()) return;
  copied_ = cell_value(description_.columns[static_cast<std::size_t>(col_)]);
}

void Browse::paste_cell() {
  if (!copied_ || (on_phantom() && !appending_)) return;
  const Column& column = description_.columns[static_cast<std::size_t>(col_)];
  if (column.read_only || column.field.empty()) return;
  EditValue value = on_phantom() ? blank_value(column) : cell_value(column);
  // A value is pasted only into a cell of the same type; otherwise nothing happens.
  if (value.type != copied_->type) return;  // the types must agree
  EditValue pasted = *copied_;
  pasted.length = value.length;
  pasted.decimals = value.decimals;
  // Pasted text is padded or cut to the target field's length; a number must fit the target's
  // length, decimals and picture.
  if (pasted.type == 'C') pasted.text.resize(static_cast<std::size_t>(value.length), ' ');
  if (pasted.type == 'N' && !number_fits(pasted.number, pasted.length, pasted.decimals, column.picture)) {
    shell::AVISOSN(u8"Valor maior que o campo permite."_cp, 8);
    return;
  }
  bool moved = false;
  if (store_cell(column, pasted, moved) && moved) FRESHORDER(current_recno());
}

// Keys the grid handles itself; run() does not offer them to the global key bindings. Tab and
// Shift+Tab are not owned, so a binding for them takes precedence over act().
bool Browse::owns(int key) const {
  switch (key) {
    case k::kUp: case k::kDown: case k::kPgUp: case k::kPgDn: case k::kCtrlPgUp: case k::kCtrlPgDn:
    case k::kLeft: case k::kRight: case k::kHome: case k::kEnd: case k::kCtrlLeft: case k::kCtrlRight:
    case k::kCtrlHome: case k::kCtrlEnd: case k::kEnter: case k::kIns: case k::kDel: case kAltO: case kAltM:
    case k::kAltC: case k::kMouseLeftDown: case k::kMouseLeftDoubleClick: case k::kEsc:
      return true;
    default: return printable(key);
  }
}

int Browse::act(int key) {
  const int page = page_rows();
  const int count = static_cast<int>(description_.columns.size());
  switch (key) {
    case k::kUp: SKIPPED(-1); break;
    case k::kDown: SKIPPED(1); break;
    // The page top moves by a page as well; draw() clamps it back around the current row.
    case k::kPgUp: SKIPPED(-page); top_index_ -= page; break;
    case k::kPgDn: SKIPPED(page); top_index_ += page; break;
    // A move larger than the view reaches the first row or, while appending, the phantom row past
    // the last.
    case k::kCtrlPgUp: SKIPPED(-static_cast<int>(view_.size()) - 1); break;
    case k::kCtrlPgDn: SKIPPED(static_cast<int>(view_.size())); break;
    case k::kLeft: set_column(col_ - 1); break;
    case k::kRight: if (col_ + 1 < count) set_column(col_ + 1); break;  // no wrap
    case k::kHome: set_column(first_editable()); break;
    case k::kEnd: set_column(count - 1); break;
    case k::kCtrlLeft: {  // pans one column left
      if (first_scroll_ > description_.frozen) --first_scroll_;
      set_column(std::min(col_, visible_columns().back()));
      break;
    }
    case k::kCtrlRight: {  // pans one column right
      if (visible_columns().back() < count - 1) ++first_scroll_;
      set_column(std::max(col_, std::max(first_scroll_, description_.frozen)));
      break;
    }
    case k::kCtrlHome: first_scroll_ = description_.frozen; set_column(first_editable()); break;
    case k::kCtrlEnd: set_column(count - 1); break;
    case k::kEnter:  // on an empty view Enter only moves down (typing starts the first row)
      if (view_.empty()) SKIPPED(1);
      else if (int next = DOGET()) return act(next);
      break;
    case k::kIns: insert_row(); break;
    case k::kDel: delete_row(); break;
    case kAltO: sort_by_current_column(); break;
    case kAltM: copy_cell(); break;
    case k::kAltC: paste_cell(); break;
    case k::kMouseLeftDown: HANDLEMOUSE(key, shell::last_mouse().row, shell::last_mouse().col); break;
    case k::kMouseLeftDoubleClick:
      if (HANDLEMOUSE(key, shell::last_mouse().row, shell::last_mouse().col))
        if (int next = DOGET()) return act(next);
      break;
    // These keys end the browse and are returned to run().
    case k::kEsc: case k::kTab: case k::kShiftTab: return key;
    default:
      // A typed character starts editing the cell with that character as the first key, but only
      // when there is a row to edit.
      if (printable(key) && (appending_ || !view_.empty()))
        if (int next = DOGET(key)) return act(next);
      break;
  }
  return 0;
}

int Browse::run() {
  // An open table whose file is gone is reported; a table that could not be opened returns Esc
  // without a message.
  if (!open_table()) {
    if (table_ != nullptr) table_lost();
    return k::kEsc;
  }
  if (description_.columns.empty()) return k::kEsc;
  try {
    build_view();
    // An empty list starts on the phantom row when appending is allowed.
    appending_ = view_.empty() && description_.can_append;
    set_column(first_editable());
    if (context_.jump_record != 0) {  // the record and column a pending problem points at
      auto it = std::find(view_.begin(), view_.end(), context_.jump_record);
      if (it != view_.end()) {
        row_ = static_cast<int>(it - view_.begin());
        if (context_.jump_column > 0) set_column(context_.jump_column - 1);
      }
      context_.jump_record = 0;
      context_.jump_column = 0;
    }
    if (description_.footer_hint > 0) MRODAPE(description_.footer_hint);
    auto& nav = context_.nav();
    // With SO_MOS zero the grid is only drawn, not entered.
    if (nav.SO_MOS == 0) {
      draw();
      return 0;
    }
    const int previous_browse = context_.browse_number;
    context_.browse_number = description_.number;
    // The previous browse number is restored on every way out of the loop, exceptions included.
    struct Restore {
      EntryContext& c;
      int n;
      ~Restore() { c.browse_number = n; }
    } restore{context_, previous_browse};
    while (true) {
      draw();
      int key = shell::read_key(-1);
      // A zero key from read_key only lets the loop check whether the screen has ended.
      if (key == 0) {
        if (screen_ended(context_)) return nav.ULTTECLA;
        continue;
      }
      context_.last_key = key;
      // A key the list's own hook handles is not passed on. A hook that found the table gone ends
      // the browse.
      if (description_.keys && description_.keys(*this, key)) {
        if (screen_ended(context_) || lost_) return nav.ULTTECLA;
        continue;
      }
      // A global binding runs only for keys the grid does not own.
      if (auto action = owns(key) ? shell::KeyAction{} : shell::key_bindings().get(key)) {
        action();
        if (screen_ended(context_)) return nav.ULTTECLA;
        continue;
      }
      // A lost table ends the browse as Esc whatever key was returned.
      int end = act(key);
      if (lost_) {
        nav.ULTTECLA = k::kEsc;
        return k::kEsc;
      }
      if (screen_ended(context_)) return nav.ULTTECLA;
      if (end != 0) {
        nav.ULTTECLA = end;
        // Tab and Shift+Tab are marked as moving to another part of the screen.
        if (end == k::kTab || end == k::kShiftTab) nav.TECLAMUDA = true;
        return end;
      }
    }
  } catch (const store::StoreError& e) {
    // A storage error ends the browse as if Esc had been pressed.
    store::store_ui().report(e);
    context_.nav().ULTTECLA = k::kEsc;
    return k::kEsc;
  }
}

int CL5BROWSE(EntryContext& context, const BrowseDesc& description, int top, int left, int bottom, int right) {
  Browse browse(context, description, top, left, bottom, right);
  return browse.run();
}

int MOSTRA(EntryContext& context, int top, int left, int bottom, int right, int frame, const BrowseDesc& description) {
  const auto& g = shell::G();
  // Frame 6 uses window 6 with no frame passed on; every other frame uses window 2.
  const int window = frame == 6 ? 6 : 2;
  shell::REDEFJAN(window, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, top, left, bottom, right, frame == 6 ? 0 : frame);
  shell::ABREJAN(window);
  // A framed window keeps its frame: the browse runs inside it.
  const int inset = frame == 2 ? 1 : 0;
  // A frame of 2 keeps its border outside the grid by shrinking the grid one character on every
  // side.
  int key = CL5BROWSE(context, description, top + inset, left + inset, bottom - inset, right - inset);
  shell::FECHAJAN(window);
  // After the window closes, each table open in slots 22 to 41 is committed.
  for (int slot = 22; slot <= 41; ++slot)
    if (store::Table* t = store::slot(slot); t != nullptr && t->is_open()) t->commit();
  return key;
}

}  // namespace entry
