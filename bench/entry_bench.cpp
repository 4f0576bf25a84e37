// Entry-screen figures on the headless screen: a full screen of form fields redrawn, a
// browse page of a 2,000-row work copy redrawn, the browse opened (view built and first
// page drawn), and a whole session of PgDn to the end and a re-sort. Run from a Release
// build:  entry_bench [--benchmark_repetitions=3]
// Files go to $RENDAX_BENCH_DIR (default: the temporary folder).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "declaration/declaration.h"
#include "entry/browse.h"
#include "entry/entry_context.h"
#include "entry/form.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"

namespace {

constexpr int kRows = 2000;
constexpr int kAssets = 24;  // work copy of the asset table

// One headless screen and one work folder for the whole run.
struct Setting {
  platform::HeadlessConsole console;
  decl::Declaration declaration;
  entry::EntryContext context{declaration};
  std::string folder;

  Setting() {
    const char* base = std::getenv("RENDAX_BENCH_DIR");
    folder = (base ? std::string(base) : std::filesystem::temp_directory_path().string()) + "/rendax_entry_bench_" +
             std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    shell::reset_globals();
    shell::set_console(&console);
    shell::start_window_layer();
    shell::reset_text_windows();
    shell::build_colour_lists();
    auto& s = store::catalog_settings();
    s.base_folder = s.data_folder = s.work_folder = folder;
    s.terminal = "00";
    declaration.vars.set_text("CPF", "12345678909");
    store::ABERTURA(kAssets);
    store::Table& t = store::area(kAssets);
    store::select(kAssets);
    for (int i = 1; i <= kRows; ++i) {
      store::ADD_REC(5);
      t.put_text("CPF", "12345678909");
      t.put_number("I7_0", i * 4);
      t.put_text("GRPO", "01");
      t.put_text("CODB", "11");
      t.put_text("I7_2", "IMOVEL NUMERO " + std::to_string((i * 7919) % kRows) + " RUA DAS FLORES");
      t.put_number("I7_3", i * 1000.5);
      t.put_number("I7_4", i * 1100.25);
      t.commit();
      t.unlock_record(t.recno());
    }
  }
  ~Setting() {
    store::close_all_slots();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Setting& setting() {
  static Setting s;
  return s;
}

const entry::BrowseDesc& asset_list() {
  static const entry::BrowseDesc description{
      .number = 5,
      .table = kAssets,
      .columns = {{.heading = "Item", .field = "I7_0", .picture = "@z 9999"},
                  {.heading = "Gr", .field = "GRPO", .picture = "99"},
                  {.heading = "Cd", .field = "CODB", .picture = "99"},
                  {.heading = "Discriminacao", .field = "I7_2", .picture = "@S30"},
                  {.heading = "Ano anterior", .field = "I7_3", .picture = "@Ez 99,999,999.99"},
                  {.heading = "Ano base", .field = "I7_4", .picture = "@Ez 99,999,999.99"}},
      .order_field = "I7_0"};
  return description;
}

// A screen of 22 rows by two columns of money fields with their labels.
const entry::FormDesc& full_form() {
  static const entry::FormDesc form = [] {
    entry::FormDesc f{.screen = 3};
    for (int row = 0; row < 22; ++row) {
      std::string a = row + 1 < 10 ? "I3_0" + std::to_string(row + 1) : "I3_" + std::to_string(row + 1);
      f.fields.push_back({.variable = a, .row = row, .col = 20, .picture = "@Ez 999,999,999.99", .label = "Linha " + a});
      std::string b = "I13_" + std::string(row + 1 < 10 ? "0" : "") + std::to_string(row + 1);
      f.fields.push_back({.variable = b, .row = row, .col = 60, .picture = "@Ez 999,999,999.99", .label = "Linha " + b});
    }
    return f;
  }();
  return form;
}

void BM_FormScreenRedraw(benchmark::State& state) {
  Setting& s = setting();
  for (int i = 0; i < 44; ++i) s.declaration.vars.set_number(full_form().fields[i].variable, i * 12345);
  for (auto _ : state) entry::draw_form(s.context, full_form());
}
BENCHMARK(BM_FormScreenRedraw)->Unit(benchmark::kMicrosecond);

void BM_BrowseOpen2000Rows(benchmark::State& state) {
  Setting& s = setting();
  entry::EntryScope scope(s.context);
  s.declaration.nav.SO_MOS = 0;
  for (auto _ : state) entry::CL5BROWSE(s.context, asset_list(), 0, 0, 23, 79);
  s.declaration.nav.SO_MOS = 1;
}
BENCHMARK(BM_BrowseOpen2000Rows)->Unit(benchmark::kMillisecond);

void BM_BrowsePageRedraw(benchmark::State& state) {
  Setting& s = setting();
  entry::EntryScope scope(s.context);
  s.declaration.nav.SO_MOS = 0;
  entry::Browse browse(s.context, asset_list(), 0, 0, 23, 79);
  browse.run();
  for (auto _ : state) browse.draw();
  s.declaration.nav.SO_MOS = 1;
}
BENCHMARK(BM_BrowsePageRedraw)->Unit(benchmark::kMicrosecond);

// PgDn from the first row to the last (each PgDn redraws a page), then Alt-O on the
// description and Esc: the whole keyboard session.
void BM_PgDnToTheEndAndResort(benchmark::State& state) {
  Setting& s = setting();
  entry::EntryScope scope(s.context);
  const int pages = kRows / 20 + 1;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < pages; ++i) s.console.add_key(platform::keys::kPgDn);
    s.console.add_keys("END, LEFT, LEFT");
    s.console.add_key(platform::keys::alt_letter('O'));
    s.console.add_keys("ESC");
    state.ResumeTiming();
    entry::CL5BROWSE(s.context, asset_list(), 0, 0, 23, 79);
  }
}
BENCHMARK(BM_PgDnToTheEndAndResort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
