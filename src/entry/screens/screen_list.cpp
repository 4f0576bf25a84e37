// The entry screens of the program, one line each.
#include "entry/screen_cycle.h"
#include "entry/screens/exempt_exclusive.h"
#include "entry/screens/income_screen.h"
#include "entry/screens/office_notes.h"
#include "entry/screens/tax_summary.h"

namespace entry {

void register_entry_screens(ScreenTable& table) {
  table.add({.screen = 1, .draw = screens::draw_income_screen, .run = screens::run_income_screen, .recompute = 7});
  table.add({.screen = 3, .draw = screens::draw_exempt_exclusive, .run = screens::run_exempt_exclusive, .recompute = 3});
  table.add({.screen = 7, .draw = screens::draw_tax_summary, .run = screens::run_tax_summary});
  table.add({.screen = 11, .draw = screens::draw_office_notes, .run = screens::run_office_notes});
}

}  // namespace entry
