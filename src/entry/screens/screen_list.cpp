// The entry screens of the program, one line each.
#include "entry/screen_cycle.h"
#include "entry/screens/office_notes.h"
#include "entry/screens/self_employed.h"
#include "entry/screens/tax_summary.h"

namespace entry {

void register_entry_screens(ScreenTable& table) {
  table.add({.screen = 2, .draw = screens::JANPFIS, .run = screens::RENDPF, .recompute = 1});
  table.add({.screen = 7, .draw = screens::draw_tax_summary, .run = screens::run_tax_summary});
  table.add({.screen = 11, .draw = screens::draw_office_notes, .run = screens::run_office_notes});
}

}  // namespace entry
