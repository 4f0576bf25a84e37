/*
 * Opens the folder's register table on demand and hands out the prompt's CPF and name as
 * references into the global settings, so every caller edits the same two strings.
 */
#include "register/register_table.h"

#include <vector>

#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"

namespace registry {

store::Table* open_register() {
  // An already open register is reused; otherwise ABERTURA tries to open it in slot 9.
  if (store::Table* t = store::slot(kRegisterSlot)) return t;
  if (store::ABERTURA(kRegisterSlot)) return store::slot(kRegisterSlot);
  auto& s = store::catalog_settings();
  // The path is rebuilt from the catalog entry only to name the file in the warning.
  std::string file = store::table_path(store::catalog_entry(kRegisterSlot, s.year, s.terminal));
  shell::AVISOSN(std::vector<std::string>{u8"Não foi possivel abrir arquivo"_cp, file}, 8);
  return nullptr;
}

std::string& prompt_cpf() { return shell::G().CPF; }
std::string& prompt_name() { return shell::G().NOMECONTR; }

}  // namespace registry
