// Register figures: a register of 5,000 taxpayers shown as the register list (counts,
// footers and the first page), re-sorted by name, jumped through by type-ahead; and the
// search of a taxpayer in 10 folders of 5,000 taxpayers each. Run from a Release build:
//   register_bench
// Files go to $RENDAX_BENCH_DIR (default: the temporary folder).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "register/folders.h"
#include "shell/screen/list_browse.h"
#include "register/register_figures.h"
#include "register/register_list.h"
#include "register/register_table.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"

namespace {

namespace fs = std::filesystem;
constexpr int kTaxpayers = 5000;
constexpr int kFolders = 10;

struct Setup {
  std::string base;
  platform::HeadlessConsole console;

  Setup() {
    const char* root = std::getenv("RENDAX_BENCH_DIR");
    base = (root ? std::string(root) : fs::temp_directory_path().string()) + "/rendax_register_bench_" +
           std::to_string(::getpid());
    fs::create_directories(base);
    auto& s = store::catalog_settings();
    s.base_folder = base;
    s.work_folder = base;
    shell::reset_globals();
    shell::set_console(&console);
    shell::start_window_layer();
    shell::reset_text_windows();
    shell::build_colour_lists();
    auto& g = shell::G();
    g.ROTADEF = base;
    // One register written, then copied into the other folders.
    std::string first = folder(0);
    fs::create_directories(first);
    s.data_folder = first;
    store::ABERTURA(9);
    store::Table& t = store::area(9);
    char cpf[16], name[64];
    for (int i = 0; i < kTaxpayers; ++i) {
      std::snprintf(cpf, sizeof cpf, "%011d", (i * 7919) % 100000000 + 100000000);
      std::snprintf(name, sizeof name, "%c%c%c CONTRIBUINTE %05d", 'A' + i % 26, 'A' + (i / 26) % 26, 'A' + (i / 676) % 26, i);
      t.append();
      t.put_text("CPF", cpf);
      t.put_text("NOMECONTR", name);
      t.put_text("USAPADRAO", i % 3 ? "S" : "N");
      t.put_number("ESTATUS", i % 9);
    }
    t.commit();
    t.unlock_all();
    store::close_all_slots();
    for (int f = 1; f < kFolders; ++f) fs::copy(first, folder(f), fs::copy_options::recursive);
    // The folder list names them all.
    store::ABERTURA(50);
    store::Table& list = store::area(50);
    list.zap();
    for (int f = 0; f < kFolders; ++f) {
      list.append();
      list.put_text("SELEC", f == 0 ? "S" : "N");
      list.put_text("DIRETOR", folder(f));
    }
    list.commit();
    list.unlock_all();
    registry::use_data_folder(first);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(instance().base, ec);
    });
  }
  std::string folder(int n) const { return base + "/pasta" + std::to_string(n); }
  static Setup& instance() {
    static Setup* s = new Setup;
    return *s;
  }
};

// Opens the register list, draws its first page and leaves.
void BM_OpenListFirstPage(benchmark::State& state) {
  auto& s = Setup::instance();
  for (auto _ : state) {
    store::close_slot(9);
    store::Table* reg = registry::open_register();
    reg->set_order(registry::kOrderCpf);
    reg->go_top();
    registry::RegisterCounts counts = registry::count_register(*reg);
    registry::ListOptions o;
    o.footers = true;
    o.on_key = [](int, registry::ListBrowse&) { return registry::KeyOutcome::Close; };
    s.console.add_key(platform::keys::kEsc);
    registry::HBROWSE(*reg, registry::register_columns(registry::register_footers(counts)), o);
  }
}
BENCHMARK(BM_OpenListFirstPage)->Unit(benchmark::kMillisecond);

// F1 in the list: the name order and a page drawn in it.
void BM_ResortByName(benchmark::State& state) {
  auto& s = Setup::instance();
  store::Table* reg = registry::open_register();
  registry::RegisterCounts counts = registry::count_register(*reg);
  auto columns = registry::register_columns(registry::register_footers(counts));
  for (auto _ : state) {
    reg->set_order(registry::kOrderCpf);
    registry::ListOptions o;
    o.footers = true;
    int seen = 0;
    o.on_key = [&seen](int key, registry::ListBrowse& list) {
      if (seen++ == 0) return registry::register_order_key(key, list);
      return registry::KeyOutcome::Close;
    };
    s.console.add_key(platform::keys::kF1);
    s.console.add_key(platform::keys::kEsc);
    registry::HBROWSE(*reg, columns, o);
  }
}
BENCHMARK(BM_ResortByName)->Unit(benchmark::kMillisecond);

// 100 type-ahead jumps (letters and digits alternating), each drawing its page.
void BM_TypeAhead100(benchmark::State& state) {
  auto& s = Setup::instance();
  store::Table* reg = registry::open_register();
  registry::RegisterCounts counts = registry::count_register(*reg);
  auto columns = registry::register_columns(registry::register_footers(counts));
  for (auto _ : state) {
    registry::ListOptions o;
    o.footers = true;
    int seen = 0;
    o.on_key = [&seen](int key, registry::ListBrowse& list) {
      if (seen++ < 100) return registry::register_order_key(key, list);
      return registry::KeyOutcome::Close;
    };
    for (int i = 0; i < 100; ++i) s.console.add_key(i % 2 ? 'A' + (i * 7) % 26 : '1' + i % 9);
    s.console.add_key(platform::keys::kEsc);
    registry::HBROWSE(*reg, columns, o);
  }
}
BENCHMARK(BM_TypeAhead100)->Unit(benchmark::kMillisecond);

// BUSCA_OUTRO of a CPF in no folder: all 10 registers opened and sought.
void BM_SearchTenFolders(benchmark::State& state) {
  Setup::instance();
  for (auto _ : state) {
    std::string cpf = "00000000191";
    benchmark::DoNotOptimize(registry::BUSCA_OUTRO(cpf, 1, 0));
  }
}
BENCHMARK(BM_SearchTenFolders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
