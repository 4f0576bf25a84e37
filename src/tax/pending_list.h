#pragma once
// The warnings of a check as the notes table (11, or its work copy) keeps them: one row
// per warning with its text, code and place; rows with code 0 are the user's own notes and
// are never touched. Also the counts by grade and the result the check tells the user.
#include <string>
#include <vector>

#include "tax/checks.h"
#include "tax/error_list.h"

namespace store {
class Table;
}

namespace tax {

struct WarningCounts {
  int errors = 0, dangers = 0, attentions = 0;
  int total() const { return errors + dangers + attentions; }
};
WarningCounts count_warnings(const std::vector<Warning>& warnings, const ErrorList& list);

// Removes the taxpayer's earlier warnings from `notes` (packing it when it is held
// exclusively) and appends the new ones. False when a row could not be locked or added
// (the rows written so far stay; the caller tells the user).
bool write_warnings(store::Table& notes, const std::string& cpf, const std::vector<Warning>& warnings,
                    const ErrorList& list);

// The lines the check shows when it ends (code page 850): "Declaração OK e pronta para
// transferir" when nothing was found (not in the automatic mode 3), and in mode 2 the
// advice for the grades found. Empty when there is nothing to say.
std::vector<std::string> check_result_message(const WarningCounts& counts, int mode);

// "Conferido.  Resultado =======>  " with the three counts.
std::string check_result_line(const WarningCounts& counts);

}  // namespace tax
