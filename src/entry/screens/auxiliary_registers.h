#pragma once
// The office's auxiliary registers, kept in the base folder for every declaration: the
// paying sources (file "AUXFON", table 74), the payees (file "AUXPAG", table 53), the asset
// descriptions (file "AUXBENS", table 52) and the bank list (file "AuxBanco", table 77).
//
// In the lists of the entry screens Ctrl-Enter sends the current row to the list's register
// and a key opens the register to pick an entry back into the row:
//   - income lists of screen 1: the payer's name and CNPJ/CPF, picked with Alt-F1;
//   - payments: the beneficiary's name, CPF/CNPJ and payment code, picked with Alt-F4;
//   - assets: the description with its group and code, picked with Alt-F5 (Ctrl-Enter on the
//     base-year value offers the asset's income instead).
// An entry is stored once: a second one with the same CNPJ/CPF (or, without a document, the
// same name or description) is not added. Command 39 of the main menu edits the same lists.
#include <cstdint>
#include <optional>
#include <string>

#include "entry/browse.h"
#include "shell/screen/context.h"

namespace entry::screens {

enum class AuxRegister { kBanks = 77, kPayers = 74, kPayees = 53, kAssetDescriptions = 52 };

// One entry of a register, with the fields the screens use.
struct RegisterEntry {
  std::string name{};        // NOME (the description, for asset descriptions)
  std::string document{};    // CNPJ or CPF as typed (blank: none)
  int code = 0;              // payment code; asset descriptions: second digit of the group and the code
  std::string listed{};      // bank list: "S" when the institution is listed on the exchange (DVBAN)
  std::string share_code{};  // bank list: the negotiation code (CONTABAN)
};

// Command 39: the register's list in the office window; every cell editable, Ins and Del.
void edit_register(AuxRegister which);

enum class Stored { kAdded, kAlreadyThere, kNothingToStore, kNotOpened };
// Adds the entry unless an entry with its document (or, without one, its name) is there.
Stored store_entry(AuxRegister which, const RegisterEntry& entry);

// The register's list to choose from (Enter chooses, Esc leaves, Del removes an entry after
// "Exclui essa linha?"); `asset_code` selects the bank list's columns (group + code, "0301").
// The list starts on the entry of `near` (same document or name) or on the first name at or
// after its name; without either, at the top.
std::optional<RegisterEntry> pick_entry(AuxRegister which, const std::string& asset_code = "",
                                        const RegisterEntry& near = {});

// The asset-description code of a group and code ("04", "01" -> 401) and back.
int description_code(const std::string& group, const std::string& code);
std::pair<std::string, std::string> group_and_code(int description_code);

// The lists' own keys (BrowseDesc::keys); true when the key was theirs.
bool payer_register_keys(Browse& browse, int key);        // Ctrl-Enter, Alt-F1
bool payee_register_keys(Browse& browse, int key);        // Ctrl-Enter, Alt-F4
bool description_register_keys(Browse& browse, int key);  // Ctrl-Enter, Alt-F5

// While it lives, Alt-B in the detail window of asset row `asset_recno` opens the bank list
// when the window is of a bank account, a share or fund, or a credit (detail kinds 5, 6, 7);
// the institution picked gives the row its name, CNPJ (assets in Brazil) and, for codes
// traded on the exchange, the exchange mark and negotiation code.
class BankListKey {
 public:
  BankListKey(std::uint32_t asset_recno, int detail_kind);
  ~BankListKey();
  BankListKey(const BankListKey&) = delete;
  BankListKey& operator=(const BankListKey&) = delete;

 private:
  bool bound_ = false;
  shell::KeyAction earlier_;
};

}  // namespace entry::screens
