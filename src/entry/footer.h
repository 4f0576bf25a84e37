#pragma once
// Footer hints: one centred line on the message line (the status line) for each screen or
// browse. MRODAPE(k) writes hint k; MRODA, MRODA1 and MRODA2 write a line built from a text.
// The rural hints live with the rural screens.
#include <string>

namespace entry {

// The text of hint k (CP850); empty for a number without a hint. Hint 7 depends on the
// model chosen (simplified or complete), hint 12 on the monthly tax mode (paid or due).
std::string footer_text(int k, bool simplified_model = false, bool monthly_tax_paid = false);
// The hint line centred in the screen's 80 columns.
std::string centred_footer(const std::string& text);

void MRODAPE(int k, bool simplified_model = false, bool monthly_tax_paid = false);
void MRODA(const std::string& text);   // "INS=Inclui DEL=Elimina TAB=" + text
void MRODA1(const std::string& text);  // "Alt U=valor mensal TAB=" + text
void MRODA2(const std::string& text);  // the text itself

}  // namespace entry
