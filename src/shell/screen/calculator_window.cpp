/*
 * Shows a calculator in a text window that the arrow keys can move, and returns what it computed.
 * `CALCULADORA` opens the window, draws the key caps once, and hands control to
 * `util::Calculator::run` through callbacks. One reads keys, one redraws the display line, one
 * beeps, and one moves the window, closing and reopening it. When `run` ends, the window is closed
 * and the outcome carries the confirmation, the result, its mask and where the window last stood.
 * `calculator_text_for_field` turns a result into a field's text.
 */
#include "shell/screen/calculator_window.h"

#include <algorithm>

#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "util/picture.h"
#include "util/text.h"

namespace shell {
namespace {

// The window size. Movement keeps it inside a 25 by 80 screen.
constexpr int kRows = 14, kCols = 26;

// Trims spaces only, not tabs. A string of nothing but spaces gives "".
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The key caps, one line each, between separator lines (CP850 box drawing).
void draw_caps(int window) {
  const std::string bar = "\xB3";
  const std::string line(24, '\xC4');
  auto caps = [&](std::initializer_list<const char*> labels) {
    std::string row;
    for (const char* l : labels) {
      if (!row.empty()) row += bar;
      row += l;
    }
    // `resize` both pads a short row with spaces and cuts a long one to the 24 columns between the
    // borders.
    row.resize(24, ' ');
    return row;
  };
  const std::string rows[] = {
      line,
      caps({"Mr ", "Mc ", "M- ", "M+ ", " ^Enter "}),
      line,
      caps({" 7 ", " 8 ", " 9 ", " * ", "  ESC   "}),
      line,
      caps({" 4 ", " 5 ", " 6 ", " + ", "   \x1B    "}),
      line,
      caps({" 1 ", " 2 ", " 3 ", " - ", "(C)lear "}),
      line,
      caps({" 0 ", " . ", " = ", " / ", " I +/-  "}),
  };
  // The ten lines go to rows 3 to 12, column 2, under the display on row 2.
  int r = 3;
  for (const std::string& text : rows) ESCRLCOL(window, r++, 2, text);
}

// Row 2 shows the memory mark in column 2 and the number right-aligned in 19 columns from column
// 5. A longer number keeps its rightmost 19 characters. The operator sits in column 25, with '/'
// drawn as its own glyph and 'M' as a blank.
void draw_display(int window, const util::Calculator& c) {
  std::string number = util::TRANSFORM(c.shown(), c.mask());
  ESCRLCOL(window, 2, 2, c.memory_mark() ? "M" : " ");
  std::string shown = std::string(std::max(0, 19 - static_cast<int>(number.size())), ' ') + number;
  ESCRLCOL(window, 2, 5, shown.substr(shown.size() > 19 ? shown.size() - 19 : 0));
  char op = c.shown_operator();
  ESCRLCOL(window, 2, 25, op == '/' ? std::string("\xF6") : std::string(1, op == 'M' ? ' ' : op));
}

}  // namespace

std::string calculator_text_for_field(const std::string& field_text, int width, util::Decimal result,
                                      const std::string& mask) {
  // Trailing spaces are dropped first. An all-blank field yields npos + 1 = 0, so `kept` is "".
  // "ab  " at width 8 with a result shown as "  3.50" gives "ab 3.50 ".
  std::string kept = field_text.substr(0, field_text.find_last_not_of(' ') + 1);
  std::string text = kept + " " + trim(util::TRANSFORM(result, mask));
  // A negative width counts as 0, which empties the text.
  text.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
  return text;
}

CalculatorOutcome CALCULADORA(int window, int top, int left) {
  auto& g = G();
  // Top is limited to 11, so 11 + 14 rows still fits 25 lines.
  top = std::clamp(top, 0, 11);
  left = std::clamp(left, 0, 48);
  auto open_at = [&](int t, int l) {
    DEFINEJAN(window, g.COR_TEL1, g.COR_TEL2, g.COR_TEL1, t, l, t + kRows - 1, l + kCols - 1, 2);
    ABREJAN(window);
    draw_caps(window);
  };
  open_at(top, left);
  console().screen().set_cursor_shape(platform::CursorShape::Hidden);
  util::Calculator calc;
  util::Calculator::Io io;
  io.key = [] { return read_key(-1); };
  io.show = [&](const util::Calculator& c) {
    draw_display(window, c);
    console().present();
  };
  io.beep = [] { console().beep(800, 10 * 1000 / 18); };
  // Non-arrow keys return false so the calculator handles them. An arrow that would push the
  // window off the screen is swallowed (true) without a move.
  io.move = [&](int key) {
    int t = top, l = left;
    if (key == platform::keys::kUp) --t;
    else if (key == platform::keys::kDown) ++t;
    else if (key == platform::keys::kLeft) --l;
    else if (key == platform::keys::kRight) ++l;
    else return false;
    if (t < 0 || t + kRows > 25 || l < 0 || l + kCols > 80) return true;
    FECHAJAN(window);
    top = t;
    left = l;
    // Reopening draws only the caps, so the display is redrawn from `calc` at once.
    open_at(top, left);
    draw_display(window, calc);
    console().present();
    return true;
  };
  CalculatorOutcome out;
  out.confirmed = calc.run(io);
  out.result = calc.result();
  out.mask = calc.mask();
  out.top = top;
  out.left = left;
  FECHAJAN(window);
  // The cursor was hidden while the calculator ran and is shown again as an underline.
  console().screen().set_cursor_shape(platform::CursorShape::Underline);
  console().present();
  return out;
}

}  // namespace shell
