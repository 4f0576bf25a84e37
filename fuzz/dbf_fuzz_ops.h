#pragma once
// What the DBF fuzz harness does with one input, shared with the regression test that
// replays every saved input: read everything shared, then write over it exclusively
// (delete, append with memos, pack) and read it all again. Every input reads cleanly or
// gives StoreError.
#include <filesystem>
#include <fstream>
#include <string>

#include "store/table.h"

namespace dbf_fuzz {

inline void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void read_all(store::Table& t) {
  for (t.go_top(); !t.eof(); t.skip()) {
    for (std::size_t i = 0; i < t.fields().size(); ++i) {
      int f = static_cast<int>(i);
      switch (t.fields()[i].type) {
        case 'M': t.get_memo(f); break;
        case 'N': case 'F': case 'I': case 'Y': case 'B': t.get_decimal(f); t.get_number(f); break;
        case 'D': t.get_date(f); break;
        case 'L': t.get_logical(f); break;
        default: t.get_text(f);
      }
    }
  }
  t.go_bottom();
  t.skip(-3);
}

// An input is the table's bytes, optionally followed by "\n--memo--\n" and the memo
// file's bytes; `dir` is a scratch folder of the caller.
inline void run_input(const std::string& bytes, const std::string& dir) {
  const std::string marker = "\n--memo--\n";
  auto cut = bytes.find(marker);
  std::string dbf = bytes.substr(0, cut);
  std::string memo = cut == std::string::npos ? std::string() : bytes.substr(cut + marker.size());
  put(dir + "/t.dbf", dbf);
  std::filesystem::remove(dir + "/t.fpt");
  std::filesystem::remove(dir + "/t.dbt");
  if (cut != std::string::npos) {
    put(dir + "/t.fpt", memo);
    put(dir + "/t.dbt", memo);
  }
  try {
    store::Table t(dir + "/t.dbf", store::OpenMode::kShared);
    read_all(t);
  } catch (const store::StoreError&) {
  }
  try {
    store::Table t(dir + "/t.dbf", store::OpenMode::kExclusive);
    t.go_top();
    if (!t.eof()) t.delete_record();
    t.append();
    for (std::size_t i = 0; i < t.fields().size(); ++i) {
      if (t.fields()[i].type == 'M') t.put_memo(static_cast<int>(i), "fuzz");
    }
    t.pack();
    read_all(t);
  } catch (const store::StoreError&) {
  }
}

}  // namespace dbf_fuzz
