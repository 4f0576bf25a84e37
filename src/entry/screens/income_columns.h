#pragma once
// What the lists of the income table share: column builders, the checks of a source's
// CNPJ/CPF and of a person's CPF, the footings, and the accumulated-income list (its columns,
// its own keys and the recomputation of its rows).
#include <string>
#include <vector>

#include "entry/browse.h"
#include "util/decimal.h"

namespace entry::screens {

// The text without its blanks on either side.
std::string trimmed(std::string s);
// A money field of the current row.
util::Decimal row_number(const store::Table& t, const char* field);

Column money_column(const std::string& heading, const char* field, const char* picture = "@Ez 99,999,999.99");
Column cut_text_column(const std::string& heading, const char* field, std::size_t cut, const char* picture);
// Footings "Coluna 01", "Coluna 02" ... ("Coluna 00" under a dependant's CPF).
void number_footings(std::vector<Column>& columns, bool holder);

// The source's CNPJ or CPF: punctuated by its length, then its check digits.
bool check_source(CellEdit& edit);
// A CPF that must be one of the dependants (or of the alimony beneficiaries); when it is
// not, the list of them opens to pick one.
bool check_person_cpf(CellEdit& edit, bool alimony);

// EDITA(20): the columns of the holder's or the dependants' accumulated-income list.
std::vector<Column> accumulated_columns(bool holder);
// The accumulated-income list's own keys (the computed tax, the beneficiary column passed
// over when there is no alimony); true when handled.
bool accumulated_list_keys(Browse& browse, int key);
// The tax and the taxable total of the accumulated-income row `recno` computed again from
// its stored values and written when they changed; true when they changed.
bool recompute_accumulated_row(store::Table& t, std::uint32_t recno);

}  // namespace entry::screens
