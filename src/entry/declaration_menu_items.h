#pragma once
// The declaration menu as data: the native menu bar of the declaration's window
// (MENU_IRJAN) and the character-cell menu bar (CREATEMAINMENU), both built from what the
// declaration holds when the menu is built. Every item carries the item code the
// dispatcher (MENUCOMUM) acts on. Texts are CP850; '&' marks an item's accelerator.
#include <string>
#include <vector>

namespace entry {

// What the shape of the menu depends on.
struct MenuFacts {
  int dependants = 0;         // QTD_DEP
  bool rural = false;         // TEMRURAL = "S"
  bool rural_abroad = false;  // AGRIX_EXTER = "S"
  bool lcdpr = false;         // TIPO_LANCA = 2 (the rural cash book)
};

// One node of the native menu bar: an item running MENUOPC(code, argument), a sub-list
// or a separator. `argument` is "S"/"N" for the items that pass one, else empty.
struct WindowMenuNode {
  enum class Kind { Item, Submenu, Separator };
  Kind kind = Kind::Item;
  std::string caption;
  int code = 0;
  std::string argument;
  std::vector<WindowMenuNode> items;
};

std::vector<WindowMenuNode> declaration_window_menu(const MenuFacts& facts);

// One item of a pull-down list of the character-cell bar. A separator has the caption
// "─" and code 0. `shortcut` is the key code shown beside the caption (0: none).
struct CellMenuItem {
  std::string caption;
  int shortcut = 0;
  std::string status;
  int code = 0;
  bool separator() const { return code == 0; }
};

struct CellMenuList {
  std::string caption;
  std::vector<CellMenuItem> items;
};

std::vector<CellMenuList> declaration_cell_menu(const MenuFacts& facts);

// The letter after '&' in upper case, or 0.
char accelerator_of(const std::string& caption);
// The caption without its '&'.
std::string caption_text(const std::string& caption);
// The name of a shortcut key as shown beside an item ("F1", "Alt-F7", "Alt-T"); empty for 0.
std::string shortcut_name(int key);

}  // namespace entry
