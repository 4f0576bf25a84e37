/*
 * Tests for numbered text windows on the shell's character screen. Each test defines a window with
 * DEFINEJAN, opens it with ABREJAN, writes to it with ESCRJAN, ESCRATR or ESCRLCOL, and closes it
 * with FECHAJAN. The test then reads characters and attributes back through text_at and attr_at.
 * Because the fixture first fills the screen with '.', any cell a window never touched reads as
 * '.'. A screen that closing put back therefore compares equal to the text taken before the window
 * opened, even when windows are stacked or opened twice.
 */
#include "shell/screen/text_windows.h"

#include "shell/screen/colours.h"
#include "shell_fixture.h"

using namespace shell;

namespace {
const std::uint8_t kBackground = 0x07;
}

class TextWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Runs before every test, so each test starts from a screen of '.' cells. Any cell a window
    // did not write, or that closing failed to give back, shows up in text_at or in a comparison
    // with the text taken at the start.
    console.screen().fill(platform::Rect{}, '.', kBackground);
  }
};

TEST_F(TextWindowsTest, PlainWindowWrapsAtItsRightEdge) {
  // The three numbers after the window number are attributes, as the tests show: the first for
  // text, the second for the frame and \x02 markup, the third for \x03 markup and the shadow. Then
  // come top, left, bottom, right and the frame type. Here that is rows 5 to 6, columns 10 to 19
  // and no frame, so 20 letters fill exactly two rows.
  DEFINEJAN(3, 30, 31, 63, 5, 10, 6, 19, 0);  // 10 columns
  ABREJAN(3);
  ESCRJAN(3, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(text_at(5, 10, 10), "ABCDEFGHIJ");
  EXPECT_EQ(text_at(6, 10, 10), "KLMNOPQRST");
  EXPECT_EQ(text_at(7, 10, 10), "..........");
  EXPECT_EQ(attr_at(5, 10), 30);
}

TEST_F(TextWindowsTest, FramedWindowWrapsTwoColumnsEarlierAndDrawsItsFrame) {
  // With frame type 1 the frame runs from column 9 to 18, leaving columns 10 to 17 for text. The
  // 20 letters therefore break into rows of 8, 8 and 4 starting at row 5.
  DEFINEJAN(3, 30, 31, 63, 5, 10, 8, 19, 1);
  ABREJAN(3);
  // Frame type 1: one row above and one column left, bottom-right corner at (b-1, r-1).
  EXPECT_EQ(text_at(4, 9, 10), "┌────────┐");
  EXPECT_EQ(text_at(7, 9, 10), "└────────┘");
  EXPECT_EQ(attr_at(4, 9), 31);
  ESCRJAN(3, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(text_at(5, 10, 8), "ABCDEFGH");
  EXPECT_EQ(text_at(6, 10, 8), "IJKLMNOP");
  EXPECT_EQ(text_at(7, 10, 4), "QRST");
}

TEST_F(TextWindowsTest, ClearingTheInsideKeepsTheFrameAndClosingPutsBackWhatWasUnder) {
  auto before = console.screen().text();
  struct Case {
    int frame;
    int top, left;  // the first cell inside, and the cell just outside below/right of it
    int below, right;
  } const cases[] = {{2, 6, 11, 8, 19}, {1, 5, 10, 7, 18}};
  // For the same corners, frame type 2 moves the inside one row down and one column right of type
  // 1 (6,11 against 5,10). Both leave 8 columns between the left edge and the right side of the
  // frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    DEFINEJAN(3, 30, 31, 63, 5, 10, 8, 19, c.frame);
    clear_window_inside(3);  // not open yet: nothing happens
    EXPECT_EQ(console.screen().text(), before);
    ABREJAN(3);
    clear_window_inside(3);
    EXPECT_EQ(text_at(c.top, c.left, c.right - c.left), std::string(static_cast<std::size_t>(c.right - c.left), ' '));
    EXPECT_EQ(text_at(c.below - 1, c.left, 1), " ");
    EXPECT_EQ(text_at(c.below, c.left, 1), "─");  // the frame's bottom
    EXPECT_EQ(text_at(c.top, c.right, 1), "│");
    EXPECT_EQ(attr_at(c.top, c.left), 30);
    // Closing gives back exactly what the window covered, frame included. The screen again equals
    // the one taken before the loop, and the next case starts from it.
    FECHAJAN(3);
    EXPECT_EQ(console.screen().text(), before);
  }
}

// A menu written row by row keeps its items under the highlight bar, whatever the window
// was written with before.
TEST_F(TextWindowsTest, TheBarOverMenuRowsRepaintsTheItems) {
  // Window rows and columns count from 1 at the window's corner. Row 3, column 3 of this window at
  // (4,20) is screen cell (6,22), and rows 2 and 4 are screen rows 5 and 7.
  DEFINEJAN(3, 30, 31, 63, 4, 20, 10, 40, 2);
  ABREJAN(3);
  // Fills the window's last text with x's, so a bar painted from that text would show x's where
  // the items are.
  ESCRJAN(3, std::string(200, 'x'));  // an earlier text of the window
  write_menu_rows(3, 2, 3, {"Lancar", "Transferir", "Sair"});
  // Row, column, attribute and a width of 12 cells. The cells show the menu item padded with
  // spaces to the bar's width, not the x's.
  ESCRATR(3, 3, 3, 79, 12);  // the bar on the second item
  EXPECT_EQ(text_at(6, 22, 12), "Transferir  ");
  EXPECT_EQ(attr_at(6, 22), 79);
  ESCRATR(3, 2, 3, 79, 12);
  EXPECT_EQ(text_at(5, 22, 12), "Lancar      ");
  EXPECT_EQ(text_at(7, 22, 4), "Sair");
}

TEST_F(TextWindowsTest, MarkupSwitchesColoursAndRepeats) {
  DEFINEJAN(2, 30, 31, 63, 1, 0, 1, 79, 0);
  ABREJAN(2);
  // \x02 switches to the second attribute, \x01 back to the first and \x03 to the third. REP(16)
  // repeats the character after it 16 times. So 1 + 16 + 1 box characters fill columns 0 to 17 in
  // 31, "ok" takes 18 and 19 in 30, and "!" takes column 20 in 63, 21 characters in all.
  std::string text = "\x02" + u8"┌"_cp + REP(16) + u8"─"_cp + u8"┐"_cp + "\x01" + "ok" + "\x03" + "!";
  ESCRJAN(2, text);
  EXPECT_EQ(text_at(1, 0, 21), "┌────────────────┐ok!");
  EXPECT_EQ(attr_at(1, 0), 31);
  EXPECT_EQ(attr_at(1, 17), 31);
  EXPECT_EQ(attr_at(1, 18), 30);
  EXPECT_EQ(attr_at(1, 20), 63);
  // The last text keeps the characters without colour bytes, repeats expanded.
  EXPECT_EQ(text_window(2)->last_text.size(), 21u);
}

TEST_F(TextWindowsTest, ShadowedWindowDrawsItsShadow) {
  // Text wraps after 4 columns. The shadow, in attribute 8, covers columns 6 and 7 from row 3 and
  // row 4 from column 3, while row 2's last two cells stay '.'.
  DEFINEJAN(4, 30, 31, 8, 2, 2, 3, 7, 7);  // 6 columns, text limit 4
  ABREJAN(4);
  ESCRJAN(4, "ABCDEFGH");
  EXPECT_EQ(text_at(2, 2, 6), "ABCD..");
  EXPECT_EQ(text_at(3, 2, 6), "EFGH░░");
  EXPECT_EQ(text_at(4, 2, 6), ".░░░░░");
  EXPECT_EQ(attr_at(3, 6), 8);
}

TEST_F(TextWindowsTest, StackedWindowsRestoreWhatWasUnder) {
  auto before = console.screen().text();
  // Window 5 overlaps window 4 from row 6 to 10. Closing 5 first has to give back window 4's text
  // in the overlap, and closing 4 then gives back the fixture's screen.
  DEFINEJAN(4, 30, 31, 63, 3, 3, 10, 30, 2);
  DEFINEJAN(5, 79, 31, 63, 6, 20, 12, 50, 0);
  ABREJAN(4);
  ESCRJAN(4, std::string(60, 'x'));
  auto with_four = console.screen().text();
  ABREJAN(5);
  ESCRJAN(5, std::string(31 * 7, 'y'));
  FECHAJAN(5);
  EXPECT_EQ(console.screen().text(), with_four);
  FECHAJAN(4);
  EXPECT_EQ(console.screen().text(), before);
  FECHAJAN(4);  // closing twice is harmless
  EXPECT_EQ(console.screen().text(), before);
}

TEST_F(TextWindowsTest, OpeningTwiceAndClosingOnceRestoresTheFirstBackground) {
  auto before = console.screen().text();
  DEFINEJAN(4, 30, 31, 63, 3, 3, 10, 30, 2);
  ABREJAN(4);
  ESCRJAN(4, "first");
  // The second open keeps the background saved by the first, as the close below shows: one close
  // restores the screen from before any open.
  ABREJAN(4);
  FECHAJAN(4);
  EXPECT_EQ(console.screen().text(), before);
}

TEST_F(TextWindowsTest, AttributePaintingRepaintsTheLastText) {
  DEFINEJAN(6, 30, 31, 63, 10, 10, 12, 19, 0);
  ABREJAN(6);
  ESCRJAN(6, "Item one  Item two  ");
  ESCRLCOL(6, 2, 1, "XXXX");  // characters only: the last text still says "Item"
  // Setting the attribute also rewrites the characters from the window's last text, so the "Item"
  // written by ESCRJAN comes back over "XXXX". The 4-cell width leaves column 14 at 30.
  ESCRATR(6, 2, 1, 79, 4);
  EXPECT_EQ(text_at(11, 10, 4), "Item");
  EXPECT_EQ(attr_at(11, 10), 79);
  EXPECT_EQ(attr_at(11, 14), 30);
}

TEST_F(TextWindowsTest, UndefinedNumbersDoNothingAndZeroIsTen) {
  auto before = console.screen().text();
  // Window 11 was never defined, so opening, writing and closing it change nothing.
  ABREJAN(11);
  ESCRJAN(11, "x");
  FECHAJAN(11);
  EXPECT_EQ(console.screen().text(), before);
  // Window number 0 is taken as 10: the new attribute lands in window 10's colour1, kept in its
  // text form.
  REDFATR(0, 1, 79);
  EXPECT_EQ(text_window(10)->colour1, "W+/R");
}

// Checks the bottom-left and top-right corners, so the fill reaches row 24 and column 79. The
// colour string becomes the attribute 0x1F.
TEST_F(TextWindowsTest, FillScreen) {
  ENCHETELA('#', "W+/B");
  EXPECT_EQ(text_at(24, 0, 3), "###");
  EXPECT_EQ(attr_at(0, 79), 0x1F);
}
