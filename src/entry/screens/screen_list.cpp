// The entry screens of the program, one line each.
#include "entry/screen_cycle.h"
#include "entry/screens/identification.h"
#include "entry/screens/identification_forms.h"
#include "entry/screens/office_notes.h"
#include "entry/screens/tax_summary.h"
#include "platform/keys.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"

namespace entry {
namespace {

// Screen 5: the forms of the spouse, the estate and the departure; the assets and debts
// are not written yet.
void run_screen_5(EntryContext& context) {
  if (screens::run_identification_form(context)) return;
  shell::AVISOSN(u8"Função não disponível nesta versão."_cp, 0);
  context.nav().ULTTECLA = platform::keys::kEsc;
}

}  // namespace

void register_entry_screens(ScreenTable& table) {
  table.add({.screen = 5, .run = run_screen_5});
  table.add({.screen = 6, .draw = screens::draw_identification, .run = screens::run_identification});
  table.add({.screen = 7, .draw = screens::draw_tax_summary, .run = screens::run_tax_summary});
  table.add({.screen = 11, .draw = screens::draw_office_notes, .run = screens::run_office_notes});
}

}  // namespace entry
