// The entry screens of the program, one line each.
#include "entry/screen_cycle.h"
#include "entry/screens/identification.h"
#include "entry/screens/office_notes.h"

namespace entry {

void register_entry_screens(ScreenTable& table) {
  table.add({.screen = 6, .draw = screens::draw_identification, .run = screens::run_identification});
  table.add({.screen = 11, .draw = screens::draw_office_notes, .run = screens::run_office_notes});
}

}  // namespace entry
