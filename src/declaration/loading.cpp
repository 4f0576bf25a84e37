/*
 * Fills a Declaration's variables and this terminal's work copies for one taxpayer. INIC_VAR reads
 * the register entry and the main record either from the shared tables, each held exclusively
 * through open_for_loading only while it is read, or from the work copies an interrupted opening
 * left. It then rebuilds each work copy from the taxpayer's undeleted rows, loads the first
 * monthly record and fills the monthly grid. load_fields and clear_fields_of keep CPF and NOMEAG
 * through every load, because the CPF is the key that every later seek uses. set_claim marks the
 * register entry with the terminal once loading has succeeded.
 */
#include "declaration/loading.h"

#include <filesystem>

#include "declaration/start_values.h"
#include "declaration/work_copies.h"
#include "store/catalog.h"
#include "store/layouts.h"
#include "store/os_file.h"
#include "store/table.h"
#include "util/picture.h"

#include "util/decimal.h"

namespace decl {
namespace {

const Text kCPF{"CPF"};
const Text kNOMEAG{"NOMEAG"};
const Text kTEMRURAL{"TEMRURAL"};

// Opens a shared table exclusively for copying, asking the user while another terminal
// holds it; false when the user gives up.
bool open_for_loading(int table) {
  const auto& s = store::catalog_settings();
  for (;;) {
    // The second argument of open_shared_table is false only for the register.
    if (table == kRegisterTable ? open_shared_table(table, false) : open_shared_table(table, true)) return true;
    // Table 1 never gives up: it retries every half second without asking. Any other table asks
    // the user, and a No returns false.
    if (table == 1) {
      store::store_ui().status("Aguardando outro Terminal carregar dados...");
      store::store_ui().wait_half_second();
      continue;
    }
    if (!store::store_ui().ask_yes_no({"Outro terminal esta usando o arquivo IMP" + util::STRZERO(table, 2) + s.year +
                                           ".DBF",
                                       "                Aguarde ?"}))
      return false;
  }
}

// Copies the taxpayer's undeleted records of the table open in the shared slot to the
// work copy in its slot.
void copy_taxpayer_rows(int table, const std::string& cpf) {
  store::Table& shared = store::area(kSharedTableSlot);
  store::Table& copy = store::area(table + 20);
  std::string key = cpf_key(cpf);
  shared.set_order(1);
  // With no record for the CPF, the copy is left as it was opened, without a commit.
  if (!shared.seek(key)) return;
  int cpf_field = shared.field_index("CPF");
  // The loop starts at the first index match and stops at the first record whose CPF field
  // differs, so only the contiguous run of this taxpayer's keys is copied.
  for (; !shared.eof(); shared.skip()) {
    if (shared.get_text(cpf_field) != key) break;
    if (!shared.deleted()) append_copy_of(shared, copy);
  }
  copy.commit();
}

// The monthly grid of the self-employed tax as the screen shows it: "@Ez 9999,999.99".
void fill_monthly_grid(Declaration& d) {
  for (int month = 1; month <= 13; ++month) {
    for (int x = 1; x <= 7; ++x) {
      // Variable I2_<x><month> goes to column x+1, leaving column 1 for the label that start()
      // writes; for example, I2_305 lands in REC_MENSAL[5][4]. A zero shows as 11 blanks, the
      // width of the picture's 9999,999.99.
      Decimal value = d.vars.number("I2_" + std::to_string(x) + util::STRZERO(month, 2));
      d.arrays.REC_MENSAL[month][x + 1] =
          value.is_zero() ? std::string(11, ' ') : util::TRANSFORM(value, "@Ez 9999,999.99");
    }
  }
}

void zero_rural_results(Variables& v) {
  // Each of these six results is zeroed together with its _BR counterpart, for example TRIB_EX and
  // TRIB_EX_BR.
  for (const char* name : {"TRIB_EX", "NTRIB_EX", "PREJU_EX", "DIVAD_EX", "DIVPG_EX", "DIVAN_EX"}) {
    v.set_number(name, 0);
    v.set_number(std::string(name) + "_BR", 0);
  }
  for (const char* name : {"PREJRUR", "AMORUR", "I3_11", "I13_07", "I4R_07", "I5_10"}) v.set_number(name, 0);
}

}  // namespace

void load_fields(Declaration& d, const store::Table& table) {
  // load_from overwrites every variable named like a field, so the CPF and the user name are saved
  // first and put back afterwards.
  std::string cpf = d.vars[kCPF], user = d.vars[kNOMEAG];
  d.vars.load_from(table);
  d.vars.set(kCPF, cpf);
  d.vars.set(kNOMEAG, user);
}

void clear_fields_of(Declaration& d, int table) {
  for (const store::FieldLayout& f : store::declaration_layout(table))
    if (f.name != "CPF" && f.name != "NOMEAG") d.vars.clear(f.name);
}

bool recovery_possible(const std::string& cpf) {
  std::string path = work_copy_path(kRegisterTable);
  // Only the first record of the copy is checked; an empty copy or a different CPF means there is
  // no recovery.
  if (!store::file_exists(store::resolve_path_nocase(path))) return false;
  try {
    store::Table copy(store::resolve_path_nocase(path), store::OpenMode::kExclusive);
    copy.go_top();
    return !copy.eof() && copy.get_text("CPF") == cpf_key(cpf);
  } catch (const store::StoreError&) {
    return false;  // held or unreadable: nothing to recover from
  }
}

bool set_claim(const std::string& cpf, const std::string& terminal) {
  if (!open_shared_table(kRegisterTable, false)) return false;
  store::Table& reg = store::area(kSharedTableSlot);
  bool done = false;
  reg.set_order(1);
  if (reg.seek(cpf_key(cpf))) {
    // REC_LOCK is given no table, so the shared slot is selected first. A missing entry or a
    // failed lock leaves done false, and the shared table is closed either way.
    store::select(kSharedTableSlot);
    if (store::REC_LOCK(5)) {
      reg.put_text("NUSUAT", terminal);
      reg.commit();
      reg.unlock_record(reg.recno());
      done = true;
    }
  }
  close_shared_table();
  return done;
}

bool INIC_VAR(Declaration& d, const SessionContext& c, int mode) {
  Variables& v = d.vars;
  const std::string cpf = v[kCPF];
  const bool recovering = d.session.LRECUPERA;
  // The load time starts the session clock, and SEM_SALV records it as text before anything is
  // read.
  d.session.INI_DECLA = c.now();
  v.set_text("SEM_SALV", c.now_hms());
  LIMPVAR(d, mode);

  // The register entry and the main record: from the shared tables, or when recovering
  // from the work copies the interrupted opening left.
  if (!recovering) {
    if (!open_for_loading(kRegisterTable)) return false;
    store::Table& reg = store::area(kSharedTableSlot);
    reg.set_order(1);
    // Mode 0, or a CPF absent from the register, blanks the register's fields instead of loading
    // them.
    if (mode == 1 && reg.seek(cpf_key(cpf))) load_fields(d, reg);
    else clear_fields_of(d, kRegisterTable);
    close_shared_table();
  } else {
    try {
      store::Table reg_copy(store::resolve_path_nocase(work_copy_path(kRegisterTable)), store::OpenMode::kExclusive);
      reg_copy.go_top();
      if (!reg_copy.eof()) load_fields(d, reg_copy);
    } catch (const store::StoreError& e) {
      store::store_ui().report(e);
      return false;
    }
  }
  if (mode == 0) {
    // A new taxpayer has no main record to read; LIMPVAR runs again with mode 0 after the register
    // step.
    LIMPVAR(d, 0);
  } else if (!recovering) {
    if (!open_for_loading(1)) return false;
    store::Table& main = store::area(kSharedTableSlot);
    main.set_order(1);
    if (main.seek(cpf_key(cpf))) load_fields(d, main);
    close_shared_table();
  } else {
    try {
      store::Table main_copy(store::resolve_path_nocase(work_copy_path(1)), store::OpenMode::kExclusive);
      main_copy.go_top();
      if (!main_copy.eof()) load_fields(d, main_copy);
    } catch (const store::StoreError& e) {
      store::store_ui().report(e);
      return false;
    }
  }

  // The work copies: the taxpayer's rows of every table but 13.
  for (int table = 1; table <= 21; ++table) {
    if (!has_work_copy(table)) continue;
    if (!recovering) {
      // Any work copy left by an earlier opening is removed before the fresh copy is filled, so
      // old rows never mix in. When recovering, the existing copy is opened as it stands.
      remove_work_copy(table);
      if (!open_work_copy(table)) return false;
      if (!open_for_loading(table)) {
        // Each failure path calls FECHA_PROV before returning false, and closes the shared table
        // first when that table is open.
        store::FECHA_PROV();
        return false;
      }
      try {
        copy_taxpayer_rows(table, cpf);
      } catch (const store::StoreError& e) {
        close_shared_table();
        store::FECHA_PROV();
        store::store_ui().report(e);
        return false;
      }
      close_shared_table();
    } else if (!open_work_copy(table)) {
      store::FECHA_PROV();
      return false;
    }
    c.advance(3);
  }

  // The first monthly record into the variables, and the monthly grid as shown.
  store::Table& monthly = store::area(kMonthlyTable + 20);
  // The first record in natural order (order 0) becomes the current monthly variables; order 1 is
  // set again afterwards.
  monthly.set_order(0);
  monthly.go_top();
  if (!monthly.eof()) load_fields(d, monthly);
  else clear_fields_of(d, kMonthlyTable);
  monthly.set_order(1);
  fill_monthly_grid(d);
  c.advance(24);

  for (int table : {4, 2, 7}) store::area(table + 20).go_top();
  v.set_text("DAY_TRADE", "1");
  d.nav.PONTEIRO = 1;
  // Unless TEMRURAL is "S", the rural results are zeroed before recompute runs.
  if (v[kTEMRURAL] != "S") zero_rural_results(v);
  if (c.recompute) c.recompute(d);
  c.advance(2);

  // The claim is written only when menu command 11 loaded an existing taxpayer, and its result is
  // not checked.
  if (c.command == 11 && mode == 1) set_claim(cpf, c.terminal);
  return true;
}

}  // namespace decl
