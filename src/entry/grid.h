#pragma once
// Grid browses: an in-memory table of text cells (the months of a year, a code list)
// shown and edited like a browse. Money cells hold the amount as the column's picture
// shows it and read back with grid_number.
//
//   entry::GridDesc monthly{.number = 40,
//                           .TAB_DESC = {"Mes", "Valor"},
//                           .TAB_MASC = {"@!", "@Ez 99,999,999.99"},
//                           .N_CAM = 2,
//                           .editable = [](entry::Grid&, int row, int col) { return row < 12 && col == 1; },
//                           .after_edit = sum_the_months};
//   int key = entry::MBROWSE(context, monthly, cells, 5, 20, 22, 60);
//
// Keys: Enter edits the cell (GETMTX) or runs the grid's own action; a printable character
// is Enter followed by it; the arrows, PgUp/PgDn, Home/End and their Ctrl forms move
// (stopping at the first and last row); Alt-S puts the calculator's result into the cell;
// Alt-M copies the cell's text and Alt-C pastes it; Esc, Tab, Shift-Tab and (grids below 40)
// F1-F10, Alt-F1, Alt-F2, Alt-F3, Alt-F7 end the grid with TECLAMUDA set and the key in
// ULTTECLA. The left mouse button moves to the clicked cell. A grid wider than its window
// scrolls the unfrozen columns sideways to keep the current one in view.
#include <functional>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "util/decimal.h"

namespace entry {

using GridCells = std::vector<std::vector<std::string>>;  // [row][column], 0-based

class Grid;

struct GridDesc {
  int number = 0;                      // the grid's number (function keys only below 40)
  std::vector<std::string> TAB_DESC{};   // headings
  std::vector<std::string> TAB_MASC{};   // pictures
  int N_CAM = 0;                       // columns shown
  int frozen = 1;                      // leading columns the cursor never rests on
  // Whether the cell takes an edit (empty: every unfrozen cell); a refused cell passes the key on.
  std::function<bool(Grid&, int row, int col)> editable{};
  // The grid's rule after a confirmed edit (totals, recomputation).
  std::function<void(Grid&, int row, int col)> after_edit{};
  // The grid's own Enter (a detail list); true when it acted.
  std::function<bool(Grid&, int row, int col)> enter{};
  // The grid's own keys (and click areas), asked first; true when handled.
  std::function<bool(Grid&, int key)> keys{};
  // The footing of a column under the "┴─" line (empty: no footings).
  std::function<std::string(Grid&, int col)> footing{};
};

// A money cell as a number: every "." removed, "," as the decimal point; empty is 0.
util::Decimal grid_number(const std::string& cell);

class Grid {
 public:
  Grid(EntryContext& context, const GridDesc& description, GridCells& cells, int top, int left, int bottom, int right);

  int run();                 // MBROWSE: the key that ended the grid
  int GETMTX(int first_key = 0);  // edits the current cell; the next key to act on (0: none)
  bool HANDLEMOUSE(int key, int row, int col);

  EntryContext& context() { return context_; }
  GridCells& cells() { return cells_; }
  int row() const { return row_; }
  int column() const { return col_; }
  void draw();

 private:
  int rows() const { return static_cast<int>(cells_.size()); }
  int data_top() const { return top_ + 2; }
  int data_bottom() const { return description_.footing ? bottom_ - 2 : bottom_; }
  int width(int c) const;
  int column_x(int c) const;
  bool shown(int c) const;
  void show_current_column();
  int act(int key);
  void move_row(int n);
  void move_column(int n);
  bool ends_grid(int key) const;

  EntryContext& context_;
  const GridDesc& description_;
  GridCells& cells_;
  int top_, left_, bottom_, right_;
  int row_ = 0, col_ = 0, top_row_ = 0;
  int first_shown_ = 0;  // the first unfrozen column drawn (the grid scrolls sideways)
  std::string copied_;
};

int MBROWSE(EntryContext& context, const GridDesc& description, GridCells& cells, int top, int left, int bottom, int right);

}  // namespace entry
