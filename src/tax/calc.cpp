/*
 * Dispatches each recomputation kind to its calculator and collects what it returns into an
 * AnnualResult. Kinds 1 to 6 fill only the lines, and kind 4 also fills the notices. Kind 7
 * replaces the whole result and then writes any non-deductible changes into the payments copy. Any
 * other kind returns an empty result.
 */
#include "tax/calc.h"

#include "store/catalog.h"
#include "store/table.h"
#include "tax/self_employed.h"

namespace tax {

AnnualResult CALC(decl::Declaration& d, decl::RowSource& rows, int kind, const ComputeOptions& options) {
  AnnualResult r;
  switch (kind) {
    // Kinds 1 and 2 differ only in the show argument FDE_LEAO receives: 2 and 0.
    case 1: r.lines = FDE_LEAO(d, rows, 2); break;
    case 2: r.lines = FDE_LEAO(d, rows, 0); break;
    case 3: r.lines = SOMA_TRIBENAO(d.vars); break;
    case 4: r.lines = FDE_TUDO(d, rows, &r.notices); break;
    case 5: r.lines = capital_gains_exempt_line(d.vars); break;
    case 6: r.lines = official_social_security(d, rows); break;
    case 7:
      r = annual_computation(d, rows, options);
      // The boolean from the write is not looked at, so r carries payment_changes whether or not
      // the copy was open.
      if (!r.payment_changes.empty()) write_payment_changes(r.payment_changes);
      break;
    default: break;
  }
  return r;
}

bool write_payment_changes(const std::vector<RowChange>& changes) {
  // Slot 6 + 20 is slot 26, which calc.h names as the open work copy of the payments.
  store::Table* copy = store::slot(6 + 20);
  if (copy == nullptr) return false;
  // The current record is remembered so that the caller's position in the copy is restored after
  // the loop has moved it.
  std::uint32_t kept = copy->recno();
  int field = copy->field_index("I6_5");
  for (const RowChange& change : changes) {
    // Record numbers outside 1 … record_count are skipped one by one; they do not stop the write.
    if (change.recno < 1 || change.recno > copy->record_count()) continue;
    copy->go_to(change.recno);
    copy->put_decimal(field, change.non_deductible.fixed(2));
  }
  copy->commit();
  // The position is restored only when the kept record is still within the table.
  if (kept >= 1 && kept <= copy->record_count()) copy->go_to(kept);
  return true;
}

}  // namespace tax
