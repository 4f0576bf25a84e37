// The rules that choose the next screen, the screen keys' targets and QUETEL.
#include "entry/navigation.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

namespace k = platform::keys;
using entry::CycleFacts;

// One row of the table: the state a screen leaves behind, the facts about the declaration, and the
// screen and sub-screen next_screen must choose.
struct Step {
  const char* what;
  int tela, sub;      // the screen that ended
  int key;            // ULTTECLA
  bool teclamuda;     // ended by a screen key, Tab or Shift-Tab
  // Goes into session.PVEZ rather than into CycleFacts, so the Tab-on-screen-6 rule reads it from
  // the session.
  bool first_visit;   // PVEZ
  bool rural;         // TEMRURAL = "S"
  // Every row that sets this also sets rural, so screen 13 is only skipped within the rural
  // screens.
  bool abroad;        // CATVATUAL = "N"
  // A want_tela of 0 means the cycle ends. want_sub is then not compared, though those rows still
  // hold the sub-screen that ended.
  int want_tela, want_sub;
};

// The rows pin the wrap points. Tab on 11 returns to 1 with or without rural activity, Tab on 17
// returns to 12, and Shift-Tab on 1 goes to 11/62. F12 and Alt-F2 land on 7/71 without rural
// activity and on 12/101 with it. Abroad, 12 and 14 reach each other directly in both directions.
// Alt-Z leaves 22/54 as the screen key set it.
const Step kSteps[] = {
    {"Tab on screen 6 right after opening goes to screen 1", 6, 61, k::kTab, true, true, false, false, 1, 11},
    {"Tab on screen 6 later goes to screen 7", 6, 61, k::kTab, true, false, false, false, 7, 71},
    {"F12 without rural activity lands on screen 7", 3, 31, k::kF12, true, false, false, false, 7, 71},
    {"F12 with rural activity lands on screen 12", 3, 31, k::kF12, true, false, true, false, 12, 101},
    {"Alt-F2 acts as F12", 1, 11, k::alt_function_key(2), true, false, true, false, 12, 101},
    {"Tab on screen 17 wraps to 12", 17, 171, k::kTab, true, false, true, false, 12, 101},
    {"Tab on screen 11 wraps to 1", 11, 63, k::kTab, true, false, false, false, 1, 11},
    {"Tab on screen 11 with rural activity still goes to 1", 11, 63, k::kTab, true, false, true, false, 1, 11},
    {"Shift-Tab on screen 1 wraps to 11", 1, 11, k::kShiftTab, true, false, false, false, 11, 62},
    {"Tab on screen 7 goes to 10", 7, 71, k::kTab, true, false, false, false, 10, 101},
    {"Shift-Tab on screen 8 goes to 7", 8, 81, k::kShiftTab, true, false, false, false, 7, 71},
    {"Shift-Tab on screen 9 goes to 7", 9, 91, k::kShiftTab, true, false, false, false, 7, 71},
    {"Shift-Tab on screen 10 goes to 7", 10, 101, k::kShiftTab, true, false, false, false, 7, 71},
    {"Tab on screen 10 goes to 11", 10, 101, k::kTab, true, false, false, false, 11, 62},
    {"PgUp is previous: screen 5 back to payments", 5, 51, k::kPgUp, false, false, false, false, 4, 43},
    {"PgDn is next: 3/31 to 3/32", 3, 31, k::kPgDn, false, false, false, false, 3, 32},
    {"Tab through screen 4: 41 to 42", 4, 41, k::kTab, true, false, false, false, 4, 42},
    {"Tab through screen 4: 43 to 5", 4, 43, k::kTab, true, false, false, false, 5, 51},
    {"Shift-Tab 3/31 back to 2", 3, 31, k::kShiftTab, true, false, false, false, 2, 21},
    {"Shift-Tab from 14 skips 13 abroad", 14, 141, k::kShiftTab, true, false, true, true, 12, 101},
    {"Tab from 12 skips 13 abroad", 12, 101, k::kTab, true, false, true, true, 14, 141},
    {"Enter on 3/32 goes to dependants", 3, 32, k::kEnter, false, false, false, false, 4, 41},
    {"Enter at the end of another form ends the cycle", 6, 61, k::kEnter, false, false, false, false, 0, 61},
    {"Esc ends the cycle", 4, 42, k::kEsc, false, false, false, false, 0, 42},
    {"Passing the last field of screen 7 ends the cycle", 7, 71, k::kDown, false, false, false, false, 0, 71},
    {"Passing the last field of screen 11 without rural goes to 10", 11, 62, k::kDown, false, false, false, false,
     10, 101},
    {"Passing the last field of screen 2 goes to 3", 2, 21, k::kDown, false, false, false, false, 3, 31},
    {"F11 goes to the office data", 2, 21, k::kF11, true, false, false, false, 11, 62},
    {"Alt-F7 goes to payments", 2, 21, k::alt_function_key(7), true, false, false, false, 4, 43},
    {"Alt-Z keeps what the screen key chose", 22, 54, k::alt_letter('Z'), true, false, false, false, 22, 54},
    {"Shift-Tab on 22/55 goes to the assets page", 22, 55, k::kShiftTab, true, false, false, false, 22, 54},
    {"Tab on 23/52 goes to the debts page", 23, 52, k::kTab, true, false, false, false, 23, 53},
};

// Each row gets a fresh state and session, so a PVEZ cleared by one row cannot change the result
// of the next.
TEST(ScreenCycleRules, NextScreenFromTheEndingKey) {
  for (const Step& s : kSteps) {
    decl::NavigationState nav;
    decl::SessionState session;
    nav.TELA = s.tela;
    nav.OPCIR_1 = s.sub;
    nav.ULTTECLA = s.key;
    nav.TECLAMUDA = s.teclamuda;
    // The highest screen comes from the same TELAMAX rule the cycle uses, so the wraps of rows 11
    // and 17 follow the rural flag.
    nav.TELAMAX = entry::TELAMAX(s.rural);
    session.PVEZ = s.first_visit;
    CycleFacts facts;
    facts.rural = s.rural;
    facts.rural_abroad = s.abroad;
    // The key is given twice, in ULTTECLA and in facts.last_key. The Esc test below shows
    // next_screen reads the latter too.
    facts.last_key = s.key;
    // next_screen rewrites nav.TELA and nav.OPCIR_1 in place.
    entry::next_screen(nav, session, facts);
    EXPECT_EQ(nav.TELA, s.want_tela) << s.what;
    // When the cycle ends there is no next sub-screen to check.
    if (s.want_tela != 0) {
      EXPECT_EQ(nav.OPCIR_1, s.want_sub) << s.what;
    }
  }
}

// The first-visit detour from screen 6 happens once. The first Tab clears PVEZ, and the second Tab
// goes on to 7 like any later visit.
TEST(ScreenCycleRules, FirstVisitEndsWithTheFirstMoveFromScreen6) {
  decl::NavigationState nav;
  decl::SessionState session;
  session.PVEZ = true;
  nav.TELA = 6;
  nav.OPCIR_1 = 61;
  nav.ULTTECLA = k::kTab;
  // Empty facts mean no rural activity and no last key beyond ULTTECLA.
  entry::next_screen(nav, session, {});
  EXPECT_FALSE(session.PVEZ);
  // TELA must be set back to 6 because the first call moved it, to 1/11 as in the table's first
  // row.
  nav.TELA = 6;
  nav.ULTTECLA = k::kTab;
  entry::next_screen(nav, session, {});
  EXPECT_EQ(nav.TELA, 7);
}

// ULTTECLA is 0 here, yet Esc in facts.last_key is enough to end the cycle with TELA 0.
TEST(ScreenCycleRules, EscAsTheLastKeyEndsTheCycleWhateverEndedTheScreen) {
  decl::NavigationState nav;
  decl::SessionState session;
  nav.TELA = 5;
  nav.ULTTECLA = 0;
  CycleFacts facts;
  facts.last_key = k::kEsc;
  entry::next_screen(nav, session, facts);
  EXPECT_EQ(nav.TELA, 0);
}

// In these cases admit_screen answers through its return value, the refused out-parameter and a
// rewritten TELA. 12 over a maximum of 11 is refused and zeroed. 18 over 17 is admitted as 12. 22
// and 23 pass unchanged over either maximum. 15 over 11 is zeroed without being refused. 11, equal
// to the maximum, passes unchanged.
TEST(ScreenCycleRules, ScreensAboveTheHighestOne) {
  struct Case {
    int tela, telamax;
    bool admitted, refused;
    int want;
  } cases[] = {{12, 11, false, true, 0}, {18, 17, true, false, 12}, {22, 11, true, false, 22},
               {23, 17, true, false, 23}, {15, 11, false, false, 0}, {11, 11, true, false, 11}};
  for (const Case& c : cases) {
    decl::NavigationState nav;
    nav.TELA = c.tela;
    nav.TELAMAX = c.telamax;
    bool refused = false;
    EXPECT_EQ(entry::admit_screen(nav, refused), c.admitted) << c.tela;
    EXPECT_EQ(refused, c.refused) << c.tela;
    EXPECT_EQ(nav.TELA, c.want) << c.tela;
  }
}

// screen_key_target returns a value that tests false when the key has no target. Alt-F3 gives 5/56
// with browse number 5 and nothing at 40. A plain letter gives nothing.
TEST(ScreenCycleRules, AltF3ChoosesTheSpouseOnlyBelowBrowse40) {
  CycleFacts facts;
  facts.browse_number = 5;
  auto target = entry::screen_key_target(k::alt_function_key(3), facts);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->screen, 5);
  EXPECT_EQ(target->sub, 56);
  facts.browse_number = 40;
  EXPECT_FALSE(entry::screen_key_target(k::alt_function_key(3), facts));
  EXPECT_FALSE(entry::screen_key_target('a', facts));
}

// When the target equals the current screen, QUETEL returns false, clears TECLAMUDA and leaves the
// sub-screen as it was.
TEST(Quetel, SameScreenOnlyClearsTheChangeFlag) {
  decl::NavigationState nav;
  nav.TELA = 4;
  nav.OPCIR_1 = 42;
  nav.TECLAMUDA = true;
  EXPECT_FALSE(entry::QUETEL(nav, 4, false, k::kEnter));
  EXPECT_FALSE(nav.TECLAMUDA);
  EXPECT_EQ(nav.OPCIR_1, 42);
}

// Leaving 3/32, QUETEL returns true and records 3 in both TELANT and TELVEL. The sub-screen
// follows the target: 9 gives 85, 7 gives 71, 10 gives 101. With the flag set, ULTTECLA becomes 3
// instead of the passed Enter.
TEST(Quetel, AnotherScreenRemembersTheCurrentOneAndEndsTheForm) {
  struct Case {
    int target;
    bool flag;
    int want_sub, want_key;
  } cases[] = {{9, false, 85, k::kEnter}, {7, true, 71, 3}, {10, false, 101, k::kEnter}};
  for (const Case& c : cases) {
    decl::NavigationState nav;
    nav.TELA = 3;
    nav.OPCIR_1 = 32;
    EXPECT_TRUE(entry::QUETEL(nav, c.target, c.flag, k::kEnter));
    EXPECT_EQ(nav.TELA, c.target);
    EXPECT_EQ(nav.OPCIR_1, c.want_sub);
    EXPECT_EQ(nav.ULTTECLA, c.want_key);
    EXPECT_EQ(nav.TELANT, 3);
    EXPECT_EQ(nav.TELVEL, 3);
    EXPECT_TRUE(nav.TECLAMUDA);
  }
}

}  // namespace
