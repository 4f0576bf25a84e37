#pragma once
// Small pieces shared by the identification screen and the forms reached from it: the
// trimmed value of a variable, the yes/no checks and the message boxes of a refusal.
#include <string>
#include <vector>

#include "entry/entry_context.h"
#include "util/notice.h"

namespace entry::screens {

// The variable's text without surrounding blanks.
std::string trimmed(const EntryContext& c, const char* variable);
// Whether the variable holds "S".
bool yes(const EntryContext& c, const char* variable);

// A refusal: the lines in one message box with a single confirmation; false.
bool refuse(const std::vector<std::string>& lines);
// The notices of a check shown one after the other; the check's outcome.
bool shown(const util::Check& check);

// VE_LETRSN: empty, "S" or "N"; otherwise "Digite S de sim ou N de não".
bool VE_LETRSN(EntryContext& c, const char* variable);
// ESIMOUNAO / MENSSIMNAO: "S" or "N"; otherwise "Informe com 'S'(Sim) ou 'N'(Não) " + text.
bool ESIMOUNAO(EntryContext& c, const char* variable, const std::string& text);

// The base year (2022) and the filing year's two digits ("23") of the settings.
int base_year();
std::string filing_year_two_digits();

}  // namespace entry::screens
