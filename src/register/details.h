#pragma once
// The details of a taxpayer (F6) and the age and birthday notice shown with them.
#include "util/date.h"

namespace registry {

// MOS_DETAL: 1 seeks the prompt's CPF first; other modes show the register's current
// record. The dialog "Detalhes" closes on any key. True.
bool MOS_DETAL(int mode);

// DIZANOS: writes the age (row 2, columns 63 and 71) and, near a birthday, the notice
// (row 1, column 54). True.
bool DIZANOS(util::Date birth);

}  // namespace registry
