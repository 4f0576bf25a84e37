#pragma once
// `CONFERE(mode)` of a declaration loaded on this terminal: runs every check over its work
// copies, removes the payments the check removes, writes the warnings into the notes table
// and tells the user the result.
//   mode 1: from the register (the stored notes table 11; the caller then lists them),
//   mode 2: asked for on screen 10 (the result and the advice for the grades found),
//   mode 3: automatic (screen 10 with "A", the notices screen): no "OK" message.
#include <string>

#include "declaration/declaration.h"
#include "tax/pending_list.h"

namespace entry {

// `today`: "YYYYMMDD" (empty: the machine's date). Returns the counts by grade.
tax::WarningCounts CONFERE(decl::Declaration& d, int mode, const std::string& today = "");

}  // namespace entry
