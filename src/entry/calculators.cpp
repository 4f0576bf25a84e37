#include "entry/calculators.h"

#include "platform/program_runner.h"
#include "shell/screen/calculator_window.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"

namespace entry {
namespace {

const decl::Number kLCAL{"LCAL"};
const decl::Number kCCAL{"CCAL"};

}  // namespace

std::optional<util::Decimal> CHAMA_CALC(EntryContext& context) {
  auto& vars = context.vars();
  const int top = static_cast<int>(vars[kLCAL].to_int());
  const int left = static_cast<int>(vars[kCCAL].to_int());
  shell::CalculatorOutcome outcome = shell::CALCULADORA(9, top, left);
  vars.set(kLCAL, util::Decimal(outcome.top));
  vars.set(kCCAL, util::Decimal(outcome.left));
  context.calculator_mask = outcome.mask;
  if (!outcome.confirmed) return std::nullopt;
  return outcome.result;
}

const std::vector<std::string>& system_calculator_programs() {
  static const std::vector<std::string> programs = {"gnome-calculator", "kcalc", "galculator", "mate-calc",
                                                    "xcalc"};
  return programs;
}

bool start_system_calculator(const std::vector<std::string>& programs) {
  for (const auto& program : programs)
    if (platform::run_program({program}, false).started) return true;
  shell::AVISOSN(u8"Nenhuma calculadora do sistema foi encontrada."_cp, 8);
  return false;
}

void install_calculators(EntryContext& context) {
  auto& vars = context.vars();
  if (vars[kLCAL].is_zero() && vars[kCCAL].is_zero()) {
    vars.set(kLCAL, util::Decimal(5));
    vars.set(kCCAL, util::Decimal(10));
  }
  context.calculator = [&context] { return CHAMA_CALC(context); };
  context.system_calculator = [] { start_system_calculator(); };
}

}  // namespace entry
