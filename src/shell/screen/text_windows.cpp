/*
 * Keeps the definitions of the ten numbered text windows and, for each open one, the screen cells
 * it covers; a window counts as open exactly while a saved region exists for it. ABREJAN saves the
 * region and draws a frame for types 1 and 2, and FECHAJAN puts the cells back and drops them.
 * ESCRJAN writes marked-up text that wraps row by row and switches among the window's three
 * colours, keeping the text without colour bytes as last_text. write_menu_rows rebuilds last_text
 * as a grid of rows, which ESCRATR repaints in another attribute using the same row-width
 * arithmetic. Window 0 means window 10 everywhere.
 */
#include "shell/screen/text_windows.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "util/codepage.h"

namespace shell {
namespace {

struct SavedRegion {
  platform::Rect rect;
  std::vector<platform::Cell> cells;
};

// Slot 0 is unused, so window numbers index directly.
std::array<TextWindow, 11> g_windows;  // index 1..10
std::map<int, SavedRegion> g_saved;

int number_of(int n) { return n == 0 ? 10 : n; }

void save_region(int n, const platform::Rect& r) {
  g_saved[n] = SavedRegion{r, console().screen().save(r)};
}

void draw_frame(const platform::Rect& r, std::uint8_t attr) {
  // By index: 0, 1, 2 top-left, top and top-right; 3 right side; 4, 5, 6 bottom-right, bottom and
  // bottom-left; 7 left side.
  static const std::string kFrame = u8"┌─┐│┘─└│"_cp;
  auto& s = console().screen();
  int width = r.right - r.left + 1;
  // A rectangle narrower than 2 columns, or only one row tall, gets no frame.
  if (width < 2 || r.bottom <= r.top) return;
  s.write(r.top, r.left, std::string(1, kFrame[0]) + std::string(width - 2, kFrame[1]) + kFrame[2], attr);
  for (int row = r.top + 1; row < r.bottom; ++row) {
    s.write(row, r.left, std::string(1, kFrame[7]), attr);
    s.write(row, r.right, std::string(1, kFrame[3]), attr);
  }
  s.write(r.bottom, r.left, std::string(1, kFrame[6]) + std::string(width - 2, kFrame[5]) + kFrame[4], attr);
}

void reset_colour_pairs() {
  auto& g = G();
  g.COR_1_CLI = "GR+/B";
  g.COR_2_CLI = "W+/B";
  g.COR_INI = "W+/B";
}

std::string expand_repeats(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 4 && i + 2 < text.size()) {
      // Example: bytes 4, 5, '-' become "-----". The count is read unsigned, so 200 works and 0
      // gives nothing; a 4 with fewer than two bytes after it is copied as it is.
      out.append(static_cast<unsigned char>(text[i + 1]), text[i + 2]);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

TextWindow* text_window(int n) {
  n = number_of(n);
  // Numbers outside 0..10 give nullptr, and every caller then returns without doing anything.
  return (n >= 1 && n <= 10) ? &g_windows[n] : nullptr;
}

bool text_window_open(int n) { return g_saved.count(number_of(n)) > 0; }

void reset_text_windows() {
  // Saved regions are dropped without being restored, and no window is opened.
  g_saved.clear();
  for (int n = 1; n <= 10; ++n) DEFINEJAN(n, 48, 112, 7, 0, 0, 24, 79, 0);
}

void DEFINEJAN(int n, int attr1, int attr2, int attr3, int top, int left, int bottom, int right, int frame) {
  TextWindow* w = text_window(n);
  if (!w) return;
  w->defined = true;
  w->colour1 = ACHACOR(attr1);
  w->colour2 = ACHACOR(attr2);
  w->colour3 = ACHACOR(attr3);
  w->top = top;
  w->left = left;
  // For type 7 the stored bottom includes two extra rows, the shadow's.
  w->bottom = bottom + (frame == 7 ? 2 : 0);
  w->right = right;
  w->frame = frame;
}

void REDEFJAN(int n, int attr1, int attr2, int attr3, int top, int left, int bottom, int right, int frame) {
  DEFINEJAN(n, attr1, attr2, attr3, top, left, bottom, right, frame);
}

void REDFATR(int n, int which, int attribute) {
  TextWindow* w = text_window(n);
  // A `which` outside 1..3 changes nothing.
  if (!w || !w->defined) return;
  std::string pair = ACHACOR(attribute);
  if (which == 1) w->colour1 = pair;
  else if (which == 2) w->colour2 = pair;
  else if (which == 3) w->colour3 = pair;
}

void ABREJAN(int n) {
  TextWindow* w = text_window(n);
  if (!w || !w->defined) return;
  n = number_of(n);
  // Closing first restores what was under the earlier opening, so the cells saved next are the
  // background and not the old window.
  FECHAJAN(n);  // opening an open window removes the earlier one first
  int t = w->top, l = w->left, b = w->bottom, r = w->right;
  switch (w->frame) {
    case 1:
      // Example: top 5, left 10, bottom 12, right 40: the frame covers rows 4..11 and columns
      // 9..39, inside the saved rows 4..12 and columns 9..40.
      save_region(n, {t - 1, l - 1, b, r});
      draw_frame({t - 1, l - 1, b - 1, r - 1}, attribute_of(w->colour2));
      break;
    case 2:
      save_region(n, {t, l, b, r});
      draw_frame({t, l, b, r}, attribute_of(w->colour2));
      break;
    // Type 7 saves one extra column to the right and two more rows below, and draws nothing on
    // opening.
    case 7: save_region(n, {t, l, b + 2, r + 1}); break;
    default: save_region(n, {t, l, b, r});
  }
  console().present();
}

void clear_window_inside(int n) {
  TextWindow* w = text_window(n);
  if (!w || !w->defined || !text_window_open(n)) return;
  platform::Rect inside{w->top, w->left, w->bottom, w->right};
  if (w->frame == 1) inside = {w->top, w->left, w->bottom - 2, w->right - 2};
  if (w->frame == 2) inside = {w->top + 1, w->left + 1, w->bottom - 1, w->right - 1};
  if (w->frame == 7) inside = {w->top, w->left, w->bottom - 2, w->right};  // the shadow's rows left alone
  // A rectangle emptied by the frame adjustments is left alone.
  if (inside.bottom < inside.top || inside.right < inside.left) return;
  console().screen().fill(inside, ' ', attribute_of(w->colour1));
  console().present();
}

void FECHAJAN(int n) {
  n = number_of(n);
  auto it = g_saved.find(n);
  if (it == g_saved.end()) return;
  // Closing a window that is not open does nothing.
  console().screen().restore(it->second.rect, it->second.cells);
  g_saved.erase(it);
  console().present();
}

void ESCRJAN(int n, std::string_view raw) {
  reset_colour_pairs();
  TextWindow* w = text_window(n);
  if (!w || !w->defined) return;
  std::string text = expand_repeats(raw);
  w->last_text.clear();
  for (char c : text)
    if (c != 1 && c != 2 && c != 3) w->last_text += c;
  std::uint8_t colours[4] = {0, attribute_of(w->colour1), attribute_of(w->colour2), attribute_of(w->colour3)};
  auto& s = console().screen();
  // Text wraps at the right edge for a plain window and two columns earlier for the other types.
  int limit = w->frame == 0 ? w->right : w->right - 2;
  int row = w->top, col = w->left;
  std::uint8_t current = colours[1];
  static const std::string kShade = u8"░"_cp;
  for (char c : text) {
    if (col > limit) {
      // For type 7, two shade cells follow each wrapped row except the first.
      if (w->frame == 7 && row != w->top) s.write(row, col, kShade + kShade, colours[3]);
      col = w->left;
      ++row;
    }
    if (c == 1 || c == 2 || c == 3) {
      // Bytes 1 to 3 pick the matching colour; index 0 of colours is never used.
      current = colours[static_cast<int>(c)];
      continue;
    }
    s.write(row, col, std::string(1, c), current);
    ++col;
  }
  if (w->frame == 7) {
    // After the text, the shadow follows the last character and one shaded row runs beneath,
    // offset one column right.
    s.write(row, col, kShade + kShade, colours[3]);
    s.write(row + 1, w->left + 1, std::string(w->right - w->left, kShade[0]), colours[3]);
  }
  console().present();
}

void ESCRLCOL(int n, int row, int col, std::string_view text) {
  reset_colour_pairs();
  TextWindow* w = text_window(n);
  if (!w || !w->defined) return;
  // row and col count from 1 inside the window.
  console().screen().write_chars(w->top + row - 1, w->left + col - 1, text);
  console().present();
}

void write_menu_rows(int n, int first_row, int col, const std::vector<std::string>& lines) {
  TextWindow* w = text_window(n);
  if (!w || !w->defined || first_row < 1 || col < 1) return;
  // The full width for a plain window, two columns less for the other types, as ESCRATR uses.
  const int width = w->frame == 0 ? w->right - w->left + 1 : w->right - w->left - 1;
  if (col > width) return;
  std::string text(static_cast<std::size_t>(width) * (static_cast<std::size_t>(first_row - 1) + lines.size()), ' ');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ESCRLCOL(n, first_row + static_cast<int>(i), col, lines[i]);
    const std::size_t at = static_cast<std::size_t>(width) * (static_cast<std::size_t>(first_row - 1) + i) +
                           static_cast<std::size_t>(col - 1);
    // At most width - col + 1 characters are copied, so a long line never runs into the next row's
    // place.
    text.replace(at, std::min(lines[i].size(), static_cast<std::size_t>(width - col + 1)), lines[i], 0,
                 static_cast<std::size_t>(width - col + 1));
  }
  w->last_text = text;
}

void ESCRATR(int n, int row, int col, int attribute, int length) {
  TextWindow* w = text_window(n);
  if (!w || !w->defined || length <= 0) return;
  int width = w->frame == 0 ? w->right - w->left + 1 : w->right - w->left - 1;
  long start = static_cast<long>(width) * (row - 1) + col - 1;
  // A start outside last_text paints nothing; substr cuts a length that runs past the end.
  if (start < 0 || start >= static_cast<long>(w->last_text.size())) return;
  std::string part = w->last_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  console().screen().write(w->top + row - 1, w->left + col - 1, part, attribute_of(ACHACOR(attribute)));
  console().present();
}

std::string REP(int count) {
  // Only the low byte of count is kept, so 300 is stored as 44.
  return std::string{static_cast<char>(4), static_cast<char>(static_cast<unsigned char>(count))};
}

void ENCHETELA(char ch, const std::string& pair) {
  // Fills all 25 rows of 80 columns; saved regions are untouched, so a later FECHAJAN still
  // restores the cells saved before the fill.
  console().screen().fill(platform::Rect{0, 0, 24, 79}, static_cast<unsigned char>(ch), attribute_of(pair));
  console().present();
}

}  // namespace shell
