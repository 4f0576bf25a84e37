// Batch recomputation figures: a data folder of 5,000 taxpayers (register entry, main record,
// monthly record, two people, four payments and two income rows each) recomputed by the
// real command (`rendax2023 --recompute=DIR`, output discarded) and, per declaration, by the
// library the command calls. Run from a Release build:
//   recompute_bench [--benchmark_filter=.]
// Files go to $RENDAX_BENCH_DIR (default: the temporary folder).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "declaration/read_only_load.h"
#include "store/catalog.h"
#include "store/table.h"
#include "tax/annual.h"

namespace {

constexpr int kTaxpayers = 5000;

std::string cpf_of(int i) {
  std::string digits = std::to_string(10000000000LL + i * 7919LL);
  return digits.substr(digits.size() - 11);
}

std::string money(long cents) { return std::to_string(cents / 100) + "." + std::to_string(100 + cents % 100).substr(1); }

void add(store::Table& t, const std::vector<std::pair<const char*, std::string>>& fields) {
  t.append();
  for (const auto& [name, value] : fields) {
    char type = t.fields()[static_cast<std::size_t>(t.field_index(name))].type;
    if (type == 'N') t.put_decimal(name, value);
    else if (type == 'D') t.put_date(name, value);
    else t.put_text(name, value);
  }
}

// The folder is made once per run: tables opened exclusively through the catalogue (which
// creates them with their indexes), rows appended without locks.
const std::string& folder() {
  static const std::string* dir = [] {
    const char* base = std::getenv("RENDAX_BENCH_DIR");
    auto* d = new std::string((base ? std::string(base) : std::filesystem::temp_directory_path().string()) +
                              "/rendax_recompute_" + std::to_string(::getpid()));
    std::filesystem::create_directories(*d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder(), ec);
    });
    auto& s = store::catalog_settings();
    s.data_folder = s.base_folder = s.work_folder = *d;
    for (int n : {1, 2, 3, 6, 9, 12}) store::ABERTURA(n, true);
    for (int i = 0; i < kTaxpayers; ++i) {
      std::string cpf = cpf_of(i);
      long income = 1500000 + (i * 7349L) % 25000000;  // 15,000.00 to 265,000.00
      add(store::area(9), {{"CPF", cpf}, {"NOMECONTR", "CONTRIBUINTE " + std::to_string(i)},
                           {"USAPADRAO", i % 3 == 0 ? "N" : "S"}});
      add(store::area(1), {{"CPF", cpf}, {"I13_01", money(income)}, {"I13_27", money(income / 9)},
                           {"I13_49", money(i % 10 == 0 ? 1000000 : 0)}, {"IR_EXTER", money(i % 10 == 0 ? 150000 : 0)},
                           {"QTD_QUOTA", std::to_string(i % 9)}});
      add(store::area(12), {{"CPF", cpf}});
      for (int p = 1; p <= 2; ++p)
        add(store::area(3), {{"CPF", cpf}, {"NRODEPEN", std::to_string(p)}, {"CODIDEPEN", p == 1 ? "11" : "21"}});
      const int codes[] = {1, 10, 36, 41};
      for (int code : codes)
        add(store::area(6), {{"CPF", cpf}, {"I6_3", std::to_string(code)}, {"I6_6", code == 1 ? "1" : "0"},
                             {"I6_4", money(100000 + (i * 131L * code) % 900000)}});
      for (const char* kind : {"J", "J"}) add(store::area(2), {{"CPF", cpf}, {"I1_1", kind}, {"I1_6", money(income / 11)}});
    }
    store::close_all_slots();
    return d;
  }();
  return *dir;
}

void RecomputeCommand5000(benchmark::State& state) {
  std::string command = std::string(RENDAX_APP_PATH) + " --recompute=" + folder() + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the command failed");
  state.SetItemsProcessed(state.iterations() * kTaxpayers);
}
BENCHMARK(RecomputeCommand5000)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

void LoadAndComputeOne(benchmark::State& state) {
  decl::SharedTableRows tables(folder(), "23");
  decl::Declaration d;
  int i = 0;
  for (auto _ : state) {
    decl::read_only_load(d, tables, cpf_of(i++ % kTaxpayers));
    benchmark::DoNotOptimize(tax::whole_computation(d, tables, {"20230401"}));
  }
}
BENCHMARK(LoadAndComputeOne)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
