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
bool MENSSIMNAO(const std::string& answer, const std::string& text);

// The filing year's two digits ("23") of the settings (the base year: people_lists.h).
std::string filing_year_two_digits();

}  // namespace entry::screens

namespace entry::screens {

// The framed window of a form reached from a screen: text window 5 over the rectangle,
// the title centred on its top line; the screen's origin is the window's corner.
void open_form_window(EntryContext& c, int screen, int top, int left, int bottom, int right,
                      const std::string& title);
void close_form_window();
// Text at an offset from the origin of `screen`, in the label colour.
void say_label(EntryContext& c, int screen, int row, int col, const std::string& cp850);
// The form runs again after a check changed which fields it has: set by such a check, it
// makes every following field skip so that the form ends and is rebuilt.
struct FormRebuild {
  bool pending = false;
  std::string after;  // the variable whose field the rebuilt form continues after
};

}  // namespace entry::screens
