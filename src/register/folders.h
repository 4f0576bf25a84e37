#pragma once
// The folders of declarations: the terminal's folder list (table 50, one entry marked
// "S" as the folder in use), switching folders, and the search of a taxpayer in every
// folder of the list.
#include <string>

namespace registry {

// MOS_DIR: the dialog "Pastas" over the folder list. Typing "S" in "Sel" makes that folder
// the one in use; Ins adds a folder, Del removes an entry. True.
bool MOS_DIR();

// Main-menu command 15: the dialog "Pastas", then the declaration tables 1 to 20 of the
// folder in use are examined for structure upgrades as at start-up.
void folder_command();

// TROCASIM: with mode 1 the folder list's current entry becomes the folder in use (every
// other "S" entry is unmarked; an empty list gets the base folder); with 0 the folder in
// use is only reopened. The folder's register becomes the open register and the folder is
// stored in the terminal's configuration. False when a lock or the folder failed.
bool TROCASIM(int mode);

// MUDADIR: the folder (created after asking when missing) has its register opened in slot
// 09, on the prompt's CPF when it holds it (else on its first record), in name order.
bool MUDADIR(const std::string& folder);

// BUSCA_OUTRO: seeks `value` (a CPF in order 1, a name in order 2) in the register of
// every folder of the list. Found: with mode 1 the prompt's name (and `value`) take the
// record's; the folder becomes the one in use (only its register is opened when
// `spouse` names the spouse's CPF) and the register stands on the match; true. Not found:
// the folder in use is reopened, with mode 1 the prompt's name is blanked; false.
bool BUSCA_OUTRO(std::string& value, int order, int mode, bool spouse = false);

// The folder in use (ROTADOANO) and the current data folder of the catalogue follow `folder`.
void use_data_folder(const std::string& folder);

}  // namespace registry
