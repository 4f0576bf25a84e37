#pragma once
// Removing a person from the people table (Del on the dependants, alimony beneficiaries
// and heirs): what belongs to that person's CPF elsewhere in the declaration goes first,
// after questions, and the payments that point to the person's order number follow it.
#include "entry/browse.h"
#include "entry/screens/people_lists.h"

namespace entry::screens {

// The questions before the removal of the current person, deleting the owned assets and
// the person's other records when the user agrees; true when the person goes.
bool confirm_person_removal(Browse& browse, PersonKind kind);
// The payments of the person removed are deleted and those of the people after it move
// down by one; the removal is reported.
void remove_person_references(Browse& browse, PersonKind kind);

// The payments of person `number` deleted, those of higher numbers decremented.
void renumber_payments_after_removal(int number);

}  // namespace entry::screens
