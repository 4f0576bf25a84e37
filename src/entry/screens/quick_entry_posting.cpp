/*
 * Quick entries live per client in a shared table. take_quick_entries copies the client's rows
 * into a freshly created work table, the entry screens add and edit rows there, and
 * give_back_quick_entries replaces the client's shared rows with the work rows. post_quick_entries
 * walks the work rows not yet marked LANCADO and finds each one's account in the plan. post_one
 * then routes the value by the account's page and line into the income table, the payments table
 * or a declaration variable. Every table write follows the same order: select the slot, ADD_REC or
 * REC_LOCK, set the fields, then release.
 */
#include "entry/screens/quick_entry_posting.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "declaration/row_source.h"
#include "declaration/work_copies.h"
#include "store/catalog.h"
#include "store/table.h"
#include "tax/annual.h"
#include "tax/income_totals.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/text.h"

namespace entry::screens {
namespace {

using util::Decimal;

// Slot numbers of the income, people and payments tables.
constexpr int kIncome = 22, kPeople = 23, kPayments = 26;

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// CPFs and CNPJs are compared only after TIRA_PONTO and trimming.
std::string digits(const std::string& s) { return trimmed(util::TIRA_PONTO(s)); }

Decimal number(const store::Table& t, const std::string& field) { return Decimal::from_field(t.get_decimal(field)); }

// The slot is opened by number only when it is empty. The result is null when opening fails.
store::Table* open_slot(int n) {
  if (store::slot(n) == nullptr && !store::ABERTURA(n)) return nullptr;
  return store::slot(n);
}

// Adds to a money field of the record the table stands on (under its lock).
void add_to(store::Table& t, const std::string& field, Decimal value) {
  // The caller must already hold the record, through REC_LOCK or ADD_REC. For example, a field
  // holding 10.50 plus 2.25 stores 12.75.
  t.put_decimal(field, (number(t, field) + value).fixed(2));
}

// The exempt and exclusive lines that go to a new company-income row, by page and line.
const std::map<std::pair<int, int>, const char*>& new_row_columns() {
  // Pages 3 and 4 lines that start a new income row map to the column receiving the value. A
  // (page, line) pair absent here leaves the entry skipped.
  static const std::map<std::pair<int, int>, const char*> columns{
      {{3, 1}, "I1_29"},  {{3, 3}, "I1_30"},  {{3, 5}, "I1_15"},  {{3, 6}, "I1_17"},  {{3, 7}, "I1_18"},
      {{3, 8}, "I1_37"},  {{3, 9}, "I1_16"},  {{3, 10}, "I1_23"}, {{3, 12}, "I1_31"}, {{3, 13}, "I1_13"},
      {{3, 14}, "I1_14"}, {{3, 15}, "I1_24"}, {{3, 16}, "I1_25"}, {{3, 17}, "I1_26"}, {{3, 18}, "I1_27"},
      {{3, 19}, "I1_28"}, {{3, 24}, "I1_9"},  {{4, 4}, "I1_38"},  {{4, 8}, "I1_32"},  {{4, 9}, "I1_33"},
      {{4, 10}, "I1_34"}};
  return columns;
}

const char* company_field(int line) {
  switch (line) {
    case 4: return "I1_4";
    case 5: return "I1_5";
    case 6: return "I1_6";
    case 7: return "I1_7";
    case 8: return "I1_39";
    case 9: return "I1_19";
    case 10: return "I1_20";
    default: return nullptr;
  }
}

// The dependant's number (NRODEPEN) of a CPF among the dependants, 0 when absent.
int dependant_number(const std::string& cpf) {
  // Rows with CODIDEPEN of 98 or more are not dependants and are passed over. The first matching
  // row wins, and an unopenable table gives 0.
  store::Table* t = open_slot(kPeople);
  if (t == nullptr) return 0;
  for (t->go_top(); !t->eof(); t->skip())
    if (!t->deleted() && number(*t, "CODIDEPEN") < 98 && digits(t->get_text("CPFDEPEN")) == cpf)
      return static_cast<int>(number(*t, "NRODEPEN").to_int());
  return 0;
}

// A new row of the income table with the client's CPF and the keys of the list it joins.
bool append_income_row(const decl::Declaration& d, store::Table& t, const std::string& kind,
                       const std::string& dependant_cpf) {
  // The income slot must be selected so that ADD_REC appends to it. The new record is current on
  // t.
  store::select(kIncome);
  if (!store::ADD_REC(5)) return false;
  t.put_text("CPF", d.cpf());
  t.put_text("I1_1", kind);
  // I1_11 is "S" for the client's own row and "N" when a dependant's CPF is given.
  t.put_text("I1_11", dependant_cpf.empty() ? "S" : "N");
  t.put_text("I1_8", dependant_cpf);
  return true;
}

// Every write path ends here, with commit and then the unlock of the current record.
void release(store::Table& t) {
  t.commit();
  t.unlock_record(t.recno());
}

// kMarkedPosted sets LANCADO without adding to the posted count. kSkipped leaves the entry pending
// for the next run.
enum class Outcome { kPosted, kSkipped, kMarkedPosted };

Outcome post_one(decl::Declaration& d, const Account& a, const QuickEntry& e,
                 std::vector<std::vector<std::string>>& messages) {
  const std::string dependant = digits(e.dependant_cpf);
  // A month of 0 means the first month, and both months are kept within 1 to 12. For example, 0
  // and 0 become 1 to 1, 3 and 13 become 3 to 12, and a final month of 2 with a first month of 5
  // becomes 5 to 5.
  const int first = std::clamp(e.first_month == 0 ? 1 : e.first_month, 1, 12);
  const int last = std::clamp(e.last_month == 0 ? first : e.last_month, first, 12);
  // Page 1 only adds to an existing row of kind "J" ("D" when a dependant is given) with the same
  // document and, for "D", the same dependant. With no such row, a message is added and the entry
  // stays pending.
  if (a.page == 1) {
    const char* field = company_field(a.line);
    store::Table* t = open_slot(kIncome);
    if (field == nullptr || t == nullptr) return Outcome::kSkipped;
    const std::string kind = dependant.empty() ? "J" : "D";
    for (t->go_top(); !t->eof(); t->skip()) {
      if (t->deleted() || trimmed(t->get_text("I1_1")) != kind || digits(t->get_text("I1_3")) != digits(e.document))
        continue;
      if (!dependant.empty() && digits(t->get_text("I1_8")) != dependant) continue;
      store::select(kIncome);
      if (!store::REC_LOCK(5)) return Outcome::kSkipped;
      add_to(*t, field, e.value);
      release(*t);
      return Outcome::kPosted;
    }
    messages.push_back({u8"O Lançamento código "_cp + e.code + " precisa ter Fonte Pagadora c/ mesmo CNPJ"});
    return Outcome::kSkipped;
  }
  if (a.page == 2) {
    static const char* const kKinds[] = {"", "F", "E", "L", "P", "I"};
    if (a.line < 1 || a.line > 5) return Outcome::kSkipped;
    const std::string kind = kKinds[a.line];
    const std::string name = a.line == 4 ? "Carne do INSS" : a.line == 5 ? "Receita Federal" : trimmed(e.source_name);
    const std::string person = a.asks_cpf ? dependant : "";
    store::Table* t = open_slot(kIncome);
    if (t == nullptr) return Outcome::kSkipped;
    bool found = false;
    // A row matches on kind, name and person. An existing match is locked, and otherwise a new row
    // is appended with the name and any document.
    for (t->go_top(); !t->eof(); t->skip())
      if (!t->deleted() && trimmed(t->get_text("I1_1")) == kind && trimmed(t->get_text("I1_2")) == name &&
          digits(t->get_text("I1_8")) == person) {
        found = true;
        break;
      }
    if (found) {
      store::select(kIncome);
      if (!store::REC_LOCK(5)) return Outcome::kSkipped;
    } else {
      if (!append_income_row(d, *t, kind, person)) return Outcome::kSkipped;
      t->put_text("I1_2", name);
      if (!trimmed(e.document).empty()) t->put_text("I1_3", e.document);
    }
    Decimal total;
    // Each of the twelve columns I1_4 + two_digits(m) is summed, not only the posted ones, so
    // earlier amounts stay in the total. For example, 100 for months 3 to 5 on a new row gives 300
    // in I1_4.
    for (int m = 1; m <= 12; ++m) {
      if (m >= first && m <= last) add_to(*t, "I1_4" + util::two_digits(m), e.value);
      total += number(*t, "I1_4" + util::two_digits(m));
    }
    t->put_decimal("I1_4", total.fixed(2));
    release(*t);
    return Outcome::kPosted;
  }
  // These lines add straight onto the declaration variable I3_ + two_digits(line), with no table
  // row.
  if (a.page == 3 && (a.line == 2 || a.line == 21 || a.line == 22 || a.line == 23)) {
    const std::string line = "I3_" + util::two_digits(a.line);
    d.vars.set_number(line, d.vars.number(line) + e.value);
    return Outcome::kPosted;
  }
  if (a.page == 3 && a.line == 4) {
    static const std::map<std::string, const char*> kParts{
        {"5041", "I3_04GCPV"}, {"5042", "I3_04UNIC"}, {"5043", "I3_04REDU"}, {"5044", "I3_04EXTR"}};
    auto it = kParts.find(trimmed(e.code));
    if (it == kParts.end()) return Outcome::kSkipped;
    d.vars.set_number(it->second, d.vars.number(it->second) + e.value);
    return Outcome::kPosted;
  }
  if (a.page == 3 || a.page == 4) {
    auto it = new_row_columns().find({a.page, a.line});
    store::Table* t = open_slot(kIncome);
    if (it == new_row_columns().end() || t == nullptr) return Outcome::kSkipped;
    if (!append_income_row(d, *t, dependant.empty() ? "J" : "D", dependant)) return Outcome::kSkipped;
    t->put_text("I1_2", e.source_name);
    t->put_text("I1_3", e.document);
    t->put_decimal(it->second, e.value.fixed(2));
    if ((a.page == 3 && a.line == 24) || (a.page == 4 && a.line == 10)) t->put_text("I1_35", e.description);
    release(*t);
    return Outcome::kPosted;
  }
  if (a.page == 6) {
    int person = 0;
    if (!dependant.empty()) {
      person = dependant_number(dependant);
      if (person == 0 && a.line < 37) {
        messages.push_back({"Lancamento para dependente nao existente",
                            u8"O lancamento indicou CPF de dependente não existente"_cp});
        return Outcome::kMarkedPosted;
      }
    }
    store::Table* t = open_slot(kPayments);
    if (t == nullptr) return Outcome::kSkipped;
    store::select(kPayments);
    if (!store::ADD_REC(5)) return Outcome::kSkipped;
    t->put_text("CPF", d.cpf());
    t->put_text("I6_1", e.source_name);
    if (a.line != 50) t->put_text("I6_2", e.document);
    t->put_decimal("I6_3", std::to_string(a.line));
    t->put_decimal("I6_6", std::to_string(person));
    // Without months, the whole value goes to I6_4. With months, each month in range gets the full
    // value and I6_4 gets the sum; for example, 200 over months 2 to 4 stores 600.
    if (e.first_month == 0) {
      t->put_decimal("I6_4", e.value.fixed(2));
    } else {
      Decimal total;
      for (int m = first; m <= last; ++m) {
        t->put_decimal("I6_4" + util::two_digits(m), e.value.fixed(2));
        total += e.value;
      }
      t->put_decimal("I6_4", total.fixed(2));
    }
    release(*t);
    return Outcome::kPosted;
  }
  if (a.page == 13 && (a.line == 31 || a.line == 32)) {
    const std::string line = "I13_" + util::two_digits(a.line);
    d.vars.set_number(line, d.vars.number(line) + e.value);
    return Outcome::kPosted;
  }
  // Any other page or line is skipped and stays pending.
  return Outcome::kSkipped;
}

// Only the code is trimmed; the other texts keep their padding, and post_one trims or applies
// digits where it compares them.
QuickEntry entry_of(const store::Table& t) {
  QuickEntry e;
  e.code = trimmed(t.get_text("CDCONTA"));
  e.source_name = t.get_text("DESCONTA");
  e.value = number(t, "VALODESP");
  e.document = t.get_text("NROCGCCPF");
  e.first_month = static_cast<int>(number(t, "MESINI").to_int());
  e.last_month = static_cast<int>(number(t, "MESFIM").to_int());
  e.dependant_cpf = t.get_text("CPFDEPEN");
  e.description = t.get_text("DESCRI");
  return e;
}

// Table number used both to create the work table and to open the shared table.
constexpr int kQuickEntryTable = 13;

// The record `from` stands on into the record `to` stands on, field by field.
void copy_fields(const store::Table& from, store::Table& to) {
  // Only fields present in both tables are copied, each through the accessor for its type: N as
  // decimal, L as logical and any other as text.
  for (const auto& f : from.fields()) {
    if (to.field_index(f.name) < 0) continue;
    switch (f.type) {
      case 'N': to.put_decimal(f.name, from.get_decimal(f.name)); break;
      case 'L': to.put_logical(f.name, from.get_logical(f.name)); break;
      default: to.put_text(f.name, from.get_text(f.name));
    }
  }
}

}  // namespace

// The work table "TMP_13" + terminal in the work folder, made anew in its slot.
bool open_quick_entry_work_table() {
  // Any earlier .dbf and .cdx files for this terminal are removed, and removal errors are ignored
  // through ec. The table is then created anew by CRIA and opened indexed on CDCONTA, with deleted
  // records hidden. False is returned when creation or opening fails; a creation failure is
  // reported.
  const auto& s = store::catalog_settings();
  const std::string path = s.work_folder + "/TMP_13" + s.terminal + ".dbf";
  store::close_slot(kQuickEntryCopy);
  std::error_code ec;
  for (const char* ext : {".dbf", ".cdx"}) {
    std::filesystem::path file = path;
    std::filesystem::remove(file.replace_extension(ext), ec);
  }
  try {
    store::CRIA(kQuickEntryTable, path);
  } catch (const store::StoreError& e) {
    store::store_ui().report(e);
    return false;
  }
  if (!store::ABREARQ(kQuickEntryCopy, true, path, "CDCONTA")) return false;
  store::area(kQuickEntryCopy).set_hide_deleted(true);
  return true;
}

bool take_quick_entries(const std::string& cpf) {
  if (!open_quick_entry_work_table()) return false;
  if (!decl::open_shared_table(kQuickEntryTable, false)) return false;
  store::Table& shared = store::area(decl::kSharedTableSlot);
  store::Table& work = store::area(kQuickEntryCopy);
  for (std::uint32_t r = 1; r <= shared.record_count(); ++r) {
    shared.go_to(r);
    // Only undeleted shared rows whose CPF equals cpf_key(cpf) are copied. A failed ADD_REC stops
    // the copy, but the take still returns true.
    if (shared.deleted() || shared.get_text("CPF") != decl::cpf_key(cpf)) continue;
    store::select(kQuickEntryCopy);
    if (!store::ADD_REC(5)) break;
    copy_fields(shared, work);
    release(work);
  }
  decl::close_shared_table();
  return true;
}

bool give_back_quick_entries(const std::string& cpf) {
  store::Table* work = store::slot(kQuickEntryCopy);
  if (work == nullptr) return false;
  if (!decl::open_shared_table(kQuickEntryTable, false)) return false;
  store::Table& shared = store::area(decl::kSharedTableSlot);
  store::select(decl::kSharedTableSlot);
  // The client's old shared rows are deleted first, so the appended work rows do not duplicate
  // them. A row whose lock fails is left in place.
  for (std::uint32_t r = 1; r <= shared.record_count(); ++r) {
    shared.go_to(r);
    if (shared.deleted() || shared.get_text("CPF") != decl::cpf_key(cpf)) continue;
    if (!store::REC_LOCK(5)) continue;
    shared.delete_record();
    release(shared);
  }
  for (std::uint32_t r = 1; r <= work->record_count(); ++r) {
    work->go_to(r);
    if (work->deleted()) continue;
    store::select(decl::kSharedTableSlot);
    if (!store::ADD_REC(5)) break;
    copy_fields(*work, shared);
    // Each appended row gets the CPF text as passed, after copy_fields has set the rest.
    shared.put_text("CPF", cpf);
    release(shared);
  }
  decl::close_shared_table();
  return true;
}

std::optional<Account> find_account(const std::string& code) {
  store::Table* t = open_slot(kAccountPlan);
  if (t == nullptr) return std::nullopt;
  const std::string wanted = trimmed(code);
  // The first undeleted plan row whose trimmed code matches is used. Each flag is true only for an
  // exact "S".
  for (t->go_top(); !t->eof(); t->skip()) {
    if (t->deleted() || trimmed(t->get_text("CDCONTA")) != wanted) continue;
    Account a;
    a.code = wanted;
    a.description = trimmed(t->get_text("DESCONTA"));
    a.detailed = t->get_text("CDSTATUS") == "S";
    a.page = static_cast<int>(number(*t, "PAGINA").to_int());
    a.line = static_cast<int>(number(*t, "LINHA").to_int());
    a.asks_cpf = t->get_text("TEMCPF") == "S";
    a.asks_cnpj = t->get_text("TEMCGC") == "S";
    a.asks_months = t->get_text("LIVROCX") == "S";
    a.asks_source_name = t->get_text("TEMDESCR") == "S";
    a.asks_description = t->get_text("TEMOBSV") == "S";
    return a;
  }
  return std::nullopt;
}

// The first missing item is named; an empty result means the entry is complete. Page 2 accounts
// never require the document.
std::string missing_in_entry(const Account& a, const QuickEntry& e) {
  if (a.asks_source_name && trimmed(e.source_name).empty()) return "Falta preencher o Nome da fonte";
  if (e.value.is_zero()) return "Falta preencher o valor";
  if ((a.asks_cpf || a.asks_cnpj) && a.page != 2 && trimmed(e.document).empty()) return "Falta preencher o CNPJ ou CPF";
  if (a.asks_months && e.first_month == 0) return u8"Falta preencher o mês de lançamento"_cp;
  if (a.asks_description && trimmed(e.description).empty()) return u8"Falta preencher a Descrição do Outros"_cp;
  return "";
}

bool store_quick_entry(const decl::Declaration& d, const QuickEntry& e) {
  store::Table* t = open_slot(kQuickEntryCopy);
  if (t == nullptr) return false;
  store::select(kQuickEntryCopy);
  // The new record goes into the work copy with LANCADO false, so the next posting picks it up.
  if (!store::ADD_REC(5)) return false;
  t->put_text("CPF", d.cpf());
  t->put_text("CDCONTA", e.code);
  t->put_text("DESCONTA", e.source_name);
  t->put_decimal("VALODESP", e.value.fixed(2));
  t->put_text("NROCGCCPF", e.document);
  t->put_decimal("MESINI", std::to_string(e.first_month));
  t->put_decimal("MESFIM", std::to_string(e.last_month));
  t->put_text("CPFDEPEN", e.dependant_cpf);
  t->put_text("DESCRI", e.description);
  t->put_logical("LANCADO", false);
  release(*t);
  return true;
}

PostingReport post_quick_entries(decl::Declaration& d) {
  PostingReport report;
  store::Table* list = open_slot(kQuickEntryCopy);
  if (list == nullptr) return report;
  std::vector<std::uint32_t> pending;
  // Record numbers are collected before posting, and each one is revisited with go_to.
  for (list->go_top(); !list->eof(); list->skip())
    if (!list->deleted() && !list->get_logical("LANCADO")) pending.push_back(list->recno());
  for (std::uint32_t recno : pending) {
    list->go_to(recno);
    const QuickEntry e = entry_of(*list);
    std::optional<Account> a = find_account(e.code);
    // Entries whose account is missing or only a title are left pending.
    if (!a || !a->detailed) continue;
    const Outcome outcome = post_one(d, *a, e, report.messages);
    if (outcome == Outcome::kSkipped) continue;
    // The list is positioned on this entry's record again before the lock, so LANCADO is written
    // to the right row.
    list->go_to(recno);
    store::select(kQuickEntryCopy);
    if (!store::REC_LOCK(5)) continue;
    list->put_logical("LANCADO", true);
    release(*list);
    if (outcome == Outcome::kPosted) ++report.posted;
  }
  // The income totals, the capital gains exempt line and SOMA_TRIBENAO are recomputed after every
  // posting run, even when nothing was posted.
  decl::WorkCopyRows rows;
  tax::FI1_T(d, rows);
  tax::capital_gains_exempt_line(d.vars);
  tax::SOMA_TRIBENAO(d.vars);
  return report;
}

std::string posting_summary(int posted) {
  // One gives "Feito 1 lancamento"; any other count, including 0, gives the plural form, such as
  // "Feitos 3 lancamentos".
  return posted == 1 ? "Feito 1 lancamento" : "Feitos " + std::to_string(posted) + " lancamentos";
}

}  // namespace entry::screens
