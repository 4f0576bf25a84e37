// Loading and saving one declaration in a data folder of 5,000 taxpayers with a realistic
// mix of rows, beside the time `cp` takes to copy the same tables.
//   RENDAX_BENCH_DIR=/some/disk build/rel/bench/declaration_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "declaration/loading.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "declaration/work_copies.h"
#include "store/catalog.h"
#include "store/table.h"

namespace {
namespace fs = std::filesystem;

constexpr int kTaxpayers = 5000;
// Rows per taxpayer: income 5, dependants 2, assets 15, debts 2, payments 10, monthly 1.
const std::pair<int, int> kRows[] = {{1, 1}, {9, 1}, {2, 5}, {3, 2}, {4, 15}, {5, 2}, {6, 10}, {12, 1}};

std::string cpf_of(int n) { return std::to_string(20000000000LL + n * 7); }

class SilentUi : public store::StoreUi {
 public:
  void status(const std::string&, bool) override {}
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>&, const std::string&) override {}
  void error(const std::vector<std::string>& l, const std::string&) override {
    for (const auto& s : l) std::fprintf(stderr, "%s\n", s.c_str());
  }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return true; }
  bool esc_pressed() override { return false; }
  void wait_half_second() override {}
};

const std::string& office() {
  static std::string root = [] {
    const char* dir = std::getenv("RENDAX_BENCH_DIR");
    std::string tmpl = (fs::path(dir ? dir : fs::temp_directory_path().string()) / "declbenchXXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    static SilentUi ui;
    store::set_store_ui(&ui);
    auto& s = store::catalog_settings();
    s.base_folder = tmpl + "/base";
    s.data_folder = tmpl + "/data";
    s.work_folder = tmpl + "/work";
    s.terminal = "01";
    for (const auto& f : {s.base_folder, s.data_folder, s.work_folder}) fs::create_directories(f);
    // Rows in CPF order, written in bulk; the catalogue builds the indexes at the first open.
    for (auto [table, rows] : kRows) {
      std::string path = store::table_path(store::catalog_entry(table, s.year, s.terminal));
      store::CRIA(table, path);
      store::Table t(path, store::OpenMode::kExclusive);
      for (int n = 0; n < kTaxpayers; ++n)
        for (int r = 1; r <= rows; ++r) {
          t.append();
          t.put_text(0, cpf_of(n));
          if (t.fields()[1].type == 'N') t.put_number(1, r);
          if (table == 9) t.put_text("NOMECONTR", "CONTRIBUINTE " + std::to_string(n));
          if (table == 12)
            for (int m = 1; m <= 12; ++m) t.put_number("I2_1" + std::string(m < 10 ? "0" : "") + std::to_string(m), 1000 + m);
        }
      t.commit();
    }
    for (int table = 1; table <= 21; ++table)
      if (decl::has_work_copy(table) || table == 13) {
        decl::open_shared_table(table, true);
        decl::close_shared_table();
      }
    return tmpl;
  }();
  return root;
}

decl::SessionContext context() {
  decl::SessionContext c;
  c.terminal = "01";
  c.command = 11;
  return c;
}

void load(decl::Declaration& d, int n) {
  decl::give_start_values(d, {"20230410", "10:00:00", ""});
  d.vars.set_text("CPF", cpf_of(n));
  if (!decl::INIC_VAR(d, context(), 1)) std::abort();
}

void BM_LoadOneTaxpayer(benchmark::State& state) {
  office();
  decl::Declaration d;
  int n = 0;
  for (auto _ : state) {
    load(d, (n++ * 997) % kTaxpayers);
    store::FECHA_PROV();
  }
}
BENCHMARK(BM_LoadOneTaxpayer)->Unit(benchmark::kMillisecond);

// A change in every work copy, then the whole save.
void BM_SaveWithChangesInEveryTable(benchmark::State& state) {
  office();
  decl::Declaration d;
  load(d, 2500);
  decl::SessionContext c = context();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (auto [table, rows] : kRows) {
      if (table == 9 || table == 1) continue;
      store::Table& copy = store::area(table + 20);
      copy.go_top();
      if (copy.fields()[1].type == 'C') copy.put_text(1, "R" + std::to_string(round));
      copy.commit();
    }
    if (!decl::SALVATUDO(d, c, 2)) std::abort();
  }
  store::FECHA_PROV();
}
BENCHMARK(BM_SaveWithChangesInEveryTable)->Unit(benchmark::kMillisecond);

// The whole data folder copied by `cp`; with `durable`, the copies are also forced to disk
// (`sync` of the copied files), as the save forces the tables it writes.
void BM_CopyTheSameTablesWithCp(benchmark::State& state) {
  const std::string& root = office();
  std::string target = root + "/copy";
  for (auto _ : state) {
    fs::remove_all(target);
    fs::create_directories(target);
    std::string cmd = "cp " + root + "/data/* " + target + "/";
    if (state.range(0)) cmd += " && sync " + target + "/*";
    if (std::system(cmd.c_str()) != 0) std::abort();
  }
  fs::remove_all(target);
}
BENCHMARK(BM_CopyTheSameTablesWithCp)->ArgName("durable")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
