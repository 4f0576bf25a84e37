/*
 * Runs the spouse sub-screen. It reads the spouse's CPF, then a choice of fetching (I9_4) or
 * typing (I9_5) the spouse's five summary values, whether the spouse filed (I9_6), and the result.
 * A fetch walks the folders from spouse_search_folders, opens the register table in each and
 * matches the CPF. TRAZVALCONJ then copies the matching record's totals into the I13_*C variables
 * and may clear a fetch mark on the spouse's declaration. Each change to the five values goes
 * through SOMA_CONJ, which writes one result to I9_2, I9_3 and I13_43. The enable lambdas make
 * each choice depend on the CPF and on the choices before it.
 */
#include "entry/screens/spouse_form.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "entry/form.h"
#include "entry/screen_keys.h"
#include "entry/screens/form_helpers.h"
#include "entry/screens/identification_checks.h"
#include "entry/screens/pick_list.h"
#include "platform/keys.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "store/os_file.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/paths.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

// Screen number used for the window and for the field positions. The window spans rows 3-17 and
// columns 19-62.
constexpr int kScreen = 5;
constexpr int kTop = 3, kLeft = 19, kBottom = 17, kRight = 62;
// Catalog entry of the register table. kFolderList is the reference list that holds the other data
// folders.
constexpr int kRegisterTable = 9;
constexpr int kFolderList = 50;
// The five values in form order, typed at rows 6 to 10. The labels in draw_spouse follow the same
// order.
const char* const kValues[] = {"I13_1C", "I13_4C", "I13_2C", "I13_3C", "I13_5C"};

void zero_values(EntryContext& c) {
  // The values and the three copies of their result are cleared together, so no result is left
  // over from values that are gone.
  for (const char* name : kValues) c.vars().set_number(name, util::Decimal());
  for (const char* name : {"I9_2", "I9_3", "I13_43"}) c.vars().set_number(name, util::Decimal());
}

// SOMA_CONJ: the result of the five values, shown and carried to the balance.
bool SOMA_CONJ(EntryContext& c) {
  auto& v = c.vars();
  // Always returns true, so it can serve as each value field's check.
  util::Decimal result = spouse_result(v.number("I13_1C"), v.number("I13_4C"), v.number("I13_2C"),
                                       v.number("I13_3C"), v.number("I13_5C"));
  v.set_number("I9_2", result);
  v.set_number("I9_3", result);
  v.set_number("I13_43", result);
  return true;
}

// The spouse's record in the register table of a folder.
struct SpouseRecord {
  // Owns the open table, so the matching record can still be read, locked and written after
  // find_in returns.
  std::unique_ptr<store::Table> table;
  std::uint32_t recno = 0;
};

std::optional<SpouseRecord> find_in(const std::string& folder, const std::string& cpf) {
  const auto& s = store::catalog_settings();
  // The file name comes from the catalog for this year and terminal. The full path goes through
  // resolve_path_nocase before the existence test.
  std::string file = store::catalog_entry(kRegisterTable, s.year, s.terminal).file + ".DBF";
  std::string path = store::resolve_path_nocase((std::filesystem::path(folder) / file).string());
  std::error_code ec;
  // An empty folder or a missing table gives no match. The error_code overload keeps exists from
  // throwing.
  if (folder.empty() || !std::filesystem::exists(path, ec)) return std::nullopt;
  try {
    auto table = std::make_unique<store::Table>(path, store::OpenMode::kShared);
    // Records are numbered from 1 and deleted ones are skipped. The first live record with the CPF
    // wins, so a later duplicate is never seen.
    for (std::uint32_t r = 1; r <= table->record_count(); ++r) {
      table->go_to(r);
      if (!table->deleted() && table->get_text("CPF") == cpf) return SpouseRecord{std::move(table), r};
    }
  } catch (const std::exception&) {
    // A folder whose table cannot be read is passed over.
  }
  return std::nullopt;
}

std::vector<std::string> other_folders() {
  std::vector<std::string> out;
  // Only the DIRETOR column of each reference row is used, and blank entries are dropped.
  for (const auto& row : reference_rows(kFolderList, {"DIRETOR"}))
    if (!row[0].empty()) out.push_back(util::to_disk_path(row[0]));
  return out;
}

// TRAZVALCONJ: the values of the spouse's declaration; false when the fetch is abandoned.
bool TRAZVALCONJ(EntryContext& c, SpouseRecord& spouse) {
  store::Table& t = *spouse.table;
  t.go_to(spouse.recno);
  auto& v = c.vars();
  // The spouse's declaration already has its own fetch mark, and only one of the pair may fetch.
  // Declining sets the mark here to N and abandons the fetch. Accepting clears the mark there and
  // zeroes its five values, under a record lock.
  if (std::string(util::trim(t.get_text("I9_4"))) == "S") {
    std::string answer = shell::AVISOSN({u8"Na declaração do conjuge já está  marcada para buscar"_cp,
                                         u8"essas informações. Somente na declaração daquele que "_cp,
                                         "estiver declarado os bens em comum pode estar marcado",
                                         u8"Deseja que o programa retire a marca da outra declaração?"_cp},
                                        2);
    if (answer != "S") {
      v.set_text("I9_4", "N");
      return false;
    }
    // If the lock fails, the spouse's declaration keeps its mark, but the fetch still goes on.
    if (t.lock_record(spouse.recno)) {
      t.put_text("I9_4", "N");
      for (const char* name : kValues) t.put_number(name, 0);
      t.commit();
      t.unlock_record(spouse.recno);
    }
  }
  // A blank USAPADRAO in the spouse's record means the form type is not set: the values are zeroed
  // and the step still succeeds.
  if (util::trim(t.get_text("USAPADRAO")).empty()) {
    shell::AVISOSN({u8"A declaração do conjuge não foi feita ou ainda "_cp,
                    u8"não foi definido o tipo do formulário. Verique!"_cp},
                   8);
    zero_values(c);
    return true;
  }
  // The mapping is I13_35 to I13_4C (tax paid), I13_20 to I13_1C (base), I13_44 to I13_2C, I13_45
  // to I13_3C, and EXGSUSP to I13_5C.
  auto amount = [&](const char* field) { return util::Decimal::from_field(t.get_decimal(field)); };
  v.set_number("I13_4C", amount("I13_35"));
  v.set_number("I13_1C", amount("I13_20"));
  v.set_number("I13_2C", amount("I13_44"));
  v.set_number("I13_3C", amount("I13_45"));
  v.set_number("I13_5C", amount("EXGSUSP"));
  SOMA_CONJ(c);
  // This runs after SOMA_CONJ, so I9_3 ends up holding the spouse's own SALDO, while I9_2 and
  // I13_43 keep the computed result.
  v.set_number("I9_3", amount("SALDO"));
  return true;
}

// INFO_CONJU: the values follow the choice of fetching or typing them.
bool INFO_CONJU(EntryContext& c) {
  auto& v = c.vars();
  const std::string cpf = trimmed(c, "CPFCONJU");
  // Fetching excludes typing: a yes in I9_4 sets I9_5 to N before anything else.
  if (yes(c, "I9_4")) v.set_text("I9_5", "N");
  // With no CPF, or with neither fetching nor typing, the values are cleared. Typing keeps
  // whatever was entered.
  if (cpf.empty() || (!yes(c, "I9_4") && !yes(c, "I9_5"))) {
    zero_values(c);
    return true;
  }
  if (!yes(c, "I9_4")) return true;
  const auto& s = store::catalog_settings();
  // The folders are tried in order: the data folder, the remembered DIRCONJU, then the reference
  // list, with no folder tried twice.
  for (const std::string& folder : spouse_search_folders(s.data_folder, trimmed(c, "DIRCONJU"), other_folders())) {
    if (auto spouse = find_in(folder, cpf)) {
      // A match outside the data folder is stored in DIRCONJU (through from_disk_path), so the
      // next search tries that folder second.
      if (folder != s.data_folder) v.set_text("DIRCONJU", util::from_disk_path(folder));
      TRAZVALCONJ(c, *spouse);
      return true;
    }
  }
  // No folder held the CPF, so the answer is refused with a message.
  return refuse({u8"ATENÇÃO!CPF do conjuge não foi localizado nenhuma pasta."_cp});
}

bool CPF_CONJU(EntryContext& c) {
  // A CPF that VAL_CPF rejects is refused. An empty CPF passes, and it also turns the fetch off
  // and clears the values.
  if (!shown(util::VAL_CPF(c.vars().text("CPFCONJU"), false))) return false;
  if (trimmed(c, "CPFCONJU").empty()) {
    c.vars().set_text("I9_4", "N");
    zero_values(c);
  }
  return true;
}

bool BUSCA_CONJU(EntryContext& c) {
  const std::string answer = trimmed(c, "I9_4");
  // Only S or N is accepted, so a blank is refused too.
  if (answer != "S" && answer != "N")
    return refuse({u8"Digite (S)im ou N)ão caso deseje transportar automáticamente os"_cp,
                   "valores da declaração do conjuge. Lembre-se que só deve ser "_cp,
                   u8"respondido com S(sim) na declaração do conjuge contiver bens em comum."_cp});
  if (!INFO_CONJU(c)) return false;
  // Fetching or typing implies that the spouse filed, so I9_6 is forced to S.
  if (yes(c, "I9_4") || yes(c, "I9_5")) c.vars().set_text("I9_6", "S");
  return true;
}

bool PRENC_MANU(EntryContext& c) {
  if (!VE_LETRSN(c, "I9_5")) return false;
  // Typing warns that only the declaration holding the couple's common property may carry these
  // values, then marks the spouse as filed. N clears the values.
  if (yes(c, "I9_5")) {
    shell::AVISOSN({u8"Atenção! Somente deve-se lançar valores aqui se essa    "_cp,
                    u8"declaração for a que contiver os bens em comuns do casal."_cp,
                    u8"Isso feito errado é motivo para glosar uma declaração!   "_cp},
                   0);
    c.vars().set_text("I9_6", "S");
  } else if (trimmed(c, "I9_5") == "N") {
    zero_values(c);
  }
  return true;
}

FormDesc spouse_form() {
  // The fetch needs a CPF. Typing needs a CPF and no fetch. I9_6 is asked only when neither is
  // chosen, because either choice forces it to S.
  auto has_cpf = [](EntryContext& e) { return !trimmed(e, "CPFCONJU").empty(); };
  auto manual = [](EntryContext& e) { return yes(e, "I9_5"); };
  FormDesc f{.screen = kScreen};
  f.fields = {
      {.variable = "CPFCONJU", .row = 2, .col = 22, .picture = "@r 999.999.999-99", .check = CPF_CONJU},
      {.variable = "I9_4", .row = 3, .col = 22, .picture = "!", .check = BUSCA_CONJU, .enable = has_cpf},
      {.variable = "I9_5", .row = 3, .col = 34, .picture = "!", .check = PRENC_MANU,
       .enable = [has_cpf](EntryContext& e) { return has_cpf(e) && !yes(e, "I9_4"); }},
      {.variable = "I9_6", .row = 4, .col = 22, .picture = "!",
       .check = [](EntryContext& e) { return VE_LETRSN(e, "I9_6"); },
       .enable = [has_cpf](EntryContext& e) { return has_cpf(e) && !yes(e, "I9_4") && !yes(e, "I9_5"); }},
  };
  // The five values are typed at rows 6-10, only in manual mode, and each change recomputes the
  // result.
  int row = 6;
  for (const char* name : kValues)
    f.fields.push_back({.variable = name, .row = row++, .col = 26, .picture = "@Ez 999,999,999.99",
                        .check = SOMA_CONJ, .enable = manual});
  // The result is shown with the values; it is never entered.
  f.fields.push_back({.variable = "I9_2", .row = 12, .col = 26, .picture = "@E 999,999,999.99",
                      .enable = [](EntryContext&) { return false; }});
  return f;
}

void draw_spouse(EntryContext& c) {
  open_form_window(c, kScreen, kTop, kLeft, kBottom, kRight, u8"INFORMAÇÕES DO CONJUGE (Alt F3)"_cp);
  say_label(c, kScreen, 2, 2, u8"CPF do cônjuge"_cp);
  say_label(c, kScreen, 3, 2, "Busca");
  say_label(c, kScreen, 3, 27, "Manual");
  say_label(c, kScreen, 4, 2, u8"Entregou declaração?"_cp);
  const char* const labels[] = {"+Base de cálculo", "-Total de imposto pago", "Rend.Isent e N.Trib.",
                                "Rend.Trib Exclusiva", "Rend.PJ (Exig.Suspensa)"};
  // The labels go at rows 6-10, beside the fields, and are converted to code page 850 at run time.
  for (int i = 0; i < 5; ++i) say_label(c, kScreen, 6 + i, 2, util::utf8_to_cp850(labels[i]));
  say_label(c, kScreen, 12, 2, "Resultado");
}

}  // namespace

std::vector<std::string> spouse_search_folders(const std::string& data_folder, const std::string& remembered,
                                               const std::vector<std::string>& others) {
  std::vector<std::string> out;
  // Each entry is trimmed and its trailing slashes are dropped (a lone "/" is kept). For example,
  // "/d/" and "/d" give one entry "/d". Blanks are skipped, and the first occurrence fixes the
  // order.
  auto add = [&](const std::string& folder) {
    std::string f(util::trim(folder));
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  add(data_folder);
  add(remembered);
  for (const auto& f : others) add(f);
  return out;
}

void run_spouse_form(EntryContext& context) {
  draw_spouse(context);
  const FormDesc form = spouse_form();
  while (!context.leaving()) {
    int key = run_form(context, form);
    // Esc, Tab, Shift-Tab or the end of the screen closes the window. Any other key that ends
    // run_form reads the form again.
    if (key == k::kEsc || key == k::kTab || key == k::kShiftTab || screen_ended(context)) break;
  }
  close_form_window();
}

}  // namespace entry::screens
