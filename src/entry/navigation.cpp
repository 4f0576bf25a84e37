/*
 * Works out which entry screen comes next from the navigation state: TELA is the screen, OPCIR_1
 * its sub-screen code and ULTTECLA the key that ended the last screen. next_screen tries, in
 * order, Esc, the screen keys of screen_key_target, the backward and forward keys, Enter, a screen
 * already chosen (TECLAMUDA), and last the step after the last field was passed. A TELA of 0 means
 * leaving the screens. admit_screen then turns away screens above TELAMAX, and QUETEL jumps
 * straight to one screen while recording the screen it came from.
 */
#include "entry/navigation.h"

#include "platform/keys.h"

namespace entry {
namespace {

namespace k = platform::keys;

constexpr int kAltZ = k::alt_letter('Z');
constexpr int kAltX = k::alt_letter('X');

// Screen and sub-screen are always set together here, so a move never keeps a sub-screen belonging
// to another screen.
void go(decl::NavigationState& nav, int screen, int sub) {
  nav.TELA = screen;
  nav.OPCIR_1 = sub;
}

// Sub-screen code of the first page of a screen (the rural screens open at 101, as F12 does).
int first_sub(int screen) { return screen == 12 ? 101 : screen * 10 + 1; }

bool is_previous(int key) { return key == k::kShiftTab || key == k::kPgUp; }
bool is_next(int key) { return key == k::kTab || key == k::kPgDn; }

// The rules that the first visit and screen 3 share for Tab, Enter and the last field.
bool forward_in_screen_3_or_first_visit(decl::NavigationState& nav, decl::SessionState& session) {
  // Reaching screen 6 on the first visit wraps to screen 1 once. PVEZ is then cleared, so later
  // visits follow the normal order.
  if (session.PVEZ && nav.TELA == 6) {
    go(nav, 1, 11);
    session.PVEZ = false;
    return true;
  }
  // Screen 3 has two pages, 31 then 32, before screen 4 starts at 41.
  if (nav.TELA == 3 && nav.OPCIR_1 == 31) {
    go(nav, 3, 32);
    return true;
  }
  if (nav.TELA == 3 && nav.OPCIR_1 == 32) {
    go(nav, 4, 41);
    return true;
  }
  return false;
}

void previous_screen(decl::NavigationState& nav, const CycleFacts& facts) {
  const int tela = nav.TELA, sub = nav.OPCIR_1;
  // Going back from screen 1 wraps to screen 11 at sub-screen 62.
  if (tela == 1) return go(nav, 11, 62);
  if (tela == 3 && sub == 31) return go(nav, 2, 21);
  if (tela == 3 && sub == 32) return go(nav, 3, 31);
  // Screens 22 and 23, the targets of Alt-Z and Alt-X, step back through their own sub-screens and
  // then return to screen 4 at page 43.
  if (tela == 22) {
    if (sub == 51) return facts.zoom_debts_shown ? go(nav, 22, 52) : go(nav, 4, 43);
    if (sub == 55) return go(nav, 22, 54);
    return go(nav, 4, 43);
  }
  if (tela == 23) return (sub == 53 || sub == 51) ? go(nav, 23, 52) : go(nav, 4, 43);
  // Screens 8 to 10 all step back to screen 7.
  if (tela >= 8 && tela <= 10) return go(nav, 7, 71);
  // Other screens step back by one, entering screen 4 at its last page 43 and going to 12 instead
  // of 13 when rural_abroad is set. A screen matched by none of these rules is left unchanged.
  if (tela >= 2 && tela <= nav.TELAMAX) {
    int target = tela - 1;
    if (target == 13 && facts.rural_abroad) target = 12;
    return go(nav, target, target == 4 ? 43 : first_sub(target));
  }
}

void following_screen(decl::NavigationState& nav, decl::SessionState& session, const CycleFacts& facts) {
  if (forward_in_screen_3_or_first_visit(nav, session)) return;
  const int tela = nav.TELA, sub = nav.OPCIR_1;
  // Screen 4 steps through its pages 41, 42 and 43 before screen 5.
  if (tela == 4) {
    if (sub == 41) return go(nav, 4, 42);
    if (sub == 42) return go(nav, 4, 43);
    return go(nav, 5, 51);
  }
  // Screen 7 goes forward to 10, and screens 8 and 9 go to 7, so Tab never reaches 8 or 9.
  if (tela == 7) return go(nav, 10, 101);
  if (tela == 8 || tela == 9) return go(nav, 7, 71);
  if (tela == 10) return go(nav, 11, 62);
  if (tela == 11) return go(nav, 1, 11);
  // The last screen wraps to the rural screen 12 when TELAMAX is 17, and to screen 1 otherwise.
  if (tela == nav.TELAMAX) return nav.TELAMAX == 17 ? go(nav, 12, first_sub(12)) : go(nav, 1, 11);
  if (tela == 22) {
    if (sub == 51 || sub == 52) return facts.zoom_debts_shown ? go(nav, 6, 61) : go(nav, 22, 55);
    if (sub == 54) return go(nav, 22, 55);
    return go(nav, 6, 61);
  }
  if (tela == 23) return (sub == 52 || sub == 51) ? go(nav, 23, 53) : go(nav, 6, 61);
  int target = tela + 1;
  // With rural_abroad, screen 13 is skipped going forward, as it is going back.
  if (target == 13 && facts.rural_abroad) target = 14;
  go(nav, target, first_sub(target));
}

}  // namespace

// Rural declarations have screens up to 17; others have screens up to 11.
int TELAMAX(bool rural) { return rural ? 17 : 11; }

std::optional<ScreenTarget> screen_key_target(int key, const CycleFacts& facts) {
  switch (key) {
    case k::kF1: return ScreenTarget{1, 11};
    case k::kF2: return ScreenTarget{2, 21};
    case k::kF3: return ScreenTarget{3, 31};
    case k::kF4: return ScreenTarget{4, 41};
    case k::kF5: return ScreenTarget{5, 51};
    case k::kF6: return ScreenTarget{6, 61};
    case k::kF7: return ScreenTarget{7, 71};
    case k::kF8: return ScreenTarget{8, 81};
    case k::kF9: return ScreenTarget{9, 91};
    case k::kF10: return ScreenTarget{10, 101};
    case k::kF11:
    case k::alt_function_key(1): return ScreenTarget{11, 62};
    case k::kF12:
    case k::alt_function_key(2): return facts.rural ? ScreenTarget{12, 101} : ScreenTarget{7, 71};
    case k::alt_function_key(3):
      // Alt-F3 maps to a screen only for browses numbered below 40.
      if (facts.browse_number < 40) return ScreenTarget{5, 56};
      return std::nullopt;
    case k::alt_function_key(7): return ScreenTarget{4, 43};
    case kAltZ: return ScreenTarget{22, 54};
    case kAltX: return ScreenTarget{23, 52};
    default: return std::nullopt;
  }
}

void next_screen(decl::NavigationState& nav, decl::SessionState& session, const CycleFacts& facts) {
  const int key = nav.ULTTECLA;
  // Esc, either in ULTTECLA or as the last key of the facts, leaves the screens.
  if (key == k::kEsc || facts.last_key == k::kEsc) {
    nav.TELA = 0;
    return;
  }
  // Screen keys (Alt-Z and Alt-X keep what MUDATEL set, as the last rule says).
  if (key != kAltZ && key != kAltX) {
    if (auto target = screen_key_target(key, facts)) {
      go(nav, target->screen, target->sub);
      // F1 is the only screen key that clears TECLAMUDA.
      if (key == k::kF1) nav.TECLAMUDA = false;
      return;
    }
  }
  if (is_previous(key)) return previous_screen(nav, facts);
  if (is_next(key)) return following_screen(nav, session, facts);
  if (key == k::kEnter) {
    // Enter leaves the screens, except where the first visit or screen 3 has a next page.
    if (!forward_in_screen_3_or_first_visit(nav, session)) nav.TELA = 0;
    return;
  }
  if (nav.TECLAMUDA) return;  // MUDATEL already chose the screen
  // The last field was passed.
  if (forward_in_screen_3_or_first_visit(nav, session)) return;
  const int tela = nav.TELA;
  // Passing the last field of screens 7 to 10 leaves the screens.
  if (tela >= 7 && tela <= 10) {
    nav.TELA = 0;
    return;
  }
  int target = tela + 1;
  // Without rural activity, passing the last field of screen 11 goes to screen 10 instead of 12.
  if (target == 12 && !facts.rural) return go(nav, 10, 101);
  go(nav, target, first_sub(target));
}

bool admit_screen(decl::NavigationState& nav, bool& rural_refused) {
  rural_refused = false;
  // Screens up to TELAMAX and those above 21 pass unchanged.
  if (nav.TELA <= nav.TELAMAX || nav.TELA > 21) return true;
  if (nav.TELA == 12) {  // only reachable above TELAMAX without rural activity
    rural_refused = true;
    nav.TELA = 0;
    return false;
  }
  // Screen 18 is sent to screen 12 at its first page, 101.
  if (nav.TELA == 18) {
    nav.TELA = 12;
    nav.OPCIR_1 = first_sub(12);
    return true;
  }
  nav.TELA = 0;
  return false;
}

// Asking for the current screen only clears TECLAMUDA and returns false. Any other target records
// the old screen in TELANT and TELVEL and stores 3 as ULTTECLA when `flag` is set (last_key
// otherwise). It then opens the target at target * 10 + 1, except that screen 9 opens at 85.
bool QUETEL(decl::NavigationState& nav, int target, bool flag, int last_key) {
  if (nav.TELA == target) {
    nav.TECLAMUDA = false;
    return nav.TECLAMUDA;
  }
  nav.ULTTECLA = flag ? 3 : last_key;
  nav.TELANT = nav.TELA;
  nav.TELVEL = nav.TELA;
  nav.TELA = target;
  nav.OPCIR_1 = target * 10 + 1;
  if (nav.OPCIR_1 == 91) nav.OPCIR_1 = 85;
  nav.TECLAMUDA = true;
  return nav.TECLAMUDA;
}

}  // namespace entry
