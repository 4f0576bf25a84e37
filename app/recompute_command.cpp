/*
 * Recomputes every declaration of a data folder, or the one CPF asked for, and prints one record
 * per taxpayer. Without --save each declaration is loaded read-only and run through
 * whole_computation. With --save, recompute_and_save reopens it on a scratch work folder as the
 * screens do, recomputes it through the session's callback and saves it. record_of then takes the
 * same named amounts from either path, and write_csv or json_of prints them in amount_columns
 * order.
 */
#include "recompute_command.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "declaration/loading.h"
#include "declaration/read_only_load.h"
#include "declaration/saving.h"
#include "declaration/session_context.h"
#include "declaration/start_values.h"
#include "folder_taxpayers.h"
#include "scratch_work_folder.h"
#include "store/catalog.h"
#include "tax/annual.h"
#include "tax/calc.h"
#include "util/clock_time.h"
#include "util/codepage.h"
#include "util/csv.h"
#include "util/date.h"
#include "util/text.h"

namespace app {
namespace {

// Two digits, valid only for 0 to 99. For example, 7 gives "07" and 51 gives "51".
std::string two(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

// The columns after CPF, name and model, in the order they are printed.
const std::vector<std::string>& amount_columns() {
  // Built once: I13_01 to I13_51, then DESPADRAO and IMPPGRE, 53 names in all. The header, the CSV
  // row and the JSON keys all rely on this order.
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> out;
    for (int n = 1; n <= 51; ++n) out.push_back("I13_" + two(n));
    out.push_back("DESPADRAO");
    out.push_back("IMPPGRE");
    return out;
  }();
  return columns;
}

std::string trimmed(std::string_view s) { return std::string(util::rtrim(s)); }

// One taxpayer's printed values. amounts runs parallel to amount_columns, index for index.
struct Record {
  std::string cpf, name, model;
  std::vector<util::Decimal> amounts;
  long quotas = 0;
  util::Decimal quota_value;
  std::vector<std::string> notices;
};

Record record_of(const decl::Declaration& d, const tax::AnnualResult& result) {
  Record r;
  r.cpf = d.cpf();
  r.name = util::cp850_to_utf8(trimmed(d.vars.text("NOMECONTR")));
  r.model = tax::uses_simplified(d.vars) ? "simplificado" : "completo";
  for (const std::string& column : amount_columns()) r.amounts.push_back(d.vars.number(column));
  r.quotas = static_cast<long>(d.vars.number("QTD_QUOTA").to_int());
  // I13_37 is also among the amounts, so it is printed twice, the second time as VALOR_QUOTA.
  r.quota_value = d.vars.number("I13_37");
  for (const tax::Notice& n : result.notices) {
    std::string text;
    // Each notice's lines are right-trimmed and joined with single spaces. For example, "A  " and
    // "B" give "A B".
    for (const std::string& line : n.lines) text += (text.empty() ? "" : " ") + trimmed(line);
    r.notices.push_back(util::cp850_to_utf8(text));
  }
  return r;
}

void write_csv_header(std::ostream& out) {
  out << "CPF,NOMECONTR,MODELO";
  for (const std::string& column : amount_columns()) out << ',' << column;
  // Notices have no CSV column; they appear only as AVISOS in JSON.
  out << ",QTD_QUOTA,VALOR_QUOTA\n";
}

void write_csv(std::ostream& out, const Record& r) {
  out << r.cpf << ',' << util::csv_field(r.name) << ',' << r.model;
  for (const util::Decimal& a : r.amounts) out << ',' << a.fixed(2);
  out << ',' << r.quotas << ',' << r.quota_value.fixed(2) << '\n';
}

nlohmann::ordered_json json_of(const Record& r) {
  nlohmann::ordered_json j;
  j["CPF"] = r.cpf;
  j["NOMECONTR"] = r.name;
  j["MODELO"] = r.model;
  for (std::size_t i = 0; i < r.amounts.size(); ++i)
    j[amount_columns()[i]] = nlohmann::ordered_json::parse(r.amounts[i].fixed(2));
  j["QTD_QUOTA"] = r.quotas;
  j["VALOR_QUOTA"] = nlohmann::ordered_json::parse(r.quota_value.fixed(2));
  j["AVISOS"] = r.notices;
  return j;
}

// A progress line, rewritten in place, for folders long enough to wait on.
class Progress {
 public:
  Progress(std::ostream& err, std::size_t total) : err_(err), total_(total) {}
  void step(std::size_t done) {
    // Silent for fewer than 200 taxpayers. Otherwise it shows every 100th and the last; with 250
    // taxpayers, that is 100, 200 and 250.
    if (total_ < kLongFolder || (done % kEvery != 0 && done != total_)) return;
    err_ << "\rrendax2023: " << done << " de " << total_ << " declaracoes recalculadas" << std::flush;
    shown_ = true;
  }
  ~Progress() {
    if (shown_) err_ << '\n';
  }

 private:
  static constexpr std::size_t kLongFolder = 200, kEvery = 100;
  std::ostream& err_;
  std::size_t total_;
  bool shown_ = false;
};

// The declaration opened on this terminal as the screens open it, recomputed on its work
// copies and saved back. A declaration another terminal has open is left alone.
bool recompute_and_save(decl::Declaration& d, const std::string& cpf, const RecomputeOptions& options,
                        decl::SharedTableRows& tables, tax::AnnualResult& result, std::ostream& err) {
  // The read-only load checks that the CPF is in the register and reads the NUSUAT claim before
  // anything is opened for writing.
  if (!decl::read_only_load(d, tables, cpf)) {
    err << "rendax2023: CPF " << cpf << " is not in the register of " << options.folder << "\n";
    return false;
  }
  std::string claim = trimmed(d.vars.text("NUSUAT"));
  // Any non-empty claim skips the taxpayer, and the shared tables are not touched.
  if (!claim.empty()) {
    err << "rendax2023: CPF " << cpf << " is open at terminal " << claim << "; not saved\n";
    return false;
  }
  tables.close();  // the save opens the tables exclusively
  decl::SessionContext c;
  c.terminal = options.terminal;
  c.user = "RECALCULO";
  std::string today = options.today.empty() ? util::DTOS(util::Date::today()) : options.today;
  // today is captured by value so the callback does not depend on this local.
  c.today = [today] { return today; };
  // Whenever the session runs this callback, it computes on the work copies, not the shared
  // tables. It fills result, which is captured by reference, and writes the payment changes it
  // produced.
  c.recompute = [&](decl::Declaration& open) {
    decl::WorkCopyRows rows;
    result = tax::whole_computation(open, rows, {today});
    tax::write_payment_changes(result.payment_changes);
  };
  // The read-only values are discarded, and the declaration is rebuilt from start values with only
  // CPF and NOMEAG set before INIC_VAR opens it.
  d = decl::Declaration();
  decl::give_start_values(d, {today, c.now_hms(), ""});
  d.vars.set_text("CPF", cpf);
  d.vars.set_text("NOMEAG", c.user);
  if (!decl::INIC_VAR(d, c, 1)) {
    err << "rendax2023: CPF " << cpf << " could not be opened; not saved\n";
    return false;
  }
  if (!decl::SALVATUDO(d, c, 1)) {
    err << "rendax2023: CPF " << cpf << " could not be saved; its tables keep the values they had\n";
    return false;
  }
  return true;
}

}  // namespace

int run_recompute(const RecomputeOptions& options, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!std::filesystem::is_directory(options.folder, ec)) {
    err << "rendax2023: " << options.folder << " is not a folder\n";
    return 2;
  }
  // Saving opens the declarations on this terminal, with work copies in a folder of its own.
  std::optional<ScratchWorkFolder> work;
  // Only saving needs the scratch work folder. It is removed when run_recompute returns, after the
  // loop.
  if (options.save) work.emplace(options.folder, options.terminal);
  decl::SharedTableRows tables(options.folder, "23");
  std::optional<std::vector<std::string>> taxpayers = folder_taxpayers(tables, options.folder, options.cpf, err);
  if (!taxpayers) return 2;
  const std::vector<std::string>& cpfs = *taxpayers;

  tax::ComputeOptions compute;
  compute.today = options.today;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  // For a batch run the header is written once up front. For one CPF it waits until that CPF
  // succeeds, so a failure prints nothing on out.
  if (!options.json && options.cpf.empty()) write_csv_header(out);
  int status = 0;
  {
    Progress progress(err, cpfs.size());
    // One Declaration is reused across taxpayers; each load or save rebuilds it.
    decl::Declaration d;
    std::size_t done = 0;
    for (const std::string& cpf : cpfs) {
      try {
        if (options.save) {
          tax::AnnualResult result;
          if (recompute_and_save(d, cpf, options, tables, result, err)) {
            if (!options.json && !options.cpf.empty()) write_csv_header(out);
            Record r = record_of(d, result);
            if (options.json) all.push_back(json_of(r));
            else write_csv(out, r);
          } else {
            // A single requested CPF that cannot be saved stops the command with 2.
            if (!options.cpf.empty()) return 2;
            status = 1;
          }
        } else if (!decl::read_only_load(d, tables, cpf)) {
          err << "rendax2023: CPF " << cpf << " is not in the register of " << options.folder << "\n";
          if (!options.cpf.empty()) return 2;
          status = 1;
        } else {
          // Here today is passed as given, possibly empty, unlike the save path, which puts in the
          // machine date itself.
          tax::AnnualResult result = tax::whole_computation(d, tables, compute);
          if (!options.json && !options.cpf.empty()) write_csv_header(out);
          Record r = record_of(d, result);
          if (options.json) all.push_back(json_of(r));
          else write_csv(out, r);
        }
      } catch (const std::exception& e) {
        // An exception skips only this taxpayer and sets status 1; the loop goes on.
        err << "\nrendax2023: CPF " << cpf << ": " << e.what() << "\n";
        status = 1;
      }
      progress.step(++done);
    }
  }
  if (options.json) out << all.dump(2) << '\n';
  return status;
}

}  // namespace app
