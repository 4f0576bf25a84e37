/*
 * Counts a register's taxpayers by model, rural activity and receipt, and turns the counts into
 * the footer texts of the register list. count_register walks the table and afterwards restores
 * its order, its deleted-record hiding and its position. register_footers and percent_text format
 * the counts through TRANSFORM pictures.
 */
#include "register/register_figures.h"

#include "util/decimal.h"
#include "util/picture.h"
#include "util/text.h"

namespace registry {
namespace {

std::string count_text(int n, const char* picture) { return util::TRANSFORM(util::Decimal(n), picture); }

}  // namespace

RegisterCounts count_register(store::Table& t) {
  RegisterCounts c;
  std::uint32_t here = t.recno();
  bool at_end = t.eof();
  int order = t.order();
  bool hid = t.hide_deleted();
  // A field the table lacks gives -1, and that figure is then never counted.
  int usapadrao = t.field_index("USAPADRAO"), temrural = t.field_index("TEMRURAL"),
      reciboatu = t.field_index("RECIBOATU");
  t.set_order(0);
  t.set_hide_deleted(true);
  for (t.go_top(); !t.eof(); t.skip()) {
    // Only "S" and "N" count, so a record with another value falls in neither and total() can be
    // lower than the number of records.
    std::string model = usapadrao < 0 ? "" : t.get_text(usapadrao);
    if (model == "S") ++c.simplified;
    else if (model == "N") ++c.complete;
    if (temrural >= 0 && t.get_text(temrural) == "S") ++c.rural;
    if (reciboatu >= 0 && !util::trim(t.get_text(reciboatu)).empty()) ++c.delivered;
  }
  t.set_hide_deleted(hid);
  t.set_order(order);
  // A table that was at end, or had no record, is put back at end by skipping past the last
  // record.
  if (at_end || here == 0) t.go_bottom(), t.skip();
  else t.go_to(here);
  return c;
}

std::string percent_text(int part, int total) {
  // E.g. 3 of 8 gives 37.50; a total of 0 gives 0 rather than a division by zero.
  util::Decimal share = total == 0 ? util::Decimal(0) : util::Decimal(part) * util::Decimal(100) / util::Decimal(total);
  return util::TRANSFORM(share, "@Z 999.99");
}

RegisterFooters register_footers(const RegisterCounts& c) {
  RegisterFooters f;
  f.name = count_text(c.total(), "@e 9999") + " Decla." + count_text(c.delivered, "@e 999") + " Entregues";
  f.cpf = percent_text(c.simplified, c.total()) + "% Simples";
  f.status = percent_text(c.complete, c.total()) + "% Compl";
  f.receipt = count_text(c.delivered, "@e 999");
  f.rural = count_text(c.rural, "@e 999");
  f.simplified = count_text(c.simplified, "@e 999");
  f.amount = std::string("simp. ").append(count_text(c.complete, "@e 999")).append(" comp.");
  return f;
}

}  // namespace registry
