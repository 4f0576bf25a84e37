/*
 * Small pieces shared by the forms. Values are read trimmed, and yes/no answers are checked
 * against exactly "S" or "N", with VE_LETRSN also accepting blank. A refusal shows a message box
 * and returns false, so a check can refuse in one statement. Forms open in a framed text window 5,
 * whose corner becomes the screen's origin so labels and fields are placed relative to it.
 */
#include "entry/screens/form_helpers.h"

#include <algorithm>

#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"
#include "util/text.h"

namespace entry::screens {

std::string trimmed(const EntryContext& c, const char* variable) {
  return std::string(util::trim(c.declaration.vars.text(variable)));
}

// Case sensitive: after trimming, only an uppercase "S" counts.
bool yes(const EntryContext& c, const char* variable) { return trimmed(c, variable) == "S"; }

bool refuse(const std::vector<std::string>& lines) {
  shell::AVISOSN(lines, 8);
  return false;
}

bool shown(const util::Check& check) {
  // Every notice is shown, even when the check passes.
  for (const util::Notice& n : check.notices) shell::AVISOSN(n.lines, n.mode);
  return check.ok;
}

bool VE_LETRSN(EntryContext& c, const char* variable) {
  std::string v = trimmed(c, variable);
  // A blank answer passes here, while MENSSIMNAO, used by ESIMOUNAO, rejects it.
  if (v.empty() || v == "S" || v == "N") return true;
  return refuse({u8"Digite S de sim ou N de não"_cp});
}

bool ESIMOUNAO(EntryContext& c, const char* variable, const std::string& text) {
  return MENSSIMNAO(trimmed(c, variable), text);
}

bool MENSSIMNAO(const std::string& answer, const std::string& text) {
  if (answer == "S" || answer == "N") return true;
  return refuse({u8"Informe com 'S'(Sim) ou 'N'(Não) "_cp + text});
}

std::string filing_year_two_digits() { return shell::G().CANOATUAL; }

}  // namespace entry::screens

#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/text_windows.h"

namespace entry::screens {

namespace {
constexpr int kFormWindow = 5;
}

void open_form_window(EntryContext& c, int screen, int top, int left, int bottom, int right,
                      const std::string& title) {
  const auto& g = shell::G();
  // Recording the window corner as the screen's origin makes the form's field rows and columns
  // relative to the window.
  c.nav().ALJ[static_cast<std::size_t>(screen)] = top;
  c.nav().ACJ[static_cast<std::size_t>(screen)] = left;
  shell::REDEFJAN(kFormWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, top, left, bottom, right, 2);
  shell::ABREJAN(kFormWindow);
  const int width = right - left + 1;
  std::string caption = " " + title + " ";
  // The caption is centred in the window but starts at least one column in, off the frame corner.
  // A width of 40 and a 12-character caption start at left + 14.
  shell::console().screen().write(top, left + std::max(1, (width - static_cast<int>(caption.size())) / 2), caption,
                                  shell::attribute_of(g.COR_1_CLI));
}

// Closes the one shared window 5, whichever form opened it.
void close_form_window() { shell::FECHAJAN(kFormWindow); }

void say_label(EntryContext& c, int screen, int row, int col, const std::string& cp850) {
  shell::console().screen().write(c.nav().ALJ[static_cast<std::size_t>(screen)] + row,
                                  c.nav().ACJ[static_cast<std::size_t>(screen)] + col, cp850,
                                  shell::attribute_of(shell::G().COR_1_CLI));
}

}  // namespace entry::screens
