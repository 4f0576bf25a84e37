#pragma once
// The pending problems of a taxpayer (F11): the rows of the observations table (11) the
// checks and the receipt lookup left, copied into this terminal's work copy and listed.
namespace registry {

// MOS_PEND: for the register's current taxpayer. "Não existem pendências nesse CPF" when
// there is none. True.
bool MOS_PEND();

}  // namespace registry
