#pragma once
// Loading a declaration into the terminal's work copies and the declaration variables.
#include "declaration/declaration.h"
#include "declaration/session_context.h"

namespace decl {

// `INIC_VAR(1, mode)`: mode 0 prepares a new taxpayer, mode 1 loads an existing one
// (from the shared tables, or from the work copies left by an interrupted opening when
// d.session.LRECUPERA is set). The CPF is d.vars "CPF". False when a work copy could not
// be opened or the user gave up waiting for a table held by another terminal.
bool INIC_VAR(Declaration& d, const SessionContext& c, int mode);

// Every field of the table's current record into the variables, keeping the taxpayer's
// CPF and the terminal's user name.
void load_fields(Declaration& d, const store::Table& table);
// The variables of a table's fields back to blank (a taxpayer without that record).
void clear_fields_of(Declaration& d, int table);

// True when this terminal's work copy of the register ("TMP_09") exists and holds the CPF:
// the opening of that taxpayer was interrupted here and can be recovered.
bool recovery_possible(const std::string& cpf);

// Writes `NUSUAT` (the claim of the terminal, or blank) into the taxpayer's register entry
// under a record lock; false when the entry is missing or stayed locked.
bool set_claim(const std::string& cpf, const std::string& terminal);

}  // namespace decl
