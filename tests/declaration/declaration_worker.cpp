// A terminal of the declaration tests in its own process: opens one taxpayer of an office
// folder and saves it round after round, each round marking every row with the round's
// number. Writes "ready\n" on standard output when the declaration is loaded.
//   declaration_worker ROOT TERMINAL CPF ROUNDS   (ROUNDS 0: until killed)
#include <cstdio>
#include <string>

#include "declaration/loading.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "office_fixture.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: declaration_worker ROOT TERMINAL CPF ROUNDS\n");
    return 2;
  }
  const std::string root = argv[1], terminal = argv[2], cpf = argv[3];
  const long rounds = std::atol(argv[4]);
  decl_test::QuietUi ui;
  store::set_store_ui(&ui);
  decl_test::use_office(root, terminal);
  decl::SessionContext c = decl_test::context(terminal);
  decl::Declaration d;
  decl::give_start_values(d, {"20230410", "10:00:00", ""});
  d.vars.set_text("CPF", cpf);
  if (!decl::INIC_VAR(d, c, 1)) {
    for (const auto& e : ui.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 3;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (long round = 1; rounds == 0 || round <= rounds; ++round) {
    std::string mark = terminal + std::to_string(round % 1000);
    for (auto [table, count] : decl_test::rows_per_table()) {
      store::Table& copy = store::area(table + 20);
      if (copy.fields()[1].type != 'C') continue;
      for (copy.go_top(); !copy.eof(); copy.skip()) copy.put_text(1, mark + "-" + std::to_string(copy.recno()));
      copy.commit();
    }
    if (!decl::SALVATUDO(d, c, 2)) {
      for (const auto& e : ui.errors) std::fprintf(stderr, "%s\n", e.c_str());
      return 4;
    }
  }
  return decl::SALVATUDO(d, c, 1) ? 0 : 5;
}
