// Browses of detail rows over real work copies: append mode and new rows, cell edits
// through pictures and checks, asset codes, re-sorting, mouse clicks, insertion and
// deletion, and a work copy that disappears.
#include "entry/browse.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "entry/screen_keys.h"
#include "entry_fixture.h"
#include "shell/screen/colours.h"

namespace {

namespace k = platform::keys;
using entry::BrowseDesc;
using entry::Column;

constexpr int kIncome = 22;  // work copy of table 02
constexpr int kAssets = 24;  // work copy of table 04
// The browse's window corners, passed to CL5BROWSE by run(). Rows kTop and kTop + 1 hold the
// headings, which the click test treats as outside the data. So the first data row is kTop + 2 =
// 4.
constexpr int kTop = 2, kLeft = 0, kBottom = 20, kRight = 79;
constexpr int kFirstDataRow = kTop + 2;
// The column is 11 because it is the width of the three columns before the description plus their
// separators: "Item" 4 + 1, "Gr" 2 + 1, "Cd" 2 + 1.
constexpr int kText = 11;  // the asset description's column: "Item│Gr│Cd│"

// A view that shows only the rows whose I1_1 is "J" and I1_11 is "T". Rows of other kinds stay in
// the table but are not listed, so a table holding only such rows still opens empty, in append
// mode.
BrowseDesc company_income() {
  return BrowseDesc{
      .number = 1,
      .table = kIncome,
      .columns = {{.heading = "Fonte pagadora", .field = "I1_2", .picture = "@S40"},
                  {.heading = "Rendimentos", .field = "I1_4", .picture = "@Ez 99,999,999.99"}},
      .in_view = [](const store::Table& t) { return t.get_text("I1_1") == "J" && t.get_text("I1_11") == "T"; },
      .new_row = [](entry::EntryContext&, store::Table& t) {
        // New rows get the same keys the in_view predicate tests. Without them, a row typed in the
        // browse would drop out of its own view once committed.
        t.put_text("I1_1", "J");
        t.put_text("I1_11", "T");
      },
      .footer_hint = 1};
}

// Asset rows ordered by item number I7_0. With kAfterNumbered, inserting after item 10 gives the
// new row 11 and moves 20 and 30 to 21 and 31, as the insert test checks.
BrowseDesc assets() {
  return BrowseDesc{.number = 5,
                    .table = kAssets,
                    .columns = {{.heading = "Item", .field = "I7_0", .picture = "@z 9999"},
                                {.heading = "Gr", .field = "GRPO", .picture = "99"},
                                {.heading = "Cd", .field = "CODB", .picture = "99"},
                                {.heading = "Discriminacao", .field = "I7_2", .picture = "@S30"}},
                    .order_field = "I7_0",
                    .insert = entry::InsertRule::kAfterNumbered};
}

class BrowseTest : public EntryTest {
 protected:
  // Runs one browse inside an EntryScope, with ScreenKeys held for its length. It returns the key
  // that ended the browse (Esc, Tab, F6), or 0 when the browse was only drawn.
  int run(const BrowseDesc& description) {
    entry::EntryScope scope(context);
    entry::ScreenKeys keys;
    return entry::CL5BROWSE(context, description, kTop, kLeft, kBottom, kRight);
  }
  // The live rows of a work copy, in record order.
  std::vector<std::uint32_t> live_rows(int slot) {
    // Leaves the table positioned on its last record, so callers that read a field must go_to the
    // record they want again.
    std::vector<std::uint32_t> rows;
    store::Table& t = store::area(slot);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (!t.deleted()) rows.push_back(r);
    }
    return rows;
  }
  // The cursor cell is the one painted in the COR_ESC_CL attribute; any other attribute counts as
  // not highlighted.
  bool highlighted(int row, int col) { return attr_at(row, col) == shell::attribute_of(shell::G().COR_ESC_CL); }
  std::uint32_t asset(int order, const char* text) {
    // Adds an asset row with the fixture's CPF, the item number (shown right-aligned as "  10")
    // and the description; group and code stay blank.
    return add_row(kAssets, {{"CPF", kCpf}, {"I7_0", std::to_string(order)}, {"I7_2", text}});
  }
};

TEST_F(BrowseTest, AnEmptyListOpensInAppendModeAndTheFirstDigitCreatesTheRowWithItsKeys) {
  // This row is of kind "A", so it is not in the view; the browse sees an empty list and opens in
  // append mode.
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "A"}, {"I1_11", "T"}, {"I1_2", "OUTRA LISTA"}});
  // The digit "1" creates the row and the following text continues the same cell, so the name
  // becomes "123 ACME". The new row is the table's second record, rows[1].
  console.add_keys("TEXT:1, TEXT:23 ACME, ENTER, ESC");
  EXPECT_EQ(run(company_income()), k::kEsc);
  EXPECT_EQ(declaration.nav.ULTTECLA, k::kEsc);
  auto rows = live_rows(kIncome);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(field_of(kIncome, rows[1], "CPF"), kCpf);
  EXPECT_EQ(field_of(kIncome, rows[1], "I1_1"), "J");
  EXPECT_EQ(field_of(kIncome, rows[1], "I1_11"), "T");
  EXPECT_EQ(field_of(kIncome, rows[1], "I1_2").substr(0, 8), "123 ACME");
  EXPECT_EQ(text_at(kFirstDataRow, 0, 8), "123 ACME");  // the other kind is not in the view
  EXPECT_NE(console.status_text().find("Alt F4=Tela Aux. Crtl Enter= Envia p/ Tela Aux."), std::string::npos);
}

TEST_F(BrowseTest, EscInTheMiddleOfAnAppendedRowDoesNotKeepItHalfFilled) {
  // A name and a digit are typed into a new row before Esc; the test expects no live row left at
  // all, not one half-filled.
  console.add_keys("TEXT:ACME, ENTER, RIGHT, TEXT:5, ESC, ESC");
  run(company_income());
  EXPECT_TRUE(live_rows(kIncome).empty());
}

TEST_F(BrowseTest, ANumberTooWideForTheCellIsRefusedNotStoredAsAsterisks) {
  std::uint32_t r = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "T"}, {"I1_2", "ACME"},
                                      {"I1_4", "10.00"}});
  // Nine integer digits are refused because "99,999,999.99" holds only eight. The stored value
  // stays 10.00.
  console.add_keys("RIGHT, TEXT:123456789, ENTER, ESC, ESC");
  run(company_income());
  EXPECT_EQ(last_message_text(), "Valor maior que o campo permite.");
  store::area(kIncome).go_to(r);
  EXPECT_EQ(store::area(kIncome).get_decimal("I1_4"), "10.00");
  // A value that fits is stored with its decimals and shown through the picture.
  console.add_keys("RIGHT, TEXT:1234567\\,8, ENTER, ESC");
  run(company_income());
  store::area(kIncome).go_to(r);
  EXPECT_EQ(store::area(kIncome).get_decimal("I1_4"), "1234567.80");
  EXPECT_NE(console.screen().row_text(kFirstDataRow).find("1.234.567,80"), std::string::npos);
}

TEST_F(BrowseTest, AssetGroupAndCodeAreStoredAsTwoDigitsOrBlanks) {
  std::uint32_t r = asset(10, "CASA");
  struct Case {
    const char* keys;
    const char* group;
    const char* code;
  } cases[] = {
      {"RIGHT, TEXT:9, ENTER, ESC", "  ", "  "},
      {"RIGHT, TEXT:1, ENTER, ESC", "01", "  "},
      {"RIGHT, RIGHT, TEXT:2, ENTER, ESC", "01", "02"},
      {"RIGHT, TEXT:99, ESC", "99", "02"},
      {"RIGHT, TEXT:50, ESC", "  ", "02"},
      {"RIGHT, RIGHT, TEXT:3, ENTER, ESC", "  ", "  "},  // no code while the group is not valid
  };
  // All cases run in turn on the same row, so each one starts from the group and code the previous
  // case left. For example, "50" blanks the group but keeps code "02" until the last case.
  for (const Case& c : cases) {
    console.add_keys(c.keys);
    run(assets());
    EXPECT_EQ(field_of(kAssets, r, "GRPO"), c.group) << c.keys;
    EXPECT_EQ(field_of(kAssets, r, "CODB"), c.code) << c.keys;
  }
}

TEST_F(BrowseTest, AnEditThatMovesTheRowInTheOrderKeepsItHighlighted) {
  asset(10, "A");
  asset(20, "B");
  asset(30, "C");
  // Item 10 becomes 25: the row moves below B and stays the highlighted one.
  console.add_keys("TEXT:25, ENTER, ESC");
  run(assets());
  EXPECT_EQ(text_at(kFirstDataRow, 0, 4), "  20");
  EXPECT_EQ(text_at(kFirstDataRow + 1, 0, 4), "  25");
  EXPECT_TRUE(highlighted(kFirstDataRow + 1, 0));
  EXPECT_FALSE(highlighted(kFirstDataRow, 0));
}

TEST_F(BrowseTest, SortingByAColumnKeepsTheHighlightedRecord) {
  asset(10, "ZEBRA");
  asset(20, "ABELHA");
  asset(30, "MACACO");
  // On ZEBRA (first row), sort by the description: ZEBRA goes last and stays highlighted.
  console.add_keys("END, ALT+O, ESC");
  run(assets());
  EXPECT_EQ(text_at(kFirstDataRow, kText, 6), "ABELHA");
  EXPECT_EQ(text_at(kFirstDataRow + 2, kText, 5), "ZEBRA");
  EXPECT_TRUE(highlighted(kFirstDataRow + 2, kText));
}

TEST_F(BrowseTest, ClicksMoveToTheClickedCellAndNothingHappensOutsideTheDataArea) {
  asset(10, "A");
  asset(20, "B");
  asset(30, "C");
  // Clicks are queued before the browse runs and are taken in order. The last one, below the three
  // rows, leaves the cursor on row C.
  click(kFirstDataRow + 2, kText + 2);   // row C, description column
  click(kTop, kText + 2);                // the headings: outside
  click(kFirstDataRow + 10, kText + 2);  // below the last row: stays on the last row
  console.add_keys("ESC");
  run(assets());
  EXPECT_TRUE(highlighted(kFirstDataRow + 2, kText));
  EXPECT_FALSE(highlighted(kFirstDataRow, 0));
  // A click on the headings alone moves nothing.
  click(kTop, 12);
  click(kTop + 1, 3);
  console.add_keys("ESC");
  run(assets());
  EXPECT_TRUE(highlighted(kFirstDataRow, 0));
}

TEST_F(BrowseTest, InsertAfterAnItemRenumbersTheFollowingOnesInStepsOfTen) {
  std::uint32_t a = asset(10, "A"), b = asset(20, "B"), c = asset(30, "C");
  // The YES answers the insert confirmation. The new row is appended as the fourth record, so it
  // is rows[3] in record order even though its item number puts it second.
  console.add_answers("YES");
  console.add_keys("INS, ESC");
  run(assets());
  EXPECT_EQ(util::cp1252_to_utf8(console.messages().back().text), "Insere uma linha após esse Item?");
  EXPECT_EQ(util::cp1252_to_utf8(console.messages().back().title), "Insere linha");
  auto rows = live_rows(kAssets);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(field_of(kAssets, a, "I7_0"), "  10");
  EXPECT_EQ(field_of(kAssets, rows[3], "I7_0"), "  11");
  EXPECT_EQ(field_of(kAssets, rows[3], "CPF"), kCpf);
  EXPECT_EQ(field_of(kAssets, b, "I7_0"), "  21");
  EXPECT_EQ(field_of(kAssets, c, "I7_0"), "  31");
}

TEST_F(BrowseTest, DeleteAsksFirst) {
  std::uint32_t a = asset(10, "A");
  asset(20, "B");
  // The first DEL is answered NO and keeps row A; the second is answered YES. Only B survives.
  console.add_answers("NO, YES");
  console.add_keys("DEL, DEL, ESC");
  run(assets());
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].text), "Confirma a Exclusão dessa linha?");
  auto rows = live_rows(kAssets);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0], a);
}

TEST_F(BrowseTest, PagingStopsAtTheLastRowOutsideAppendMode) {
  for (int i = 1; i <= 40; ++i) asset(i * 10, ("ITEM " + std::to_string(i)).c_str());
  // Four PgDn reach record 40 (item 400) without opening a new row. The "5" then replaces that
  // row's item number, and the count stays 40.
  console.add_keys("PGDN, PGDN, PGDN, PGDN, TEXT:5, ENTER, ESC");  // typing edits the last row
  run(assets());
  EXPECT_EQ(live_rows(kAssets).size(), 40u);
  EXPECT_EQ(field_of(kAssets, 40, "I7_0"), "   5");
}

TEST_F(BrowseTest, AWorkCopyRemovedByAnotherProcessIsToldAndNothingIsWritten) {
  std::uint32_t r = asset(10, "A");
  const std::string path = store::area(kAssets).path();
  BrowseDesc description = assets();
  // Another process removes the work copy while the user types in a cell.
  description.columns[3].check = [path](entry::CellEdit&) {
    pid_t child = fork();
    // _exit in the child skips the atexit handlers and stdio flushing that a normal exit would run
    // a second time in the forked copy of the test.
    if (child == 0) _exit(::unlink(path.c_str()) == 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return true;
  };
  console.add_keys("END, TEXT:NOVO, ENTER, ESC");
  EXPECT_EQ(run(description), k::kEsc);
  EXPECT_NE(last_message_text().find("não existe mais"), std::string::npos);
  EXPECT_EQ(field_of(kAssets, r, "I7_2").substr(0, 4), "A   ");
  // Opening the browse again on the missing copy tells the same and does not open.
  std::size_t before = console.messages().size();
  console.add_keys("ESC");
  EXPECT_EQ(run(assets()), k::kEsc);
  // Exactly one new message is expected: the same "missing" notice, with the browse returning Esc
  // at once.
  EXPECT_EQ(console.messages().size(), before + 1);
}

TEST_F(BrowseTest, WithSoMosZeroTheListIsOnlyDrawn) {
  asset(10, "A");
  // With SO_MOS at 0 the browse draws the list and returns 0 without reading keys, which is why
  // the DEL stays unread.
  declaration.nav.SO_MOS = 0;
  console.add_keys("DEL");
  EXPECT_EQ(run(assets()), 0);
  EXPECT_EQ(text_at(kFirstDataRow, kText, 1), "A");
  EXPECT_FALSE(console.script_done());
}

TEST_F(BrowseTest, TabAndScreenKeysEndTheBrowseForTheCycle) {
  asset(10, "A");
  console.add_keys("TAB");
  EXPECT_EQ(run(assets()), k::kTab);
  EXPECT_TRUE(declaration.nav.TECLAMUDA);
  // TECLAMUDA is reset so the F6 run shows its own effect, TELA 6, without the flag left over from
  // Tab.
  declaration.nav.TECLAMUDA = false;
  console.add_keys("F6");
  EXPECT_EQ(run(assets()), k::kF6);
  EXPECT_EQ(declaration.nav.TELA, 6);
}

TEST(BrowseLists, ListsShorterThanTheColumnCountDoNotOpen) {
  // The first column's expression, a cut of I1_2, differs from its field, so it is marked as
  // showing only. The second column's expression is the field itself.
  entry::BrowseLists lists{.TABCAMPO = {"LEFT(I1_2,34)", "I1_4"},
                           .TABCPOIN = {"I1_2", "I1_4"},
                           .TABMASC = {"@S34", "@Ez 99,999,999.99"},
                           .TABDESC = {"Fonte pagadora", "Rendimentos"},
                           .N_CAM = 2,
                           .ULT_POS = 2};
  auto columns = entry::columns_from_lists(lists);
  ASSERT_TRUE(columns);
  ASSERT_EQ(columns->size(), 2u);
  EXPECT_TRUE((*columns)[0].shows);   // a cut of the field
  EXPECT_FALSE((*columns)[1].shows);  // the field itself
  // N_CAM larger than the lists' length makes columns_from_lists return nothing.
  lists.N_CAM = 3;
  EXPECT_FALSE(entry::columns_from_lists(lists));
}

}  // namespace

namespace {

TEST_F(BrowseTest, AJumpFromAPendingProblemOpensOnItsRecordAndColumn) {
  asset(10, "A");
  std::uint32_t b = asset(20, "B");
  asset(30, "C");
  context.jump_record = b;
  // Column 4, counted from 1, is the description. The browse opens on row B at that column and
  // clears jump_record once used.
  context.jump_column = 4;
  console.add_keys("ESC");
  run(assets());
  EXPECT_TRUE(highlighted(kFirstDataRow + 1, kText));
  EXPECT_EQ(context.jump_record, 0u);
}

}  // namespace

namespace {

// A list wider than the screen: the frozen name stays on the left while the money
// columns pan, and Right stops at the last column.
TEST_F(BrowseTest, FrozenColumnsStayWhileTheOthersPan) {
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "T"}, {"I1_2", "ACME"}, {"I1_4", "1"},
                    {"I1_5", "2"}, {"I1_6", "3"}, {"I1_12", "4"}, {"I1_17", "5"}});
  BrowseDesc description = company_income();
  // Only the name column is frozen. The five money columns pan, and seven Right presses are more
  // than enough to reach the last one, where Right stops.
  description.frozen = 1;
  description.columns[0].picture = "@S40";
  for (const char* field : {"I1_5", "I1_6", "I1_12", "I1_17"})
    description.columns.push_back({.heading = field, .field = field, .picture = "@Ez 99,999,999.99"});
  console.add_keys("LEFT, LEFT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, ESC");
  run(description);
  EXPECT_EQ(text_at(kFirstDataRow, 0, 4), "ACME");  // the frozen name is still shown
  std::string row = util::cp850_to_utf8(console.screen().row_text(kFirstDataRow));
  EXPECT_NE(row.find("5,00"), std::string::npos);  // the last column was panned in
  EXPECT_EQ(row.find("1,00"), std::string::npos);  // the first money column was panned out
  EXPECT_FALSE(highlighted(kFirstDataRow, 0));     // the cursor never rests on it
}

TEST_F(BrowseTest, MostraRunsTheBrowseInAWindowAndPutsTheScreenBack) {
  asset(10, "A");
  // The text sits inside the window's rectangle, so finding it again after MOSTRA shows the
  // covered screen was restored.
  console.screen().write(10, 10, "UNDER", 0x07);
  console.add_keys("ESC");
  entry::EntryScope scope(context);
  EXPECT_EQ(entry::MOSTRA(context, 5, 5, 15, 60, 2, assets()), k::kEsc);
  EXPECT_EQ(text_at(10, 10, 5), "UNDER");
}

TEST_F(BrowseTest, TheLookupKeyOnACellFillsItFromTheList) {
  std::uint32_t r = asset(10, "A");
  BrowseDesc description = assets();
  // The lookup replaces the cell's edit value, and the following ENTER stores it.
  description.columns[3].lookup = [](entry::Browse&, entry::EditValue& v) { v.text = "CASA DA PRAIA"; };
  console.add_keys("END, ENTER");
  console.add_key(entry::kLookupKey);
  console.add_keys("ENTER, ESC");
  run(description);
  EXPECT_EQ(field_of(kAssets, r, "I7_2").substr(0, 13), "CASA DA PRAIA");
}

}  // namespace

namespace {

TEST_F(BrowseTest, EnterOnAnEmptyListOnlyMovesAndAddsNothing) {
  // Two ENTERs on an empty list add no row. All keys are consumed, so ENTER did not end the
  // browse.
  console.add_keys("ENTER, ENTER, ESC");
  EXPECT_EQ(run(company_income()), k::kEsc);
  EXPECT_TRUE(live_rows(kIncome).empty());
  EXPECT_TRUE(console.script_done());
}

}  // namespace
