#pragma once
// The office's register of entities (table 77, file "AuxBanco": banks, companies and funds
// kept by CNPJ for reuse) as the asset detail windows use it: the name typed for a CNPJ is
// checked against the registered one, and a CNPJ not registered yet is added.
#include <optional>
#include <string>

namespace entry::screens {

inline constexpr int kEntityRegisterSlot = 77;

// The registered name of a CNPJ (punctuated or not), nothing when it is not registered.
std::optional<std::string> registered_name(const std::string& cnpj);

// The name `typed` for `cnpj` against the register: a CNPJ not registered is added with
// it; a registered name that differs asks which one stays ("SIM" replaces the registered
// name, "NÃO" takes the registered one). The name the asset keeps.
std::string confirm_entity_name(const std::string& cnpj, const std::string& typed);

}  // namespace entry::screens
