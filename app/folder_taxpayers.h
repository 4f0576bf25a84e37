#pragma once
// The taxpayers a batch command works on: the one CPF asked for, or every CPF of the data
// folder's register.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "declaration/read_only_load.h"

// The CPFs, or nothing when the register cannot be read (the reason goes to `err`).
std::optional<std::vector<std::string>> folder_taxpayers(decl::SharedTableRows& tables, const std::string& folder,
                                                         const std::string& cpf, std::ostream& err);
