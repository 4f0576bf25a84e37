// Grid browses over month-by-month text cells: editing and totalling, refused cells,
// frozen first column, the ending keys by grid number.
#include "entry/grid.h"

#include "entry/screen_keys.h"
#include "entry_fixture.h"
#include "util/picture.h"

namespace {

namespace k = platform::keys;
using util::Decimal;

constexpr const char* kMoney = "@Ez 99,999,999.99";
constexpr int kTop = 3, kLeft = 10;

class GridTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    const char* months[] = {"Janeiro", "Fevereiro", "Marco", "Abril", "Maio", "Junho", "Julho", "Agosto",
                            "Setembro", "Outubro", "Novembro", "Dezembro", "<- Totais ->"};
    for (const char* m : months) cells.push_back({m, ""});
  }
  // The monthly-values window: months 1-12 editable, the total row kept by the grid's rule.
  entry::GridDesc monthly(int number) {
    return entry::GridDesc{
        .number = number,
        .TAB_DESC = {"Mes", "Valor"},
        .TAB_MASC = {"@!", kMoney},
        .N_CAM = 2,
        .editable = [](entry::Grid&, int row, int col) { return row < 12 && col == 1; },
        .after_edit = [](entry::Grid& g, int, int) {
          Decimal total;
          for (int m = 0; m < 12; ++m) total = total + entry::grid_number(g.cells()[m][1]);
          g.cells()[12][1] = util::TRANSFORM(total, kMoney);
        }};
  }
  int run(const entry::GridDesc& description) {
    entry::EntryScope scope(context);
    entry::ScreenKeys keys;
    return entry::MBROWSE(context, description, cells, kTop, kLeft, kTop + 16, kLeft + 40);
  }
  entry::GridCells cells;
};

TEST_F(GridTest, CellsAreEditedThroughThePictureAndTheTotalFollows) {
  // The cursor starts on the first unfrozen column; a typed digit starts the edit.
  console.add_keys("TEXT:1000, ENTER, DOWN, TEXT:2500\\,5, ENTER, DOWN, ENTER, TEXT:1\\,25, ENTER, TAB");
  EXPECT_EQ(run(monthly(16)), k::kTab);
  EXPECT_EQ(cells[0][1], "     1.000,00");
  EXPECT_EQ(cells[1][1], "     2.500,50");
  EXPECT_EQ(cells[2][1], "         1,25");
  EXPECT_EQ(entry::grid_number(cells[12][1]), Decimal::from_field("3501.75"));
  EXPECT_EQ(text_at(kTop + 2 + 12, kLeft, 12), "<- Totais ->");
  EXPECT_EQ(text_at(kTop + 2 + 12, kLeft + 13, 13), "     3.501,75");
  EXPECT_TRUE(declaration.nav.TECLAMUDA);
  EXPECT_EQ(declaration.nav.ULTTECLA, k::kTab);
}

TEST_F(GridTest, RefusedCellsAndTheFrozenColumnTakeNoEdit) {
  // Left cannot reach the month names; the total row refuses typing.
  console.add_keys("LEFT, LEFT, TEXT:7, ENTER");
  console.add_key(k::kCtrlPgDn);
  console.add_keys("TEXT:9, ENTER, ESC");
  run(monthly(16));
  EXPECT_EQ(cells[0][0], "Janeiro");
  EXPECT_EQ(cells[0][1], "         7,00");
  EXPECT_EQ(entry::grid_number(cells[12][1]), Decimal(7));
}

TEST_F(GridTest, FunctionKeysEndOnlyGridsBelow40) {
  declaration.nav.TELA = 2;
  console.add_keys("F5");
  EXPECT_EQ(run(monthly(16)), k::kF5);
  EXPECT_EQ(declaration.nav.TELA, 5);
  declaration.nav.TELA = 2;
  declaration.nav.TECLAMUDA = false;
  console.add_keys("F5, ESC");
  EXPECT_EQ(run(monthly(40)), k::kEsc);
  EXPECT_EQ(declaration.nav.TELA, 2);
  EXPECT_TRUE(declaration.nav.TECLAMUDA);  // Esc ends a grid as a screen change does
}

TEST(GridNumbers, MoneyCellsReadBackWithBrazilianPunctuation) {
  EXPECT_EQ(entry::grid_number(""), Decimal());
  EXPECT_EQ(entry::grid_number("   1.234.567,89"), Decimal::from_field("1234567.89"));
  EXPECT_EQ(entry::grid_number("-0,50"), Decimal::from_field("-0.5"));
}

}  // namespace
