#include "entry/screens/capital_gains_window.h"

#include "entry/form.h"
#include "entry/screen_keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "tax/annual.h"
#include "util/codepage.h"

namespace entry::screens {
namespace {

using util::Decimal;

constexpr int kScreen = 3;
constexpr int kWindow = 8;
// Screen rows and columns of the window (screen 3's origin is row 1, column 0).
constexpr int kTop = 6, kLeft = 3, kBottom = 13, kRight = 78;
constexpr int kLabelCol = 5, kInformedCol = 41, kCarriedCol = 60;
constexpr int kFirstLine = kTop + 2;
const char* const kMoney = "@Ez 99,999,999.99";

// draw_values cuts each amount as 17 characters after the 36-character label.
std::string amount(Decimal value) { return shown_value(EditValue{'N', "", value, false, 15, 2}, kMoney); }

std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// Rebuilds line 04 and the exempt total, and redraws the window's values.
void draw_values(EntryContext& context) {
  auto& screen = shell::console().screen();
  const auto& g = shell::G();
  const std::uint8_t label = shell::attribute_of(g.COR_1_CLI), value = shell::attribute_of(g.COR_SAY);
  const std::vector<std::string> rows = capital_gains_rows(context.vars());
  screen.write(kTop + 1, kInformedCol, padded("Informado", 17), label);
  screen.write(kTop + 1, kCarriedCol, padded("Transportado", 17), label);
  // Row i goes to kFirstLine + i: the four parts on rows 8 to 11 and the totals on row 12.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = kFirstLine + static_cast<int>(i);
    screen.write(row, kLabelCol, rows[i].substr(0, 36), label);
    screen.write(row, kInformedCol, rows[i].substr(36, 17), value);
    screen.write(row, kCarriedCol, rows[i].substr(53, 17), value);
  }
  shell::console().present();
}

// Always true, so the typed value is kept.
bool recompute(EntryContext& context) {
  tax::capital_gains_exempt_line(context.vars());
  tax::SOMA_TRIBENAO(context.vars());
  draw_values(context);
  return true;
}

}  // namespace

const std::vector<CapitalGainsLine>& capital_gains_lines() {
  static const std::vector<CapitalGainsLine> lines{
      {"05.Bens de pequeno valor", "I3_04GCPV", "I3_04GCPVC"},
      {u8"06.Único imóvel nos últimos 5 anos "_cp, "I3_04UNIC", "I3_04UNICC"},
      {u8"07.Outros bens imóveis(Val.Redução)"_cp, "I3_04REDU", "I3_04REDUC"},
      {"08.Moeda extrangeira em espécie"_cp, "I3_04EXTR", "I3_04EXTRC"},
  };
  return lines;
}

std::vector<std::string> capital_gains_rows(const decl::Variables& vars) {
  std::vector<std::string> rows;
  for (const CapitalGainsLine& line : capital_gains_lines())
    rows.push_back(padded(line.label, 36) + amount(vars.number(line.informed)) + amount(vars.number(line.carried)));
  rows.push_back(padded("Total", 36) + amount(vars.number("I3_04D")) + amount(vars.number("I3_04C")));
  return rows;
}

void capital_gains_window(EntryContext& context) {
  const auto& g = shell::G();
  shell::DEFINEJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop, kLeft, kBottom, kRight, 2);
  shell::ABREJAN(kWindow);
  shell::clear_window_inside(kWindow);
  const std::string title = " Ganhos de capital ";
  // Centres the title: (78 - 3 + 1 - 19) / 2 = 28, so it starts at column 31.
  shell::console().screen().write(kTop, kLeft + (kRight - kLeft + 1 - static_cast<int>(title.size())) / 2, title,
                                  shell::attribute_of(g.COR_2_CLI));
  tax::capital_gains_exempt_line(context.vars());
  draw_values(context);
  // The informed values are typed; the carried ones come from the operations.
  FormDesc form{.screen = kScreen};
  const int origin_row = context.nav().ALJ[kScreen], origin_col = context.nav().ACJ[kScreen];
  for (std::size_t i = 0; i < capital_gains_lines().size(); ++i)
    form.fields.push_back(FormField{.variable = capital_gains_lines()[i].informed,
                                    .row = kFirstLine + static_cast<int>(i) - origin_row,
                                    .col = kInformedCol - origin_col,
                                    .picture = kMoney,
                                    .check = recompute});
  const decl::NavigationState before = context.nav();
  run_form(context, form);
  shell::FECHAJAN(kWindow);
  // The window's ending key does not end the screen; a screen key does.
  if (!context.leaving() && !screen_ended(context)) context.nav() = before;
  tax::capital_gains_exempt_line(context.vars());
  tax::SOMA_TRIBENAO(context.vars());
}

}  // namespace entry::screens
