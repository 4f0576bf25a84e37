#pragma once
// A small office on disk for the declaration tests: a base folder, a data folder with
// the declaration tables, and a work folder per terminal; taxpayers with rows in several
// tables, written through the catalogue as the program writes them.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "declaration/declaration.h"
#include "declaration/session_context.h"
#include "scratch_folder.h"
#include "store/catalog.h"
#include "store/table.h"

namespace decl_test {

// Messages are kept; lock waits are short real sleeps so that other processes can go on.
class QuietUi : public store::StoreUi {
 public:
  std::vector<std::string> statuses, errors;
  bool answer = true;
  void status(const std::string& text, bool) override { statuses.push_back(text); }
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>& lines, const std::string&) override {
    errors.insert(errors.end(), lines.begin(), lines.end());
  }
  void error(const std::vector<std::string>& lines, const std::string&) override {
    errors.insert(errors.end(), lines.begin(), lines.end());
  }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return answer; }
  bool esc_pressed() override { return false; }
  void wait_half_second() override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
};

// Tables the test fills for each taxpayer, with the number of rows.
inline const std::vector<std::pair<int, int>>& rows_per_table() {
  static const std::vector<std::pair<int, int>> kRows{{2, 3}, {3, 2}, {4, 4}, {5, 2}, {6, 5}, {12, 1}, {14, 1}};
  return kRows;
}

inline void use_office(const std::string& root, const std::string& terminal) {
  namespace fs = std::filesystem;
  auto& s = store::catalog_settings();
  s.base_folder = root + "/base";
  s.data_folder = root + "/data";
  s.work_folder = root + "/work" + terminal;
  s.terminal = terminal;
  s.year = "23";
  for (const std::string& f : {s.base_folder, s.data_folder, s.work_folder}) fs::create_directories(f);
}

inline std::string cpf_of(int n) {
  std::string s = std::to_string(10000000000LL + n);
  return s.substr(0, 11);
}

// One signature per undeleted record of the shared table whose CPF is `cpf`, in record
// order: the values of the first fields the test writes.
inline std::vector<std::string> rows_of(int table, const std::string& cpf) {
  auto& s = store::catalog_settings();
  store::Table t(store::resolve_path_nocase(store::table_path(store::catalog_entry(table, s.year, s.terminal))),
                 store::OpenMode::kReadOnly);
  std::vector<std::string> out;
  int cpf_field = t.field_index("CPF");
  for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
    t.go_to(r);
    if (t.deleted() || t.get_text(cpf_field) != cpf) continue;
    std::string sig;
    for (std::size_t f = 0; f < t.fields().size() && f < 4; ++f) sig += t.record().raw(f);
    out.push_back(sig);
  }
  return out;
}

// Appends a taxpayer: register entry, main record and rows in the tables above, each row
// marked with `mark` so that versions can be told apart.
inline void add_taxpayer(const std::string& cpf, const std::string& name, const std::string& mark = "A") {
  for (int table : {9, 1}) {
    if (!store::ABERTURA(table, true)) throw std::runtime_error("cannot open table " + std::to_string(table));
    store::Table& t = store::area(table);
    t.append();
    t.put_text("CPF", cpf);
    if (t.field_index("NOMECONTR") >= 0) t.put_text("NOMECONTR", name);
    t.commit();
    store::close_slot(table);
  }
  for (auto [table, count] : rows_per_table()) {
    if (!store::ABERTURA(table, true)) throw std::runtime_error("cannot open table " + std::to_string(table));
    store::Table& t = store::area(table);
    for (int i = 1; i <= count; ++i) {
      t.append();
      t.put_text("CPF", cpf);
      // The second field tells the row and the version apart where it is a text.
      const store::FieldDesc& second = t.fields()[1];
      if (second.type == 'C') t.put_text(1, mark + "-" + std::to_string(i));
      else if (second.type == 'N') t.put_number(1, i);
    }
    t.commit();
    store::close_slot(table);
  }
}

struct ScratchOffice {
  std::string root = test_support::make_scratch_folder("rendax_decl_");
  ~ScratchOffice() { test_support::remove_scratch_folder(root); }
};

inline decl::SessionContext context(const std::string& terminal, int command = 11) {
  decl::SessionContext c;
  c.terminal = terminal;
  c.user = "TESTE";
  c.command = command;
  c.today = [] { return std::string("20230410"); };
  return c;
}

}  // namespace decl_test
