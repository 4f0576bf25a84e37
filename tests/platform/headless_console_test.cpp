/*
 * Checks the scripted console that stands in for a real screen. A key script becomes key codes in
 * order, and once it is used up the console reports Quit. TEXT steps type CP850 bytes, and unknown
 * steps are refused when they are added. PICK and MENU steps become menu events. Message boxes
 * take scripted answers and are all recorded. Pushed keys go ahead of the typeahead, and a
 * window's controls close with the window.
 */
#include "platform/headless_console.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

using namespace platform;

TEST(HeadlessConsole, ScriptStepsBecomeKeyCodes) {
  HeadlessConsole c;
  // Steps are separated by commas. The backslash keeps the comma inside TEXT, so TEXT:a\,b types
  // three keys ('a', ',', 'b'), and KEY:279 gives the number as it stands.
  c.add_keys("ENTER, ESC, F1, F2, F10, F12, ALT+T, ALT+I, ALT+V, CTRL+W, UP, PGDN, SHIFT+TAB, ALT+1, TEXT:a\\,b, KEY:279");
  // Each step yields one code except TEXT, which yields one per character, so 16 steps give 18
  // codes.
  std::vector<int> expected = {13, 27, 28, -1, -9, -41, 276, 279, 303, 23, 5, 3, 271, 376, 'a', ',', 'b', 279};
  for (int want : expected) {
    Event e = c.wait_event(-1);
    ASSERT_EQ(e.kind, EventKind::Key);
    EXPECT_EQ(e.code, want);
  }
  EXPECT_EQ(c.wait_event(-1).kind, EventKind::Quit);  // the script is used up
}

TEST(HeadlessConsole, TextIsTypedInCp850AndUnknownStepsAreRefused) {
  HeadlessConsole c;
  c.add_keys("TEXT:ç");
  // The ç arrives as one CP850 byte, not as its two UTF-8 bytes.
  EXPECT_EQ(c.wait_event(-1).code, 0x87);
  // Misspelt steps and answers throw as soon as they are added, not later when they would be used.
  EXPECT_THROW(c.add_keys("ENTRE"), std::invalid_argument);
  EXPECT_THROW(c.add_answers("TALVEZ"), std::invalid_argument);
}

TEST(HeadlessConsole, MenuPickByTextAndNumber) {
  HeadlessConsole c;
  MenuNode file{0, "&Arquivo", true, false, {MenuNode{1005, "&Terminar (Alt T)", true, false, {}}}};
  c.set_menu(0, {file});
  // PICK:terminar finds item 1005 although the item's text differs in case and has an & and a hint
  // after it. MENU:1001 sends its number although no item has it.
  c.add_keys("PICK:terminar, MENU:1001");
  Event e = c.wait_event(-1);
  EXPECT_EQ(e.kind, EventKind::Menu);
  EXPECT_EQ(e.code, 1005);
  EXPECT_EQ(c.last_menu_event(), 1005);
  EXPECT_EQ(c.wait_event(-1).code, 1001);
  // A text no item holds ends the script there, with the reason kept for the report.
  c.add_keys("PICK:Nada, ENTER");
  EXPECT_EQ(c.wait_event(-1).kind, EventKind::Quit);
  // After a failed step the script counts as finished.
  EXPECT_TRUE(c.script_done());
  EXPECT_EQ(c.script_error(), "no menu item with the text: Nada");
}

TEST(HeadlessConsole, MessageBoxesTakeScriptedAnswersThenClose) {
  HeadlessConsole c;
  // Answers are used in order, and N is accepted for No.
  c.add_answers("YES,N");
  EXPECT_EQ(c.message_box("a", "t", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);
  EXPECT_EQ(c.message_box("b", "t", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
  // With no answers left, a box answers Closed.
  EXPECT_EQ(c.message_box("c", "t", MessageIcon::Error, MessageButtons::Ok), MessageAnswer::Closed);
  ASSERT_EQ(c.messages().size(), 3u);
  EXPECT_EQ(c.messages()[2].text, "c");
}

TEST(HeadlessConsole, PushedKeysComeFirstAndTypeaheadCanBeCleared) {
  HeadlessConsole c;
  c.add_keys("TEXT:ab");
  EXPECT_TRUE(c.event_pending());
  // A pushed key goes ahead of keys already queued by the script.
  c.push_key(keys::kEsc);
  EXPECT_EQ(c.wait_event(-1).code, keys::kEsc);
  c.clear_typeahead();  // "ab" had already been typed
  EXPECT_EQ(c.wait_event(-1).kind, EventKind::Quit);
  // With the script used up, waiting forever gives Quit, but a finite wait gives Timeout.
  EXPECT_EQ(c.wait_event(10).kind, EventKind::Timeout);  // a poll just times out
}

TEST(HeadlessConsole, WindowsStackAndControlsGoWithTheirWindow) {
  HeadlessConsole c;
  int a = c.open_window(WindowDesc{Rect{1, 1, 5, 20}, "A", false, false, true, 0x70, ""});
  // The newest window becomes the active one.
  int b = c.open_window(WindowDesc{Rect{2, 2, 6, 30}, "B", false, false, true, 0x70, ""});
  EXPECT_EQ(c.active_window(), b);
  int button = c.create_button(b, Rect{5, 3, 5, 14}, "Ok");
  c.close_window(b);
  EXPECT_EQ(c.active_window(), a);
  // Closing B removed its button from the button list too.
  EXPECT_FALSE(c.buttons().count(button));
}
