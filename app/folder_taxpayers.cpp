/*
 * Gives the CPF asked for as the only taxpayer, without looking it up, or every CPF of the
 * register. A failure to read the register becomes a message on err and no list.
 */
#include "folder_taxpayers.h"

#include <exception>

#include "store/table.h"

std::optional<std::vector<std::string>> folder_taxpayers(decl::SharedTableRows& tables, const std::string& folder,
                                                         const std::string& cpf, std::ostream& err) {
  try {
    if (!cpf.empty()) return std::vector<std::string>{cpf};
    return tables.register_cpfs();
  } catch (const std::exception& e) {
    err << "rendax2023: the register of " << folder << " cannot be read: " << e.what() << "\n";
    return std::nullopt;
  }
}
