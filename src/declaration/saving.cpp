/*
 * Writes the open declaration from the variables and work copies back to the shared tables.
 * SALVATUDO recomputes and counts the payment slips first. It then writes the register entry and
 * the main record, each under a record lock or an append, and calls SALVA_PARC for each detail
 * table, stopping at the first failure. Each shared table is opened exclusively through
 * open_for_saving, which waits without limit, and is closed before the next one is opened.
 */
#include "declaration/saving.h"

#include <array>

#include "declaration/row_source.h"
#include "declaration/time_and_size.h"
#include "declaration/work_copies.h"
#include "store/catalog.h"
#include "store/table.h"

#include "util/decimal.h"

namespace decl {
namespace {

const Text kCPF{"CPF"};
const Text kNUSUAT{"NUSUAT"};
const Text kTEMRURAL{"TEMRURAL"};
const Number kTEM_USO{"TEM_USO"};
const Number kQTD_QUOTA{"QTD_QUOTA"};
const Number kI13_37{"I13_37"};

// Opens shared table n exclusively, waiting as long as another terminal holds it.
void open_for_saving(int table) {
  // Unlike loading, no question is asked: the loop retries every half second until the table
  // opens.
  while (!open_shared_table(table, table == kRegisterTable ? false : true)) {
    store::store_ui().status("Aguardando outro Terminal carregar dados...");
    store::store_ui().wait_half_second();
  }
}

// Finds the taxpayer's record in the table open in the shared slot and locks it, or
// appends one (`PREP_REG`); false when neither could be done.
bool lock_or_append(store::Table& t, const std::string& cpf) {
  store::select(kSharedTableSlot);
  t.set_order(1);
  // An exclusively opened table needs no record lock; a shared one locks the found record or adds
  // one through REC_LOCK or ADD_REC.
  if (t.seek(cpf_key(cpf))) return t.shared() ? store::REC_LOCK(5) : true;
  return t.shared() ? store::ADD_REC(5) : t.append();
}

// The register's copies of two summary lines are stored combined.
void store_register_entry(const Declaration& d, store::Table& reg) {
  d.vars.store_into(reg);
  // Example: I13_27 of 10.00 and I13_28 of 2.50 store 12.50; I13_35 of 8.00 and I13_34 of 3.00
  // store 5.00, both fixed to two decimals.
  reg.put_decimal("I13_27", (d.vars.number("I13_27") + d.vars.number("I13_28")).fixed(2));
  reg.put_decimal("I13_35", (d.vars.number("I13_35") - d.vars.number("I13_34")).fixed(2));
}

bool write_register(Declaration& d, const SessionContext& c, int mode) {
  open_for_saving(kRegisterTable);
  store::Table& reg = store::area(kSharedTableSlot);
  bool ok = lock_or_append(reg, d.vars[kCPF]);
  if (ok) {
    // TEM_USO takes VETEMPO's result, called with 3 when finishing and 1 otherwise; INI_DECLA then
    // restarts at the current time.
    d.vars.set(kTEM_USO, VETEMPO(d, c, mode == 1 ? 3 : 1));
    d.session.INI_DECLA = c.now();
    VE_LIM_NEG(d);
    // Finishing clears the terminal's claim; an intermediate save keeps it.
    d.vars.set(kNUSUAT, mode == 1 ? "" : c.terminal);
    try {
      store_register_entry(d, reg);
      reg.put_number("TAM_USO", 0);
      reg.commit();
    } catch (const store::StoreError& e) {
      store::store_ui().report(e);
      ok = false;
    }
    // Locks are released even when writing failed; new_taxpayer clears only after a successful
    // commit.
    reg.unlock_all();
    if (ok) d.session.new_taxpayer = false;
  }
  close_shared_table();
  return ok;
}

// The main record into table 01 and into its work copy.
bool write_main_record(Declaration& d) {
  const std::string cpf = d.vars[kCPF];
  open_for_saving(1);
  store::Table& main = store::area(kSharedTableSlot);
  try {
    if (!lock_or_append(main, cpf)) throw store::StoreError(main.path(), "cannot add the taxpayer's record");
    d.vars.store_into(main);
    main.commit();
  } catch (const store::StoreError& e) {
    close_shared_table();
    store::store_ui().report(e);
    return false;
  }
  close_shared_table();
  // Slot 21 is table 1's work copy; it is updated in place, or appended to, so that it matches
  // what was saved.
  store::Table& copy = store::area(21);
  copy.set_order(1);
  if (!copy.seek(cpf_key(cpf)) && !copy.append()) return false;
  d.vars.store_into(copy);
  copy.commit();
  return true;
}

// Gains rows of kinds other than 4 without an owner belong to the taxpayer.
void fill_gain_owners(const std::string& cpf) {
  store::Table& gains = store::area(27);
  int owner = gains.field_index("CPFALIEN"), kind = gains.field_index("TIPO_BEM");
  for (gains.go_top(); !gains.eof(); gains.skip()) {
    // Example: a row with TIPO_BEM 2 and an all-blank CPFALIEN gets the taxpayer's CPF, while a
    // TIPO_BEM 4 row stays blank.
    if (gains.get_text(owner) == std::string(11, ' ') && gains.get_number(kind) != 4) gains.put_text(owner, cpf);
  }
  gains.commit();
}

}  // namespace

void number_items(int table) {
  store::Table& copy = store::area(table + 20);
  const char* field = table == 4 ? "I7_0" : "I8_0";
  // In the order of the current numbers (ties in record order).
  std::vector<std::pair<long, std::uint32_t>> order;
  copy.set_order(0);
  int f = copy.field_index(field);
  for (copy.go_top(); !copy.eof(); copy.skip())
    order.push_back({static_cast<long>(copy.get_number(f)), copy.recno()});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  long count = 0;
  for (const auto& [number, recno] : order) {
    ++count;
    copy.go_to(recno);
    // Numbers go up by ten while they fit four digits: the 999th item gets 9990, the 1000th gets
    // 1000 and the 1001st gets 1001.
    copy.put_number(f, count * 10 <= 9999 ? count * 10 : count);
  }
  copy.commit();
  copy.set_order(1);
}

void count_payment_slips(Declaration& d) {
  Variables& v = d.vars;
  Decimal nr_leao = 0, df_leao = 0, nr_gcap = 0, df_gcap = 0, nr_rvar = 0, df_rvar = 0;
  WorkCopyRows rows;
  rows.for_each_row(kMonthlyTable, [&](const store::Table& t) {
    for (int month = 1; month <= 12; ++month) {
      Decimal value = Decimal::from_field(t.get_decimal("I2_7" + util::STRZERO(month, 2)));
      // Each month with a positive I2_7 value counts as one slip and adds its value to the slip
      // total.
      if (value > 0) {
        nr_leao += 1;
        df_leao += value;
      }
    }
  });
  std::array<Decimal, 13> gains{}, variable{};
  int gain_items = 0, variable_items = 0;
  rows.for_each_row(7, [&](const store::Table& t) {
    auto num = [&](const std::string& name) { return Decimal::from_field(t.get_decimal(name)); };
    int kind = static_cast<int>(t.get_number("TIPO_BEM"));
    if (kind != 4) {
      // A gain with no surplus over cost, or with no taxed value, counts as an item but adds
      // nothing to the monthly sums.
      if (num("VAL_ALI") <= num("CUS_ATUAL") || num("VAL_TRIBU").is_zero()) {
        ++gain_items;
        return;
      }
      for (int m = 1; m <= 12; ++m) {
        Decimal due = num("IMP_DEV" + util::STRZERO(m, 2));
        gains[m] += due - num("IMP_PAG" + util::STRZERO(m, 2));
        if (due > 0) ++gain_items;
      }
      return;
    }
    int line = static_cast<int>(t.get_number("RVAR_NRO"));
    if (line <= 24 || t.get_text("DAY_TRADE") != " ") return;
    for (int m = 1; m <= 12; ++m) {
      Decimal value = num("REC_MES" + util::STRZERO(m, 2));
      if (line == 25) {
        variable[m] += value;
        if (value > 0) ++variable_items;
      } else {
        variable[m] -= value;
      }
    }
  });
  for (int m = 1; m <= 12; ++m) {
    if (gains[m] > 0) {
      df_gcap += gains[m];
      nr_gcap += 1;
    }
    if (variable[m] > 0) {
      df_rvar += variable[m];
      nr_rvar += 1;
    }
  }
  // -1 marks slips that exist but add up to nothing owed. For example, one month due 100 and paid
  // 100 leaves gains[m] at 0, so nr_gcap stays 0 while gain_items is 1.
  if (nr_gcap.is_zero() && gain_items > 0) nr_gcap = -1;
  if (nr_rvar.is_zero() && variable_items > 0) nr_rvar = -1;
  v.set_number("NRCLEAO", nr_leao);
  v.set_number("DFCLEAO", df_leao);
  v.set_number("NRGCAPIT", nr_gcap);
  v.set_number("DFGCAPIT", df_gcap);
  v.set_number("NRRVARIV", nr_rvar);
  v.set_number("DFRVARIV", df_rvar);
  v.set_number("NRQUOTA", v[kQTD_QUOTA]);
  v.set_number("DFQUOTA", v[kI13_37]);
}

bool SALVA_PARC(Declaration& d, const SessionContext& c, int table, int mode) {
  (void)mode;
  const std::string cpf = d.vars[kCPF];
  store::Table* copy = store::slot(table + 20);
  if (copy == nullptr) return false;
  // The copy's current record is kept and restored at the end, because renumbering and the rewrite
  // move it.
  std::uint32_t kept = copy->recno();
  if (table == 4 || table == 5) number_items(table);
  if (table == 7) fill_gain_owners(cpf);
  open_for_saving(table);
  store::store_ui().status("Salvando IMP" + util::STRZERO(table, 2));
  store::Table& shared = store::area(kSharedTableSlot);
  bool ok = true;
  try {
    int cpf_field = shared.field_index("CPF");
    const std::string key = cpf_key(cpf);
    shared.set_order(1);
    // has_rows only tells whether the taxpayer already has records. The rewrite's predicate
    // matches the raw CPF field against the same padded key to choose which shared records the
    // work copy replaces.
    bool has_rows = shared.seek(key);
    bool copy_has_rows = false;
    for (copy->go_top(); !copy->eof() && !copy_has_rows; copy->skip()) copy_has_rows = !copy->deleted();
    // Nothing of the taxpayer on either side: the table stays as it is.
    if (has_rows || copy_has_rows)
      shared.rewrite([&](const store::RecordRef& r) { return r.raw(static_cast<std::size_t>(cpf_field)) == key; },
                   copy);
  } catch (const store::StoreError& e) {
    store::store_ui().report(e);
    ok = false;
  }
  close_shared_table();
  if (kept >= 1 && kept <= copy->record_count()) copy->go_to(kept);
  else copy->go_top();
  store::store_ui().clear_status();
  c.advance(2);
  return ok;
}

bool SALVATUDO(Declaration& d, const SessionContext& c, int mode) {
  VETAMHO(d);
  if (c.recompute) c.recompute(d);
  count_payment_slips(d);
  if (!write_register(d, c, mode)) return false;
  if (!write_main_record(d)) return false;
  // Tables up to 21 are saved only for a taxpayer with TEMRURAL "S". Otherwise the loop ends at
  // 14, but table 20 is still saved right after it.
  const int last = d.vars[kTEMRURAL] == "S" ? 21 : 14;
  bool ok = true;
  for (int table = 1; table <= last && ok; ++table) {
    if (table == kRegisterTable || table == 13) continue;
    ok = SALVA_PARC(d, c, table, mode);
    if (ok && table == 14 && last == 14) ok = SALVA_PARC(d, c, 20, mode);
  }
  if (!ok) return false;
  // Only finishing without a following transfer closes the work copies.
  if (mode == 1 && !c.transfer_after_finishing) store::FECHA_PROV();
  return true;
}

}  // namespace decl
