#pragma once
// The register list: every taxpayer of the folder in use with status, receipt, model,
// tax and DARF figures, counts and shares in the footers; F1/F2/F3 reorder by name, CPF
// and status, a digit or a letter jumps (type-ahead), F6 shows details, F11 pending
// problems; Enter makes the highlighted taxpayer the prompt's.
#include <vector>

#include "shell/screen/list_browse.h"
#include "register/register_figures.h"

namespace registry {

// The 19 columns with their footers.
std::vector<ListColumn> register_columns(const RegisterFooters& footers);

// Type-ahead and reordering keys of the register list (also usable on any list over the
// register). Handles digits, letters, F1, F2, F3.
KeyOutcome register_order_key(int key, ListBrowse& list);

// Runs the register list in `order` (kOrderCpf, kOrderName, kOrderStatus; 0 keeps the
// register's order). True when Enter chose a taxpayer: the prompt's CPF and name are
// then the chosen one's and the prompt frame shows them.
bool register_list(int order);
bool GERAL1();  // by CPF
bool GERAL4();  // by status
bool GERAL5();  // by name

// SO_AGRIX: switches the rural filter (TEMRURAL "S") on or off, then the list by CPF.
void SO_AGRIX();
bool rural_filter_on();

}  // namespace registry
