/*
 * Checks every declaration of a data folder, or the one CPF asked for, without changing its
 * tables, and prints each pending item. run_check checks the folder and gets the warnings list
 * from error_list_for, which turns each warning's code into a text and a grade. It gets the
 * taxpayers from folder_taxpayers, then loads each declaration read-only, runs the whole
 * computation and then the checks. CSV rows are written as they come, while JSON objects are
 * gathered and dumped as one array at the end. A Progress line on the error stream is rewritten
 * after every taxpayer.
 */
#include "check_command.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "declaration/read_only_load.h"
#include "folder_taxpayers.h"
#include "shell/startup/reference_tables.h"
#include "store/table.h"
#include "tax/annual.h"
#include "tax/checks.h"
#include "tax/error_list.h"
#include "util/codepage.h"
#include "util/csv.h"
#include "util/date.h"
#include "util/text.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string trimmed(std::string_view s) { return std::string(util::rtrim(s)); }

// Only the danger and attention grades have names of their own; any other grade is printed as
// "erro".
const char* grade_name(int grade) {
  switch (grade) {
    case tax::kGradeDanger: return "perigo";
    case tax::kGradeAttention: return "atencao";
    default: return "erro";
  }
}

// Where to mend it: "tela 4/43 registro 2 coluna 4" (parts that are 0 left out).
std::string place_of(const tax::Warning& w) {
  // A screen of 0 means there is no place at all, even when record or column are set. For example,
  // screen 4, sub-screen 43, record 2 and column 0 give "tela 4/43 registro 2".
  if (w.screen == 0) return "";
  std::string out = "tela " + std::to_string(w.screen);
  if (w.sub_screen != 0) out += "/" + std::to_string(w.sub_screen);
  if (w.record != 0) out += " registro " + std::to_string(w.record);
  if (w.column != 0) out += " coluna " + std::to_string(w.column);
  return out;
}

// The office's warnings list ("LisErro" in the folder or in the base folder above it), or
// the one shipped with the program.
std::optional<tax::ErrorList> error_list_for(const std::string& folder, std::ostream& err) {
  // The data folder is searched before its parent, and the first list that reads wins. A file that
  // exists but cannot be read is reported, and the search goes on.
  for (const fs::path& dir : {fs::path(folder), fs::path(folder).parent_path()}) {
    std::string path = store::resolve_path_nocase((dir / "LisErro.DBF").string());
    if (path.empty() || !store::file_exists(path)) continue;
    try {
      store::Table table(path, store::OpenMode::kReadOnly);
      return tax::ErrorList::from_table(table);
    } catch (const std::exception& e) {
      err << "rendax2023: " << path << " cannot be read (" << e.what() << "); the shipped list is used\n";
    }
  }
  // Only when neither folder gives a readable table does the list come from the CSV in the
  // reference data folder. Without one there is no list, and run_check exits with 2.
  std::string data = shell::reference_data_folder(), problem;
  if (data.empty()) {
    err << "rendax2023: the warnings list (LisErro) was not found\n";
    return std::nullopt;
  }
  // On failure from_csv_file leaves the reason in problem, which is passed on to err.
  std::optional<tax::ErrorList> list = tax::ErrorList::from_csv_file((fs::path(data) / "LISERRO.csv").string(), &problem);
  if (!list) err << "rendax2023: " << problem << "\n";
  return list;
}

class Progress {
 public:
  Progress(std::ostream& err, std::size_t total) : err_(err), total_(total) {}
  void step(std::size_t done, std::size_t items) {
    err_ << "\rrendax2023: " << done << " de " << total_ << " declaracoes conferidas, " << items << " pendencias"
         << std::flush;
  }
  ~Progress() {
    // Ends the progress line so that later error output starts on a fresh line.
    if (total_ > 0) err_ << '\n';
  }

 private:
  std::ostream& err_;
  std::size_t total_;
};

}  // namespace

int run_check(const CheckCommandOptions& options, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(options.folder, ec)) {
    err << "rendax2023: " << options.folder << " is not a folder\n";
    return 2;
  }
  std::optional<tax::ErrorList> list = error_list_for(options.folder, err);
  if (!list) return 2;
  decl::SharedTableRows tables(options.folder, "23");
  std::optional<std::vector<std::string>> taxpayers = folder_taxpayers(tables, options.folder, options.cpf, err);
  if (!taxpayers) return 2;
  const std::vector<std::string>& cpfs = *taxpayers;
  // The --today value overrides the machine date. The same date is used for both the computation
  // and the checks.
  const std::string today = options.today.empty() ? util::DTOS(util::Date::today()) : options.today;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  // The header is written once before the loop, so a folder with no pending items still prints it.
  if (!options.json) out << "CPF,NOMECONTR,CODIGO,GRAU,TEXTO,LOCAL\n";
  int status = 0;
  std::size_t done = 0, items = 0;
  Progress progress(err, cpfs.size());
  for (const std::string& cpf : cpfs) {
    decl::Declaration d;
    try {
      if (!decl::read_only_load(d, tables, cpf)) {
        // The leading newline breaks out of the progress line, which has no newline of its own.
        err << "\nrendax2023: CPF " << cpf << " is not in the register of " << options.folder << "\n";
        // When one CPF was asked for, a missing one stops the command at once with 2. In a batch
        // run it only marks status 1 and goes on.
        if (!options.cpf.empty()) return 2;
        status = 1;
      } else {
        // The computation fills the declaration's values in place, so the checks see recomputed
        // figures.
        tax::whole_computation(d, tables, {today});
        tax::CheckResult result = tax::check_declaration(d, tables, {today, nullptr});
        // The name is right-trimmed and converted from CP850 to UTF-8 once per declaration, then
        // reused for all its rows.
        const std::string name = util::cp850_to_utf8(trimmed(d.vars.text("NOMECONTR")));
        for (const tax::Warning& w : result.warnings) {
          const std::string text = util::cp850_to_utf8(trimmed(list->text_of(w)));
          const int grade = list->grade_of(w);
          if (options.json) {
            nlohmann::ordered_json j;
            j["CPF"] = cpf;
            j["NOMECONTR"] = name;
            j["CODIGO"] = w.code;
            j["GRAU"] = grade_name(grade);
            j["TEXTO"] = text;
            j["TELA"] = w.screen;
            j["SUBTELA"] = w.sub_screen;
            j["REGISTRO"] = w.record;
            j["COLUNA"] = w.column;
            all.push_back(j);
          } else {
            // Only the free-text fields go through csv_field; the CPF, code and grade are written
            // bare.
            out << cpf << ',' << util::csv_field(name) << ',' << w.code << ',' << grade_name(grade) << ','
                << util::csv_field(text) << ',' << util::csv_field(place_of(w)) << '\n';
          }
          // Counts pending items over all declarations so far, and this total is what the progress
          // line shows.
          ++items;
        }
      }
    } catch (const std::exception& e) {
      // An exception aborts only this taxpayer. Rows already printed for it stay printed, and
      // status becomes 1.
      err << "\nrendax2023: CPF " << cpf << ": " << e.what() << "\n";
      status = 1;
    }
    // Called for every taxpayer, failed ones included, so done reaches the total.
    progress.step(++done, items);
  }
  // JSON output appears only after all taxpayers are done, as one indented array.
  if (options.json) out << all.dump(2) << '\n';
  return status;
}

}  // namespace app
