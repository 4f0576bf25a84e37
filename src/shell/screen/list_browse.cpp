/*
 * Runs a scrolling, column-based record list over a store::Table inside a dialog, moving through
 * the table one record at a time rather than loading it. run() owns the loop: it draws, reads a
 * key, offers it to the caller's handler, then dispatches to the movement, edit, append and delete
 * methods. These share current_ (the highlighted record number), row_ (its screen row in the
 * body), col_ and first_col_ (the highlighted and leftmost shown columns). draw() rebuilds the
 * page from current_ and row_ each time, so the movers only keep those consistent. Writes first
 * take a catalogue lock (REC_LOCK or ADD_REC), then commit and unlock.
 */
#include "shell/screen/list_browse.h"

#include <algorithm>

#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/date.h"
#include "util/decimal.h"
#include "util/picture.h"
#include "util/text.h"

namespace registry {
namespace {

namespace k = platform::keys;

}  // namespace

ListColumn list_column(std::string heading, std::function<std::string(store::Table&)> show, int width,
                       std::string footer) {
  ListColumn c;
  c.heading = std::move(heading);
  c.show = std::move(show);
  c.width = width;
  c.footer = std::move(footer);
  return c;
}

ListColumn field_column(std::string heading, std::string field, std::string picture, int width, std::string footer) {
  ListColumn c;
  c.heading = std::move(heading);
  // The lambda keeps its own copies of field and picture, so the column stays usable after the
  // caller's strings are gone; each draw looks the field up again by name.
  c.show = [field, picture](store::Table& t) { return field_shown(t, field, picture); };
  c.width = width;
  c.footer = std::move(footer);
  return c;
}

ListColumn edit_column(std::string heading, std::string field, int width, std::string picture) {
  // field is passed as a copy here so it can still be moved into c.field below; a non-empty
  // c.field is what run() and edit_cell() take as an editable column.
  ListColumn c = field_column(std::move(heading), field, picture, width);
  c.field = std::move(field);
  c.picture = std::move(picture);
  return c;
}

std::string field_text(store::Table& t, const std::string& field, int first, int length) {
  std::string s = t.get_text(field);
  // A start at or past the end gives an empty string, and a negative first lands here too through
  // the unsigned cast; substr clamps the length, so "ABCDEF" with first 2 and length 10 gives
  // "CDEF".
  if (static_cast<std::size_t>(first) >= s.size()) return "";
  return s.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(length));
}

std::string field_shown(store::Table& t, const std::string& field, const std::string& picture) {
  int index = t.field_index(field);
  // An unknown field name shows as an empty cell rather than failing.
  if (index < 0) return "";
  const auto& desc = t.fields()[static_cast<std::size_t>(index)];
  switch (desc.type) {
    case 'N': case 'F': {
      util::Decimal value = util::Decimal::from_field(t.get_decimal(index));
      // Without a picture the number is formatted to the field's own length and decimals.
      if (picture.empty()) return util::STR(value, desc.length, desc.decimals);
      return util::TRANSFORM(value, picture);
    }
    // Dates go from the stored form through STOD to the display form of DTOC.
    case 'D': return util::DTOC(util::STOD(t.get_date(index)));
    case 'L': return t.get_logical(index) ? "S" : "N";
    // Every other type is shown as its text, through the picture when one is given.
    default: return picture.empty() ? t.get_text(index) : util::TRANSFORM(t.get_text(index), picture);
  }
}

ListBrowse::ListBrowse(store::Table& table, std::vector<ListColumn> columns, ListOptions options)
    : t_(table), cols_(std::move(columns)), o_(std::move(options)) {}

// The first two rows of the window hold the headings and the heading separator line.
int ListBrowse::body_top() const { return o_.top + 2; }

int ListBrowse::body_rows() const {
  // With footers the last two rows are kept for the footer separator and the footer text; the
  // defaults top 3 and bottom 16 give 12 body rows, or 10 with footers.
  int last = o_.footers ? o_.bottom - 2 : o_.bottom;
  // Never less than one row, so clamping row_ and paging always have a row to use.
  return std::max(1, last - body_top() + 1);
}

int ListBrowse::column_width(const ListColumn& c) const {
  // Footer text widens the column only when footers are drawn; width 6, heading "Name" and footer
  // "Total items" give 11 with footers and 6 without.
  return std::max({c.width, static_cast<int>(c.heading.size()), o_.footers ? static_cast<int>(c.footer.size()) : 0});
}

bool ListBrowse::visible_record() {
  // A record counts as shown only when the table is not past its end, the record is not deleted
  // and the caller's filter, if any, accepts it.
  if (t_.eof()) return false;
  if (t_.deleted()) return false;
  return !o_.filter || o_.filter(t_);
}

bool ListBrowse::step(int direction) {
  // The start is kept so that running off either end puts the table back where it started, not at
  // end-of-file.
  std::uint32_t from = t_.recno();
  while (true) {
    // Refused records are skipped one by one until a shown one or an end is met.
    t_.skip(direction);
    if ((direction > 0 && t_.eof()) || (direction < 0 && t_.bof())) {
      t_.go_to(from);
      return false;
    }
    if (visible_record()) return true;
  }
}

void ListBrowse::settle_on_visible() {
  // Finds a shown record for current_, trying in turn the table's own record, the nearest shown
  // one after it, the nearest before it, and finally a scan from the top.
  empty_ = false;
  if (!t_.eof() && visible_record()) {
    current_ = t_.recno();
    return;
  }
  // At end-of-file the last record is the starting point, so a position past the end settles on
  // the last shown record.
  if (t_.eof()) t_.go_bottom();
  // The forward step is tried before the backward one, so a refused record is replaced by its
  // successor when there is one.
  if (!t_.eof() && (visible_record() || step(1) || step(-1))) {
    current_ = t_.recno();
    return;
  }
  // Nothing but refused records: look from the top once.
  for (t_.go_top(); !t_.eof(); t_.skip())
    if (visible_record()) {
      current_ = t_.recno();
      return;
    }
  // No record passes: the list is empty and every mover and edit returns at once.
  empty_ = true;
  current_ = 0;
}

void ListBrowse::follow_table() {
  settle_on_visible();
  // The highlight keeps its screen row unless the body now has fewer rows; draw() pulls it up
  // further if fewer records lie above.
  row_ = std::min(row_, body_rows() - 1);
}

void ListBrowse::down() {
  if (empty_) return;
  // The table may have been moved by drawing or by the caller, so each move starts again from
  // current_.
  t_.go_to(current_);
  if (step(1)) {
    current_ = t_.recno();
    // The highlight moves down until the last body row; after that the page scrolls, because
    // draw() counts row_ records back from current_.
    row_ = std::min(row_ + 1, body_rows() - 1);
  }
}

void ListBrowse::up() {
  if (empty_) return;
  t_.go_to(current_);
  if (step(-1)) {
    current_ = t_.recno();
    // On the top row the highlight stays and the page scrolls back instead.
    row_ = std::max(row_ - 1, 0);
  }
}

void ListBrowse::page_down() {
  if (empty_) return;
  t_.go_to(current_);
  // Steps up to a page of shown records, stopping early at the last; row_ is kept, so the
  // highlight stays on the same screen row.
  for (int i = 0; i < body_rows() && step(1); ++i) {
  }
  // A failed step puts the table back, so recno() is the last shown record reached.
  current_ = t_.recno();
}

void ListBrowse::page_up() {
  if (empty_) return;
  t_.go_to(current_);
  for (int i = 0; i < body_rows() && step(-1); ++i) {
  }
  // As in page_down, towards the first record.
  current_ = t_.recno();
}

void ListBrowse::go_first() {
  t_.go_top();
  settle_on_visible();
  // The first record belongs on the top row.
  row_ = 0;
}

void ListBrowse::go_last() {
  t_.go_bottom();
  // When the last record is refused, the table is first moved back to the nearest shown one.
  if (!t_.eof() && !visible_record()) step(-1);
  settle_on_visible();
  // The highlight is put on the bottom row; draw() lowers row_ to the number of records actually
  // above, so a short table keeps its rows at the top.
  row_ = body_rows() - 1;
}

int ListBrowse::first_column() {
  // The leftmost shown column never lies right of the current one.
  first_col_ = std::min(first_col_, col_);
  while (true) {
    int used = 0;
    // Each column takes its width plus one separator column.
    for (int c = first_col_; c <= col_; ++c) used += column_width(cols_[static_cast<std::size_t>(c)]) + 1;
    // The last column needs no separator, hence width() + 1; a 78-wide list with three 30-wide
    // columns and col_ 2 uses 93 from column 0, so first_col_ moves to 1, using 62.
    if (used <= width() + 1 || first_col_ == col_) break;
    ++first_col_;
  }
  return first_col_;
}

int ListBrowse::cell_column() {
  int x = o_.left;
  // Sums the same widths as first_column(), so it relies on first_col_ as the last draw() left it.
  for (int c = first_col_; c < col_; ++c) x += column_width(cols_[static_cast<std::size_t>(c)]) + 1;
  return x;
}

void ListBrowse::draw() {
  auto& g = shell::G();
  auto& screen = shell::console().screen();
  std::string colour = o_.colour.empty() ? g.COR_CLI_HE : o_.colour;
  // Without a caller's highlight, COR_ESC_CL is used unless it equals the list colour, when
  // COR_2_CLI is taken so the current cell still stands out.
  std::string highlight = o_.highlight.empty() ? (g.COR_ESC_CL == g.COR_CLI_HE ? g.COR_2_CLI : g.COR_ESC_CL)
                                               : o_.highlight;
  std::uint8_t normal = shell::attribute_of(colour), chosen = shell::attribute_of(highlight);
  // The whole window area is blanked first, so rows left over from a longer page or wider columns
  // disappear.
  screen.fill(platform::Rect{o_.top, o_.left, o_.bottom, o_.right}, ' ', normal);

  // The records of the page: from the current one back to the top row.
  std::vector<std::uint32_t> page;
  if (!empty_) {
    t_.go_to(current_);
    // Goes back at most row_ shown records from current_; near the first record fewer are found,
    // and row_ is lowered to match so the highlight stays on current_.
    int above = 0;
    while (above < row_ && step(-1)) ++above;
    row_ = above;
    // The page is then filled forward from that top record until the body rows are used or the
    // records end.
    page.push_back(t_.recno());
    while (static_cast<int>(page.size()) < body_rows() && step(1)) page.push_back(t_.recno());
  }

  // Recomputes first_col_ so the current column is on screen before any cell is placed.
  int first = first_column();
  int x = o_.left;
  int footer_row = o_.bottom;
  for (int c = first; c < static_cast<int>(cols_.size()) && x <= o_.right; ++c) {
    const auto& col = cols_[static_cast<std::size_t>(c)];
    // The last column drawn is cut to the room left at the right edge.
    int w = std::min(column_width(col), o_.right - x + 1);
    auto fit = [w](const std::string& s) { return util::pad_right(s, static_cast<std::size_t>(w)); };
    screen.write(o_.top, x, fit(col.heading), normal);
    // The heading separator uses only its first character, repeated across the column.
    screen.write(o_.top + 1, x, std::string(static_cast<std::size_t>(w), o_.heading_separator[0]), normal);
    for (std::size_t r = 0; r < page.size(); ++r) {
      t_.go_to(page[r]);
      // Only the cell at the highlighted row and column gets the highlight colour; the rest of
      // that row stays normal.
      bool current = static_cast<int>(r) == row_ && c == col_;
      screen.write(body_top() + static_cast<int>(r), x, fit(col.show(t_)), current ? chosen : normal);
    }
    if (o_.footers) {
      // The footer separator is its first character followed by w - 1 copies of its last one, then
      // cut to w.
      std::string sep = o_.footer_separator.substr(0, 1) +
                        std::string(static_cast<std::size_t>(std::max(0, w - 1)), o_.footer_separator.back());
      screen.write(footer_row - 1, x, sep.substr(0, static_cast<std::size_t>(w)), normal);
      screen.write(footer_row, x, fit(col.footer), normal);
    }
    x += w;
    // A separator column follows only when it still fits and another column comes; on the
    // heading-separator row it uses the heading separator's first character, and the footer
    // separator row gets none.
    if (x <= o_.right && c + 1 < static_cast<int>(cols_.size())) {
      for (int r = o_.top; r <= (o_.footers ? footer_row - 2 : o_.bottom); ++r)
        screen.write(r, x, r == o_.top + 1 ? o_.heading_separator.substr(0, 1) : o_.column_separator, normal);
      if (o_.footers) screen.write(footer_row, x, o_.column_separator, normal);
    }
    ++x;
  }
  // Drawing moved the table through the page, so it is put back on the highlighted record for the
  // caller's handler.
  if (!empty_) t_.go_to(current_);
  shell::console().present();
}

bool ListBrowse::lock_current() {
  // The catalogue's lock wait works on the selected slot, so o_.slot is selected for the call and
  // the previous selection restored whether or not the lock was got.
  int previous = store::selected();
  store::select(o_.slot);
  bool ok = store::REC_LOCK(5);
  store::select(previous);
  return ok;
}

void ListBrowse::edit_cell() {
  if (empty_) return;
  const auto& col = cols_[static_cast<std::size_t>(col_)];
  // Columns that name no field are read-only.
  if (col.field.empty()) return;
  t_.go_to(current_);
  int index = t_.field_index(col.field);
  // A field name the table does not have leaves the cell unedited.
  if (index < 0) return;
  const auto& desc = t_.fields()[static_cast<std::size_t>(index)];
  shell::GetField f;
  // The editor is placed over the highlighted cell, which needs first_col_ as the preceding draw()
  // set it.
  f.row = body_top() + row_;
  f.col = cell_column();
  f.picture = col.picture;
  f.valid = col.valid;
  // Only 'N' fields are read as numbers, to the column's width and the field's decimals; any other
  // type is read as text.
  if (desc.type == 'N') {
    f.type = 'N';
    f.number = t_.get_number(index);
    f.width = column_width(col);
    f.decimals = desc.decimals;
  } else {
    f.type = 'C';
    // The text is cut to what the cell shows: a 40-character field in a 15-wide column is edited
    // as its first 15 characters.
    f.text = t_.get_text(index).substr(0, static_cast<std::size_t>(std::min<int>(desc.length, column_width(col))));
  }
  std::vector<shell::GetField> fields{f};
  shell::ReadOptions ro;
  ro.colour = shell::attribute_of(o_.colour.empty() ? shell::G().COR_CLI_HE : o_.colour);
  shell::ReadEnd end = shell::read_fields(fields, ro);
  // Leaving the editor with Esc or cancel writes nothing.
  if (end == shell::ReadEnd::Escaped || end == shell::ReadEnd::Cancelled) return;
  // read_fields may have moved the table, so the record is found again before locking.
  t_.go_to(current_);
  // Without the record lock nothing is written and the typed value is dropped.
  if (!lock_current()) return;
  if (desc.type == 'N') {
    t_.put_number(index, fields[0].number);
  } else {
    // Only the part shown was edited; the rest of a wider field stays.
    std::string whole = t_.get_text(index);
    // Field "ABCDEFGHIJ" edited in a 4-wide cell as "WXYZ" becomes "WXYZEFGHIJ".
    whole.replace(0, fields[0].text.size(), fields[0].text);
    t_.put_text(index, whole);
  }
  t_.commit();
  t_.unlock_record(t_.recno());
  if (o_.after_edit) {
    // after_edit gets the table back on the edited record.
    t_.go_to(current_);
    o_.after_edit(t_, col);
  }
}

void ListBrowse::append_row() {
  int previous = store::selected();
  // The catalogue's append waits on the selected slot, so o_.slot is selected around it as in
  // lock_current().
  store::select(o_.slot);
  bool ok = store::ADD_REC(5);
  store::select(previous);
  if (!ok) return;
  // A successful append leaves the table on the new record, whose number is read before commit.
  std::uint32_t added = t_.recno();
  t_.commit();
  // The new blank record is committed and unlocked at once; the edit below takes its own lock.
  t_.unlock_record(added);
  t_.go_to(added);
  empty_ = false;
  current_ = added;
  // The highlight moves to the first column that names a field; with none, col_ stays and
  // edit_cell() returns without editing.
  for (std::size_t c = 0; c < cols_.size(); ++c)
    if (!cols_[c].field.empty()) {
      col_ = static_cast<int>(c);
      break;
    }
  // Drawing first brings the new record onto the page and sets first_col_, which edit_cell() needs
  // to place the editor.
  draw();
  edit_cell();
}

void ListBrowse::delete_row() {
  if (empty_) return;
  // AVISOSN mode 2 answers S only for Yes; any other answer leaves the record.
  if (shell::AVISOSN(u8"Confirma a exclusão deste item?"_cp, 2) != "S") return;
  t_.go_to(current_);
  // Without the lock nothing is deleted.
  if (!lock_current()) return;
  std::uint32_t recno = t_.recno();
  t_.delete_record();
  t_.commit();
  t_.unlock_record(recno);
  t_.go_to(recno);
  // Moves to the next shown record, or the previous one at the end; when neither exists,
  // settle_on_visible() empties the list, since the deleted record itself is no longer shown.
  if (!step(1)) step(-1);
  settle_on_visible();
}

ListEnd ListBrowse::run() {
  // A list without columns ends at once, unchosen and undrawn.
  if (cols_.empty()) return ListEnd::Escaped;
  // Deleted records are hidden for the whole run, and the table's own setting is restored on
  // leaving.
  bool hid = t_.hide_deleted();
  t_.set_hide_deleted(true);
  // start_record 0 keeps the table where the caller left it.
  if (o_.start_record) t_.go_to(o_.start_record);
  settle_on_visible();
  shell::LDLGSHOW(o_.top, o_.left, o_.bottom, o_.right, o_.title);
  ListEnd result = ListEnd::Escaped;
  bool done = false;
  while (!done) {
    // The page is redrawn before every key, so the movers only update current_, row_ and the
    // columns.
    draw();
    int key = shell::read_key(-1);
    if (key == 0) continue;
    if (o_.on_key) {
      // The caller's handler sees each key first; only NotMine, or an outcome not tested here,
      // lets the engine handle the key.
      KeyOutcome outcome = o_.on_key(key, *this);
      if (outcome == KeyOutcome::Handled) continue;
      if (outcome == KeyOutcome::Moved) {
        // The caller positioned the table, so the list takes its record as current.
        follow_table();
        continue;
      }
      if (outcome == KeyOutcome::Choose) {
        result = ListEnd::Chosen;
        break;
      }
      // Close leaves result as Escaped.
      if (outcome == KeyOutcome::Close) break;
    }
    switch (key) {
      case k::kEsc: done = true; break;
      case k::kEnter:
        // Enter edits when the list is editable and the column names a field; otherwise it
        // chooses, but only when there is a record.
        if (o_.editable && !cols_[static_cast<std::size_t>(col_)].field.empty()) {
          edit_cell();
        } else if (!empty_) {
          result = ListEnd::Chosen;
          done = true;
        }
        break;
      case k::kDown: down(); break;
      case k::kUp: up(); break;
      case k::kPgDn: page_down(); break;
      case k::kPgUp: page_up(); break;
      case k::kCtrlPgUp: go_first(); break;
      case k::kCtrlPgDn: go_last(); break;
      case k::kLeft: col_ = std::max(0, col_ - 1); break;
      case k::kRight: col_ = std::min(static_cast<int>(cols_.size()) - 1, col_ + 1); break;
      // Home also scrolls back to the first column; End leaves the scrolling to first_column() in
      // the next draw.
      case k::kHome: case k::kCtrlHome: col_ = 0; first_col_ = 0; break;
      case k::kEnd: case k::kCtrlEnd: col_ = static_cast<int>(cols_.size()) - 1; break;
      // Ctrl+Left also pulls the leftmost shown column along; Ctrl+Right acts as Right,
      // first_column() scrolling as needed.
      case k::kCtrlLeft: col_ = std::max(0, col_ - 1); first_col_ = std::min(first_col_, col_); break;
      case k::kCtrlRight: col_ = std::min(static_cast<int>(cols_.size()) - 1, col_ + 1); break;
      case k::kIns:
        // Ins and Del do nothing unless the options allow them.
        if (o_.can_append) append_row();
        break;
      case k::kDel:
        if (o_.can_delete) delete_row();
        break;
      case k::kMouseLeftDown: case k::kMouseLeftDoubleClick: {
        auto m = shell::last_mouse();
        int target = m.row - body_top();
        // Clicks outside the body rows are ignored.
        if (target >= 0 && target < body_rows()) {
          // The highlight is walked row by row to the clicked row; a move that leaves current_
          // unchanged means the records ended, which stops the walk.
          while (row_ < target && !empty_) {
            std::uint32_t before = current_;
            down();
            if (current_ == before) break;
          }
          while (row_ > target && !empty_) {
            std::uint32_t before = current_;
            up();
            if (current_ == before) break;
          }
          // Then column by column until the clicked one is current (only visible ones).
          int x = o_.left;
          // Uses the unclipped widths of the shown columns; a click on a separator or past the
          // last column leaves col_ as it was.
          for (int c = first_col_; c < static_cast<int>(cols_.size()) && x <= o_.right; ++c) {
            int w = column_width(cols_[static_cast<std::size_t>(c)]);
            if (m.col >= x && m.col < x + w) col_ = c;
            x += w + 1;
          }
          // A double click on the body also chooses the record it moved to.
          if (key == k::kMouseLeftDoubleClick && !empty_) {
            result = ListEnd::Chosen;
            done = true;
          }
        }
        break;
      }
      default: break;
    }
  }
  shell::LDLGCLOSE();
  // The table is left on the last highlighted record.
  if (!empty_) t_.go_to(current_);
  t_.set_hide_deleted(hid);
  return result;
}

ListEnd HBROWSE(store::Table& table, std::vector<ListColumn> columns, ListOptions options) {
  // Builds a list and runs it once; the ListBrowse object ends with the call.
  ListBrowse list(table, std::move(columns), std::move(options));
  return list.run();
}

}  // namespace registry
