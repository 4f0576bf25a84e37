#pragma once
// `--recompute=FOLDER [--cpf=CPF] [--json]`: every declaration of a data folder (or one) read
// from the folder's tables without changing them, run through the whole annual computation,
// one record per taxpayer on standard output (CSV, or JSON), a progress line on standard
// error for long folders. With `--save` the results are written back through the save of the
// screens.
#include <iosfwd>
#include <string>

namespace app {

struct RecomputeOptions {
  std::string folder;
  std::string cpf;    // empty: every taxpayer of the register
  bool json = false;
  std::string today;  // "YYYYMMDD"; empty: the machine's date
  // Write the results back: each declaration is opened on this terminal as the screens
  // open it (work copies, claim), recomputed and saved by the same save as the screens.
  bool save = false;
  std::string terminal = "00";
};

// Exit status: 0 all computed, 1 some declaration could not be read or computed (each told
// on `err`), 2 the folder itself could not be read or the CPF is not in the register.
int run_recompute(const RecomputeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
