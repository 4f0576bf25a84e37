#include "entry/screens/form_helpers.h"

#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"
#include "util/text.h"

namespace entry::screens {

std::string trimmed(const EntryContext& c, const char* variable) {
  return std::string(util::trim(c.declaration.vars.text(variable)));
}

bool yes(const EntryContext& c, const char* variable) { return trimmed(c, variable) == "S"; }

bool refuse(const std::vector<std::string>& lines) {
  shell::AVISOSN(lines, 8);
  return false;
}

bool shown(const util::Check& check) {
  for (const util::Notice& n : check.notices) shell::AVISOSN(n.lines, n.mode);
  return check.ok;
}

bool VE_LETRSN(EntryContext& c, const char* variable) {
  std::string v = trimmed(c, variable);
  if (v.empty() || v == "S" || v == "N") return true;
  return refuse({u8"Digite S de sim ou N de não"_cp});
}

bool ESIMOUNAO(EntryContext& c, const char* variable, const std::string& text) {
  std::string v = trimmed(c, variable);
  if (v == "S" || v == "N") return true;
  return refuse({u8"Informe com 'S'(Sim) ou 'N'(Não) "_cp + text});
}

int base_year() { return 2000 + std::stoi(shell::G().CANOANTER); }

std::string filing_year_two_digits() { return shell::G().CANOATUAL; }

}  // namespace entry::screens
