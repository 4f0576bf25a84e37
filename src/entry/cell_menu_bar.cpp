/*
 * Runs a character-cell menu bar as a small state machine. Its state is top_ (1-based caption, 0
 * for none), open_ (a pull-down is shown) and row_ (the item in that list), and only handle_key
 * changes it. run_modal redraws the bar, the list and the status row from that state before
 * reading each key. A pull-down saves the cells it covers and close_list puts them back, which is
 * why draw_list closes the old list before drawing a new one. Keys go first to the shortcut
 * function, then to Alt+letter handling, then to the bar or list keys. CREATEMAINMENU builds the
 * bar from the declaration's menu facts.
 */
#include "entry/cell_menu_bar.h"

#include "entry/declaration_menu.h"

#include <algorithm>
#include <cctype>

#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"

namespace entry {
namespace {

namespace k = platform::keys;

// The status text uses the screen's last row, and pull-down lists are kept above it.
constexpr int kStatusRow = platform::kRows - 1;

// The letter of an Alt+letter key, or 0.
char alt_letter_of(int key) {
  // Compares the key with each Alt+letter code in turn; 0 means the key is none of them.
  for (char c = 'A'; c <= 'Z'; ++c)
    if (key == k::alt_letter(c)) return c;
  return 0;
}

// Only codes 1..255 count as typed characters, upper-cased so accelerators match either case.
// Other keys give 0.
char upper(int key) { return key > 0 && key < 256 ? static_cast<char>(std::toupper(key)) : 0; }

}  // namespace

CellMenuBar::CellMenuBar(std::vector<CellMenuList> lists, std::string colour, std::function<int(int)> shortcut)
    : lists_(std::move(lists)), colour_(std::move(colour)), shortcut_(std::move(shortcut)) {}

int CellMenuBar::column_of(int top) const {
  // Each caption takes its text length plus two cells (a space on each side), starting at column
  // 1. Example: captions of 7 and 5 characters put the second at column 10 and the third at 17.
  int col = 1;
  for (int i = 1; i < top && i <= static_cast<int>(lists_.size()); ++i)
    col += static_cast<int>(caption_text(lists_[static_cast<std::size_t>(i - 1)].caption).size()) + 2;
  return col;
}

void CellMenuBar::move_top(int step) {
  const int n = static_cast<int>(lists_.size());
  if (n == 0) return;
  // With nothing highlighted, Right starts at the first caption and Left at the last; otherwise
  // the step wraps. Example with 4 lists: top 4 and step +1 gives (3+1+4)%4+1 = 1.
  if (top_ == 0) top_ = step > 0 ? 1 : n;
  else top_ = (top_ - 1 + step + n) % n + 1;
}

void CellMenuBar::open_list() {
  // Opening with nothing highlighted picks the first list. row_ starts at -1 so that move_row(1)
  // lands on the first item that is not a separator.
  if (top_ == 0) top_ = 1;
  open_ = true;
  row_ = -1;
  move_row(1);
}

void CellMenuBar::move_row(int step) {
  const auto& items = list().items;
  const int n = static_cast<int>(items.size());
  // At most n positions are tried, so a list made only of separators cannot loop forever. With an
  // empty list the loop does not run and n is never used as a divisor.
  for (int tries = 0; tries < n; ++tries) {
    row_ = (row_ + step + n) % n;
    if (!items[static_cast<std::size_t>(row_)].separator()) return;
  }
}

void CellMenuBar::open_list_of(char letter) {
  for (std::size_t i = 0; i < lists_.size(); ++i)
    if (accelerator_of(lists_[i].caption) == letter) {
      top_ = static_cast<int>(i) + 1;
      open_list();
      return;
    }
}

int CellMenuBar::handle_key(int key) {
  // Shortcut keys act whether a list is open or not, and a positive code ends the run at once.
  if (shortcut_) {
    if (int code = shortcut_(key); code > 0) return code;
  }
  // An Alt+letter opens the matching list even while another list is open.
  if (char letter = alt_letter_of(key)) {
    open_list_of(letter);
    return 0;
  }
  if (!open_) {
    switch (key) {
      case k::kLeft: move_top(-1); return 0;
      case k::kRight: move_top(1); return 0;
      case k::kEnter:
      case k::kDown: open_list(); return 0;
      case k::kEsc: return -1;
      default: break;
    }
    // At the bar a plain letter opens the list with that accelerator, just as Alt+letter does.
    if (char letter = upper(key)) open_list_of(letter);
    return 0;
  }
  switch (key) {
    case k::kUp: move_row(-1); return 0;
    case k::kDown: move_row(1); return 0;
    // With a list open, Left and Right move to the neighbouring caption and open its list straight
    // away, with its first selectable item highlighted.
    case k::kLeft:
      move_top(-1);
      open_list();
      return 0;
    case k::kRight:
      move_top(1);
      open_list();
      return 0;
    // The item's code is returned as it is; run_modal treats only codes above 0 as a pick.
    case k::kEnter: return list().items[static_cast<std::size_t>(row_)].code;
    // Esc first closes the list, and only a second Esc at the bar ends the run with -1.
    case k::kEsc: open_ = false; return 0;
    default: break;
  }
  // In an open list a letter picks the first matching item directly, without moving the highlight.
  if (char letter = upper(key)) {
    const auto& items = list().items;
    for (const auto& item : items)
      if (!item.separator() && accelerator_of(item.caption) == letter) return item.code;
  }
  return 0;
}

// ---------------------------------------------------------------- drawing

void CellMenuBar::draw_bar() {
  // Repaints all of row 0 each time. The highlighted caption uses the list's second colour. The
  // other captions get their accelerator cell in the fifth colour, or in the normal colour when
  // the colour list has no fifth entry.
  auto& screen = shell::console().screen();
  const std::uint8_t normal = shell::list_attribute(colour_, 0);
  const std::uint8_t chosen = shell::list_attribute(colour_, 1);
  const std::string accel_pair = shell::colour_list_item(colour_, 4);
  const std::uint8_t accel = accel_pair.empty() ? normal : shell::attribute_of(accel_pair);
  screen.fill(platform::Rect{0, 0, 0, platform::kCols - 1}, ' ', normal);
  for (int i = 1; i <= static_cast<int>(lists_.size()); ++i) {
    const std::string& caption = lists_[static_cast<std::size_t>(i - 1)].caption;
    const int col = column_of(i);
    const std::uint8_t attr = i == top_ ? chosen : normal;
    screen.write(0, col - 1, " " + caption_text(caption) + " ", attr);
    // The painted cell is the caption's start column plus the position of '&' in the raw caption.
    if (auto at = caption.find('&'); at != std::string::npos && i != top_) screen.paint(0, col + static_cast<int>(at), 1, accel);
  }
}

void CellMenuBar::close_list() {
  if (under_list_.empty()) return;
  shell::console().screen().restore(list_rect_, under_list_);
  under_list_.clear();
}

void CellMenuBar::draw_list() {
  // The previous list's covered cells are restored first, so switching lists leaves no trace of
  // the old one.
  close_list();
  if (!open_ || top_ == 0) return;
  auto& screen = shell::console().screen();
  const auto& items = list().items;
  int width = 0;
  for (const auto& item : items) {
    int w = static_cast<int>(caption_text(item.caption).size());
    if (item.shortcut != 0) w += 2 + static_cast<int>(shortcut_name(item.shortcut).size());
    width = std::max(width, w);
  }
  // inner is the widest text plus a space on each side; the frame adds one more column at each
  // edge.
  const int inner = width + 2;
  int left = column_of(top_) - 1;
  // The list is moved left so its frame fits within the screen width, but never past column 0.
  left = std::min(left, platform::kCols - inner - 2);
  left = std::max(left, 0);
  // The frame runs from row 1 to one row per item plus the bottom edge, capped above the status
  // row. Example: 3 items give rows 1..5, with items on rows 2..4. Items beyond the cap are not
  // drawn.
  list_rect_ = platform::Rect{1, left, std::min(1 + static_cast<int>(items.size()) + 1, kStatusRow - 1), left + inner + 1};
  // Saving before drawing is what lets close_list put the screen back.
  under_list_ = screen.save(list_rect_);
  const std::uint8_t normal = shell::list_attribute(colour_, 0);
  const std::uint8_t chosen = shell::list_attribute(colour_, 1);
  const std::string accel_pair = shell::colour_list_item(colour_, 4);
  const std::uint8_t accel = accel_pair.empty() ? normal : shell::attribute_of(accel_pair);
  const std::string h(static_cast<std::size_t>(inner), '\xC4');
  screen.write(list_rect_.top, left, "\xDA" + h + "\xBF", normal);
  int row = list_rect_.top + 1;
  for (std::size_t i = 0; i < items.size() && row < list_rect_.bottom; ++i, ++row) {
    const auto& item = items[i];
    if (item.separator()) {
      screen.write(row, left, "\xC3" + h + "\xB4", normal);
      continue;
    }
    std::string text = caption_text(item.caption);
    std::string key = shortcut_name(item.shortcut);
    // The caption is padded to the common width so the shortcut name ends at the right edge.
    text.resize(static_cast<std::size_t>(width) - key.size(), ' ');
    text += key;
    const bool highlighted = static_cast<int>(i) == row_;
    screen.write(row, left, "\xB3", normal);
    screen.write(row, left + 1, " " + text + " ", highlighted ? chosen : normal);
    screen.write(row, left + inner + 1, "\xB3", normal);
    // +2 skips the frame column and the leading space.
    if (auto at = item.caption.find('&'); at != std::string::npos && !highlighted)
      screen.paint(row, left + 2 + static_cast<int>(at), 1, accel);
  }
  screen.write(list_rect_.bottom, left, "\xC0" + h + "\xD9", normal);
}

void CellMenuBar::draw_status() {
  auto& screen = shell::console().screen();
  const std::uint8_t normal = shell::list_attribute(colour_, 0);
  std::string text;
  // The status row shows the highlighted item's text only while a list is open; otherwise it is
  // blanked.
  if (open_ && top_ > 0 && row_ >= 0) text = list().items[static_cast<std::size_t>(row_)].status;
  text.resize(platform::kCols, ' ');
  screen.write(kStatusRow, 0, text, normal);
}

int CellMenuBar::run_modal(int start) {
  // A start outside 1..the number of lists means nothing highlighted, and every run starts with
  // the lists closed.
  top_ = start >= 1 && start <= static_cast<int>(lists_.size()) ? start : 0;
  open_ = false;
  row_ = 0;
  // The guard's destructor restores the cells under an open list on every way out of the loop.
  struct Restore {
    CellMenuBar& bar;
    ~Restore() { bar.close_list(); }
  } restore{*this};
  while (true) {
    draw_bar();
    draw_list();
    draw_status();
    shell::console().present();
    int key = shell::read_key(-1);
    // Key 0 just redraws and waits again.
    if (key == 0) continue;
    int result = handle_key(key);
    // On a pick the list is closed and the bar and status row redrawn before returning, so no open
    // list stays on screen.
    if (result > 0) {
      open_ = false;
      close_list();
      draw_bar();
      draw_status();
      return result;
    }
    if (result < 0) return 0;
  }
}

CellMenuBar CREATEMAINMENU(const MenuFacts& facts, const std::string& colour) {
  const bool rural = facts.rural;
  // The shortcut lambda keeps its own copy of the rural flag, so shortcut codes follow the facts
  // as they stood at creation.
  return CellMenuBar(declaration_cell_menu(facts), colour, [rural](int key) { return shortcut_code(key, rural); });
}

}  // namespace entry
