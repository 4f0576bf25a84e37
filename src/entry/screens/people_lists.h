#pragma once
// The people of the declaration, one table told apart by the kind code: dependants
// (codes below 98, sub-screen 41), alimony beneficiaries (98 abroad, 99 in Brazil,
// sub-screen 42) and heirs of an estate (100, sub-screen 45). Order numbers 1, 2, 3 ...
// run over the whole table in record order; payments refer to them.
#include <string>
#include <vector>

#include "entry/browse.h"
#include "entry/entry_context.h"

namespace entry::screens {

constexpr int kPeopleSlot = 23;    // work copy of the people table
constexpr int kAlimonyAbroad = 98;
constexpr int kAlimonyBrazil = 99;
constexpr int kHeir = 100;

enum class PersonKind { kDependant, kAlimony, kHeir };

const BrowseDesc& dependants_list(bool departure);
const BrowseDesc& alimony_list();
const BrowseDesc& heirs_list();

// `NRODP`: renumbers the people in record order, stores the number of alimony
// beneficiaries in DESPALIM and returns the number of dependants.
int NRODP(EntryContext& context);

// The age warning for a dependant's code and birth year under base year B (empty: none).
std::vector<std::string> dependant_age_warning(int code, int birth_year, int base_year);

// The base year of the declaration (NANOANTER).
int base_year();

}  // namespace entry::screens
