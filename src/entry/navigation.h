#pragma once
// Which entry screen comes next: the rules of the screen cycle, the targets of the screen
// keys and QUETEL. Pure functions of the navigation state (no drawing, no tables), so
// every rule is checked by a table of cases.
#include <optional>

#include "declaration/declaration.h"

namespace entry {

// What the rules read besides the navigation state.
struct CycleFacts {
  bool rural = false;           // TEMRURAL = "S"
  bool rural_abroad = false;    // CATVATUAL = "N": screen 13 is skipped
  bool zoom_debts_shown = false;  // screens 22/23: the debts page is the one shown
  int browse_number = 0;        // the browse that ended the screen (Alt-F3 only below 40)
  int last_key = 0;             // the last key read (Esc there also ends the cycle)
};

// TELAMAX: 17 with rural activity, else 11.
int TELAMAX(bool rural);

// A screen and its sub-screen code.
struct ScreenTarget {
  int screen = 0;
  int sub = 0;
};

// The screen a screen key selects (F1-F12, Alt-F1, Alt-F2, Alt-F3, Alt-F7, Alt-Z, Alt-X);
// nothing for any other key, and for Alt-F3 while browse 40 or above is running.
std::optional<ScreenTarget> screen_key_target(int key, const CycleFacts& facts);

// Step 6 of the cycle: sets TELA/OPCIR_1 (and clears PVEZ or TECLAMUDA where the rule says)
// from ULTTECLA, TECLAMUDA and the screen just run. TELA 0 ends the cycle.
void next_screen(decl::NavigationState& nav, decl::SessionState& session, const CycleFacts& facts);

// Step 3 of the cycle: what becomes of a TELA above TELAMAX. Returns false when the cycle
// stops there (TELA set to 0); `rural_refused` tells that screen 12 was asked for without
// rural activity (the caller shows why).
bool admit_screen(decl::NavigationState& nav, bool& rural_refused);

// QUETEL: moves to screen `target` from inside a screen. When TELA already is the target,
// TECLAMUDA is cleared and returned. Otherwise ULTTECLA := 3 when `flag` is given, else
// `last_key`; TELANT and TELVEL := the current screen; TELA := target; OPCIR_1 :=
// target x 10 + 1 (91 becomes 85); TECLAMUDA is set (which ends the running entry form or
// browse) and returned.
bool QUETEL(decl::NavigationState& nav, int target, bool flag, int last_key);

}  // namespace entry
