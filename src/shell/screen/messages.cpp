/*
 * Shows the program's messages, questions and menus. MENS puts text on the status bar, or in a
 * framed text window, with a dialog around it for the kinds that wait for a key or a value.
 * AVISOSN maps numbered question modes either to a native message box or to text_alert, which runs
 * its own button dialog and key loop. ESC_OPCAO moves a highlight bar over an open menu window.
 * They share the globals of G(): colours, the last message size in TAM_OLD, NL_OLD and CONT_OLD,
 * and the menu position in POSVER and ULTPOS.
 */
#include "shell/screen/messages.h"

#include <algorithm>
#include <cctype>

#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"

namespace shell {
namespace {

namespace k = platform::keys;

// Native message boxes and text boxes get their text converted from CP850 to CP1252.
std::string native(const std::string& cp850) { return util::cp850_to_cp1252(cp850); }

// Only the low byte of a key is upper-cased, so letters compare without regard to case.
char upper(int key) { return static_cast<char>(std::toupper(key & 0xFF)); }

// The window title used when MENS gets none: a fixed name followed by G().CANOATUAL.
std::string default_title() { return "Rendax20" + G().CANOATUAL + " - Vexa Informatica"; }

// Waits for a real key (menu picks, timers and button presses run meanwhile).
int wait_real_key() {
  // A zero from read_key means no key came; only a non-zero key ends the wait.
  while (true)
    if (int key = read_key(-1)) return key;
}

// Room the prompt needs after the text for the variable's value.
int variable_room(const GetField& v, int width) {
  switch (v.type) {
    // A number takes the width given by the caller, or its own display width when none is given.
    case 'N': return width > 0 ? width : v.display_width();
    case 'D': return 10;
    case 'L': return 1;
    default: return static_cast<int>(v.text.size());
  }
}

}  // namespace

std::string MENS(int kind_frame, const std::string& text, const MensOptions& options) {
  // A single text goes through the list form.
  return MENS(kind_frame, std::vector<std::string>{text}, options);
}

std::string MENS(int kind_frame, const std::vector<std::string>& given, const MensOptions& options) {
  auto& g = G();
  // kind_frame packs two values, the units digit being the kind and the tens the frame: 13 is kind
  // 3 in frame 1, 74 is kind 4 in frame 7.
  int kind = kind_frame % 10;
  int frame = kind_frame / 10;

  if (kind == 0) {
    // Kind 0 writes to the status bar: several lines are joined with a blank after each, and empty
    // text becomes 250 blanks that clear it.
    std::string text = given.size() == 1 ? given[0] : "";
    if (given.size() > 1)
      for (const auto& l : given) text += l + " ";
    if (text.empty()) text = std::string(250, ' ');
    LWindowMain& main = LWindowMain::load();
    // When the main window has no status-bar parts, one full-width part is drawn first so the text
    // has somewhere to go.
    if (!main.oStatusBar || main.oStatusBar->aPart.empty()) {
      LSBDRAW({std::string(250, ' ')});
    }
    if (main.oStatusBar && !main.oStatusBar->aPart.empty()) main.oStatusBar->aPart[0]->setText(text);
    return "";
  }

  // A list of several lines becomes one text of equal-width lines.
  int lines = options.lines.value_or(1);
  std::string text;
  if (given.size() > 1) {
    std::size_t longest = 0;
    for (const auto& l : given) longest = std::max(longest, l.size());
    // Each line is padded to the longest, so the joined text divides evenly: "ab" and "abcd"
    // become "ab  abcd".
    for (const auto& l : given) text += l + std::string(longest - l.size(), ' ');
    // An explicit lines option wins over the number of given lines.
    if (!options.lines) lines = static_cast<int>(given.size());
  } else {
    text = given.empty() ? "" : given[0];
  }
  // An empty message is shown as 100 blanks.
  if (text.empty()) text = std::string(100, ' ');
  int row = options.row.value_or(20);
  if (lines < 1) lines = 1;

  int room = 0;
  // Only kind 4 with a variable reserves room for its value after the text.
  if (kind == 4 && options.variable) room = variable_room(*options.variable, options.width);
  int text_length = static_cast<int>(text.size());
  // One line: a 20-character text with no variable gives width 21, and the default placement puts
  // it at column 70 - 21 = 49.
  int width = text_length + room + 1;
  if (lines > 1) {
    // Several lines share the text evenly: 40 characters over 2 lines give width 21, and the text
    // is padded to 42 so every line is full.
    width = (text_length + room) / lines + 1;
    text.resize(static_cast<std::size_t>(lines * width), ' ');
  }
  int column;
  // An explicit column wins; otherwise E means column 2, C centres in 80 columns, and anything
  // else ends the window at column 70.
  if (options.column) column = *options.column;
  else if (options.placement == 'E') column = 2;
  else if (options.placement == 'C') column = (80 - width) / 2;
  else column = 70 - width;
  // Frame 7 takes one more column; it also gets COR_TEL3 as its third colour and puts a variable
  // two columns further left.
  if (frame == 7) ++width;

  int n = options.window;
  auto define = [&](int right) {
    DEFINEJAN(n, g.COR_TEL1, g.COR_TEL2, frame == 7 ? g.COR_TEL3 : g.COR_TEL2, row, column, row + lines + 1, right,
              frame);
    ABREJAN(n);
    ESCRJAN(n, std::string(width + 1, ' '));
    ESCRJAN(n, text);
  };

  // Kind 3 only opens the window and returns, leaving it on screen for the caller to close.
  if (kind == 3) {
    define(column + width + 2);
    return "";
  }
  // Any other kind shows nothing.
  if (kind != 1 && kind != 2 && kind != 4) return "";

  // Waiting kinds are shown in a dialog one cell larger than the window on each side.
  LDialog* dialog = LDLGSHOW(row - 1, column - 1, row + lines, column + width,
                             options.title.empty() ? default_title() : options.title);
  define(column + width + (lines == 1 ? 1 : 0));
  // The size and frame of this message are kept in the globals.
  g.TAM_OLD = width;
  g.NL_OLD = lines;
  g.CONT_OLD = frame;
  // Type-ahead is dropped so a key pressed before the message cannot answer it.
  console().clear_typeahead();

  std::string result;
  if (kind == 1) {
    // Kind 1 beeps and waits for any key; the answer is empty.
    BEEP_ERRO();
    wait_real_key();
  } else if (kind == 2) {
    while (true) {
      int key = wait_real_key();
      // Kind 2 answers a blank for Esc, or the upper-case letter typed when it is among
      // options.letters; other keys are ignored.
      if (key == k::kEsc) {
        result = " ";
        break;
      }
      char letter = upper(key);
      if (key > 0 && key < 256 && options.letters.find(letter) != std::string::npos) {
        result = std::string(1, letter);
        break;
      }
    }
  } else if (options.variable) {
    GetField& v = *options.variable;
    v.row = row;
    // The value is placed just after the text, or over its last character in frame 7.
    v.col = frame == 7 ? column + text_length - 1 : column + text_length + 1;
    if (v.type == 'N' && options.width > 0) v.width = options.width;
    // The option's picture applies only when the variable has none, and @KS is never taken from
    // it; a variable still without a picture gets @K.
    if (v.picture.empty() && options.picture != "@KS") v.picture = options.picture;
    if (v.picture.empty()) v.picture = "@K";
    if (options.valid) v.valid = options.valid;
    std::vector<GetField> fields{v};
    ReadEnd end = dialog->readmodal(fields);
    // The variable is read in a copy and copied back, so the caller's GetField holds the edited
    // value.
    v = fields[0];
    // Esc or cancel empties the variable, so the answer is its empty form.
    if (end == ReadEnd::Escaped || end == ReadEnd::Cancelled) v.reset_to_empty();
    result = trimmed_value(v);
  }
  // The text window is closed before the dialog that holds it.
  FECHAJAN(n);
  LDLGCLOSE();
  return result;
}

std::string AVISOSN(const std::string& text, int mode, const std::vector<std::string>& buttons,
                    const std::string& title) {
  return AVISOSN(std::vector<std::string>{text}, mode, buttons, title);
}

std::string AVISOSN(const std::vector<std::string>& lines, int mode, const std::vector<std::string>& buttons,
                    const std::string& title) {
  // Without a title, mode 8 is headed ERRO and every other mode Aviso.
  std::string heading = title.empty() ? (mode == 8 ? "ERRO" : "Aviso") : title;
  using platform::MessageAnswer;
  using platform::MessageButtons;
  using platform::MessageIcon;
  auto native_box = [&](MessageIcon icon, MessageButtons kind) {
    std::string text;
    // With several lines each ends in CRLF; a single line gets none.
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (lines.size() > 1 ? "\r\n" : "");
    return console().message_box(native(text), native(heading), icon, kind);
  };
  switch (mode) {
    // Modes 0, 1 and 8 show one OK button; mode 1 still answers N.
    case 0: native_box(MessageIcon::Information, MessageButtons::Ok); return "";
    case 1: native_box(MessageIcon::None, MessageButtons::Ok); return "N";
    case 8: native_box(MessageIcon::Error, MessageButtons::Ok); return "";
    case 2:
      return native_box(MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes ? "S" : "N";
    case 3: {
      MessageAnswer a = native_box(MessageIcon::Question, MessageButtons::YesNoCancel);
      // In mode 3 anything but Yes or No, such as Cancel, answers I.
      return a == MessageAnswer::Yes ? "S" : a == MessageAnswer::No ? "N" : "I";
    }
    case 4: {
      int b = text_alert(lines, {"Sim", u8"Não"_cp, "Fim"}, heading);
      // Mode 4 answers S for Sim, F for Fim, and N for Não or for Esc (button 0).
      return b == 1 ? "S" : b == 3 ? "F" : "N";
    }
    case 5: {
      int b = text_alert(lines, {"1", "2", "3"}, heading);
      // Mode 5 answers the button number as text, 0 for Esc.
      return b == 0 ? "0" : std::to_string(b);
    }
    // Mode 6 uses the caller's buttons; modes 6 and 7 return the button number as text.
    case 6: return std::to_string(text_alert(lines, buttons, heading));
    case 7: return std::to_string(text_alert(lines, {"1", "2", "3", "4", "5", "6"}, heading));
    // Unknown modes show nothing.
    default: return "";
  }
}

int text_alert(const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
               const std::string& title) {
  // Button labels: shorter than 10 and without surrounding blanks are centred in 10.
  std::vector<std::string> labels;
  int total = 0;
  for (const auto& b : buttons) {
    std::string label = b;
    if (label.size() < 10 && !label.empty() && label.front() != ' ' && label.back() != ' ') {
      std::size_t pad = 10 - label.size();
      // Sim, 3 long, gets 7 blanks: 3 before and 4 after, making 10.
      label = std::string(pad / 2, ' ') + label + std::string(pad - pad / 2, ' ');
    }
    labels.push_back(label);
    // Each label is counted with its two brackets.
    total += static_cast<int>(label.size()) + 2;
  }
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
  // At most 16 text lines, plus three rows for frame and buttons.
  int height = std::min(static_cast<int>(lines.size()), 16) + 3;
  // Wide enough for the buttons, the longest line and the title, plus three, but never wider than
  // the screen less four; the box is then centred.
  int width = std::min(std::max({total, longest, static_cast<int>(title.size())}) + 3, platform::kCols - 4);
  int top = (platform::kRows - height) / 2, left = (platform::kCols - width) / 2;
  int bottom = top + height - 1, right = left + width - 1;

  // Buttons on the last row but one, centred, wrapping two rows apart.
  std::vector<std::vector<int>> rows(1);
  int used = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    int w = static_cast<int>(labels[i].size()) + 2;
    // A button that would overrun the width starts a new row unless the row is still empty, so a
    // button wider than the box gets a row to itself.
    if (used + w > width && !rows.back().empty()) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(static_cast<int>(i));
    used += w;
  }
  // Each extra button row adds two rows to the box.
  bottom += 2 * (static_cast<int>(rows.size()) - 1);

  // Key bindings are off while the alert runs; the guard turns them back on at every return.
  key_bindings().suspend();
  struct Resume {
    ~Resume() { key_bindings().resume(); }
  } resume;

  auto& screen = console().screen();
  std::uint8_t colour = attribute_of(G().COR_ENCH_C);
  LDialog* dialog = new LDialog(top, left, bottom, right);
  // The dialog is owned here and deleted on return, after close().
  std::unique_ptr<LDialog> owner(dialog);
  dialog->cColor = G().COR_ENCH_C;
  dialog->lBoxSysMenu = false;
  dialog->cFontName = "Courier New";
  dialog->cTitle(title);
  dialog->showWindow();  // blank in its colour; closing it puts back what was under
  std::string joined;
  for (const auto& l : lines) joined += l + "\r\n";
  // The native text box covers the box down to above the button rows.
  int text_box = console().create_text_box(dialog->nHandle, {top, left, bottom - 2 - 2 * (int(rows.size()) - 1), right},
                                            native(joined));
  // The same lines are also written into the screen buffer, cut to the box width less two.
  for (std::size_t r = 0; r < lines.size() && static_cast<int>(r) < 16; ++r)
    screen.write(top + static_cast<int>(r), left + 1, lines[r].substr(0, width - 2), colour);

  std::vector<std::unique_ptr<LButton>> controls;
  int chosen = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int row_width = 0;
    for (int i : rows[r]) row_width += static_cast<int>(labels[i].size()) + 2;
    int col = left + (width - row_width) / 2;
    // The last button row sits one above the bottom, earlier rows two rows higher each.
    int row = bottom - 1 - 2 * (static_cast<int>(rows.size()) - 1 - static_cast<int>(r));
    for (int i : rows[r]) {
      auto button = std::make_unique<LButton>(row, col, labels[i],
                                              [&chosen, i](LButton&, LDialog& d) {
                                                // A press records the 1-based button number and ends
                                                // the dialog, which ends the key loop.
                                                chosen = i + 1;
                                                d.end(i + 1);
                                              },
                                              dialog);
      button->create();
      screen.write(row, col, "[" + labels[i] + "]", colour);
      col += static_cast<int>(labels[i].size()) + 2;
      controls.push_back(std::move(button));
    }
  }
  console().present();

  // Keys: Esc gives 0, Enter presses the focused button, arrows and Tab move the
  // focus, the first letter of a label presses that button.
  std::size_t focus = 0;
  if (!controls.empty()) controls[0]->setFocus();
  while (chosen == 0) {
    int key = read_key(-1);
    // The dialog was ended otherwise; chosen keeps what a press set, 0 if none.
    if (dialog->nExit > 0) break;
    if (key == 0) continue;
    if (key == k::kEsc) break;
    if (controls.empty()) continue;
    if (key == k::kEnter) {
      // Enter presses the focused button; the press makes chosen non-zero, ending the loop.
      controls[focus]->action();
    } else if (key == k::kRight || key == k::kTab || key == k::kDown) {
      // Focus wraps: Right, Tab or Down on the last button goes to the first.
      focus = (focus + 1) % controls.size();
      controls[focus]->setFocus();
    } else if (key == k::kLeft || key == k::kShiftTab || key == k::kUp) {
      focus = (focus + controls.size() - 1) % controls.size();
      controls[focus]->setFocus();
    } else if (key > 0 && key < 256) {
      // A letter presses the first button whose label starts with it, leading blanks and case
      // ignored; focus is not moved.
      for (std::size_t i = 0; i < labels.size(); ++i) {
        auto b = labels[i].find_first_not_of(' ');
        if (b != std::string::npos && upper(labels[i][b]) == upper(key)) {
          controls[i]->action();
          break;
        }
      }
    }
  }
  // Buttons are destroyed before the text box and the dialog they sit on.
  controls.clear();
  console().destroy_text_box(text_box);
  dialog->close();
  return chosen;
}

void AVISO(const std::string& text, int row, int col, const std::string& pair) {
  // Writes straight into the screen buffer, with no window or frame, in COR_CLI_HE unless a colour
  // pair is given.
  console().screen().write(row, col, text, attribute_of(pair.empty() ? G().COR_CLI_HE : pair));
  console().present();
}

int ESC_OPCAO(int window, int items, int first_column, int bar_width, int row_offset, bool close_window,
              bool show_item_message) {
  auto& g = G();
  // POSVER, the menu's current item, is kept within 1 and items.
  if (g.POSVER < 1) g.POSVER = 1;
  if (g.POSVER > items) g.POSVER = items;
  // The bar is painted at POSVER's row, so repainting another row needs POSVER set to it first.
  auto paint = [&](int attr) { ESCRATR(window, g.POSVER + row_offset, first_column, attr, bar_width); };
  int chosen = -1;
  while (chosen < 0) {
    paint(g.COR_ESCOL);
    // When asked, the item's MENSMENU text is shown centred on row 1 as kind 3 in frame 1;
    // otherwise the kind 0 call goes to the status bar.
    if (show_item_message && g.POSVER - 1 < static_cast<int>(g.MENSMENU.size())) {
      MensOptions o;
      o.row = 1;
      o.placement = 'C';
      MENS(13, g.MENSMENU[g.POSVER - 1], o);
    } else {
      MENS(0);
    }
    int key = read_key(-1);
    if (key == 0) continue;
    int before = g.POSVER;
    // Enter chooses the current item and Esc gives 0; Up and Down stop at the ends.
    if (key == k::kEnter) chosen = g.POSVER;
    else if (key == k::kEsc) chosen = 0;
    else if (key == k::kHome) g.POSVER = 1;
    else if (key == k::kEnd) g.POSVER = items;
    else if (key == k::kDown) g.POSVER = std::min(items, g.POSVER + 1);
    else if (key == k::kUp) g.POSVER = std::max(1, g.POSVER - 1);
    else if (key == k::kAltA) {
      // Alt+A runs whatever is bound to it, if anything, and the menu carries on.
      if (auto calculator = key_bindings().get(k::kAltA)) calculator();
    } else if (key > 0 && key < 256) {
      // A letter chooses at once the item at its position in OPCOES: with "ABC", key b chooses
      // item 2; letters at or beyond items are ignored.
      auto p = g.OPCOES.find(upper(key));
      if (p != std::string::npos && static_cast<int>(p) < items) {
        g.POSVER = static_cast<int>(p) + 1;
        chosen = g.POSVER;
      }
    }
    // The old bar is repainted in the window colour by putting POSVER back for a moment; on a
    // choice this clears it too, and it is repainted below.
    if (g.POSVER != before || chosen >= 0) {
      int now = g.POSVER;
      g.POSVER = before;
      paint(g.COR_TEL1);
      g.POSVER = now;
    }
  }
  // Esc leaves the bar unhighlighted.
  if (chosen > 0) paint(g.COR_ESCOL);
  // ULTPOS keeps the final position; POSVER still holds it too for the next menu.
  g.ULTPOS = g.POSVER;
  // Window 10 is closed on every exit, then the menu window when asked.
  FECHAJAN(10);
  if (close_window) FECHAJAN(window);
  console().screen().set_cursor_shape(platform::CursorShape::Underline);
  console().present();
  return chosen;
}

void BEEP_ERRO(int count) {
  // 1000 / 18 is 55 in integer arithmetic.
  constexpr int kTick = 1000 / 18;  // one clock tick
  // Each count gives two pairs of beeps alternating 300 and 499, so one count lasts four ticks.
  for (int i = 0; i < count; ++i)
    for (int pair = 0; pair < 2; ++pair) {
      console().beep(300, kTick);
      console().beep(499, kTick);
    }
}

}  // namespace shell
