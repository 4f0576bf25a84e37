#pragma once
// CRI_NDIR: a folder the user names exists, or is created after the user agreed.
#include <string>

namespace shell {

// True when the folder exists or was created after the question "Pasta nova para " +
// label + "?" / "Cria a nova pasta?"; a folder that cannot be made is reported.
bool CRI_NDIR(const std::string& folder, const std::string& label);

}  // namespace shell
