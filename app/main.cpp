// Rendax2023: picks a front end and hands control to the shell, or runs one batch command.
//
//   rendax2023 [terminal]                          the real window (Qt)
//   rendax2023 --headless [--keys=SCRIPT] [--answers=LIST] [--dump=FILE|-] [terminal]
//
//   rendax2023 --create-data-folder=DIR                 creates the 21 declaration tables
//                                                       (and their indexes) in DIR
//   rendax2023 --check-share=DIR                        checks that workstations can share
//                                                       DIR (locks, sizes); exit status 0 when so
//   rendax2023 --recompute=DIR [--cpf=CPF] [--json] [--save] [terminal]
//                                                       recomputes every declaration of DIR (or
//                                                       one) and prints the summary; read-only
//                                                       unless --save
//   rendax2023 --check=DIR [--cpf=CPF] [--json]       checks every declaration of DIR (or one)
//                                                       and prints each pending item; read-only
//
// Headless runs read keys from SCRIPT (ENTER, ESC, F2, ALT+T, TEXT:abc, PICK:Terminar, ...)
// and message-box answers from LIST (YES, NO, CANCEL, OK, CLOSE); when the keys run
// out the program ends. --dump writes the final screen, status line and every message
// box shown. `rendax2023 --help` lists the options.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/headless_console.h"
#include "check_command.h"
#include "recompute_command.h"
#include "shell/screen/context.h"
#include "shell/startup/data_files.h"
#include "shell/startup/startup.h"
#include "shell/screen/store_ui_bridge.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "store/share_check.h"
#include "util/codepage.h"
#ifdef RENDAX_HAVE_QT
#include "platform/qt/qt_front_end.h"
#endif

namespace {

struct Options {
  bool headless = false;
  std::string keys, answers, dump, create_folder, check_share;
  app::RecomputeOptions recompute;
  std::string check_folder;
  std::optional<std::string> terminal;  // given (perhaps empty or wrong) or not
};

// "--name=" with nothing after the sign gives the option an empty value (the parser would
// otherwise take the next argument as the value).
std::vector<std::string> arguments_of(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 3 && a.rfind("--", 0) == 0 && a.back() == '=' && a.find('=') == a.size() - 1) {
      args.push_back(a.substr(0, a.size() - 1));
      args.emplace_back();
    } else {
      args.push_back(a);
    }
  }
  return args;
}

// Returns the exit status when the program should stop at once (--help, a wrong option).
std::optional<int> parse(CLI::App& cli, Options& o, int argc, char** argv) {
  std::vector<std::string> terminal;
  cli.add_flag("--headless", o.headless, "run without a window, on scripted keys and answers");
  cli.add_option("--keys", o.keys, "headless: the keys to type (ENTER, ESC, F2, ALT+T, TEXT:abc, PICK:item ...)");
  cli.add_option("--answers", o.answers, "headless: the answers to message boxes (YES, NO, CANCEL, OK, CLOSE)");
  cli.add_option("--dump", o.dump, "headless: write the final screen and the messages to FILE (- for stdout)");
  cli.add_option("--create-data-folder", o.create_folder, "create the 21 declaration tables in DIR");
  cli.add_option("--check-share", o.check_share, "check that workstations can share DIR");
  cli.add_option("--recompute", o.recompute.folder,
                 "recompute every declaration of the data folder DIR, read-only, and print the summary lines");
  cli.add_option("--check", o.check_folder,
                 "check every declaration of the data folder DIR, read-only, and print each pending item");
  cli.add_option("--cpf", o.recompute.cpf, "with --recompute or --check: only this taxpayer");
  cli.add_flag("--json", o.recompute.json, "with --recompute or --check: print JSON instead of CSV");
  cli.add_flag("--save", o.recompute.save,
               "with --recompute: write the results back through the save of the screens");
  cli.add_option("--today", o.recompute.today, "with --recompute or --check: the date (YYYYMMDD) the computation takes as today");
  cli.add_option("terminal", terminal, "the terminal number (two digits)");
  std::vector<std::string> args = arguments_of(argc, argv);
  std::reverse(args.begin(), args.end());
  try {
    cli.parse(args);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (!terminal.empty()) o.terminal = terminal.back();
  return std::nullopt;
}

int run_shell(platform::Console& console, const std::optional<std::string>& terminal) {
  shell::set_console(&console);
  shell::start_window_layer();
  shell::connect_data_files();
  int code = shell::MAIN(terminal);
  shell::reset_window_layer();
  shell::set_console(nullptr);
  return code;
}

int run_headless(const Options& o) {
  platform::HeadlessConsole console;
  try {
    console.add_keys(o.keys);
    console.add_answers(o.answers);
  } catch (const std::invalid_argument& e) {
    std::cerr << "rendax2023: " << e.what() << "\n";
    return 2;
  }
  int code = run_shell(console, o.terminal);
  if (!console.script_error().empty()) {
    std::cerr << "rendax2023: " << console.script_error() << "\n";
    code = 2;
  }
  if (!o.dump.empty()) {
    if (o.dump == "-") {
      std::cout << console.report();
    } else {
      std::ofstream out(o.dump, std::ios::binary);
      out << console.report();
    }
  }
  return code;
}

// What the store says while creating tables from the command line goes to stderr.
class ConsoleStoreUi : public store::StoreUi {
 public:
  void status(const std::string&, bool) override {}
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>& lines, const std::string&) override { print(lines); }
  void error(const std::vector<std::string>& lines, const std::string&) override { print(lines); }
  void report(const store::StoreError& e) override { print(shell::store_error_lines(e)); }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return false; }
  bool esc_pressed() override { return false; }
  void wait_half_second() override {}

 private:
  static void print(const std::vector<std::string>& lines) {
    for (const auto& l : lines) std::cerr << "rendax2023: " << util::cp850_to_utf8(l) << "\n";
  }
};

int create_data_folder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    std::cerr << "rendax2023: cannot create the folder " << folder << "\n";
    return 2;
  }
  ConsoleStoreUi ui;
  store::set_store_ui(&ui);
  auto& s = store::catalog_settings();
  s.data_folder = s.base_folder = s.work_folder = std::filesystem::absolute(folder).string();
  int failed = 0;
  for (int n = 1; n <= 21; ++n) {
    if (!store::ABERTURA(n)) ++failed;
    store::close_slot(n);
  }
  store::set_store_ui(nullptr);
  if (failed) return 1;
  std::cout << "21 declaration tables ready in " << s.data_folder << "\n";
  return 0;
}

int check_share(const std::string& folder) {
  store::ShareCheckReport report = store::check_shared_folder(folder);
  std::cout << report.text();
  return report.passed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App cli{"Rendax2023: declarations of the personal income tax 2023 (base year 2022)", "rendax2023"};
  if (std::optional<int> stop = parse(cli, o, argc, argv)) return *stop;
  if (!o.recompute.folder.empty()) {
    if (o.terminal) o.recompute.terminal = *o.terminal;
    return app::run_recompute(o.recompute, std::cout, std::cerr);
  }
  if (!o.check_folder.empty())
    return app::run_check({o.check_folder, o.recompute.cpf, o.recompute.json, o.recompute.today}, std::cout, std::cerr);
  if (!o.create_folder.empty()) return create_data_folder(o.create_folder);
  if (!o.check_share.empty()) return check_share(o.check_share);
  if (o.headless) return run_headless(o);
#ifdef RENDAX_HAVE_QT
  return platform::run_qt_front_end(argc, argv,
                                    [&](platform::Console& console) { return run_shell(console, o.terminal); });
#else
  std::cerr << "rendax2023: built without the window front end; run it with --headless\n";
  return 2;
#endif
}
