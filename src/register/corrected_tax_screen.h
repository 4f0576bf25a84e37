#pragma once
// IMPCORRIG (F5): the corrected tax or refund of every taxpayer of the register, brought
// to today with the SELIC table, in the exclusive table 44, listed.
namespace registry {

void IMPCORRIG();

}  // namespace registry
