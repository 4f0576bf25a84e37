/*
 * Reads the declarations that the official program transmitted for one base year and turns each
 * one into a row of table 80. Each row is keyed by CPF plus base year, so running it again updates
 * the row rather than adding a second one. collect_history finds the folder and lists its files
 * through dec_files. It decodes each file with parse_dec_lines, writes the result with
 * store_history, and counts each record written. history_command runs that for one base year or
 * for five, or browses the table. The table must be opened with ABERTURA before store_history runs
 * and is closed afterwards.
 */
#include "shell/menu/menu_history.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/menu/office_commands.h"
#include "shell/menu/official_program.h"
#include "shell/screen/list_browse.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/paths.h"
#include "util/text.h"
#include "util/line_reader.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
// Catalogue slot used for every open, select, write, browse and close in this file.
constexpr int kHistoryTable = 80;

// Characters `from` (1-based) for `length`; shorter or empty past the end of the line.
std::string at(const std::string& line, std::size_t from, std::size_t length) {
  // Positions are 1-based, and a start past the end gives "" so that substr never throws. For
  // example, on a 10-character line at(line, 9, 4) returns only characters 9 and 10.
  if (from == 0 || from > line.size()) return "";
  return line.substr(from - 1, length);
}

// A whole number of `length` digits at `from`; blanks count as nothing, other
// characters end the number.
std::int64_t number_at(const std::string& line, std::size_t from, std::size_t length) {
  // Only non-negative values are read, since there is no sign handling: " 1 2" reads as 12 and
  // "12a4" as 12. Thirteen digits (at most 9,999,999,999,999) fit in int64.
  std::int64_t value = 0;
  for (char c : at(line, from, length)) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Every money field is 13 digits wide, in cents.
std::int64_t money(const std::string& line, std::size_t from) { return number_at(line, from, 13); }

// False for an empty string, so a too-short line fails the CPF and year checks.
bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string upper_ascii(std::string s) {
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Right-aligned in four columns, so 7 becomes "   7"; larger numbers are widened, not cut.
std::string four_wide(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d", n);
  return buf;
}

// Looks the record up by CPF followed by base year (15 characters). If the record is found it is
// locked, otherwise a new one is appended, with a 5-second wait either way. When that fails the
// function returns without writing anything.
void store_history(const HistoryRecord& r) {
  store::Table& t = store::area(kHistoryTable);
  store::select(kHistoryTable);
  bool found = t.seek(r.cpf + r.anobase);
  if (found ? !store::REC_LOCK(5) : !store::ADD_REC(5)) return;
  t.put_text("CPF", r.cpf);
  t.put_text("ANOBASE", r.anobase);
  t.put_text("NOMECONTR", r.nomecontr);
  t.put_text("COMPLETA", r.completa);
  t.put_number("RESULTAD", r.resultad);
  const std::pair<const char*, std::int64_t> cents[] = {
      {"TOTIMPOS", r.totimpos}, {"TOTRTRIB", r.totrtrib}, {"TOTRISEN", r.totrisen}, {"TOTRTRIE", r.totrtrie},
      {"TOTPAGTO", r.totpagto}, {"BASECALC", r.basecalc}, {"ABATIMEN", r.abatimen}, {"BENSANA", r.bensana},
      {"BENSBASE", r.bensbase}, {"DIVANA", r.divana},     {"DIVBASE", r.divbase},   {"VALIRPF", r.valirpf}};
  for (const auto& [field, value] : cents) t.put_units(field, value);
  // Thousandths of a percent to the field's hundredths, half away from zero.
  t.put_units("ALIQEFET", (r.aliqefet + 5) / 10);
  t.commit();
  // The lock taken at the seek or append is released only after the commit.
  t.unlock_record(t.recno());
}

}  // namespace

std::optional<HistoryRecord> parse_dec_lines(const std::vector<std::string>& lines) {
  // An empty file gives no record.
  if (lines.empty()) return std::nullopt;
  const std::string& first = lines[0];
  HistoryRecord r;
  // CPF in columns 22 to 32 and base year in 9 to 12. A line too short for either yields a shorter
  // string, which the size checks reject.
  r.cpf = at(first, 22, 11);
  r.anobase = at(first, 9, 4);
  if (r.cpf.size() != 11 || !all_digits(r.cpf) || r.anobase.size() != 4 || !all_digits(r.anobase))
    return std::nullopt;
  r.nomecontr = std::string(util::rtrim(at(first, 40, 53)));
  r.completa = at(first, 121, 1);
  // A single digit; blank or non-digit reads as 0.
  r.resultad = static_cast<int>(number_at(first, 122, 1));
  bool y2020 = r.anobase == "2020";
  // For base year 2020 these four totals sit 13 columns further right (683 becomes 696, 724
  // becomes 737, and so on).
  r.totrtrib = money(first, y2020 ? 696 : 683);
  r.totrisen = money(first, y2020 ? 737 : 724);
  r.totrtrie = money(first, y2020 ? 750 : 737);
  r.totpagto = money(first, y2020 ? 763 : 750);
  // Cannot throw, because anobase was checked to be four digits.
  int base_year = std::stoi(r.anobase);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Types 16, 17 and 19 are passed over. The first line of any other type, including unknown
    // ones, ends the loop, so only one line is decoded and the totals stay 0 when that line is
    // neither 18 nor 20.
    std::string type = at(line, 1, 2);
    if (type == "16" || type == "17" || type == "19") continue;
    if (type == "18") {
      r.abatimen = money(line, 27);
      r.basecalc = money(line, 40);
      // Four consecutive 13-digit fields, columns 66 to 117.
      r.totimpos = money(line, 66) + money(line, 79) + money(line, 92) + money(line, 105);
      // Result 2 stores the value from column 118 as negative; any other non-zero result reads
      // column 131; result 0 leaves 0.
      if (r.resultad == 2) r.valirpf = -money(line, 118);
      else if (r.resultad != 0) r.valirpf = money(line, 131);
      r.bensana = money(line, 275);
      r.bensbase = money(line, 288);
      r.divana = money(line, 366);
      r.divbase = money(line, 379);
      // Five digits in thousandths of a percent; base years up to 2017 keep 0.
      r.aliqefet = base_year <= 2017 ? 0 : number_at(line, 704, 5);
    } else if (type == "20") {
      r.abatimen = money(line, 183);
      r.basecalc = money(line, 196);
      if (r.resultad == 2) r.valirpf = -money(line, 365);
      else if (r.resultad != 0) r.valirpf = money(line, 378);
      // Five consecutive 13-digit fields, columns 287 to 351, added in a different order.
      r.totimpos = money(line, 287) + money(line, 313) + money(line, 300) + money(line, 339) + money(line, 326);
      r.bensana = money(line, 405);
      r.bensbase = money(line, 418);
      r.divana = money(line, 431);
      r.divbase = money(line, 444);
      r.aliqefet = base_year <= 2017 ? 0 : number_at(line, 886, 5);
    }
    break;
  }
  return r;
}

std::vector<std::string> dec_files(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code overloads end the loop quietly on a missing or unreadable folder, returning
  // what was gathered so far instead of throwing.
  for (fs::directory_iterator it(resolve_case(folder), ec), end; !ec && it != end; it.increment(ec)) {
    // The extension is uppercased so that ".dec" and ".Dec" also match.
    if (it->is_regular_file(ec) && upper_ascii(it->path().extension().string()) == ".DEC")
      files.push_back(it->path().string());
  }
  // Plain byte-wise order of the full paths.
  std::sort(files.begin(), files.end());
  return files;
}

int collect_history(const std::string& year4) {
  auto& g = G();
  // LOCIRPF when set, otherwise ROTAJAVA.
  std::string official = g.LOCIRPF.empty() ? g.ROTAJAVA : g.LOCIRPF;
  std::string folder = transmitted_folder(official, year4);
  const std::vector<std::string> none{u8"Na pasta "_cp + official + u8" não existe nenhuma declaração transmitida!"_cp,
                                      "Confira a pasta local do programa da Receita!"};
  // An empty folder name returns at once, without the summary message below.
  if (folder.empty()) {
    AVISOSN(none, 8);
    return 0;
  }
  std::vector<std::string> files = dec_files(util::to_disk_path(folder));
  int count = 0;
  // No files still reaches the summary at the end, which then reports 0.
  if (files.empty()) {
    AVISOSN(none, 8);
  } else if (store::ABERTURA(kHistoryTable)) {
    // Files are taken from the last name to the first. When two files hold the same CPF and year,
    // the one whose name sorts first is written last and stays in the table.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::vector<std::string> lines;
      int error = 0;
      if (!util::read_all_lines(*it, lines, error)) {
        AVISOSN("Erro de leitura", 8);
        // ENOENT gets no extra message. Other errors also show their number.
        if (error != ENOENT) MENS(0, "Erro do Dos " + std::to_string(error));
        continue;  // the others are still read
      }
      std::optional<HistoryRecord> record = parse_dec_lines(lines);
      if (!record) {
        MENS(0, u8"Arquivo sem dados de declaração: "_cp + util::from_disk_path(fs::path(*it).filename().string()));
        continue;
      }
      try {
        store_history(*record);
        ++count;
      } catch (const store::StoreError& e) {
        store::store_ui().report(e);
        break;
      }
    }
    store::close_slot(kHistoryTable);
  }
  AVISOSN("Buscado dados de " + four_wide(count) + " contribuintes do anobase " + year4, 0);
  return count;
}

void history_command(int sub) {
  auto& g = G();
  if (sub >= 0 && sub <= 4) {
    // For example, with NANOANTER 2023, sub 2 collects base year "2021".
    collect_history(std::to_string(g.NANOANTER - sub));
  } else if (sub == 5) {
    // Each year shows its own warnings and summary.
    for (int k = 0; k <= 4; ++k) collect_history(std::to_string(g.NANOANTER - k));
  } else if (sub == 6) {
    // Sub 6 browses the table; any sub above 6 or below 0 does nothing.
    if (!store::ABERTURA(kHistoryTable)) return;
    auto amount = [](const char* heading, const char* field) {
      // Every money column is 14 wide with the same picture.
      return registry::field_column(heading, field, "@EZ 999,999,999.99", 14);
    };
    std::vector<registry::ListColumn> columns{
        registry::field_column("CPF", "CPF", "@R 999.999.999-99", 14),
        registry::list_column("Nome Contribuinte", [](store::Table& t) { return registry::field_text(t, "NOMECONTR", 0, 21); }, 21),
        registry::field_column("Ano ", "ANOBASE", "", 4),
        registry::field_column("Comp.", "COMPLETA", "", 5),
        amount("Impostos pagos", "TOTIMPOS"),
        amount("R.Tributavel", "TOTRTRIB"),
        amount("R.Isentos", "TOTRISEN"),
        amount("R.Trib.Fonte", "TOTRTRIE"),
        amount("Pagamentos", "TOTPAGTO"),
        amount("Base Calculo", "BASECALC"),
        amount("Abatimento", "ABATIMEN"),
        registry::field_column("Alq.Efetiva", "ALIQEFET", "@EZ 999.99", 11),
        amount("IRPF pago", "VALIRPF"),
        amount("Bens ano Ant.", "BENSANA"),
        amount("Bens Ano Base", "BENSBASE"),
        amount("Div. Ano Ant", "DIVANA"),
        amount("Div. Ano Base", "DIVBASE"),
    };
    registry::ListOptions o;
    o.top = 5;
    o.left = 1;
    o.bottom = 18;
    o.right = 79;
    o.title = u8"Históricos Anteriores"_cp;
    o.slot = kHistoryTable;
    registry::HBROWSE(store::area(kHistoryTable), columns, o);
    // Closed only after the browse returns.
    store::close_slot(kHistoryTable);
  }
}

}  // namespace shell
