#pragma once
// The one list engine of the program (HBROWSE): the records of an open table in its
// controlling order, shown in columns inside a dialog, stepped record by record (never
// loaded whole), with headings, separators and optional footers.
//
// Keys: Up/Down, PgUp/PgDn move; Ctrl+PgUp / Ctrl+PgDn go to the first / last record;
// Left/Right change the column, Home/End go to the first / last column, Ctrl+Left /
// Ctrl+Right pan; a mouse click moves the highlight. Enter chooses (or edits the cell
// when its column names a field and the list is editable); Esc leaves. Ins appends and
// Del deletes a row when the options allow it, each under a record lock. The caller's
// key handler sees every key first (type-ahead, function keys).
//
// Moving forward stops at the last record, moving back at the first; an empty table
// shows nothing. Deleted records are passed over while the list runs.
//
// It lives with the window layer so that the entry screens use it too (the auxiliary
// registers); its namespace is still the register's, where it began.
#include <functional>
#include <string>
#include <vector>

#include "shell/screen/get_field.h"
#include "store/table.h"

namespace registry {

struct ListColumn {
  std::string heading;
  // The cell as shown (CP850); its width is the widest of `width`, heading and footer.
  std::function<std::string(store::Table&)> show;
  int width = 0;
  std::string footer;
  // Editable columns: the field written, its picture and check.
  std::string field;
  std::string picture;
  std::function<bool(shell::GetField&)> valid;
};

// A read-only column of `width` characters.
ListColumn list_column(std::string heading, std::function<std::string(store::Table&)> show, int width,
                       std::string footer = "");
// A column that shows `field` through `picture` (text, number or date field).
ListColumn field_column(std::string heading, std::string field, std::string picture, int width = 0,
                        std::string footer = "");
// The same column, editable through its field.
ListColumn edit_column(std::string heading, std::string field, int width, std::string picture = "");

// What the caller's key handler did with a key.
enum class KeyOutcome {
  NotMine,  // the engine handles the key
  Handled,  // nothing else to do
  Moved,    // the table was positioned (seek, reorder): the list follows the record
  Choose,   // the list ends as if Enter chose the current record
  Close,    // the list ends as if Esc was pressed
};

class ListBrowse;
using KeyHandler = std::function<KeyOutcome(int key, ListBrowse& list)>;

struct ListOptions {
  int top = 3, left = 1, bottom = 16, right = 78;
  std::string title;
  bool footers = false;
  bool editable = false;    // Enter edits the current cell when its column names a field
  bool can_append = false;  // Ins
  bool can_delete = false;  // Del (with the question "Confirma a exclusão deste item?")
  int slot = 0;             // the table's slot for the lock waits of the catalogue
  std::string colour;       // the list (default COR_CLI_HE)
  std::string highlight;    // the current cell (default COR_ESC_CL, COR_2_CLI when equal)
  std::string heading_separator = "\xCD";  // ═
  std::string column_separator = "\xB3";   // │
  std::string footer_separator = "\xC1\xC4";  // ┴─
  KeyHandler on_key;
  // Called after a cell was written (the record is still current).
  std::function<void(store::Table&, const ListColumn&)> after_edit;
  // Records shown: those the filter accepts (empty: all).
  std::function<bool(store::Table&)> filter;
  // Start on this record (0: where the table stands).
  std::uint32_t start_record = 0;
};

enum class ListEnd { Chosen, Escaped };

class ListBrowse {
 public:
  ListBrowse(store::Table& table, std::vector<ListColumn> columns, ListOptions options);
  ListEnd run();

  store::Table& table() { return t_; }
  int column() const { return col_; }
  // The record the highlight is on (0 when the list is empty).
  std::uint32_t current() const { return current_; }
  // Positions on the table's current record (after a seek by the caller).
  void follow_table();
  // Redraws everything (after a dialog over the list closed).
  void refresh() { draw(); }
  std::vector<ListColumn>& columns() { return cols_; }

  // Moves (also used by tests of the stepping rule).
  void down();
  void up();
  void page_down();
  void page_up();
  void go_first();
  void go_last();

 private:
  int body_top() const;
  int body_rows() const;
  int width() const { return o_.right - o_.left + 1; }
  int column_width(const ListColumn& c) const;
  bool visible_record();
  // Skips n records in the order, passing over those the filter refuses; false when
  // the end (or the beginning) was met, the table then standing on the last one met.
  bool step(int direction);
  void settle_on_visible();
  void draw();
  int first_column();
  int cell_column();
  void edit_cell();
  void append_row();
  void delete_row();
  bool lock_current();

  store::Table& t_;
  std::vector<ListColumn> cols_;
  ListOptions o_;
  std::uint32_t current_ = 0;
  int row_ = 0, col_ = 0, first_col_ = 0;
  bool empty_ = true;
};

// HBROWSE: runs a list until Enter or Esc. The table stays on the record the list ended on.
ListEnd HBROWSE(store::Table& table, std::vector<ListColumn> columns, ListOptions options);

// Display helpers for columns: part of a text field, a number field through its picture.
std::string field_text(store::Table& t, const std::string& field, int first, int length);
std::string field_shown(store::Table& t, const std::string& field, const std::string& picture);

}  // namespace registry
