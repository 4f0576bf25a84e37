#pragma once
// The character-cell menu bar of the declaration (CREATEMAINMENU): the captions in row 0,
// a pull-down list under the chosen caption, the highlighted item's status text in the
// bottom row. Keys: Left/Right move along the bar, Enter or Down opens a list, Up/Down
// move in it (separators are skipped), Enter picks; the underlined letter picks an item
// of the open list or, at the bar and with Alt, opens a list; a shortcut key of the key
// summary picks its item at once; Esc closes the list, and at the bar ends the run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entry/declaration_menu_items.h"
#include "platform/screen_buffer.h"

namespace entry {

class CellMenuBar {
 public:
  // `colour`: a colour list (normal, highlighted, …, the accelerator's colour fifth).
  CellMenuBar(std::vector<CellMenuList> lists, std::string colour,
              std::function<int(int key)> shortcut = {});

  // MENUMODAL: runs the bar opening at top-level item `start` (1-based; 0: none
  // highlighted) and returns the code picked, 0 for Esc at the bar.
  int run_modal(int start);

  // The state, for drawing and for the tests.
  int top() const { return top_; }      // 1-based, 0: none
  bool open() const { return open_; }
  int row() const { return row_; }      // 0-based item of the open list
  // Feeds one key; a picked code (> 0), 0 to go on, -1 when the run ends without a pick.
  int handle_key(int key);
  int column_of(int top) const;         // the bar column of a top-level caption

 private:
  const CellMenuList& list() const { return lists_[static_cast<std::size_t>(top_ - 1)]; }
  void move_top(int step);
  void open_list();
  // Opens the list whose caption has `letter` as its accelerator (none: nothing happens).
  void open_list_of(char letter);
  void move_row(int step);
  void draw_bar();
  void draw_list();
  void close_list();
  void draw_status();

  std::vector<CellMenuList> lists_;
  std::string colour_;
  std::function<int(int)> shortcut_;
  int top_ = 0;
  bool open_ = false;
  int row_ = 0;
  // The cells a pull-down list covers, put back when it closes.
  platform::Rect list_rect_{};
  std::vector<platform::Cell> under_list_;
};

// CREATEMAINMENU(colour): the bar of the declaration with these facts.
CellMenuBar CREATEMAINMENU(const MenuFacts& facts, const std::string& colour);

}  // namespace entry
