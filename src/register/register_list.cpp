/*
 * Shows the register as a browsable list with counts in its footers. The user can reorder it, jump
 * by a typed letter or digit, view details (F6) or pendings (F11), and choose a taxpayer.
 * register_list counts the records, sets the starting order, builds the columns from
 * register_footers and runs HBROWSE. A choice fills the prompt's CPF and name, shows page 1 and
 * moves the CPF into the field. The rural-only filter is a flag kept between calls and toggled by
 * SO_AGRIX.
 */
#include "register/register_list.h"

#include <cctype>

#include "platform/keys.h"
#include "register/details.h"
#include "register/pending.h"
#include "register/register_table.h"
#include "register/status_list.h"
#include "register/taxpayer_prompt.h"
#include "shell/screen/globals.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/text.h"

namespace registry {
namespace {

namespace k = platform::keys;

// Stays set from one list to the next until SO_AGRIX toggles it again.
bool g_rural_only = false;

ListColumn amount_column(std::string heading, const char* field, const char* picture) {
  return field_column(heading, field, picture);
}

}  // namespace

bool rural_filter_on() { return g_rural_only; }

std::vector<ListColumn> register_columns(const RegisterFooters& f) {
  // Only the first seven columns carry footer texts, taken in RegisterFooters order.
  return {
      list_column("Nome do Contribuinte F1 ", [](store::Table& t) { return field_text(t, "NOMECONTR", 0, 24); }, 24,
                  f.name),
      field_column("CPF F2", "CPF", "@R 999.999.999-99", 0, f.cpf),
      list_column("Estatus F3 ", [](store::Table& t) { return VE_STAT_TEXT(static_cast<int>(t.get_number("ESTATUS"))); },
                  13, f.status),
      field_column("Estatus", "ESTATUS", "@Z99", 0, f.code),
      field_column("Nro. Recibo", "RECIBOATU", "@R 9999999999-99", 0, f.receipt),
      field_column("Agrix", "TEMRURAL", "@!", 0, f.rural),
      field_column("Sim", "USAPADRAO", "@!", 0, f.simplified),
      amount_column("Impo/Rest.", "IMPPGRE", "@Ez 99,999,999.99"),
      field_column("Ret", "NRETIF", "@z 999"),
      field_column("Qt", "NRQUOTA", "@Z9"),
      amount_column("Quota IR", "DFQUOTA", "@Ez 9999,999.99"),
      field_column("Qt", "NRCLEAO", "@Z99"),
      amount_column("Carne Leao", "DFCLEAO", "@Ez 9999,999.99"),
      field_column("Qt", "NRGCAPIT", "@Z99"),
      amount_column("Gan.Capital", "DFGCAPIT", "@Ez 9999,999.99"),
      field_column("Qt", "NRRVARIV", "@Z99"),
      amount_column(u8"R.Variável"_cp, "DFRVARIV", "@Ez 9999,999.99"),
      field_column("Sobra", "INDGAS", "@z 999.99"),
      field_column("Operador", "NOMEAG", "@!"),
  };
}

KeyOutcome register_order_key(int key, ListBrowse& list) {
  store::Table& t = list.table();
  int orders = static_cast<int>(t.orders().size());
  auto reorder = [&](int order) {
    std::uint32_t here = list.current();
    // The order is clamped to the number the table has, and the current record is gone to again so
    // the list stays on it.
    t.set_order(std::min(order, std::max(orders, 0)));
    if (here) t.go_to(here);
    return KeyOutcome::Moved;
  };
  // With fewer orders than kOrderName, F1 and F3 fall back to CPF order.
  if (key == k::kF1) return reorder(orders >= kOrderName ? kOrderName : kOrderCpf);
  if (key == k::kF2) return reorder(kOrderCpf);
  if (key == k::kF3) return reorder(orders >= kOrderStatus ? kOrderStatus : kOrderCpf);
  // A printable key jumps. A digit seeks in CPF order, and a letter is upper-cased and seeks in
  // name order, or in CPF order when the table has no name order; e.g. "m" seeks "M". A seek past
  // the end lands on the last record.
  if (key > 32 && key < 256) {
    char c = static_cast<char>(key);
    bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    t.set_order(digit || orders < kOrderName ? kOrderCpf : kOrderName);
    std::string wanted(1, digit ? c : util::upper_cp850(c));
    t.seek(wanted, true);
    if (t.eof()) t.go_bottom();
    return KeyOutcome::Moved;
  }
  // Any other key is left for the list itself to handle.
  return KeyOutcome::NotMine;
}

bool register_list(int order) {
  store::Table* reg = open_register();
  if (!reg) return false;
  int previous = store::selected();
  forget_status_names();  // the office may have changed the descriptions meanwhile
  RegisterCounts counts = count_register(*reg);
  // Order 0 keeps the register's current order; a larger order is clamped to those the table has.
  if (order > 0) {
    std::uint32_t here = reg->eof() ? 0 : reg->recno();
    reg->set_order(std::min<int>(order, static_cast<int>(reg->orders().size())));
    if (here) reg->go_to(here);
    else reg->go_top();
  }
  auto& g = shell::G();
  ListOptions o;
  o.top = 3;
  o.left = 1;
  o.bottom = 16;
  o.right = 78;
  o.title = u8"F1- Ordena pelo nome Nro F2 - Ordena pelo Número"_cp;
  o.footers = true;
  o.slot = kRegisterSlot;
  o.colour = g.COR_CLI_HE;
  // When the highlight colour equals the list colour, COR_2_CLI is used so that the current row
  // stays visible.
  o.highlight = g.COR_ESC_CL == g.COR_CLI_HE ? g.COR_2_CLI : g.COR_ESC_CL;
  if (g_rural_only) o.filter = [](store::Table& t) { return t.get_text("TEMRURAL") == "S"; };
  o.on_key = [](int key, ListBrowse& list) {
    if (key == k::kF6 || key == k::kF11) {
      // F6 and F11 do nothing without a current row. Otherwise the record is gone to before and
      // after the call, because MOS_DETAL and MOS_PEND may move the table.
      if (list.current() == 0) return KeyOutcome::Handled;
      list.table().go_to(list.current());
      if (key == k::kF6) MOS_DETAL(0);
      else MOS_PEND();
      list.table().go_to(list.current());
      return KeyOutcome::Handled;
    }
    return register_order_key(key, list);
  };
  // A choice counts only if the list ended on a record and not at end.
  bool chosen = HBROWSE(*reg, register_columns(register_footers(counts)), o) == ListEnd::Chosen && !reg->eof();
  if (chosen) {
    prompt_cpf() = reg->get_text("CPF");
    prompt_name() = reg->get_text("NOMECONTR");
    MOSTR_PAG(1);
    take_prompt_cpf_into_field();
  }
  store::select(previous);
  return chosen;
}

bool GERAL1() { return register_list(kOrderCpf); }
bool GERAL4() { return register_list(kOrderStatus); }
bool GERAL5() { return register_list(kOrderName); }

// Toggles the rural-only list, then shows it again from the top in CPF order.
void SO_AGRIX() {
  g_rural_only = !g_rural_only;
  if (store::Table* reg = open_register()) reg->go_top();
  GERAL1();
}

}  // namespace registry
