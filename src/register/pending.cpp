/*
 * Shows the observation rows of the register's current taxpayer. It opens table 11 only if it is
 * not already open, and the terminal's work copy 31. It empties the work copy, copies each
 * undeleted row with the taxpayer's CPF into it field by field, and lists the copy with HBROWSE.
 * Afterwards the work copy is closed, table 11 is closed only when it was opened here, and the
 * previously selected area and register record are restored. Every return is true.
 */
#include "register/pending.h"

#include <string>
#include <vector>

#include "shell/screen/list_browse.h"
#include "register/register_table.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/text.h"

namespace registry {
namespace {

constexpr int kObservations = 11;
constexpr int kWorkObservations = 31;  // "TMP_11" + terminal

}  // namespace

bool MOS_PEND() {
  store::Table* reg = open_register();
  // With no register or no current record there is nothing to show; the call still returns true.
  if (!reg || reg->eof()) return true;
  std::string cpf = reg->get_text("CPF"), name = reg->get_text("NOMECONTR");
  std::uint32_t here = reg->recno();
  int previous = store::selected();
  // Table 11 may already be open in another area use; only an open made here is undone, and that
  // happens on every exit path.
  bool opened_here = store::slot(kObservations) == nullptr;
  if (opened_here && !store::ABERTURA(kObservations)) {
    shell::AVISOSN("Terminal com esse nro aberto em outro local", 8);
    return true;
  }
  if (!store::ABERTURA(kWorkObservations, true)) {
    if (opened_here) store::close_slot(kObservations);
    shell::AVISOSN("Terminal com esse nro aberto em outro local", 8);
    return true;
  }
  store::Table& source = store::area(kObservations);
  store::Table& work = store::area(kWorkObservations);
  // The work copy is emptied first so that rows left by an earlier taxpayer don't appear in the
  // list.
  work.zap();
  int copied = 0;
  source.set_order(1);
  // The search uses order 1 by CPF, and the loop stops at the first row with another CPF, so one
  // CPF's rows must lie together in that order.
  for (bool hit = source.seek(cpf); hit && !source.eof() && source.get_text("CPF") == cpf; source.skip()) {
    if (source.deleted()) continue;
    // A failed append ends the copy with whatever rows were copied so far. Fields are matched by
    // name and copied as raw bytes; fields the work copy lacks are skipped.
    if (!work.append()) break;
    for (const auto& f : source.fields())
      if (work.field_index(f.name) >= 0) work.put_raw(work.field_index(f.name), std::string(source.record().data + f.offset, static_cast<std::size_t>(f.length)));
    ++copied;
  }
  work.commit();
  if (opened_here) store::close_slot(kObservations);
  if (copied == 0) {
    shell::AVISOSN(std::vector<std::string>{u8"Não existem pendências nesse CPF"_cp,
                                            u8"ou a declaração ainda não foi processada"_cp},
                   0);
  } else {
    work.go_top();
    ListOptions o;
    o.top = 4;
    o.left = 1;
    o.bottom = 20;
    o.right = 78;
    o.title = u8"Pendências do CPf "_cp + cpf + " " + std::string(util::rtrim(name));
    o.slot = kWorkObservations;
    HBROWSE(work,
            {field_column(u8"Observações"_cp, "OBSERV", "", 75)}, o);
  }
  store::close_slot(kWorkObservations);
  store::select(previous);
  reg->go_to(here);
  return true;
}

}  // namespace registry
