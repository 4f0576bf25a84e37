/*
 * Tests for the dialog layer over the console. Dialogs opened with LDLGSHOW stack, so only the top
 * one may close, and LDLGCLOSE hands activity back to the one below. Keys bound through a dialog
 * are undone when it closes. Menus number their items and run an item's action when the console
 * reports a pick, and readmodal drives form fields with validation, buttons and clipboard keys.
 * Input is queued with console.add_keys or add_event and consumed by read_key, activate or
 * readmodal. The console records messages, menus, status parts, palette and clipboard for
 * checking.
 */
#include "shell/screen/window_layer.h"

#include "platform/keys.h"
#include "shell_fixture.h"

using namespace shell;
namespace k = platform::keys;

using WindowLayerTest = ShellTest;

// While a second dialog is on top, closing the first is refused with a message and the active
// window stays the same. Each LDLGCLOSE then closes the top dialog, and activity falls back to the
// one beneath it, ending at the main window.
TEST_F(WindowLayerTest, ClosingOutOfOrderIsRefused) {
  LDialog* first = LDLGSHOW(2, 2, 10, 40, "Primeira");
  LDialog* second = LDLGSHOW(4, 4, 12, 44, "Segunda");
  EXPECT_FALSE(first->close());
  EXPECT_EQ(util::cp1252_to_utf8(console.messages().back().text), ":close() window ignored. :nHandle not active.");
  EXPECT_EQ(LWINDOWACTIVE(), second);
  LDLGCLOSE();
  EXPECT_EQ(LWINDOWACTIVE(), first);
  LDLGCLOSE();
  EXPECT_EQ(LWINDOWACTIVE(), &LWindowMain::load());
  EXPECT_EQ(console.windows().size(), 1u);  // only the main window is left
}

TEST_F(WindowLayerTest, KeyBoundThroughADialogGetsItsEarlierActionBack) {
  int which = 0;
  // The binding set through the dialog replaces the global one only while the dialog is open.
  // Closing the dialog puts back the action from before it.
  key_bindings().set(k::kF2, [&] { which = 1; });
  LDialog* d = LDLGSHOW(2, 2, 10, 40, "Janela");
  d->setKey(k::kF2, [&] { which = 2; });
  key_bindings().get(k::kF2)();
  EXPECT_EQ(which, 2);
  LDLGCLOSE();
  key_bindings().get(k::kF2)();
  EXPECT_EQ(which, 1);
}

TEST_F(WindowLayerTest, MenuItemsAreNumberedAndPicksRunTheirAction) {
  LWindowMain& main = LWindowMain::load();
  int picked = 0;
  {
    LMenu menu(&main);
    menu.subMenu("&Arquivo");
    // Abrir is numbered 1002 though it is the first item, while a fresh menu's first item gets
    // 1001 (end of the test).
    LMenuItem* open = menu.menuItem("&Abrir", [&](LMenuItem& item, LDialog&) { picked = item.nSequence; });
    menu.separator();
    menu.menuItem("&Sair", [&](LMenuItem&, LDialog&) { picked = -1; });
    menu.endMenu();
    menu.create();
    EXPECT_EQ(open->nSequence, 1002);
    ASSERT_EQ(console.menu().size(), 1u);
    EXPECT_EQ(console.menu()[0].children.size(), 2u);
    // separator() sets a flag on the item before it rather than adding a child, so two items give
    // two children.
    EXPECT_TRUE(console.menu()[0].children[0].separator_after);
    console.add_keys("PICK:Abrir");
    EXPECT_EQ(read_key(-1), 0);  // the hook runs the item and the wait goes on
    EXPECT_EQ(picked, 1002);
    // disable() reaches the console's menu at once, without a second create().
    open->disable();
    EXPECT_FALSE(console.menu()[0].children[0].enabled);
  }
  // The first menu was destroyed when its block ended, so a new menu starts numbering again.
  LMenu again(&main);
  EXPECT_EQ(again.menuItem("x")->nSequence, 1001);  // numbers restart for a new menu
}

TEST_F(WindowLayerTest, MisuseShowsDiagnostics) {
  LWindowMain& main = LWindowMain::load();
  LMenu menu(&main);
  menu.menuItem("Sem acao");
  menu.create();
  // Event 1001 is the item created without an action: picking it shows an error instead of calling
  // anything.
  console.add_event(platform::Event{platform::EventKind::Menu, 1001});
  read_key(-1);
  EXPECT_EQ(last_message_text(), "Error!! Action is not defined in menuItem");
  // A number that no item has gives a message that starts by naming it.
  console.add_event(platform::Event{platform::EventKind::Menu, 2500});
  read_key(-1);
  EXPECT_EQ(last_message_text().rfind("nMenuChecker, nEvent:2500", 0), 0u);
}

TEST_F(WindowLayerTest, ActivateEndsOnEscOrEndAndRunsBoundKeys) {
  LDialog* d = LDLGSHOW(2, 2, 10, 40, "Espera");
  int presses = 0;
  // activate reads keys until end() is called or Esc comes. Each F3 runs this action, and the
  // second press ends the dialog with 7.
  d->setKey(k::kF3, [&] {
    if (++presses == 2) d->end(7);
  });
  console.add_keys("F3,F3,TEXT:z");
  d->activate();
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(d->nExit, 2);
  EXPECT_EQ(d->nEnd, 7);
  // Esc on its own ends the next activate.
  console.add_keys("ESC");
  d->activate();
  LDLGCLOSE();
}

TEST_F(WindowLayerTest, FormEndedByAClickRevalidatesAndReopensAtTheFirstFailingField) {
  LDialog* d = LDLGSHOW(2, 2, 12, 60, "Form");
  std::vector<GetField> fields(2);
  fields[0].row = 4, fields[0].col = 10, fields[0].text = "   ";
  fields[1].row = 5, fields[1].col = 10, fields[1].text = "   ";
  int checks = 0;
  fields[0].valid = [&](GetField& f) {
    ++checks;
    return f.text[0] != 'X';
  };
  // The button is given the field list, and create() appends an entry for it, so the form has
  // three stops.
  LButton ok(8, 10, "&Ok", [](LButton&, LDialog& w) { w.end(1); }, d, &fields);
  ok.create();
  ASSERT_EQ(fields.size(), 3u);
  // "X" is typed and the button clicked at once: the re-check sends the cursor back.
  console.add_keys("TEXT:X,BUTTON:" + std::to_string(ok.nId) + ",TEXT:Y,ENTER,ENTER,ENTER");
  // Trace: X goes into field 0. The click ends the read, the re-check fails (check 1) and the
  // cursor returns to field 0. Y replaces X and Enter leaves the field (check 2). The next Enter
  // passes field 1, the last Enter ends the read, and the final re-check passes (check 3).
  EXPECT_EQ(d->readmodal(fields), ReadEnd::Ended);
  EXPECT_EQ(fields[0].text, "Y  ");
  EXPECT_EQ(checks, 3);  // the re-check after the click, leaving the field, the final re-check
  EXPECT_EQ(d->nLastButton, 1);
  // Every scripted input was consumed, so the read did not stop early.
  EXPECT_TRUE(console.script_done());
  LDLGCLOSE();
}

TEST_F(WindowLayerTest, CloseRefusedWhileAFormIsRead) {
  LDialog* d = LDLGSHOW(2, 2, 12, 60, "Form");
  std::vector<GetField> fields(1);
  fields[0].text = "  ";
  bool refused = false;
  // F4 runs while readmodal is reading, so close() refuses and points to end() or cancel(). Enter
  // then leaves the only field and ends the read.
  d->setKey(k::kF4, [&] { refused = !d->close(); });
  console.add_keys("F4,ENTER");
  d->readmodal(fields);
  EXPECT_TRUE(refused);
  EXPECT_EQ(last_message_text(), ":close() window ignored. Gets actives, uses :end() or :cancel().");
  LDLGCLOSE();
}

TEST_F(WindowLayerTest, ClipboardKeysPasteAndCopyTheActiveField) {
  LDialog* d = LDLGSHOW(2, 2, 12, 60, "Form");
  std::vector<GetField> fields(2);
  fields[0].text = "     ";
  fields[1].type = 'N';
  fields[1].width = 8;
  fields[1].decimals = 2;
  // In the script below, the backslash keeps the comma inside the TEXT item rather than splitting
  // the script there. The number is typed with a decimal comma and copied back with its two
  // decimals, "12,50".
  console.set_clipboard_for_test("Ana Maria");
  // Ctrl+V (22) pastes, cut to the field's width; Ctrl+C (3) copies the value as typed.
  console.add_keys("KEY:22,ENTER,TEXT:12\\,5,KEY:3,ENTER");
  d->readmodal(fields);
  // The pasted "Ana Maria" is cut to the field's 5 characters.
  EXPECT_EQ(fields[0].text, "Ana M");
  EXPECT_EQ(fields[1].number, 12.5);
  EXPECT_EQ(console.clipboard_text(), "12,50");
  LDLGCLOSE();
}

TEST_F(WindowLayerTest, StatusBarPartsAndTimerRedraw) {
  int calls = 0;
  // LSBDRAW builds and draws a bar with one part per text. The part added afterwards shows only
  // after create().
  LStatusBar* bar = LSBDRAW({"um", "dois"});
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(console.status_text(0, 1), "dois");
  bar->partAdd(LSBPart::TextFn([&] { return std::to_string(++calls); }));
  bar->create();
  // The timer event makes read_key redraw the bar and call the text function again. The third part
  // therefore shows the latest count, the function ran at least twice, and the bar's timer on the
  // main window is one second.
  console.add_event(platform::Event{platform::EventKind::Timer, 0});
  read_key(-1);
  EXPECT_EQ(console.status_text(0, 2), std::to_string(calls));
  EXPECT_GE(calls, 2);
  EXPECT_EQ(console.windows().at(0).timer_seconds, 1);
}

TEST_F(WindowLayerTest, FontSizeIsTheLargestTheScreenTakes) {
  EXPECT_TRUE(LMAXSCREEN());
  // The headless screen takes cells up to 1280/80 by 1024/25.
  EXPECT_EQ(LWindowMain::load().nsMaxFontHeight, 40);
  EXPECT_EQ(LWindowMain::load().nsMaxFontWidth, 16);
  LDialog* d = LDLGSHOW(2, 2, 12, 60, "Menor");
  // 40 × 0.85 = 34.
  EXPECT_EQ(d->nFontHeight, 34);  // 85 per cent of the main window's
  LDLGCLOSE();
}

TEST_F(WindowLayerTest, LayerStartChangesThePalette) {
  // Starting the layer rewrites these palette entries, and 4 and 12 end up the same colour.
  EXPECT_EQ(console.palette(4), 0xFF0000u);
  EXPECT_EQ(console.palette(12), 0xFF0000u);
  EXPECT_EQ(console.palette(7), 0xEFEBDEu);
  EXPECT_EQ(console.palette(1), 0x396DA5u);
}

TEST_F(WindowLayerTest, TheWindowSystemGoingAwayEndsTheWait) {
  // When the front end is gone, read_key throws FrontEndGone instead of waiting for input that
  // cannot come.
  EXPECT_THROW(read_key(-1), platform::FrontEndGone);
}
