#include "declaration/work_copies.h"

#include <filesystem>

#include "store/catalog.h"
#include "store/os_file.h"
#include "store/table.h"

namespace decl {
namespace fs = std::filesystem;

namespace {

store::CatalogEntry entry_of(int number) {
  const auto& s = store::catalog_settings();
  return store::catalog_entry(number, s.year, s.terminal);
}


store::CatalogEntry work_copy_of(int table) {
  return store::work_copy_entry(table, store::catalog_settings().terminal);
}

// Replacing a table's file briefly lets go of its exclusive open (a file server will not
// rename over an open file). So that no other terminal opens the table in that moment, and
// then works on the file that is being replaced, every exclusive open of a declaration
// table for loading or saving first takes the folder's gate: one lock byte of a file of
// its own, which no rewrite ever replaces.
class FolderGate {
 public:
  void take() {
    std::string path = (fs::path(store::catalog_settings().data_folder) / "DECLARA.LCK").string();
    bool exists = store::file_exists(path);
    file_ = store::OsFile(path, exists ? store::OsFile::Mode::kReadWrite : store::OsFile::Mode::kCreate);
    while (!file_.lock(0, 1, store::OsFile::LockKind::kExclusive)) {
      store::store_ui().status("Aguardando outro Terminal carregar dados...");
      store::store_ui().wait_half_second();
    }
    held_ = true;
  }
  void release() {
    if (!held_) return;
    file_.unlock(0, 1);
    file_.close();
    held_ = false;
  }

 private:
  store::OsFile file_;
  bool held_ = false;
};

FolderGate& gate() {
  static FolderGate g;
  return g;
}

}  // namespace

bool has_work_copy(int table) { return table >= 1 && table <= 21 && table != 13; }

std::string work_copy_path(int table) { return store::table_path(work_copy_of(table)); }
std::string shared_table_path(int table) { return store::table_path(entry_of(table)); }

std::string cpf_key(const std::string& cpf) {
  std::string key = cpf.substr(0, 11);
  key.resize(11, ' ');
  return key;
}

void remove_work_copy(int table) {
  store::close_slot(table + 20);
  fs::path dbf = work_copy_path(table);
  std::error_code ec;
  for (const char* ext : {".dbf", ".DBF", ".cdx", ".CDX", ".fpt", ".FPT"}) {
    fs::path p = dbf;
    p.replace_extension(ext);
    fs::remove(p, ec);
  }
}

bool open_work_copy(int table, const std::string& key) {
  store::set_scratch_folder(store::catalog_settings().work_folder);
  store::CatalogEntry description = work_copy_of(table);
  std::string path = store::table_path(description);
  // The index of a work copy is built anew at every opening.
  fs::path cdx = path;
  cdx.replace_extension(".cdx");
  store::close_slot(table + 20);
  std::error_code ec;
  fs::remove(store::resolve_path_nocase(cdx.string()), ec);
  if (!store::file_exists(store::resolve_path_nocase(path))) {
    try {
      store::CRIA(table, path);  // the declaration table's layout
    } catch (const store::StoreError& e) {
      store::store_ui().report(e);
      return false;
    }
  }
  std::string index_key = key.empty() ? description.indexes.front().key : key;
  if (!store::ABREARQ(table + 20, true, path, index_key)) return false;
  store::area(table + 20).set_hide_deleted(true);
  return true;
}

bool open_shared_table(int table, bool exclusive) {
  store::CatalogEntry description = entry_of(table);
  std::string keys[3], files[3];
  fs::path folder = fs::path(store::table_path(description)).parent_path();
  for (std::size_t i = 0; i < description.indexes.size() && i < 3; ++i) {
    keys[i] = description.indexes[i].key;
    files[i] = (folder / description.indexes[i].file).string();
  }
  if (exclusive) gate().take();
  bool ok = store::ABREARQ(kSharedTableSlot, exclusive, store::table_path(description), keys[0], keys[1], files[1],
                           keys[2], files[2]);
  if (!ok) gate().release();
  return ok;
}

void close_shared_table() {
  store::close_slot(kSharedTableSlot);
  gate().release();
}

void append_copy_of(const store::Table& from, store::Table& to) {
  if (!to.append()) throw store::StoreError(to.path(), "cannot append: the table is locked by another process");
  const auto& fields = from.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    int f = static_cast<int>(i);
    if (fields[i].type == 'M') to.put_memo(f, from.get_memo(f));
    else to.put_raw(f, from.record().raw(i));
  }
}

}  // namespace decl
