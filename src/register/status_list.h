#pragma once
// The status of a declaration: two-digit codes whose descriptions the office keeps in the
// status table (66).
#include <string>

namespace registry {

// VE_STAT in its checking modes: 1 and 5 validate an entered code, showing the status
// list when the code is not in the table (the code chosen there replaces it); 7 does the
// same and writes the description on the status line of the entry screen; 2 only shows
// the description on the status line. True when the code is (now) in the table.
bool VE_STAT(int& code, int mode);
// VE_STAT modes 3 and 4: the description (13 characters; blanks when the code is unknown).
std::string VE_STAT_TEXT(int code);

// Forgets the descriptions read (the office changed the table).
void forget_status_names();

}  // namespace registry
