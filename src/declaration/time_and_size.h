#pragma once
// The time spent on a declaration and the size of its work copies, kept in the register.
#include <cstdint>

#include "declaration/declaration.h"
#include "declaration/session_context.h"

namespace decl {

// `VETEMPO(mode)`: the time spent, TEM_USO plus the seconds since INI_DECLA (a day of
// 86 399 seconds added when midnight passed). While the clock is off (SEMHORA) nothing
// accrues. Mode 3 also appends a row to the usage log. Returns TEMGAST.
std::int64_t VETEMPO(Declaration& d, const SessionContext& c, int mode);

// `VE_LIM_NEG`: INDGAS held within −99.99 … 999 and SALDO at −99 999 999.99 at least.
void VE_LIM_NEG(Declaration& d);

// `VETAMHO(0)`: the limits above, then TAM_USO := the bytes of the open work copies
// (record length × records + header + 1 each, at most 999 999).
std::int64_t VETAMHO(Declaration& d);

}  // namespace decl
