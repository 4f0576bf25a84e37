#pragma once
// `--check=FOLDER [--cpf=CPF] [--json]`: the consistency check of every declaration of a data
// folder (or one), read from the folder's tables without changing them: each declaration is
// recomputed, checked, and every pending item printed (CPF, name, code, grade, text and
// where to mend it), CSV or JSON; a progress line on standard error.
#include <iosfwd>
#include <string>

namespace app {

struct CheckCommandOptions {
  std::string folder;
  std::string cpf;  // empty: every taxpayer of the register
  bool json = false;
  std::string today;  // "YYYYMMDD"; empty: the machine's date
};

// Exit status: 0 every declaration checked (pending items or not), 1 some declaration could
// not be read, 2 the folder, its register or the warnings list cannot be read, or the CPF
// is not in the register.
int run_check(const CheckCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
