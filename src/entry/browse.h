#pragma once
// Browses of detail rows: a list of the open declaration's work copy (a filtered view of
// one table) edited cell by cell. A list is described as data and run by the engine:
//
//   const entry::BrowseDesc kPersonalNotes{
//       .number = 11, .table = 31,                       // EDITA(11) over the notes copy
//       .columns = {{.heading = "  Notas Pessoais", .field = "NOTAS", .picture = "@S70"},
//                   {.heading = "OK", .field = "IMPRE", .picture = "@!"}},
//       .in_view = [](const store::Table& t) { return t.get_number("CODERR") == 0; },
//       .new_row = [](entry::EntryContext&, store::Table& t) { t.put_number("CODERR", 0); },
//       .footer_hint = 18};
//   int key = entry::MOSTRA(context, 2, 1, 22, 78, 2, kPersonalNotes);
//
// Columns are the parallel lists of the design (heading TABDESC, edited field TABCPOIN,
// picture TABMASC, shown expression TABCAMPO, footing) in one record per column;
// columns_from_lists builds them from the lists themselves. New rows receive the client's
// CPF, then the list's own keys (new_row), then an order number when the list has one.
//
// Keys: Up, Down, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn move by row, page, to the first/last
// row; Left, Right, Home, End, Ctrl-Left, Ctrl-Right, Ctrl-Home, Ctrl-End by column and
// panning; Enter or a double click edits the cell (DOGET), a printable character starts
// the edit with it; Ins opens a row (numbered lists: after the current item, renumbering
// the following ones); Del deletes the row after a question; Alt-O sorts the view by the
// current column; Alt-M copies the current cell, Alt-C pastes it; the left mouse button
// moves to the clicked cell (HANDLEMOUSE). Esc, Tab, Shift-Tab, the screen keys and
// leaving the declaration end the browse; the ending key is in ULTTECLA.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "entry/field_edit.h"
#include "store/table.h"

namespace entry {

class Browse;

// A cell about to be written: its column's check sees (and may change) the new value and
// may refuse it (false keeps the cursor in the cell; the check explains why itself).
// On the phantom append row `table` does not stand on a row yet.
struct CellEdit {
  Browse& browse;
  EditValue& value;
  bool on_new_row;
};

struct Column {
  std::string heading{};      // TABDESC
  std::string field{};        // TABCPOIN: the field the column edits
  std::string picture{};      // TABMASC
  // TABCAMPO when it is more than the field through the picture (a cut, a computed text).
  std::function<std::string(const store::Table&)> shows{};
  std::function<bool(CellEdit&)> check{};
  std::function<std::string(Browse&)> footing{};  // the column's footing (empty: none)
  std::function<void(Browse&, EditValue&)> lookup{};  // the lookup list of the cell (lookup key)
  bool read_only = false;   // computed values: the cell refuses editing
  bool check_unchanged = false;  // the check runs also when the cell is left as it was (with Enter)
  int width = 0;            // 0: the wider of the heading and the field as shown
};

enum class InsertRule {
  kNone,
  kOpenRow,       // "Insere uma linha ANTES desse Item?": an empty row is opened
  kAfterNumbered  // "Insere uma linha após esse Item?": current order + 1, then steps of 10
};

struct BrowseDesc {
  int number = 0;            // the list number (EDITA k)
  int table = 0;             // slot of the work copy (22..41)
  std::vector<Column> columns{};
  int frozen = 0;            // leading columns that never scroll and never take the cursor
  int last_editable = 0;     // ULT_POS, 1-based (0: the last column)
  std::function<bool(const store::Table&)> in_view{};  // the rows of this list (empty: all)
  std::function<void(EntryContext&, store::Table&)> new_row{};  // the list keys of a new row
  std::string order_field{};   // numbered lists: the order number (ten times the record number when none)
  bool can_append = true;
  bool can_delete = true;
  InsertRule insert = InsertRule::kOpenRow;
  int footer_hint = 0;       // MRODAPE number written when the browse starts (0: none)
  // The list's own keys (and special click areas), asked first; true when handled.
  std::function<bool(Browse&, int key)> keys{};
  // After a row was written or deleted (the screen's recomputation).
  std::function<void(Browse&)> after_change{};
  // The question before a deletion (empty: "Confirma a Exclusão dessa linha?"), and what
  // goes with the row (dependants' cascades).
  std::function<std::vector<std::string>(Browse&)> delete_question{};
  // A list whose deletion asks its own questions (and may stop without deleting): replaces
  // the question above; true goes on with the deletion.
  std::function<bool(Browse&)> confirm_delete{};
  std::function<void(Browse&)> on_delete{};
};

// The design's parallel lists: the browse does not open when one is shorter than N_CAM.
struct BrowseLists {
  std::vector<std::string> TABCAMPO{};  // shown expression: a field name, or LEFT(field,n)
  std::vector<std::string> TABCPOIN{};  // edited field
  std::vector<std::string> TABMASC{};   // picture
  std::vector<std::string> TABDESC{};   // heading
  std::vector<std::string> footings{};  // footing texts (may be empty: no footings)
  int N_CAM = 0;
  int ULT_POS = 0;
};
std::optional<std::vector<Column>> columns_from_lists(const BrowseLists& lists);

class Browse {
 public:
  Browse(EntryContext& context, const BrowseDesc& description, int top, int left, int bottom, int right);

  // CL5BROWSE: runs the browse; returns the key that ended it (0 when only drawn).
  int run();

  // DOGET: edits the current cell (with `first_key` typed on it); returns the next key
  // to act on (EXITKEY), 0 for none.
  int DOGET(int first_key = 0);
  // EXITKEY: the key to act on after a cell edit ended with `key`.
  int EXITKEY(int key);
  // FRESHORDER: rebuilds the view after the row `recno` may have moved in the order,
  // and puts the highlight back on it.
  void FRESHORDER(std::uint32_t recno);
  // SKIPPED: moves the highlight by n rows; returns the rows moved.
  int SKIPPED(int n);
  // HANDLEMOUSE: a left click at (row, col) moves to that cell; false outside the data area.
  bool HANDLEMOUSE(int key, int row, int col);
  // ADIC_REG: appends a row with the CPF and the list keys; its record number (0: refused).
  std::uint32_t ADIC_REG();
  // The row under the cursor as a record: on the empty row after the last, a new record
  // becomes the current row (kept only when the row is completed, as a typed one). 0: refused.
  std::uint32_t current_row_as_record();

  // State, for the lists' own keys and checks.
  EntryContext& context() { return context_; }
  const BrowseDesc& description() const { return description_; }
  store::Table& table() { return *table_; }
  const std::vector<std::uint32_t>& view() const { return view_; }
  int row() const { return row_; }                  // index into view(); == size on the phantom row
  int column() const { return col_; }               // index into description().columns
  bool appending() const { return appending_; }
  bool on_phantom() const { return row_ >= static_cast<int>(view_.size()); }
  std::uint32_t current_recno() const { return on_phantom() ? 0 : view_[static_cast<std::size_t>(row_)]; }
  void set_column(int col);
  void draw();

 private:
  bool open_table();
  bool table_present();
  void build_view();
  int data_top() const { return top_ + 2; }
  int data_bottom() const;
  int page_rows() const { return data_bottom() - data_top() + 1; }
  bool has_footings() const;
  int column_width(int c) const;
  std::vector<int> visible_columns();
  int column_x(int c);
  EditValue cell_value(const Column& column);
  EditValue blank_value(const Column& column);
  // Writes the value into the current row (appending it on the phantom row); false when
  // the table went away. `key_moved` tells that the row's index key changed.
  bool store_cell(const Column& column, EditValue& value, bool& key_moved);
  void apply_asset_codes(const Column& column, EditValue& value);
  bool owns(int key) const;  // the browse's own keys, acted on before any binding
  int act(int key);  // one key; returns an ending key or 0 to go on
  void insert_row();
  void delete_row();
  void sort_by_current_column();
  void copy_cell();
  void paste_cell();
  int first_editable() const;
  int last_editable() const;
  void leave_pending_row();
  void table_lost();

  EntryContext& context_;
  const BrowseDesc& description_;
  int top_, left_, bottom_, right_;
  store::Table* table_ = nullptr;
  std::vector<std::uint32_t> view_;
  int row_ = 0, top_index_ = 0, col_ = 0, first_scroll_ = 0;
  bool appending_ = false;
  std::uint32_t pending_ = 0;   // a row appended in this edit, not completed yet
  int sort_column_ = -1;        // Alt-O: the view sorted by this column
  std::optional<EditValue> copied_;
  bool lost_ = false;           // the work copy disappeared
};

// CL5BROWSE over a rectangle of the screen.
int CL5BROWSE(EntryContext& context, const BrowseDesc& description, int top, int left, int bottom, int right);
// MOSTRA: text window 2 (frame 1 or 2) or 6 (frame 6) over the rectangle, the browse inside
// it, the window closed and every open table committed.
int MOSTRA(EntryContext& context, int top, int left, int bottom, int right, int frame, const BrowseDesc& description);

}  // namespace entry
