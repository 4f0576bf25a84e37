/*
 * Reads a taxpayer's declaration straight from a folder's shared tables, opened read-only.
 * SharedTableRows caches one Table per table number and finds the taxpayer's record numbers. It
 * uses a CPF seek when the catalogue's index file exists and reads the whole table otherwise, then
 * visits the rows in record order. read_only_load takes the first undeleted row of tables 9, 1 and
 * 12 into the variables.
 */
#include "declaration/read_only_load.h"

#include <algorithm>
#include <filesystem>

#include "store/layouts.h"
#include "store/os_file.h"
#include "store/table.h"

namespace decl {
namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const Text kCPF{"CPF"};

}  // namespace

SharedTableRows::SharedTableRows(std::string folder, std::string year)
    : folder_(std::move(folder)), year_(std::move(year)) {}

SharedTableRows::~SharedTableRows() = default;

store::Table* SharedTableRows::open(int table) {
  auto it = tables_.find(table);
  if (it != tables_.end()) return it->second.get();
  store::CatalogEntry description = store::catalog_entry(table, year_, "00");
  std::filesystem::path dbf = std::filesystem::path(folder_) / (description.file + ".dbf");
  std::unique_ptr<store::Table> t;
  if (store::file_exists(store::resolve_path_nocase(dbf.string()))) {
    t = std::make_unique<store::Table>(dbf.string(), store::OpenMode::kReadOnly);
    std::string cdx = description.indexes.empty() ? std::string()
                      : store::resolve_path_nocase(
                            (std::filesystem::path(folder_) / (description.indexes.front().file + ".cdx")).string());
    if (!cdx.empty() && store::file_exists(cdx)) {
      t->attach_index(cdx);
      t->set_order(1);
    }
  }
  // A missing .dbf stores a null pointer, so later calls return null without looking again until
  // close().
  return (tables_[table] = std::move(t)).get();
}

// The record numbers of the taxpayer's rows, in stored order. The main index of every
// declaration table starts with the CPF; a table whose index is missing is read through.
std::vector<std::uint32_t> SharedTableRows::rows_of(store::Table& t) {
  std::vector<std::uint32_t> out;
  int cpf_field = t.field_index("CPF");
  if (cpf_field < 0 || cpf_.empty()) return out;
  auto same = [&] { return trimmed(t.get_text(cpf_field)) == cpf_; };
  if (t.order() > 0) {
    std::string key = cpf_;
    // The key is padded with blanks to 11 characters for the seek, while stored values are trimmed
    // before being compared with cpf_.
    if (key.size() < 11) key.resize(11, ' ');
    if (t.seek(key)) {
      for (; !t.eof() && same(); t.skip()) out.push_back(t.recno());
    }
  } else {
    for (t.go_top(); !t.eof(); t.skip())
      if (same()) out.push_back(t.recno());
  }
  // Sorting gives record order whether the rows came from the index or from a full read.
  std::sort(out.begin(), out.end());
  return out;
}

void SharedTableRows::for_each_row(int table, const std::function<void(const store::Table&)>& visit) {
  store::Table* t = open(table);
  if (t == nullptr) return;
  for (std::uint32_t recno : rows_of(*t)) {
    t->go_to(recno);
    if (!t->deleted()) visit(*t);
  }
}

std::vector<std::string> SharedTableRows::register_cpfs() {
  std::vector<std::string> out;
  store::Table* t = open(9);
  if (t == nullptr) return out;
  int cpf_field = t->field_index("CPF");
  for (t->go_top(); !t->eof(); t->skip()) {
    if (t->deleted()) continue;
    std::string cpf = trimmed(t->get_text(cpf_field));
    // Only adjacent repeats are dropped here, which is enough in index order; an unindexed table
    // is sorted and deduplicated afterwards.
    if (!cpf.empty() && (out.empty() || out.back() != cpf)) out.push_back(cpf);
  }
  if (t->order() == 0) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  return out;
}

bool read_only_load(Declaration& d, SharedTableRows& tables, const std::string& cpf) {
  d.vars.clear_all();
  tables.set_cpf(cpf);
  bool found = false;
  for (int table : {9, 1, 12}) {
    bool first = true;
    tables.for_each_row(table, [&](const store::Table& t) {
      // Only the first undeleted row of each table is loaded.
      if (!first) return;
      first = false;
      d.vars.load_from(t);
      if (table == 9) found = true;
    });
  }
  // The CPF is set last, so the value passed in wins over whatever the loaded fields held; found
  // reflects the register alone.
  d.vars.set(kCPF, cpf);
  return found;
}

}  // namespace decl
