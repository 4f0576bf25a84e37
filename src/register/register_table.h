#pragma once
// The register of the folder in use, open in slot 09 with its three orders (CPF, name,
// status), and the prompt's taxpayer (the CPF and name the prompt shows).
#include <string>

#include "store/table.h"

namespace registry {

constexpr int kRegisterSlot = 9;
constexpr int kFolderListSlot = 50;
constexpr int kStatusSlot = 66;
constexpr int kOrderCpf = 1, kOrderName = 2, kOrderStatus = 3;

// Opens the register of the folder in use when it is not open; on failure the user is told
// "Não foi possivel abrir arquivo" and the file name. Returns the table or nullptr.
store::Table* open_register();

// The prompt's taxpayer: CPF (11) and name (53), kept in the global settings.
std::string& prompt_cpf();
std::string& prompt_name();

}  // namespace registry
