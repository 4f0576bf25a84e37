/*
 * Looks up and keeps entity names by CNPJ in the register at kEntityRegisterSlot. The Register
 * helper opens the slot when needed and, on destruction, closes it only if it opened it itself.
 * Its find scans the records from 1 to record_count, compares CNPJ digits and leaves the table on
 * the match. registered_name reads the name of that match. confirm_entity_name either keeps the
 * typed name, writes it over the registered one, or adds a new record.
 */
#include "entry/screens/entity_register.h"

#include <cstdint>

#include "entry/screens/list_rows.h"
#include "entry/screens/pick_list.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/docnum.h"

namespace entry::screens {
namespace {

// CNPJs are compared by their digits only, so punctuated and unpunctuated forms match.
std::string digits(const std::string& cnpj) { return trimmed(util::TIRA_PONTO(cnpj)); }

// The register open in its slot for one lookup; closed again when this opened it.
class Register {
 public:
  Register() {
    table_ = store::slot(kEntityRegisterSlot);
    // opened_ is set only when this object did the opening, so a slot that was already open
    // elsewhere stays open.
    if (table_ == nullptr && store::ABERTURA(kEntityRegisterSlot)) {
      table_ = store::slot(kEntityRegisterSlot);
      opened_ = true;
    }
  }
  ~Register() {
    if (opened_) store::close_slot(kEntityRegisterSlot);
  }
  store::Table* table() { return table_; }

  // The record of a CNPJ (0 when not registered); the table stands on it.
  std::uint32_t find(const std::string& cnpj) {
    const std::string wanted = digits(cnpj);
    if (table_ == nullptr || wanted.empty()) return 0;
    const std::uint32_t count = table_->record_count();
    // Records are numbered from 1, and deleted records are skipped.
    for (std::uint32_t r = 1; r <= count; ++r) {
      table_->go_to(r);
      if (!table_->deleted() && digits(table_->get_text("CNPJ")) == wanted) return r;
    }
    return 0;
  }

 private:
  store::Table* table_ = nullptr;
  bool opened_ = false;
};

}  // namespace

std::optional<std::string> registered_name(const std::string& cnpj) {
  Register reg;
  if (reg.find(cnpj) == 0) return std::nullopt;
  // find left the table on the match, so NOME is read from that record.
  return trimmed(reg.table()->get_text("NOME"));
}

std::string confirm_entity_name(const std::string& cnpj, const std::string& typed) {
  const std::string name = trimmed(typed);
  // Without a name, or without a 14-digit CNPJ, the register is not touched and the typed text
  // comes back unchanged.
  if (name.empty() || digits(cnpj).size() != 14) return typed;
  Register reg;
  store::Table* t = reg.table();
  if (t == nullptr) return typed;
  // The register slot is selected before the record lock and the append below.
  store::select(kEntityRegisterSlot);
  if (const std::uint32_t r = reg.find(cnpj); r != 0) {
    const std::string registered = trimmed(t->get_text("NOME"));
    // Names that are equal after comparable are accepted without a question.
    if (comparable(registered) == comparable(name)) return typed;
    const std::string answer = shell::AVISOSN(
        std::vector<std::string>{u8"O nome cadastrado está diferente do digitado!"_cp, "Digitado:  " + name,
                                 "Cadastrado:" + registered, "SIM = Substitui o cadastrado.",
                                 u8"NÃO = Corrige o digitado. "_cp},
        2);
    // Any answer other than "S" keeps the registered name.
    if (answer != "S") return registered;
    // Moves back to record r before the lock and the write.
    t->go_to(r);
    if (store::REC_LOCK(5)) {
      t->put_text("NOME", name);
      t->commit();
      t->unlock_record(r);
    }
    return typed;
  }
  if (store::ADD_REC(5)) {
    const std::uint32_t r = t->recno();
    // The CNPJ is stored in the form CONTAPONTO gives to its digits.
    t->put_text("CNPJ", util::CONTAPONTO(digits(cnpj)).text);
    t->put_text("NOME", name);
    t->commit();
    t->unlock_record(r);
  }
  return typed;
}

}  // namespace entry::screens
