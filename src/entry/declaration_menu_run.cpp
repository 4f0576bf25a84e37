// The two styles of the declaration menu around the one dispatcher: the native menu bar
// of the declaration's window and the character-cell bar run again and again.
#include "entry/cell_menu_bar.h"
#include "entry/declaration_menu.h"
#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/window_layer.h"

namespace entry {
namespace {

namespace k = platform::keys;

void add_nodes(shell::LMenu& menu, const std::vector<WindowMenuNode>& nodes, DeclarationMenu& owner) {
  for (const auto& node : nodes) {
    switch (node.kind) {
      case WindowMenuNode::Kind::Item: {
        const int code = node.code;
        const std::string argument = node.argument;
        menu.menuItem(node.caption, [&owner, code, argument](shell::LMenuItem&, shell::LDialog&) {
          owner.MENUOPC(code, argument);
        });
        break;
      }
      case WindowMenuNode::Kind::Separator: menu.separator(); break;
      case WindowMenuNode::Kind::Submenu:
        menu.subMenu(node.caption);
        add_nodes(menu, node.items, owner);
        menu.endMenu();
        break;
    }
  }
}

}  // namespace

DeclarationMenu::~DeclarationMenu() = default;

int shortcut_code(int key, bool rural) {
  for (int n = 1; n <= 9; ++n)
    if (key == k::function_key(n)) return n * 10 + 1;
  if (key == k::function_key(10)) return 72;
  if (key == k::function_key(11) || key == k::alt_function_key(1)) return 62;
  if (key == k::function_key(12) || key == k::alt_function_key(2)) return rural ? 101 : 71;
  if (key == k::alt_function_key(3)) return 56;
  if (key == k::alt_function_key(7)) return 43;
  if (key == k::kAltT) return 111;
  return 0;
}

int menu_position_of(const std::vector<CellMenuList>& bar, int code) {
  for (std::size_t i = 0; i < bar.size(); ++i)
    for (const auto& item : bar[i].items)
      if (item.code == code) return static_cast<int>(i) + 1;
  return 0;
}

void DeclarationMenu::MENU_IRJAN() {
  shell::LDialog* window = shell::LWINDOWACTIVE();
  auto menu = std::make_unique<shell::LMenu>(window);
  add_nodes(*menu, declaration_window_menu(facts()), *this);
  menu->create();
  window_menu_ = std::move(menu);
}

int DeclarationMenu::run_cell_menu_once() {
  CellMenuBar bar = CREATEMAINMENU(facts(), shell::G().CORMENU);
  return bar.run_modal(context.session().NPOSMENU);
}

void DeclarationMenu::run_cell_style() {
  // Built once per opening: the lists follow the declaration as it was opened.
  CellMenuBar bar = CREATEMAINMENU(facts(), shell::G().CORMENU);
  while (!context.leaving()) {
    int code = bar.run_modal(context.session().NPOSMENU);
    if (code == 0) continue;
    MENU2SELECT(code);
  }
}

void DeclarationMenu::run_window_style() {
  MENU_IRJAN();
  auto& nav = context.nav();
  while (!context.leaving()) {
    int key = shell::read_key(-1);  // a menu pick runs its item in here
    if (context.leaving()) break;
    if (key != 0) {
      if (key == k::function_key(1)) {
        nav.TELA = 1;
        nav.OPCIR_1 = 11;
      } else if (key == k::function_key(2)) {
        nav.TELA = 2;
        nav.OPCIR_1 = 21;
      } else if (key == k::function_key(3)) {
        nav.TELA = 3;
        nav.OPCIR_1 = 31;
      } else {
        if (nav.TELA == 0) {
          nav.TELA = 1;
          nav.OPCIR_1 = 11;
        }
        // Any other key belongs to the screen cycle it starts (Alt-T leaves at once, Tab
        // moves on, a letter is typed into the screen).
        shell::console().push_key(key);
      }
      if (services.run_screens) services.run_screens();
    }
    // The menu follows what the screens changed (dependants, rural activity).
    if (!context.leaving() && (key != 0 || dispatched_ != built_at_)) {
      MENU_IRJAN();
      built_at_ = dispatched_;
    }
  }
  window_menu_.reset();
}

void DeclarationMenu::run() {
  if (shell::G().OPCIRPF == "J") run_window_style();
  else run_cell_style();
}

}  // namespace entry
