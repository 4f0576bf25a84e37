/*
 * Measures the time spent on a declaration and the size of its work copies, and keeps both in the
 * variables. VETEMPO reads the clock from the session context, updates the session's start, end
 * and total fields, and in mode 3 logs the use. VETAMHO calls VE_LIM_NEG first, so every size
 * update also clamps INDGAS and SALDO.
 */
#include "declaration/time_and_size.h"

#include <algorithm>

#include "declaration/work_copies.h"
#include "store/catalog.h"
#include "store/table.h"
#include "util/clock_time.h"

namespace decl {
namespace {
const Number kTEM_USO{"TEM_USO"};
const Number kTAM_USO{"TAM_USO"};
const Number kINDGAS{"INDGAS"};
const Number kSALDO{"SALDO"};
}  // namespace

std::int64_t VETEMPO(Declaration& d, const SessionContext& c, int mode) {
  std::int64_t now = c.now();
  // While SEMHORA is set, the start moves to now, so elapsed is 0.
  if (d.session.SEMHORA) d.session.INI_DECLA = now;
  d.session.FIM_DECLA = now;
  std::int64_t elapsed = d.session.FIM_DECLA - d.session.INI_DECLA;
  // For example, a start of 86000 and a now of 100 give -85900 + 86399 = 499 seconds.
  if (elapsed < 0) elapsed += 86399;
  d.session.TEMGAST = d.vars[kTEM_USO].to_int() + elapsed;
  // The slot is closed whether or not the append succeeded.
  if (mode == 3 && store::ABERTURA(73)) {
    store::Table& log = store::area(73);
    if (log.append()) {
      std::string start = util::SEG_HORA(d.session.INI_DECLA), end = util::SEG_HORA(now);
      log.put_text("NOMEAG", d.vars.text("NOMEAG"));
      log.put_text("CPF", d.vars.text("CPF"));
      log.put_text("NOMECONTR", d.vars.text("NOMECONTR"));
      log.put_date("DATAUSO", c.today_dtos());
      log.put_text("INIUSO", start);
      log.put_text("FIMUSO", end);
      log.put_text("TEMUSO", util::TEMPO_PAS_HORA(start, end));
      log.commit();
      log.unlock_all();
    }
    store::close_slot(73);
  }
  return d.session.TEMGAST;
}

void VE_LIM_NEG(Declaration& d) {
  Decimal indgas = d.vars[kINDGAS];
  if (indgas < Decimal::from_field("-99.99")) d.vars.set(kINDGAS, Decimal::from_field("-99.99"));
  // Values above 1000 become 999. The check tests the value read at the start, so this check and
  // the one above it never both apply.
  if (indgas > 1000) d.vars.set(kINDGAS, 999);
  if (d.vars[kSALDO] < Decimal::from_field("-99999999.99")) d.vars.set(kSALDO, Decimal::from_field("-99999999.99"));
}

std::int64_t VETAMHO(Declaration& d) {
  VE_LIM_NEG(d);
  std::int64_t size = 0;
  for (int table = 1; table <= 21; ++table) {
    // Work copies occupy slot table + 20. Table 13 and empty slots add nothing.
    store::Table* copy = has_work_copy(table) ? store::slot(table + 20) : nullptr;
    if (copy == nullptr) continue;
    size += static_cast<std::int64_t>(copy->header().record_length) * copy->record_count() +
            copy->header().header_length + 1;
    // The cap is applied after each addition, so the running total never passes 999999.
    size = std::min<std::int64_t>(size, 999999);
  }
  d.vars.set(kTAM_USO, size);
  return size;
}

}  // namespace decl
