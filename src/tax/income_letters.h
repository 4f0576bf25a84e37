#pragma once
// The kind letters of income from individuals: "T" self-employed work, "A" rent, "O" other.
#include <string>
#include <vector>

#include "declaration/variables.h"

namespace tax {

struct LetterCheck {
  bool ok = true;                    // false: refused, the cell stays open
  std::vector<std::string> message;  // what to show (code page 850), empty when nothing
  int box_mode = 8;                  // the box mode of the message
};

// `CHECK_LETRA(letter, where)`: where 1 the holder's TIPO_PF (modes 2 and 4 warn a liberal
// professional), 0 the kind column of a payer row with its payer's and beneficiary's CPFs.
LetterCheck CHECK_LETRA(const std::string& letter, int where, const decl::Variables& vars,
                        const std::string& payer_cpf = "", const std::string& beneficiary_cpf = "");

}  // namespace tax
