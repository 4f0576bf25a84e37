/*
 * Connects start-up and leaving to the tables. Most hooks set in connect_data_files first copy the
 * global folders, year and terminal into the catalogue settings. They then open a table slot, find
 * or append the terminal's record (keyed by NRO_TERM), load its fields into the globals and close
 * the slot. The office definitions table uses its first record instead of a per-terminal one.
 * CONFIGURA must succeed before the office definitions and printer record are read, and GRAVACOR
 * works both as the fill step of a new colour record and as a later save.
 */
#include "shell/startup/data_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "shell/screen/globals.h"
#include "shell/menu/menu_records.h"
#include "shell/screen/messages.h"
#include "shell/menu/official_program.h"
#include "shell/startup/reference_tables.h"
#include "shell/startup/startup.h"
#include "shell/screen/store_ui_bridge.h"
#include "shell/startup/update_check.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/paths.h"
#include "util/text.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
// Slot numbers given to store::ABERTURA, store::area and store::slot; kSelic and kDefine are also
// opened on demand by the callbacks below when not already open.
constexpr int kConfig = 42, kDefine = 43, kFolders = 50, kSelic = 51, kColours = 56, kPrinter = 57;

// Strips spaces only, not tabs; an all-space string becomes empty because find_last_not_of gives
// npos and npos + 1 wraps to 0.
std::string trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// Drops one trailing '/' but keeps a lone root: "/data/" gives "/data", "/" stays "/", and "a//"
// gives "a/".
std::string without_separator(const std::string& folder) {
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

Date ymd(int y, unsigned m, unsigned d) { return Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}}; }

// Fields of the colour record, named as the colour settings.
#define COLOUR_FIELDS                                                                                     \
  "COR_TEL1", "COR_TEL2", "COR_TEL3", "COR_MENS", "COR_PEGA", "COR_VEXA", "COR_FERID", "COR_ESCOL",       \
      "COR_ENCHE", "COR_1_CLI", "COR_2_CLI", "COR_INI", "COR_SAY", "COR_GET", "COR_CLI_HE", "COR_ESC_CL", \
      "COR_ENCH_C"

// Positions table `n` on the record of `terminal`; appends it (filled by `fill`)
// under the append wait when missing. False when there is no record and none could be added.
bool terminal_record(int n, const std::string& terminal, const std::function<void(store::Table&)>& fill) {
  store::Table& t = store::area(n);
  // A found record leaves the table positioned on it, which the callers' load_settings relies on.
  if (t.seek(terminal)) return true;
  store::select(n);
  if (!store::ADD_REC(5)) return false;
  t.put_text("NRO_TERM", terminal);
  fill(t);
  // Committed and unlocked before seeking again, so a new record is read back exactly like an
  // existing one; a failed seek after the append still returns false.
  t.commit();
  t.unlock_all();
  return t.seek(terminal);
}

// The eight quota due dates of the filing year.
std::vector<Date> standard_due_dates(int year) {
  // The dates run from May to December; September and December use the 29th and 28th rather than
  // the month's last day.
  return {ymd(year, 5, 31), ymd(year, 6, 30), ymd(year, 7, 31), ymd(year, 8, 31),
          ymd(year, 9, 29), ymd(year, 10, 31), ymd(year, 11, 30), ymd(year, 12, 28)};
}

void put_due_dates(store::Table& t, const std::vector<Date>& dates) {
  // Dates go to VCTO1 onward in list order, as DTOS text; fields beyond the list's size are left
  // untouched.
  for (std::size_t k = 0; k < dates.size(); ++k) t.put_date("VCTO" + std::to_string(k + 1), date_dtos(dates[k]));
}

std::string home_folder(const std::string& name) {
  // An unset or empty HOME falls back to the root, giving "/" followed by the name.
  const char* home = std::getenv("HOME");
  return util::from_disk_path((fs::path(home && *home ? home : "/") / name).string());
}

}  // namespace

void sync_catalog_settings() {
  auto& g = G();
  auto& s = store::catalog_settings();
  // The catalogue opens files: its folders are paths on disk.
  s.base_folder = util::to_disk_path(without_separator(g.ROTADEF));
  // The data folder falls back to ROTADEF when LOCARQ is empty. The work folder falls back to the
  // data folder, already a disk path, when LOCTRAB is empty.
  s.data_folder = util::to_disk_path(without_separator(g.LOCARQ.empty() ? g.ROTADEF : g.LOCARQ));
  s.work_folder = g.LOCTRAB.empty() ? s.data_folder : util::to_disk_path(without_separator(g.LOCTRAB));
  s.year = g.CANOATUAL;
  s.terminal = g.NUSU;
  s.progress_messages = g.MOS_MENS;
  s.rebuild_indexes = g.REFAZ_IND;
  s.alias = g.APELIDO;
}

bool CONFIGURA(const std::string& terminal) {
  auto& g = G();
  sync_catalog_settings();
  int failures_before = store_failures_reported();
  if (!store::ABERTURA(kConfig)) {
    // "In use" only when no other cause was given (no permission, disk full, ...).
    if (store_failures_reported() == failures_before)
      AVISOSN(u8"Arquivo de configuração sendo usado no momento"_cp, 8);
    return false;
  }
  store::Table& t = store::area(kConfig);
  // The defaults below are written only when the terminal has no record; an existing record keeps
  // its stored values.
  bool ok = terminal_record(kConfig, terminal, [&](store::Table& r) {
    r.put_text("ROTAANTER", home_folder("Rendax20" + g.CANOANTER));
    r.put_text("ROTADOANO", without_separator(g.ROTADEF));
    r.put_text("ROTARECEI", default_official_folder(g.CANOATUAL));
    r.put_text("ROTAREANT", default_transmitted_folder(g.CANOANTER));
    r.put_text("ROTAJAVA", default_official_folder(g.CANOATUAL));
    r.put_text("DIRTRAB", without_separator(g.ROTADEF));
    r.put_text("DIRPROV", g.DIRDEF);
    r.put_text("DIRINST", home_folder("Rendax20" + g.CANOATUAL));
    for (const char* f : {"QUEIMP", "QUEMOD", "QUEPAG", "QUECON", "COMPAGA", "ULT_MOD"}) r.put_number(f, 1);
    r.put_number("ENV_STAT", 2);
    r.put_number("MARESQ", 0);
    r.put_number("LINETI", 6);
    r.put_number("INIFOL", 0);
    r.put_number("NRO_LIN", 60);
    r.put_number("OPC_TRAN", 7);
    r.put_text("IMPBEM", "1");
    r.put_text("IMPBAL", "1");
    r.put_text("MOSIMP", "S");
    r.put_text("MOSTEL", "S");
    r.put_number("ULT_TER", 0);
    r.put_text("XDRIVE", "C");
    r.put_number("SOESTE", 9);
    r.put_number("OPTTRAN", 0);
    r.put_date("ULTBACK", date_dtos(today()));
    r.put_text("OPCIRPF", "J");
    r.put_number("OPCFIM", 0);
  });
  if (ok) {
    // Loaded only when a record is positioned. The list includes fields given no default above,
    // such as NOMEAG, ROTABACK and ULT_CPF.
    load_settings(t, {"NOMEAG",  "OPCIRPF", "ROTAANTER", "ROTARECEI", "ROTAREANT", "ROTAJAVA", "ROTABACK",
                      "ROTADOANO", "DIRTRAB", "DIRPROV",  "QUEIMP",    "QUEMOD",    "QUEPAG",   "QUECON",
                      "MOSIMP",  "MOSTEL",  "MOSCPF",    "COMPAGA",   "IMPBEM",    "IMPBAL",   "ULT_CPF",
                      "XDRIVE",  "SOESTE",  "OPTTRAN",   "ULTBACK",   "ENV_STAT",  "OPC_TRAN", "OPCFIM",
                      "MARESQ",  "INIFOL",  "LINETI",    "NRO_LIN",   "ULT_TER",   "ULT_MOD"});
    // The current CPF starts as the last one used on this terminal.
    g.CPF = g.ULT_CPF;
  }
  store::close_slot(kConfig);
  // True even when no record could be positioned; only a failed open gives false.
  return true;
}

void CRIACOR() {
  sync_catalog_settings();
  if (!store::ABERTURA(kColours)) return;
  store::Table& t = store::area(kColours);
  // The fill step calls GRAVACOR, which finds the appended record locked and writes the colour
  // globals in memory into it.
  bool ok = terminal_record(kColours, G().NUSU, [&](store::Table&) { GRAVACOR(); });
  if (ok) load_settings(t, {COLOUR_FIELDS});
  store::close_slot(kColours);
}

void GRAVACOR() {
  auto& g = G();
  store::Table* t = store::slot(kColours);
  // Right after the record was appended (and is locked) its fields are filled in place.
  if (t && t->record_locked(t->recno()) && trim(t->get_text("NRO_TERM")) == g.NUSU) {
    put_settings(*t, {COLOUR_FIELDS});
    return;
  }
  store_settings_into(kColours, {COLOUR_FIELDS});
}

void CRIA_SEQ() {
  auto& g = G();
  // No sync_catalog_settings here: the configure hook and CONFIGURA have already set the catalogue
  // folders.
  if (!store::ABERTURA(kPrinter)) return;
  store::Table& t = store::area(kPrinter);
  bool ok = terminal_record(kPrinter, G().NUSU, [&](store::Table& r) {
    r.put_text("NOMEIMP", "NAO DOS");
    r.put_text("SEQ0", "\x12");  // printer code 18: normal type
    r.put_text("SEQ1", "\x0F");  // printer code 15: condensed type
    r.put_text("IPADRAO", g.IPADRAO);
  });
  if (ok) load_settings(t, {"NOMEIMP", "IPADRAO"});
  store::close_slot(kPrinter);
}

void read_office_definitions() {
  auto& g = G();
  if (!store::ABERTURA(kDefine)) return;
  store::Table& t = store::area(kDefine);
  // ADD_REC takes no slot, so the definitions slot is made current first.
  store::select(kDefine);
  t.go_top();
  // Only an empty table gets the first record; a failed append leaves it empty and the function
  // returns below.
  if (t.eof() && store::ADD_REC(5)) {
    // The office's first record.
    put_due_dates(t, standard_due_dates(2000 + std::atoi(g.CANOATUAL.c_str())));
    t.put_number("VAL_SEG", 1.00);
    t.put_number("VAL_BYTE", 0.50);
    t.put_number("VAL_MIN", 120.00);
    t.put_number("COMO_SAL", 2);
    t.put_number("TEMP_SAL", 15);
    t.put_number("TEMP_DES", 4);
    t.put_number("VAL_CPMF", 0);
    t.put_number("VAL_DOLAR", 5.5799);
    t.put_text("PROCESSA", "N");
    t.put_text("PROGCOMP", "S");
    t.commit();
    t.unlock_all();
    // Repositions on the new record for the reads below.
    t.go_top();
  }
  if (t.eof()) {
    store::close_slot(kDefine);
    return;
  }
  // Two stored values are repaired: the old due dates and the old dollar rate.
  int year = 2000 + std::atoi(g.CANOATUAL.c_str());
  // A repair happens only while a stored value still equals its fixed earlier value, so anything
  // the office changed is left alone.
  bool old_dates = date_from_dtos(t.get_date("VCTO3")) == ymd(2023, 7, 29);
  bool old_dollar = t.get_units("VAL_DOLAR") == 55799;
  // Both repairs share one lock; if the lock fails, the stored values are loaded unrepaired.
  if ((old_dates || old_dollar) && store::REC_LOCK(5)) {
    if (old_dates) put_due_dates(t, standard_due_dates(year));
    if (old_dollar) t.put_decimal("VAL_DOLAR", "5.2171");
    t.commit();
    t.unlock_all();
  }
  load_settings(t, {"VAL_SEG",  "VAL_BYTE", "VAL_MIN",  "COMO_SAL",   "TEMP_SAL", "TEMP_DES", "VAL_CPMF",
                    "BOL_NOME", "BOL_CNPJ", "BOL_CPF",  "GERENTE",    "CCT2",     "BOL_NOSNRO", "SER_SMTP",
                    "NOM_USUA", "EMA_USUA", "SEN_USUA", "MEMORIZ",    "VER_ATUAL", "PROCESSA", "PROGCOMP",
                    "STATRAVA", "VAL_DOLAR"});
  // These two are set on every start, not read from the table.
  g.BOL_BANCO = 341;
  g.VAL_PARTE = 0;
  g.ADATVENC.clear();
  // ADATVENC always holds eight dates, in VCTO order.
  for (int k = 1; k <= 8; ++k) g.ADATVENC.push_back(date_from_dtos(t.get_date("VCTO" + std::to_string(k))));
  char rate[16];
  // Four decimals, at least six characters wide: 5.2171 gives "5.2171".
  std::snprintf(rate, sizeof rate, "%6.4f", g.NVALDOLAR);
  g.CVALDOLAR = rate;
  store::close_slot(kDefine);
}

void store_leaving_settings() {
  sync_catalog_settings();
  // Only these fields are written on leaving; others, such as ROTAANTER or QUEIMP, keep what is
  // stored.
  store_terminal_settings({"NOMEAG", "ROTADOANO", "ROTARECEI", "ROTAJAVA", "ULT_CPF", "DIRTRAB", "OPTTRAN", "SOESTE",
                           "ULTBACK", "OPCIRPF", "ENV_STAT", "MARESQ", "INIFOL", "LINETI", "NRO_LIN", "OPC_TRAN",
                           "XDRIVE"});
}

namespace {

// Step 18: the current folder is marked in use in the folder list, or added.
void record_current_folder() {
  auto& g = G();
  store::Table* list = store::slot(kFolders);
  // Does nothing unless the folder list is already open in its slot.
  if (!list) return;
  std::string folder = without_separator(g.LOCARQ);
  std::string key = util::upper_cp850(folder);  // as the index's UPPER(DIRETOR) has it
  store::select(kFolders);
  if (list->seek(key)) {
    // A folder already marked "S" is left alone, so a normal start locks and writes nothing.
    if (list->get_text("SELEC") != "S" && store::REC_LOCK(5)) {
      // Only one folder is the one in use.
      std::uint32_t here = list->recno();
      for (list->go_top(); !list->eof(); list->skip())
        if (list->get_text("SELEC") == "S" && list->lock_record()) list->put_text("SELEC", " ");
      // Returns to the current folder's row, which the loop moved away from.
      list->go_to(here);
      list->put_text("SELEC", "S");
      list->commit();
      list->unlock_all();
    }
  } else if (store::ADD_REC(5)) {
    // An appended folder is marked "S" without clearing other rows' marks.
    list->put_text("SELEC", "S");
    list->put_text("DIRETOR", folder);
    list->commit();
    list->unlock_all();
  }
}

// The update check's rates go into the monthly SELIC table, month by month.
void store_selic(const std::vector<SelicEntry>& entries) {
  // The caller may have the slot open already; the slot is closed at the end only when opened
  // here.
  bool opened_here = store::slot(kSelic) == nullptr;
  if (opened_here && !store::ABERTURA(kSelic)) return;
  store::Table& t = store::area(kSelic);
  store::select(kSelic);
  // One seek finds the first month, then each later entry is matched against the next row reached
  // by skip.
  bool positioned = !entries.empty() && t.seek(entries.front().month);
  for (const auto& e : entries) {
    std::string rate = e.rate;
    // A decimal comma becomes a point: "0,95" gives "0.95".
    for (char& c : rate)
      if (c == ',') c = '.';
    if (positioned && !t.eof() && trim(t.get_text("ANOMES")) == e.month) {
      // The rate is rewritten only when it differs from the stored one.
      if (t.get_decimal("TJM") != rate && store::REC_LOCK(5)) {
        t.put_decimal("TJM", rate);
        t.commit();
        t.unlock_all();
      }
      t.skip();
      continue;
    }
    // After the first entry with no matching row, every later entry is appended without looking.
    // With months A, B, C and only A stored, A is checked while B and C are appended.
    positioned = false;
    if (store::ADD_REC(5)) {
      t.put_text("ANOMES", e.month);
      t.put_decimal("TJM", rate);
      t.put_text("SIMB_MOED", "R$");
      t.commit();
      t.unlock_all();
    }
  }
  if (opened_here) store::close_slot(kSelic);
}

void store_office_flag(const std::string& field, const std::string& value) {
  bool opened_here = store::slot(kDefine) == nullptr;
  if (opened_here && !store::ABERTURA(kDefine)) return;
  store::Table& t = store::area(kDefine);
  store::select(kDefine);
  t.go_top();
  // Only the first record is written; an empty table or a failed lock writes nothing.
  if (!t.eof() && store::REC_LOCK(5)) {
    t.put_text(field, value);
    t.commit();
    t.unlock_all();
  }
  if (opened_here) store::close_slot(kDefine);
}

}  // namespace

void connect_data_files() {
  install_store_ui();
  set_selic_store(store_selic);
  set_office_flag_store(store_office_flag);
  auto& hooks = startup_hooks();
  hooks.load_colours = [] { CRIACOR(); };
  hooks.configure = [] {
    sync_catalog_settings();
    store::CORRECAO(1);
    // A failed configuration ends the step before the office definitions and printer record are
    // read.
    if (!CONFIGURA(G().NUSU)) return false;
    read_office_definitions();
    CRIA_SEQ();
    return true;
  };
  hooks.open_office_tables = [] {
    sync_catalog_settings();
    install_missing_reference_tables();
    return store::ABERTURA(0);
  };
  hooks.record_folder = [] {
    sync_catalog_settings();
    record_current_folder();
  };
  hooks.after_open = [] {
    sync_catalog_settings();
    // Step 21: the register of the current folder; step 22: the structure check.
    store::ABERTURA(9);
    // Checks run in order from 1 to 21 and stop at the first that returns true.
    for (int n = 1; n <= 21; ++n)
      if (store::VER_ATUAZ(n)) break;
  };
  hooks.store_settings = [] { store_leaving_settings(); };
  hooks.close_all = [] { store::close_all_slots(); };
  hooks.store_colours = [] { GRAVACOR(); };
}

}  // namespace shell
