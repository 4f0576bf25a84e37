/*
 * Runs the declaration checks and records their outcome. The balance is recomputed from the
 * current work rows, then the checks run with a progress message per phase. Payments chosen by the
 * checks are deleted from the payments work copy, and the warnings are counted by grade and
 * written to a notes table. Tables opened here are closed again; tables that were already open
 * stay open.
 */
#include "entry/consistency_check.h"

#include "declaration/row_source.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "store/table.h"
#include "tax/balance.h"
#include "tax/checks.h"
#include "tax/error_list.h"
#include "util/codepage.h"
#include "util/date.h"

namespace entry {
namespace {

constexpr int kErrorList = 54;
constexpr int kStoredNotes = 11;
constexpr int kWorkNotes = 31;     // "TMP_11" + terminal
constexpr int kWorkPayments = 26;  // "TMP_06" + terminal

// The warnings list of the base folder; without it each warning is its suffix alone.
tax::ErrorList open_error_list() {
  // Remembers whether the slot was closed so it can be closed afterwards; a failed open gives an
  // empty list.
  bool opened_here = store::slot(kErrorList) == nullptr;
  if (opened_here && !store::ABERTURA(kErrorList)) return {};
  tax::ErrorList list = tax::ErrorList::from_table(store::area(kErrorList));
  if (opened_here) store::close_slot(kErrorList);
  return list;
}

void remove_payments(const std::vector<std::uint32_t>& records) {
  store::Table* payments = store::slot(kWorkPayments);
  if (payments == nullptr || records.empty()) return;
  std::uint32_t kept = payments->recno();
  for (std::uint32_t n : records) {
    // Record numbers outside the table are skipped, and on a shared table a record that cannot be
    // locked is left in place.
    if (n < 1 || n > payments->record_count()) continue;
    payments->go_to(n);
    if (payments->shared() && !payments->lock_record(n)) continue;
    payments->delete_record();
  }
  payments->commit();
  payments->unlock_all();
  // The earlier position is restored only when that record number still lies within the table.
  if (kept >= 1 && kept <= payments->record_count()) payments->go_to(kept);
}

std::string counts_text(const tax::WarningCounts& c) {
  return u8"Conferindo !!   Erro "_cp + std::to_string(c.errors) + "  Perigo " + std::to_string(c.dangers) +
         u8"  Atenção "_cp + std::to_string(c.attentions);
}

}  // namespace

tax::WarningCounts CONFERE(decl::Declaration& d, int mode, const std::string& today) {
  // An empty today becomes the machine date through DTOS.
  const std::string day = today.empty() ? util::DTOS(util::Date::today()) : today;
  const tax::ErrorList list = open_error_list();
  decl::WorkCopyRows rows;
  // The balance the checks read, from the rows as they stand now.
  tax::patrimonial_variation(d.vars, rows);
  tax::VE_SALDO(d.vars);
  tax::CheckOptions options;
  options.today = day;
  options.on_phase = [](tax::CheckPhase phase) { shell::MENS(0, u8"Conferindo !!  "_cp + tax::phase_name(phase)); };
  tax::CheckResult result = tax::check_declaration(d, rows, options);
  // Payments are removed right after the checks that chose them, before the warnings are counted.
  remove_payments(result.removed_payments);
  tax::WarningCounts counts = tax::count_warnings(result.warnings, list);
  shell::MENS(0, counts_text(counts));

  // Mode 1 writes to the stored notes table, and every other mode to this terminal's work copy.
  const int slot = mode == 1 ? kStoredNotes : kWorkNotes;
  bool opened_here = store::slot(slot) == nullptr;
  if (opened_here && !store::ABERTURA(slot)) {
    shell::AVISOSN(u8"A lista de pendências não pôde ser aberta: tente de novo em instantes."_cp, 8);
    // A failed open still returns the counts, but no warnings are written.
    return counts;
  }
  if (!tax::write_warnings(store::area(slot), d.cpf(), result.warnings, list))
    shell::AVISOSN(u8"A lista de pendências está em uso em outro terminal: confira de novo em instantes."_cp, 8);
  if (opened_here) store::close_slot(slot);
  shell::MENS(0, tax::check_result_line(counts));
  std::vector<std::string> message = tax::check_result_message(counts, mode);
  // Nothing is shown when check_result_message gives no lines.
  if (!message.empty()) shell::AVISOSN(message, 0);
  return counts;
}

}  // namespace entry
