/*
 * IMPCORRIG checks today's date and that the SELIC table in slot 51 reaches last month. It then
 * computes one accumulated rate from the filing date to today and rebuilds slot 44 with one row
 * per register entry that owes tax or gets a refund, then browses it. The register's order and
 * record, and the selected area, are put back afterwards.
 */
#include "register/corrected_tax_screen.h"

#include <string>
#include <vector>

#include "register/corrected_tax.h"
#include "shell/screen/list_browse.h"
#include "register/register_table.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/text.h"

namespace registry {
namespace {

constexpr int kSelic = 51;
constexpr int kCorrected = 44;

// An invalid shell date becomes an empty util::Date, which IMPCORRIG replaces with the system
// date.
util::Date to_date(const shell::Date& d) {
  if (!d.ok()) return util::Date();
  return util::Date::from_ymd(static_cast<int>(d.year()), static_cast<int>(unsigned(d.month())),
                              static_cast<int>(unsigned(d.day())));
}

std::vector<MonthRate> selic_months() {
  std::vector<MonthRate> months;
  // Opens the table only when no slot holds it and closes it again afterwards; otherwise only the
  // record position is restored. A failed open yields no months, which IMPCORRIG reports as an
  // outdated table.
  bool opened_here = store::slot(kSelic) == nullptr;
  if (opened_here && !store::ABERTURA(kSelic)) return months;
  store::Table& t = store::area(kSelic);
  std::uint32_t here = t.recno();
  for (t.go_top(); !t.eof(); t.skip())
    if (!t.deleted())
      months.emplace_back(std::string(util::trim(t.get_text("ANOMES"))), util::Decimal::from_field(t.get_decimal("TJM")));
  if (opened_here) store::close_slot(kSelic);
  else t.go_to(here);
  return months;
}

}  // namespace

void IMPCORRIG() {
  auto& g = shell::G();
  util::Date today = to_date(g.HOJE);
  if (today.empty()) today = util::Date::today();
  if (today < util::Date::from_ymd(g.NANOATUAL, 5, 1)) {
    shell::AVISOSN(u8"Função só utilizavel após mês de Maio de 20"_cp + g.CANOATUAL, 8, {},
                   today.year() < g.NANOATUAL ? u8"Ver a correção do Imposto"_cp : "");
    return;
  }
  std::vector<MonthRate> months = selic_months();
  // Keys are zero-padded "YYYYMM", so string comparison orders them by month; the last row must be
  // no earlier than the month before today.
  if (months.empty() || months.back().first < required_selic_month(today)) {
    shell::AVISOSN(std::vector<std::string>{u8"Atenção! A tabela da Selic não está atualizada."_cp,
                                            u8"Atualize-a para o cálculo ficar correto!"_cp},
                   8);
    return;
  }
  util::Decimal rate = accumulated_selic(months, to_date(g.DDIAENTRA), today);
  store::Table* reg = open_register();
  if (!reg) return;
  int previous = store::selected();
  if (!store::ABERTURA(kCorrected, true)) {
    shell::AVISOSN(u8"Opção sendo usada em outro terminal"_cp, 8);
    return;
  }
  store::Table& list = store::area(kCorrected);
  list.zap();
  // 0 marks a register at end of file, so the position is restored only when it stood on a record.
  std::uint32_t here = reg->eof() ? 0 : reg->recno();
  int order = reg->order();
  // Order 0 visits the records in physical order; entries with an IMPPGRE of zero are left out
  // below.
  reg->set_order(0);
  for (reg->go_top(); !reg->eof(); reg->skip()) {
    if (reg->deleted()) continue;
    util::Decimal owed = util::Decimal::from_field(reg->get_decimal("IMPPGRE"));
    if (owed.is_zero()) continue;
    int quotas = static_cast<int>(reg->get_number("QTD_QUOTA"));
    CorrectedTax c = correct_tax(owed, quotas, rate);
    // A failed append ends the loop, so the list then holds only the entries before it.
    if (!list.append()) break;
    list.put_text("CPF", reg->get_text("CPF"));
    list.put_text("NOMECONTR", reg->get_text("NOMECONTR"));
    list.put_date("NASCIMENTO", reg->get_date("NASCIMENTO"));
    list.put_decimal("IMPPGRE", owed.fixed(2));
    list.put_number("QTD_QUOTA", quotas);
    list.put_decimal("IMPOSTO", c.imposto.fixed(2));
    list.put_decimal("RESTITU", c.restitu.fixed(2));
    list.put_decimal("CORRIGI", c.corrigi.fixed(2));
  }
  list.commit();
  reg->set_order(order);
  if (here) reg->go_to(here);
  list.set_order(2);
  list.go_top();
  const char* money = "@Ez 99,999,999.99";
  ListOptions o;
  o.top = 2;
  o.left = 1;
  o.bottom = 20;
  o.right = 79;
  o.title = u8"Imposto ou devolução atualizado. Ctrl Enter acessa a Receita para ver a Restituição."_cp;
  o.slot = kCorrected;
  HBROWSE(list,
          {list_column("Nome do Contribuinte", [](store::Table& t) { return field_text(t, "NOMECONTR", 0, 30); }, 30),
           field_column("CPF", "CPF", "@R 999.999.999-99"), field_column("Imposto/Quota", "IMPOSTO", money),
           field_column("Qt", "QTD_QUOTA", "@Z9"), field_column(u8"Restituição"_cp, "RESTITU", money),
           field_column("Corrigido", "CORRIGI", money)},
          o);
  store::close_slot(kCorrected);
  store::select(previous);
}

}  // namespace registry
