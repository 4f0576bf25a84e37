/*
 * Gives the context a system calculator service. A fixed list of desktop calculator programs is
 * tried in order, each started without waiting. The user is warned once, and only when none of
 * them starts.
 */
#include "entry/calculators.h"

#include "platform/program_runner.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"

namespace entry {

const std::vector<std::string>& system_calculator_programs() {
  static const std::vector<std::string> programs = {"gnome-calculator", "kcalc", "galculator", "mate-calc",
                                                    "xcalc"};
  return programs;
}

bool start_system_calculator(const std::vector<std::string>& programs) {
  // The loop stops at the first start that succeeds, so an empty list always shows the warning and
  // returns false.
  for (const auto& program : programs)
    if (platform::run_program({program}, false).started) return true;
  shell::AVISOSN(u8"Nenhuma calculadora do sistema foi encontrada."_cp, 8);
  return false;
}

void install_calculators(EntryContext& context) {
  context.system_calculator = [] { start_system_calculator(); };
}

}  // namespace entry
