#pragma once
// Saving the open declaration: the register entry, the main record, and every work copy
// written back to its shared table.
//
// Each shared table is replaced in one safe rewrite while it is held exclusively: the
// other taxpayers' records and the work copy's are written to a new file that then takes
// the table's name. Whenever the program stops, each table holds either the taxpayer's
// old records or the new ones, never none and never both; the work copies (and the
// recovery of an interrupted declaration) hold what was not written yet.
#include "declaration/declaration.h"
#include "declaration/session_context.h"

namespace decl {

// `SALVATUDO(mode)`: 1 finishes the declaration (the claim is released and, unless a
// transfer follows, the work copies are closed); any other mode is an intermediate save.
// False when a table could not be written (told to the user; the work copies keep
// everything).
bool SALVATUDO(Declaration& d, const SessionContext& c, int mode);

// `SALVA_PARC(table, mode)`: one work copy written back to its shared table.
bool SALVA_PARC(Declaration& d, const SessionContext& c, int table, int mode);

// The DARF counters of the register from the work copies and the variables.
void count_payment_slips(Declaration& d);

// Asset and debt items renumbered in their order by tens (assets keep their count from the
// 1,000th item on, where tens would not fit the field).
void number_items(int table);

}  // namespace decl
