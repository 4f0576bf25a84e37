/*
 * Turns a check's warnings into counts by grade and rewrites the taxpayer's warning rows in the
 * notes table. It also builds the end-of-check message and result line from those counts.
 * write_warnings works in two passes, deleting and then appending, and each pass ends with a
 * commit and unlock_all.
 */
#include "tax/pending_list.h"

#include "store/table.h"
#include "util/codepage.h"

namespace tax {

WarningCounts count_warnings(const std::vector<Warning>& warnings, const ErrorList& list) {
  WarningCounts c;
  for (const Warning& w : warnings) {
    switch (list.grade_of(w)) {
      case kGradeDanger: ++c.dangers; break;
      case kGradeAttention: ++c.attentions; break;
      // Any grade other than danger or attention counts as an error.
      default: ++c.errors; break;
    }
  }
  return c;
}

bool write_warnings(store::Table& notes, const std::string& cpf, const std::vector<Warning>& warnings,
                    const ErrorList& list) {
  const std::uint32_t count = notes.record_count();
  bool removed = false;
  // Record numbers run from 1. Deleted rows, other taxpayers' rows and rows with code 0 are
  // skipped.
  for (std::uint32_t n = 1; n <= count; ++n) {
    notes.go_to(n);
    if (notes.deleted() || notes.get_text("CPF") != cpf || notes.get_number("CODERR") == 0) continue;
    // In a shared table each row must be locked before deletion; a failed lock returns false
    // before the commit below.
    if (notes.shared() && !notes.lock_record(n)) return false;
    notes.delete_record();
    removed = true;
  }
  notes.commit();
  notes.unlock_all();
  // The table is packed only when something was deleted and it is not shared.
  if (removed && !notes.shared()) notes.pack();
  for (const Warning& w : warnings) {
    if (!notes.append()) return false;
    notes.put_text("CPF", cpf);
    notes.put_text("OBSERV", list.text_of(w));
    notes.put_number("CODERR", w.code);
    notes.put_number("PAGINA", w.screen);
    // Record numbers above 999 are written as 0.
    notes.put_number("REGIS", w.record > 999 ? 0 : w.record);
    notes.put_number("OPCIR", w.sub_screen);
    notes.put_number("COLUN", w.column);
  }
  notes.commit();
  notes.unlock_all();
  return true;
}

std::vector<std::string> check_result_message(const WarningCounts& c, int mode) {
  if (c.total() == 0) {
    // With no warnings, mode 3 says nothing and any other mode reports OK; with warnings, only
    // mode 2 gets advice.
    if (mode == 3) return {};
    return {u8"Declaração OK e pronta para transferir"_cp};
  }
  if (mode != 2) return {};
  // Counts how many of the three grades occur. For example, 2 errors and 1 attention give 2, which
  // selects the combined message.
  const int grades = (c.errors > 0) + (c.dangers > 0) + (c.attentions > 0);
  if (grades >= 2)
    return {u8"Atenção! O programa localizou erros que devem "_cp, u8"ser conferidos. Veja a relação na tela 11(F11)"_cp};
  if (c.errors > 0)
    return {u8"Atenção! Essa declaração tem erro que não irá passar no programa da"_cp,
            u8"Receita. Corrija-o antes de enviar. Veja a relação na tela 11(F11) "_cp};
  if (c.dangers > 0)
    return {u8"Atenção! Declaração com problemas embora passe no programa da"_cp,
            u8"Receita. Confira a relação na tela 11 (F11) antes de enviar."_cp};
  return {u8"Atenção! Há algum item que pode ser erro de digitação. Ela passar "_cp,
          u8"no programa da Receita, mas convém ver a relação na tela 11 (F11)"_cp};
}

std::string check_result_line(const WarningCounts& c) {
  return "Conferido.  Resultado =======>  " + std::to_string(c.errors) + "  " + std::to_string(c.dangers) + "  " +
         std::to_string(c.attentions);
}

}  // namespace tax
