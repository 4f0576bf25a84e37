#pragma once
// The declaration menu: one dispatcher (MENUCOMUM) behind both menu styles, the menus
// themselves (MENU_IRJAN on the declaration's window, CREATEMAINMENU in the top row of
// the cell screen) and the tools they reach.
//
// The open-declaration routine fills a DeclarationMenu with the declaration's context and
// the services it owns, then calls run() until the declaration is left:
//
//   entry::DeclarationMenu menu(context);
//   menu.services.donation_limit = [&](int fund) { return LIMDOA(fund); };
//   menu.run();                      // OPCIRPF "J": native bar; else the cell bar
//
// Items whose screen or tool is not in this version show "Função não disponível nesta
// versão.": a screen becomes reachable when it is registered in the screen table, a tool
// when its service is filled in.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entry/declaration_menu_items.h"
#include "entry/entry_context.h"
#include "entry/screen_cycle.h"
#include "util/date.h"

namespace shell {
class LMenu;
}

namespace entry {

struct DeclarationMenuServices {
  // QTD_DEP: people with a dependant code below 98 (default: the dependants' work copy).
  std::function<int()> count_dependants;
  // The CPF of the first dependant with dependant code 11 (spouse), if any (same default).
  std::function<std::optional<std::string>()> spouse_dependant_cpf;
  // LIMDOA(fund): the value still available for a direct donation (1 children, 2 elderly).
  std::function<util::Decimal(int fund)> donation_limit;
  // MUDA_ATV: makes the activity in Brazil (false) or abroad (true) the current one.
  std::function<void(bool abroad)> switch_rural_activity;
  // CONFERE(3): the consistency check run before the notices screen.
  std::function<void()> consistency_check;
  // EDITA(11, 2): the personal-notes browse.
  std::function<void()> personal_notes;
  // The rural cash book: the bank register, the accountant form, the file (false: failed).
  std::function<void()> lcdpr_banks;
  std::function<void()> lcdpr_accountant;
  std::function<bool()> lcdpr_file;
  // Today's date (the machine's by default).
  std::function<util::Date()> today;
  // The entry screens written so far; a screen not in it is "not available".
  const ScreenTable* screens = nullptr;
  // The screen cycle from TELA/OPCIR_1 (GIRO over `screens` by default).
  std::function<void()> run_screens;
};

class DeclarationMenu {
 public:
  explicit DeclarationMenu(EntryContext& context);
  ~DeclarationMenu();
  DeclarationMenu(const DeclarationMenu&) = delete;
  DeclarationMenu& operator=(const DeclarationMenu&) = delete;

  EntryContext& context;
  DeclarationMenuServices services;

  // What the menu's shape depends on, as the declaration holds it now (QTD_DEP recounted).
  MenuFacts facts();

  // MENUCOMUM(code, argument): checks the item's preconditions (a refused item shows its
  // message and changes nothing), then sets the screen and runs the screen cycle or the tool.
  void MENUCOMUM(int code, const std::string& argument = "");
  // MENUOPC(code, argument): the native menu's items.
  void MENUOPC(int code, const std::string& argument = "");
  // MENU2SELECT(code): the cell menu's items; 821/822/861/862 become 82/86 with "S"/"N".
  void MENU2SELECT(int code);

  // Runs the declaration menu until the declaration is left (LSAI): OPCIRPF "J" the native
  // menu bar on the active window, otherwise the cell menu bar again and again.
  void run();
  // MENU_IRJAN: builds the native menu bar of the active window from facts().
  void MENU_IRJAN();
  // One modal run of the cell menu bar (CREATEMAINMENU + MENUMODAL): opens at top-level
  // item NPOSMENU (0: none highlighted) and returns the code chosen (0: none, Esc).
  int run_cell_menu_once();

 private:
  void run_window_style();
  void run_cell_style();
  std::unique_ptr<shell::LMenu> window_menu_;
  int dispatched_ = 0;  // dispatches so far (the window menu is rebuilt after one)
  int built_at_ = 0;
  void open_screen(int screen);
  void direct_donation(int code);
  void spouse_estate_departure(int code);
  void rural(int code);
};

// The top-level item the cell menu reopens at after `code`: its tens digit when the code
// has two digits, 0 otherwise.
int menu_reopen_position(int code);

// The top-level item (1-based) whose list holds `code` in `bar`, 0 when none.
int menu_position_of(const std::vector<CellMenuList>& bar, int code);

// The item code a key of the key summary selects in the cell menu (0: none).
int shortcut_code(int key, bool rural);

// MOS_IND: the screen index in text window 1 (cell style, before each screen).
void MOS_IND();

// The lines of the guidance texts (121 general, 122 special keys) and of the "Sobre" box.
std::vector<std::string> general_guidance();
std::vector<std::string> special_keys_guidance();
std::vector<std::string> about_lines();
std::string about_title();

// The recompute kind that asks for every computation of the declaration in order.
inline constexpr int kFullRecomputation = 0;
// BALANCO: recounts the dependants, puts the income-from-companies work copy on its first
// row, clears LEAO_CAL and JA_CALC, runs the context's recompute service for the full
// recomputation and sets JA_CALC. Without the service nothing is computed and JA_CALC
// stays clear.
void BALANCO(EntryContext& context);

// The dependants in the work copy of table 03 (slot 23): people with a code below 98, and
// the CPF of the first with code 11. Nothing when the work copy is not open.
int count_dependants_in_work_copy();
std::optional<std::string> spouse_cpf_in_work_copy();

}  // namespace entry
