/*
 * Gives the progress-line name of each check phase and runs the whole declaration check. A single
 * Sink collects the warnings of every phase into one result. When on_phase is set, it is called
 * before each phase starts. The assets check runs inside the payments phase, just before the
 * payments check, and only the payments check receives the result to fill removed_payments.
 */
#include "tax/checks.h"

#include "tax/check_rows.h"
#include "util/codepage.h"

namespace tax {

std::string phase_name(CheckPhase phase) {
  switch (phase) {
    case CheckPhase::kComputation: return u8"Cálculos da Pag. 4  "_cp;
    case CheckPhase::kIncome: return "Rendimentos         ";
    case CheckPhase::kDependants: return "Dependentes         ";
    case CheckPhase::kPayments: return u8"Doações e Pagamentos"_cp;
    case CheckPhase::kCapitalGains: return "Ganho de Capital    ";
    case CheckPhase::kRegistration: return "Dados Cadastrais    ";
  }
  // Reached only for a value outside the enum's named phases.
  return "";
}

CheckResult check_declaration(const decl::Declaration& d, decl::RowSource& rows, const CheckOptions& options) {
  CheckResult result;
  check::Sink sink(result.warnings);
  // With no on_phase set, the phases run without any progress calls.
  auto phase = [&](CheckPhase p) {
    if (options.on_phase) options.on_phase(p);
  };
  phase(CheckPhase::kComputation);
  check::check_computation(d, rows, options, sink);
  phase(CheckPhase::kIncome);
  check::check_income(d, rows, sink);
  phase(CheckPhase::kDependants);
  check::check_dependants(d, rows, sink);
  phase(CheckPhase::kPayments);
  check::check_assets(d, rows, sink);
  check::check_payments(d, rows, sink, result);
  phase(CheckPhase::kCapitalGains);
  check::check_capital_gains(d, rows, sink);
  phase(CheckPhase::kRegistration);
  check::check_registration(d, rows, sink);
  return result;
}

}  // namespace tax
