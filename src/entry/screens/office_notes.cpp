#include "entry/screens/office_notes.h"

#include "entry/screen_keys.h"
#include "entry/screens/office_data.h"

#include "platform/keys.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "util/codepage.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

constexpr int kScreen = 11;
constexpr int kNotesTable = 31;  // work copy of the notes table
constexpr int kTop = 1, kLeft = 1, kBottom = 22, kRight = 78;

bool is_personal_note(const store::Table& t) { return t.get_number("CODERR") == 0; }

// Ctrl-Enter on a warning goes to the screen, sub-screen, record and column it points at.
bool jump_to_warning(Browse& browse) {
  if (browse.on_phantom()) return false;
  store::Table& t = browse.table();
  t.go_to(browse.current_recno());
  const int screen = static_cast<int>(t.get_number("PAGINA"));
  if (screen <= 0) return false;
  auto& context = browse.context();
  auto& nav = context.nav();
  nav.TELA = screen;
  const int sub = static_cast<int>(t.get_number("OPCIR"));
  nav.OPCIR_1 = sub > 0 ? sub : screen * 10 + 1;
  context.jump_record = static_cast<std::uint32_t>(t.get_number("REGIS"));
  context.jump_column = static_cast<int>(t.get_number("COLUN"));
  nav.ULTTECLA = k::kCtrlEnter;  // the cycle keeps the screen chosen here
  nav.TECLAMUDA = true;
  return true;
}

// Typing on the warnings moves to the personal notes.
bool warnings_keys(Browse& browse, int key) {
  if (key == k::kCtrlEnter) {
    jump_to_warning(browse);
    return true;
  }
  if (key < 32 || key >= 256) return false;
  shell::MENS(0, "Mudando para a tela de notas pessoais...");
  auto& nav = browse.context().nav();
  nav.ULTTECLA = k::kTab;
  nav.TECLAMUDA = true;
  return true;
}

}  // namespace

const BrowseDesc& program_warnings() {
  static const BrowseDesc description{
      .number = 11,
      .table = kNotesTable,
      .columns = {{.heading = "  Avisos do programa . Para notas pessoais use o TAB", .field = "OBSERV",
                   .picture = "@S75", .read_only = true}},
      .in_view = [](const store::Table& t) { return !is_personal_note(t); },
      .can_append = false,
      .can_delete = false,
      .insert = InsertRule::kNone,
      .footer_hint = 18,
      .keys = warnings_keys,
  };
  return description;
}

const BrowseDesc& personal_notes() {
  static const BrowseDesc description{
      .number = 11,
      .table = kNotesTable,
      .columns = {{.heading = "  Notas Pessoais", .field = "NOTAS", .picture = "@S70"},
                  {.heading = "OK", .field = "IMPRE", .picture = "@!"}},
      .in_view = is_personal_note,
      .new_row = [](EntryContext&, store::Table& t) { t.put_number("CODERR", 0); },
      .insert = InsertRule::kOpenRow,
      .footer_hint = 18,
  };
  return description;
}

void draw_office_notes(EntryContext& context) {
  const auto& g = shell::G();
  context.nav().ALJ[kScreen] = kTop;
  context.nav().ACJ[kScreen] = kLeft;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop - 1, kLeft - 1, kBottom + 1, kRight + 1, 2);
  shell::ABREJAN(3);
  draw_office_data(context);
}

void run_office_notes(EntryContext& context) {
  auto& nav = context.nav();
  const int top = nav.ALJ[kScreen] + kOfficeDataRows, left = nav.ACJ[kScreen];
  const int bottom = nav.ALJ[kScreen] + (kBottom - kTop), right = left + (kRight - kLeft);
  // The notes are shown under the office data while the data are read.
  nav.SO_MOS = 0;
  CL5BROWSE(context, nav.OPCIR_1 != 63 ? program_warnings() : personal_notes(), top, left, bottom, right);
  nav.SO_MOS = 1;
  const int ending = run_office_data(context);
  if (context.leaving() || ending == k::kEsc || ending == k::kShiftTab) return;
  // Enter past the last field, or Tab, goes on to the notes; a screen key leaves.
  if (ending == k::kTab && nav.TELA == kScreen) nav.TECLAMUDA = false;
  if (screen_ended(context)) return;
  while (!context.leaving()) {
    const bool warnings = nav.OPCIR_1 != 63;
    int key = CL5BROWSE(context, warnings ? program_warnings() : personal_notes(), top, left, bottom, right);
    // Tab between the two pages stays on this screen; any other way out is the cycle's.
    if (warnings && key == k::kTab && nav.TELA == kScreen) {
      nav.OPCIR_1 = 63;
      nav.TECLAMUDA = false;
      continue;
    }
    if (!warnings && key == k::kShiftTab && nav.TELA == kScreen) {
      nav.OPCIR_1 = 62;
      nav.TECLAMUDA = false;
      continue;
    }
    return;
  }
}

}  // namespace entry::screens
