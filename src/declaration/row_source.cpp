/*
 * Visits the undeleted rows of an open work copy, then returns the copy to its former record.
 */
#include "declaration/row_source.h"

#include "store/catalog.h"
#include "store/table.h"

namespace decl {

void WorkCopyRows::for_each_row(int table, const std::function<void(const store::Table&)>& visit) {
  store::Table* copy = store::slot(table + 20);
  if (copy == nullptr) return;
  std::uint32_t kept = copy->recno();
  for (copy->go_top(); !copy->eof(); copy->skip())
    if (!copy->deleted()) visit(*copy);
  // A former position beyond the copy's record count falls back to the top.
  if (kept >= 1 && kept <= copy->record_count()) copy->go_to(kept);
  else copy->go_top();
}

}  // namespace decl
