// libFuzzer harness for the DBF table reader with its FPT/DBT memo file.
//
// Build (from the repository root):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/dbf_fuzz.cpp src/store/*.cpp src/util/*.cpp -o /tmp/dbf_fuzz
// Seeds (valid tables of every version with memos), then a run:
//   mkdir -p /tmp/dbf_corpus && DBF_FUZZ_SEEDS=/tmp/dbf_corpus /tmp/dbf_fuzz -runs=0
//   /tmp/dbf_fuzz /tmp/dbf_corpus -max_len=16384 -timeout=10 -max_total_time=600
//
// An input is the table's bytes, optionally followed by "\n--memo--\n" and the memo
// file's bytes. Every input must read cleanly or give StoreError. A crash input found and
// fixed goes to tests/store/regressions/dbf-<name>; damage_test.cpp replays every one
// through the same operations (dbf_fuzz_ops.h).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbf_fuzz_ops.h"
#include "store/table.h"

namespace {

const std::string& work_dir() {
  static std::string d = [] {
    std::string p = "/tmp/dbf_fuzz_" + std::to_string(::getpid());
    std::filesystem::create_directories(p);
    return p;
  }();
  return d;
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void write_seeds(const char* dir) {
  using store::FieldDesc;
  std::string base = work_dir() + "/seed";
  int n = 0;
  for (auto format : {store::TableFormat::kFoxPro, store::TableFormat::kDBase3}) {
    for (bool memo : {false, true}) {
      std::vector<FieldDesc> f = {{"CPF", 'C', 11, 0, 0}, {"V", 'N', 15, 2, 0}, {"D", 'D', 8, 0, 0},
                                  {"L", 'L', 1, 0, 0}};
      if (memo) f.push_back({"M", 'M', 10, 0, 0});
      store::Table::create(base + ".dbf", f, format, true);
      {
        store::Table t(base + ".dbf", store::OpenMode::kExclusive);
        for (int i = 0; i < 3; ++i) {
          t.append();
          t.put_text(0, "1234567890" + std::to_string(i));
          t.put_decimal(1, "-12.5");
          t.put_date(2, "20230531");
          t.put_logical(3, i % 2);
          if (memo) t.put_memo(4, std::string(70 * i, 'x'));
          if (i == 1) t.delete_record();
        }
      }
      std::ifstream d(base + ".dbf", std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(d)), {});
      if (memo) {
        std::string mp = base + (format == store::TableFormat::kFoxPro ? ".fpt" : ".dbt");
        std::ifstream m(mp, std::ios::binary);
        bytes += "\n--memo--\n" + std::string((std::istreambuf_iterator<char>(m)), {});
      }
      put(std::string(dir) + "/seed" + std::to_string(n++), bytes);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("DBF_FUZZ_SEEDS")) write_seeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dbf_fuzz::run_input(std::string(reinterpret_cast<const char*>(data), size), work_dir());
  return 0;
}
