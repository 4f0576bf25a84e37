#pragma once
// The screen cycle of the open declaration: GIRO runs screen after screen (GTELA) until
// the user goes back to the declaration menu (TELA 0) or leaves the declaration (LSAI).
//
// The screens are a table: each entry screen registers one line in screens/screen_list.cpp,
//
//   table.add({.screen = 11, .draw = draw_office_notes, .run = run_office_notes});
//
// `draw` is MTELA for that screen (frame and labels in text window 3, and the screen's
// origin in ALJ/ACJ); `run` edits its forms and browses and returns with the ending key
// in ULTTECLA; `recompute` is the CALC kind run after it (0: none).
#include <functional>
#include <map>

#include "entry/entry_context.h"

namespace entry {

struct ScreenEntry {
  int screen = 0;
  std::function<void(EntryContext&)> draw{};
  std::function<void(EntryContext&)> run{};
  int recompute = 0;
};

class ScreenTable {
 public:
  void add(ScreenEntry entry) { screens_[entry.screen] = std::move(entry); }
  const ScreenEntry* find(int screen) const {
    auto it = screens_.find(screen);
    return it == screens_.end() ? nullptr : &it->second;
  }

 private:
  std::map<int, ScreenEntry> screens_;
};

// The program's entry screens.
const ScreenTable& entry_screens();
// Fills `table` with every screen written so far (one line each).
void register_entry_screens(ScreenTable& table);

// GIRO: runs the cycle from TELA/OPCIR_1; false when it ended (TELA 0 or LSAI). The screen
// keys and the autosave tick are in force while it runs.
bool GIRO(EntryContext& context, const ScreenTable& screens = entry_screens());
// GTELA: runs screen n once.
void GTELA(EntryContext& context, int n, const ScreenTable& screens = entry_screens());
// Waits for a key that ends the screen (Esc, Enter, PgDn, PgUp or a screen key), running
// the bound actions meanwhile: a screen that only shows, or one not written yet.
void wait_for_screen_key(EntryContext& context);
// MTELA: draws screen n's frame and labels and sets its origin.
void MTELA(EntryContext& context, int n, const ScreenTable& screens = entry_screens());

}  // namespace entry
