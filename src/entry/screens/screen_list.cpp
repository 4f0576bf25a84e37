// The entry screens of the program, one line each.
#include "entry/screen_cycle.h"
#include "entry/screens/balance_sheet.h"
#include "entry/screens/exempt_exclusive.h"
#include "entry/screens/identification.h"
#include "entry/screens/identification_forms.h"
#include "entry/screens/income_screen.h"
#include "entry/screens/office_notes.h"
#include "entry/screens/patrimony_screen.h"
#include "entry/screens/people_screen.h"
#include "entry/screens/self_employed.h"
#include "entry/screens/tax_summary.h"

namespace entry {
namespace {

// Screen 5: the spouse, estate and departure forms (sub-screens 56 to 58), else the
// assets and debts.
void run_screen_5(EntryContext& context) {
  // When run_identification_form returns false, the assets and debts screen runs in its place.
  if (!screens::run_identification_form(context)) screens::run_patrimony_screen(context);
}

}  // namespace

// Each entry pairs a screen number with its draw and run functions. Only screens 1 to 4 set a
// recompute value.
void register_entry_screens(ScreenTable& table) {
  table.add({.screen = 1, .draw = screens::draw_income_screen, .run = screens::run_income_screen, .recompute = 7});
  // Screen 2 is the monthly grid of income from individuals, whose functions are defined in
  // self_employed.cpp.
  table.add({.screen = 2, .draw = screens::JANPFIS, .run = screens::RENDPF, .recompute = 1});
  table.add({.screen = 3, .draw = screens::draw_exempt_exclusive, .run = screens::run_exempt_exclusive, .recompute = 3});
  table.add({.screen = 4, .draw = screens::draw_people_screen, .run = screens::run_people_screen, .recompute = 4});
  table.add({.screen = 5, .draw = screens::draw_patrimony_screen, .run = run_screen_5});
  table.add({.screen = 6, .draw = screens::draw_identification, .run = screens::run_identification});
  table.add({.screen = 7, .draw = screens::draw_tax_summary, .run = screens::run_tax_summary});
  table.add({.screen = 10, .draw = screens::draw_balance_sheet, .run = screens::run_balance_sheet});
  table.add({.screen = 11, .draw = screens::draw_office_notes, .run = screens::run_office_notes});
  // Screens 22 and 23 share the same draw and run functions; screen 22 is also the number RENDPF
  // and JANPFIS test in OPCIR_1 to work on a dependant.
  table.add({.screen = 22, .draw = screens::draw_patrimony_zoom, .run = screens::run_patrimony_zoom});
  table.add({.screen = 23, .draw = screens::draw_patrimony_zoom, .run = screens::run_patrimony_zoom});
}

}  // namespace entry
