// Screen 1: the lists of the income table one after the other, with the summary of the
// totals under them.
#include "entry/screens/income_screen.h"

#include <algorithm>

#include "declaration/row_source.h"
#include "entry/field_edit.h"
#include "entry/screens/summary_pen.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/picture.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

// Screen 1's index into the navigation arrays ALJ and ACJ, and the screen number given to the
// summary pen.
constexpr int kScreen = 1;
constexpr int kTop = 1, kLeft = 1, kBottom = 13, kRight = 78;  // the list
// Window number used by pick_person, which closes it again before returning.
constexpr int kPickWindow = 7;

// Cuts trailing spaces only: for "ANA  " find_last_not_of gives 2 and the erase starts at 3; for
// an all-space string npos + 1 wraps to 0 and everything is erased.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Whether the summary is on the screen (screen 1 is running).
bool g_summary_shown = false;

// Sub-screens 12, 13 and 14 have their own titles; 11 and any other value fall to the holder's
// company-income title.
std::string title_of(int sub) {
  switch (sub) {
    case 12: return u8" Rendimentos Recebidos Acumuladamente - Titular "_cp;
    case 13: return u8" Rendimentos de Pessoa Jurídica - Dependentes "_cp;
    case 14: return u8" Rendimentos Recebidos Acumuladamente - Dependentes "_cp;
    default: return u8" Rendimentos de Pessoa Jurídica - Titular "_cp;
  }
}

}  // namespace

// Counts the people rows whose CODIDEPEN is below 98, so alimony beneficiaries are left out.
int count_dependants() { return static_cast<int>(people_of(false).size()); }

std::vector<PersonChoice> people_of(bool alimony_beneficiaries) {
  std::vector<PersonChoice> out;
  store::Table* t = store::slot(kPeopleCopy);
  // Opens the people copy when its slot is empty and returns an empty list if that fails; the slot
  // is read again because the opening fills it.
  if (t == nullptr && !store::ABERTURA(kPeopleCopy)) return out;
  t = store::slot(kPeopleCopy);
  // The record the table stood on is kept so the scan leaves the position as it found it; it is
  // restored only if it still lies within 1..record_count, so an empty table's 0 is not restored.
  const std::uint32_t kept = t->recno();
  for (t->go_top(); !t->eof(); t->skip()) {
    if (t->deleted()) continue;
    const auto code = Decimal::from_field(t->get_decimal("CODIDEPEN")).to_int();
    // Codes 98 and 99 select beneficiaries; any code below 98 selects dependants, so a code of 100
    // or more appears in neither list.
    const bool wanted = alimony_beneficiaries ? (code == 98 || code == 99) : code < 98;
    if (wanted) out.push_back({trimmed(t->get_text("CPFDEPEN")), trimmed(t->get_text("NOMEDEPEN"))});
  }
  if (kept >= 1 && kept <= t->record_count()) t->go_to(kept);
  return out;
}

std::string pick_person(const std::vector<PersonChoice>& people) {
  if (people.empty()) return "";
  auto& g = shell::G();
  // At most 15 rows are listed, and the window's bottom row is 5 + rows + 1, e.g. 21 for 15 rows.
  const int rows = std::min<int>(static_cast<int>(people.size()), 15);
  shell::DEFINEJAN(kPickWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 5, 15, 5 + rows + 1, 70, 2);
  shell::ABREJAN(kPickWindow);
  shell::clear_window_inside(kPickWindow);
  std::vector<std::string> lines;
  for (int i = 0; i < rows; ++i) {
    const PersonChoice& p = people[static_cast<std::size_t>(i)];
    std::string line = util::TRANSFORM(p.cpf, "@R 999.999.999-99") + " " + p.name;
    // The formatted CPF plus name is padded or cut to the 52 columns the choice bar covers.
    line.resize(52, ' ');
    lines.push_back(line);
  }
  shell::write_menu_rows(kPickWindow, 2, 3, lines);
  g.POSVER = 1;
  g.OPCOES.clear();
  // ESC_OPCAO gives the 1-based row chosen; 0 or less means the pick was abandoned and yields the
  // empty CPF.
  const int chosen = shell::ESC_OPCAO(kPickWindow, rows, 3, 52, 1, true, false);
  shell::FECHAJAN(kPickWindow);
  return chosen > 0 ? people[static_cast<std::size_t>(chosen - 1)].cpf : "";
}

tax::IncomeTotals refresh_income_totals(EntryContext& context, bool draw) {
  decl::WorkCopyRows rows;
  tax::IncomeTotals totals = tax::FI1_T(context.declaration, rows);
  // g_summary_shown is true only while run_income_screen runs, so calls made at other times get
  // the totals without drawing the summary.
  if (draw && g_summary_shown) draw_income_summary(context, totals);
  return totals;
}

// Rows 15 to 20 of the frame: the holder's values at columns 13 and 29, the dependants'
// at 55 and 67.
void draw_income_summary(const EntryContext& context, const tax::IncomeTotals& t) {
  const auto& v = context.declaration.vars;
  const SummaryPen pen(context, kScreen);
  struct Line {
    const char* holder_label;
    Decimal h1, h2;
    const char* dependants_label;
    Decimal d1, d2;
  };
  // The last dependants' value is a default Decimal, so the Exclusivo line carries only one
  // dependants' amount.
  const Line lines[] = {
      {"Rend.PJ/IRF", v.number("I13_01"), v.number("I13_27"), "Rend.PJ/IRF", v.number("I13_02"), v.number("I13_28")},
      {"13o./Prev.", t.holder_13th, t.holder_contribution + v.number("CARNEINSS") + v.number("I13_10A"),
       "13o./Prev.", t.dependants_13th, t.dependants_contribution + v.number("CARNEDEPEN") + v.number("I13_10B")},
      {"PF+Ext/Leao", v.number("I13_03") + v.number("I13_49"), v.number("I13_29"), "PF+Ext/Leao",
       v.number("I13_04") + v.number("I13_50"), v.number("I13_30")},
      {"RRA/IR RRA", v.number("I13_05"), v.number("I13_34A"), "RRA/IR RRA", v.number("I13_06"), v.number("I13_34B")},
      {"Isento/IRRA", t.holder_exempt_share, v.number("I13_25A"), "Isento/IRRA", t.dependants_exempt,
       v.number("I13_25B")},
      {"Exclus/IREx", t.holder_exclusive_share, v.number("I13_32"), "Exclusivo", t.dependants_exclusive, Decimal()},
  };
  pen.label(14, 13, "Titular");
  pen.label(14, 55, "Dependentes");
  for (int i = 0; i < 6; ++i) {
    const Line& l = lines[i];
    const int row = 15 + i;
    pen.label(row, 1, l.holder_label);
    pen.amount(row, 13, l.h1);
    pen.amount(row, 29, l.h2);
    pen.label(row, 43, l.dependants_label);
    pen.amount(row, 55, l.d1);
    pen.amount(row, 67, l.d2);
  }
}

void draw_income_screen(EntryContext& context) {
  const auto& g = shell::G();
  // Stores the list's origin for screen 1; the window opens one row and column outside the list
  // and reaches down to row 22, enclosing the summary rows.
  context.nav().ALJ[kScreen] = kTop;
  context.nav().ACJ[kScreen] = kLeft;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop - 1, kLeft - 1, 22, kRight + 1, 2);
  shell::ABREJAN(3);
}

void run_income_screen(EntryContext& context) {
  auto& nav = context.nav();
  // A sub-screen outside 11..14 starts on 12 when I1_1 is "A", otherwise on 11.
  if (nav.OPCIR_1 < 11 || nav.OPCIR_1 > 14) nav.OPCIR_1 = context.menu.I1_1 == "A" ? 12 : 11;
  g_summary_shown = true;
  // The destructor clears the flag on every way out of the function, including the return below
  // and exceptions.
  struct Hide {
    ~Hide() { g_summary_shown = false; }
  } hide;
  while (!context.leaving()) {
    // Recounted on each pass, since the lists can add or remove dependants; without any,
    // sub-screens 13 and 14 fall back to 11.
    const bool dependants = count_dependants() > 0;
    if (!dependants && nav.OPCIR_1 > 12) nav.OPCIR_1 = 11;
    const int sub = nav.OPCIR_1;
    auto& screen = shell::console().screen();
    std::string title = title_of(sub);
    // Centres the title on 80 columns: a 40-character title starts at column 20.
    screen.write(kTop - 1, (80 - static_cast<int>(title.size())) / 2, title,
                 shell::attribute_of(shell::G().COR_2_CLI));
    // Totals are recomputed before each browse, so the summary shows edits made on the previous
    // sub-screen.
    draw_income_summary(context, refresh_income_totals(context, false));
    BrowseDesc list = income_list(context, sub);
    const int key = CL5BROWSE(context, list, kTop, kLeft, kBottom, kRight);
    // Tab and Shift-Tab move between the lists of this screen; past the last (or before the
    // first) they leave it for the cycle.
    const int last = dependants ? 14 : 12;
    // TECLAMUDA is cleared so the navigation cycle does not take the Tab as a change of screen;
    // the TELA check skips this when the browse has already chosen another screen.
    if (key == k::kTab && nav.TELA == kScreen && sub < last) {
      nav.OPCIR_1 = sub + 1;
      nav.TECLAMUDA = false;
      continue;
    }
    if (key == k::kShiftTab && nav.TELA == kScreen && sub > 11) {
      nav.OPCIR_1 = sub - 1;
      nav.TECLAMUDA = false;
      continue;
    }
    // Any other key, or Tab past the last list, returns to the caller.
    return;
  }
}

}  // namespace entry::screens
