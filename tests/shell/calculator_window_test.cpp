/*
 * Tests for the calculator window run by CALCULADORA, driven by keys queued on a headless console.
 * The tests check the outcome it returns: whether the result was confirmed, the value, where the
 * window ended up and the display mask. They also check what the window draws while it is open and
 * that the screen under it is restored afterwards. The last test covers calculator_text_for_field,
 * which writes a confirmed result into a text field's content.
 */
#include "shell/screen/calculator_window.h"

#include "platform/keys.h"
#include "shell_fixture.h"

using namespace shell;
namespace keys = platform::keys;

class CalculatorWindowTest : public ShellTest {};

TEST_F(CalculatorWindowTest, ResultIsShownAndConfirmedByCtrlEnter) {
  for (int k : {'1', '2', '+', '3', '='}) console.add_key(k);
  console.add_key(keys::kUp);  // moves the window one row up
  console.add_key(keys::kCtrlEnter);
  // "12+3=" gives 15, and the one kUp moves the window from row 5 to row 4 while column 10 stays.
  // Ctrl+Enter then confirms that result.
  CalculatorOutcome out = CALCULADORA(9, 5, 10);
  EXPECT_TRUE(out.confirmed);
  EXPECT_EQ(out.result, 15);
  EXPECT_EQ(out.top, 4);
  EXPECT_EQ(out.left, 10);
  EXPECT_EQ(out.mask, "@Ez 99,999,999,999");
  // The window is closed again: what was under it is back.
  EXPECT_EQ(text_at(5, 10, 26), std::string(26, ' '));
}

// Reads the screen whenever a key is asked for: the last reading is the screen before the
// last key.
class WatchingConsole : public platform::HeadlessConsole {
 public:
  std::vector<std::string> rows_seen;
  platform::Event wait_event(int timeout_ms) override {
    // Each call replaces the earlier reading, so after the run only the screen as it stood before
    // the final key is left.
    rows_seen.clear();
    // Rows 0 to 13 and columns 0 to 25 are read, since the window opened at 0,0 covers that area.
    // The text stays in CP850 bytes, so the checks below compare CP850 characters such as 0xB3 and
    // 0xF6.
    for (int r = 0; r < 14; ++r) rows_seen.push_back(screen().row_text(r).substr(0, 26));  // CP850
    return HeadlessConsole::wait_event(timeout_ms);
  }
};

// The setup is done by hand here instead of through the fixture, so that the watching console can
// be installed before the window layer starts.
TEST(CalculatorWindowDrawing, CapsNumberMemoryMarkAndOperatorWhileOpen) {
  WatchingConsole console;
  shell::reset_globals();
  shell::set_console(&console);
  shell::start_window_layer();
  shell::reset_text_windows();
  shell::build_colour_lists();
  // "8 =" gives 8, "m+" stores it in memory, and "42/2" leaves 2 being typed after a pending
  // division. Row 1 should then show the memory mark at column 1, the number 2 and the division
  // sign at column 24.
  for (int k : {'8', '=', 'm', '+', '4', '2', '/', '2'}) console.add_key(k);
  console.add_key(keys::kUp);  // at row 0 the window stays
  console.add_key(keys::kEsc);
  CalculatorOutcome out = CALCULADORA(9, 0, 0);
  EXPECT_FALSE(out.confirmed);
  EXPECT_EQ(out.top, 0);
  ASSERT_EQ(console.rows_seen.size(), 14u);
  EXPECT_EQ(console.rows_seen[1].substr(1, 1), "M");
  EXPECT_NE(console.rows_seen[1].find("2 "), std::string::npos) << console.rows_seen[1];
  EXPECT_EQ(console.rows_seen[1].substr(24, 1), "\xF6");  // the division sign
  EXPECT_EQ(console.rows_seen[5].substr(1, 24), " 7 \xB3 8 \xB3 9 \xB3 * \xB3  ESC   ");
  EXPECT_NE(console.rows_seen[9].find("(C)lear"), std::string::npos) << console.rows_seen[9];
  shell::reset_window_layer();
  shell::set_console(nullptr);
}

TEST_F(CalculatorWindowTest, DivisionByZeroIsNeverConfirmed) {
  for (int k : {'5', '/', '0', '='}) console.add_key(k);
  console.add_key(keys::kCtrlEnter);
  // Dividing 5 by 0 gives no result that Ctrl+Enter can confirm, so the outcome stays unconfirmed.
  CalculatorOutcome out = CALCULADORA();
  EXPECT_FALSE(out.confirmed);
}

TEST(CalculatorText, AConfirmedResultFollowsTheWordOfATextField) {
  // "SALARIO" plus a space plus 1500 in the mask's style (1.500) makes 13 characters, padded to
  // the width of 16. A field of 8 with no blank left after its word keeps its text unchanged.
  EXPECT_EQ(calculator_text_for_field("SALARIO   ", 16, 1500, "@Ez 99,999,999,999"), "SALARIO 1.500   ");
  EXPECT_EQ(calculator_text_for_field("ABCDEFGH", 8, 1500, "@Ez 99,999,999,999"), "ABCDEFGH");
  EXPECT_EQ(calculator_text_for_field("", 10, *util::Decimal::parse("2.5"), "@Ez 99,999,999,999.9999"),
            " 2,5000   ");
}
