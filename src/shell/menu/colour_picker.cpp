// MODCOR: the colour picker of the main menu.
#include <algorithm>

#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/startup/startup.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"

namespace shell {
namespace {

namespace k = platform::keys;

// The attribute number and colour pair that choice `which` changes.
std::pair<int*, std::string*> colour_of(int which) {
  // Choices 1 to 6 each get their own attribute and colour pair, and any other value, 7 included,
  // gets the background fill pair. The pointers point into the global settings, so writing through
  // them changes those settings directly.
  auto& g = G();
  switch (which) {
    case 1: return {&g.COR_TEL1, &g.COR_1_CLI};
    case 2: return {&g.COR_TEL2, &g.COR_2_CLI};
    case 3: return {&g.COR_ESCOL, &g.COR_ESC_CL};
    case 4: return {&g.COR_PEGA, &g.COR_GET};
    case 5: return {&g.COR_MENS, &g.COR_SAY};
    case 6: return {&g.COR_VEXA, &g.COR_CLI_HE};
    default: return {&g.COR_ENCHE, &g.COR_ENCH_C};
  }
}

// The palette window opens at row 4, column 2, and the samples window opens at row 15 in the same
// column. Window cells sit one row and one column inside these corners because of the border.
constexpr int kPaletteTop = 4, kPaletteLeft = 2, kSamplesTop = 15;

// Draws a 16 by 8 grid after the boxed text of window 4. Cell (row b, column a) is painted in
// attribute a + 16*b, so row 2, column 5 shows attribute 37. The cell at (mark_row, mark_col)
// shows "*" instead of a block.
void draw_palette(int mark_row, int mark_col) {
  auto& g = G();
  DEFINEJAN(4, g.COR_TEL1, g.COR_TEL2, g.COR_TEL2, kPaletteTop, kPaletteLeft, 14, 19, 0);
  ABREJAN(4);
  std::string text = "\x02" + u8"┌"_cp + REP(16) + u8"─"_cp + u8"┐"_cp;
  for (int b = 0; b < 8; ++b) text += u8"│"_cp + REP(16) + u8"■"_cp + u8"│"_cp;
  text += u8"└"_cp + REP(16) + u8"─"_cp + u8"┘"_cp;
  ESCRJAN(4, text);
  auto& screen = console().screen();
  for (int b = 0; b < 8; ++b)
    for (int a = 0; a < 16; ++a) {
      bool marked = b == mark_row && a == mark_col;
      // The +1 offsets keep the cells inside the box border that ESCRJAN drew just before.
      screen.write(kPaletteTop + 1 + b, kPaletteLeft + 1 + a, marked ? "*" : u8"■"_cp,
                   static_cast<std::uint8_t>(a + 16 * b));
    }
}

// Window 6 holds four sample labels, each written in the attribute of the colour string it is
// named after. present() is needed so that every write here and in draw_palette appears on the
// screen.
void draw_samples() {
  auto& g = G();
  DEFINEJAN(6, g.COR_TEL1, g.COR_TEL2, g.COR_TEL2, kSamplesTop, kPaletteLeft, 22, 19, 0);
  ABREJAN(6);
  std::string text = "\x02" + u8"┌"_cp + REP(16) + u8"─"_cp + u8"┐"_cp;
  text += u8"│"_cp + "\x01" + " Cor do texto   " + "\x02" + u8"│"_cp;
  for (int r = 0; r < 5; ++r) text += u8"│"_cp + std::string(16, ' ') + u8"│"_cp;
  text += u8"└"_cp + REP(16) + u8"─"_cp + u8"┘"_cp;
  ESCRJAN(6, text);
  auto& screen = console().screen();
  // Rows 17 to 20 sit under the "Cor do texto" line at row 16, inside the box that starts at row
  // 15.
  screen.write(17, 4, "Item Escolhido", attribute_of(g.COR_ESC_CL));
  screen.write(18, 4, "Entrada Dados ", attribute_of(g.COR_GET));
  screen.write(19, 4, "Mensagens     ", attribute_of(g.COR_SAY));
  screen.write(20, 4, "Telas de Vexa ", attribute_of(g.COR_CLI_HE));
  console().present();
}

}  // namespace

// `which` matches the sub-code of the "Mudar as cores" menu, 1 to 7, where 7 is the background.
// Every arrow move writes the new colour into the setting at once. Enter and Esc both end the loop
// and keep the last colour, because there is no restore step.
void MODCOR(int which) {
  auto& g = G();
  ENCHETELA(' ', g.COR_ENCH_C);
  draw_banner();
  // Only choice 7 opens no dialog. For choice 7, redraw repaints the whole screen in the new fill
  // colour instead.
  LDialog* dialog = which != 7 ? LDLGSHOW(4, 2, 21, 21, "Ajuste de cores") : nullptr;
  auto [number, pair] = colour_of(which);
  // The mark starts at the current attribute: 37 gives row 2, column 5. The row is clamped to
  // 0..7, so numbers from 128 up still land on the last palette row.
  int row = std::clamp(*number / 16, 0, 7), col = *number % 16;
  // Closes windows before drawing them again. For the background choice it also closes windows 1
  // to 8 and refills the screen, so the new COR_ENCH_C is visible everywhere.
  auto redraw = [&] {
    if (which == 7) {
      for (int n = 1; n <= 8; ++n) FECHAJAN(n);
      ENCHETELA(' ', g.COR_ENCH_C);
      draw_banner();
    } else {
      for (int n = 3; n <= 6; ++n) FECHAJAN(n);
    }
    // Only the messages choice passes the new COR_MENS to window 10 with each redraw.
    if (which == 5) REDFATR(10, 1, g.COR_MENS);
    draw_palette(row, col);
    draw_samples();
  };
  redraw();
  while (true) {
    int key = read_key(-1);
    // A key code of 0 is ignored and the loop waits again.
    if (key == 0) continue;
    if (key == k::kEnter || key == k::kEsc) break;
    int r = row, c = col;
    // Moves stop at the edges: column 0..15 and row 0..7. Any key other than the four arrows
    // leaves r and c unchanged.
    if (key == k::kRight) c = std::min(15, col + 1);
    else if (key == k::kLeft) c = std::max(0, col - 1);
    else if (key == k::kDown) r = std::min(7, row + 1);
    else if (key == k::kUp) r = std::max(0, row - 1);
    // Skips the redraw when nothing moved, whether the key was not an arrow or the mark was
    // already at an edge.
    if (r == row && c == col) continue;
    row = r;
    col = c;
    *number = c + 16 * r;
    *pair = ACHACOR(*number);
    redraw();
  }
  // After the loop, window 10 gets the final message and screen attributes, the colour lists are
  // rebuilt from the new settings, and the current colour goes back to CORNORM.
  REDFATR(10, 1, g.COR_MENS);
  REDFATR(10, 2, g.COR_TEL2);
  REDFATR(10, 3, g.COR_TEL3);
  build_colour_lists();
  g.current_colour = g.CORNORM;
  // The store hook is optional and is skipped when it is empty.
  if (startup_hooks().store_colours) startup_hooks().store_colours();
  FECHAJAN(4);
  FECHAJAN(6);
  FECHAJAN(10);
  // Closes the dialog only when one was opened, that is, for every choice except 7.
  if (dialog) LDLGCLOSE();
  g.POSVER = 1;
}

}  // namespace shell
