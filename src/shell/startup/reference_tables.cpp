#include "shell/startup/reference_tables.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "store/catalog.h"
#include "store/field_value.h"
#include "store/layouts.h"
#include "store/os_file.h"
#include "store/table.h"
#include "util/codepage.h"
#include "util/csv.h"
#include "util/docnum.h"

#ifndef RENDAX_SOURCE_DATA_DIR
#define RENDAX_SOURCE_DATA_DIR ""
#endif

namespace shell {
namespace {

namespace fs = std::filesystem;

// A supplied table and where its rows come from.
struct Supplied {
  int number;
  int sub_screen;         // table 75 is two files: the children's fund (44) and the elderly fund
  const char* data;       // shipped data file, nullptr: created empty
  const char* code;       // field that tells the rows apart (rows added by the upgrade)
  const char* cnpj;       // field whose 14 digits are stored punctuated
};

const std::vector<Supplied>& supplied_tables() {
  static const std::vector<Supplied> kTables{
      {45, 0, nullptr, nullptr, nullptr},
      {46, 0, "CODBENS.csv", "GRUBEM", nullptr},
      {47, 0, "CODEPEN.csv", "CODDEP", nullptr},
      {48, 0, "CODDIVI.csv", "CODDIV", nullptr},
      {49, 0, "DESPESA.csv", "CODDES", nullptr},
      {51, 0, "UFIRM.csv", "ANOMES", nullptr},
      {54, 0, "LISERRO.csv", "CODERR", nullptr},
      {55, 0, "BANCOS.csv", "NUMBAN", "CNPJBAN"},
      {58, 0, "OCUPACAO.csv", "CDPRO", nullptr},
      {59, 0, "CODNATUR.csv", "CODAT", nullptr},
      {60, 0, "TABPAIS.csv", "CODPAIS", nullptr},
      {61, 0, nullptr, nullptr, nullptr},
      {62, 0, "CONTAS.csv", "CDCONTA", nullptr},
      {64, 0, "TABMUNI.csv", "NROMUNI", nullptr},
      {65, 0, "TABLOGR.csv", "NOMELOGRA", nullptr},
      {66, 0, "STATUS.csv", "COD", nullptr},
      {69, 0, "CODABENS.csv", "CODBEM", nullptr},
      {75, 44, nullptr, nullptr, nullptr},
      {75, 0, nullptr, nullptr, nullptr},
      {76, 0, nullptr, nullptr, nullptr},
      {79, 0, nullptr, nullptr, nullptr},
      {94, 0, "TAB_MUNI.csv", "NROMUNI", nullptr},
  };
  return kTables;
}

// The layout of a supplied table: the code tables', or the office's own (the warnings list).
const std::vector<store::FieldLayout>& supplied_layout(int number) {
  const auto& layout = store::reference_layout(number);
  return layout.empty() ? store::office_layout(number) : layout;
}

// A private slot for the tables opened here (VER_ATUAZ uses 99).
constexpr int kInstallSlot = 98;

store::CatalogEntry entry_of(const Supplied& s) {
  const auto& c = store::catalog_settings();
  return store::catalog_entry(s.number, c.year, c.terminal, s.sub_screen);
}

std::string text_of(int n) { return std::to_string(n); }

// Rows read from a data file, already in the table's form (CP850 text cut to width,
// numbers as decimal text, "" for blank), one text per field of the layout.
struct DataRows {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> problem;  // empty when the file was read whole
};

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) >> 6) != 2) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// One value of the data file in the form of its field; false (with `why`) when it cannot be.
bool convert(const store::FieldLayout& f, const Supplied& s, const std::string& value, std::string& out,
             std::string& why) {
  if (f.type == 'N') {
    std::string v = trim(value);
    if (v.empty()) {
      out.clear();
      return true;
    }
    auto d = store::parse_decimal(v);
    if (!d || !store::format_number_field(*d, f.length, f.decimals)) {
      why = "campo " + f.name + u8" com valor inválido \""_cp + util::utf8_to_cp850(v) + "\"";
      return false;
    }
    out = store::decimal_to_text(*d, f.decimals);
    return true;
  }
  std::string text = util::utf8_to_cp850(value);
  if (s.cnpj && f.name == s.cnpj && !trim(text).empty()) {
    std::string digits = trim(text);
    if (digits.size() != 14 || digits.find_first_not_of("0123456789") != std::string::npos) {
      why = "campo " + f.name + u8" com CNPJ inválido \""_cp + text + "\"";
      return false;
    }
    text = util::CONTAPONTO(digits).text;
  }
  if (text.size() > static_cast<std::size_t>(f.length)) text.resize(static_cast<std::size_t>(f.length));
  text.erase(text.find_last_not_of(' ') + 1);
  out = text;
  return true;
}

DataRows read_data(const std::string& folder, const Supplied& s, const std::vector<store::FieldLayout>& layout) {
  DataRows result;
  std::string file = s.data;
  auto fault = [&](int line, const std::string& what) {
    result.rows.clear();
    result.problem = {"Arquivo de dados " + file + (line > 0 ? ", linha " + text_of(line) : "") + ":", what};
    return result;
  };
  std::string path = folder.empty() ? "" : store::resolve_path_nocase((fs::path(folder) / file).string());
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !store::file_exists(path) || !in) return fault(0, u8"não encontrado"_cp);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  util::CsvResult csv = util::parse_csv(text);
  if (!csv.ok) return fault(csv.error_line, util::utf8_to_cp850(csv.error));
  if (csv.records.empty()) return fault(1, u8"sem a linha de cabeçalho"_cp);
  const std::vector<std::string>& header = csv.records.front().fields;
  std::vector<int> column(layout.size(), -1);
  for (std::size_t f = 0; f < layout.size(); ++f) {
    for (std::size_t c = 0; c < header.size(); ++c)
      if (trim(header[c]) == layout[f].name) column[f] = static_cast<int>(c);
    if (column[f] < 0) return fault(csv.records.front().line, "falta a coluna " + layout[f].name);
  }
  std::set<std::vector<std::string>> seen;
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    const util::CsvRecord& record = csv.records[r];
    if (record.fields.size() != header.size())
      return fault(record.line, text_of(static_cast<int>(record.fields.size())) + " colunas em vez de " +
                                    text_of(static_cast<int>(header.size())));
    std::vector<std::string> row(layout.size());
    for (std::size_t f = 0; f < layout.size(); ++f) {
      const std::string& value = record.fields[static_cast<std::size_t>(column[f])];
      if (!valid_utf8(value)) return fault(record.line, "texto fora do UTF-8 no campo " + layout[f].name);
      std::string why;
      if (!convert(layout[f], s, value, row[f], why)) return fault(record.line, why);
    }
    // Texts cut at their width may make two rows one: the copy is left out.
    if (seen.insert(row).second) result.rows.push_back(std::move(row));
  }
  return result;
}

std::vector<store::FieldDesc> descs_of(const std::vector<store::FieldLayout>& layout) {
  std::vector<store::FieldDesc> out;
  int offset = 1;
  for (const auto& f : layout) {
    out.push_back(store::FieldDesc{f.name, f.type, f.length, f.decimals, offset});
    offset += f.length;
  }
  return out;
}

// Fields the table does not have are left out; a table kept from an older version may
// hold a code as a number where the shipped layout has text, or the other way round.
void put_row(store::Table& t, const std::vector<store::FieldLayout>& layout, const std::vector<std::string>& row) {
  for (std::size_t f = 0; f < layout.size(); ++f) {
    int field = t.field_index(layout[f].name);
    if (field < 0 || row[f].empty()) continue;
    if (t.fields()[static_cast<std::size_t>(field)].type == 'N') t.put_decimal(field, row[f]);
    else t.put_text(field, row[f]);
  }
}

// Opens the table in the private slot the way the catalogue does, so that its indexes are
// built when missing and attached.
bool open_with_indexes(const store::CatalogEntry& desc, const std::string& path) {
  std::string keys[3], files[3];
  for (std::size_t i = 0; i < desc.indexes.size() && i < 3; ++i) {
    keys[i] = desc.indexes[i].key;
    files[i] = (fs::path(path).parent_path() / desc.indexes[i].file).string();
  }
  return store::ABREARQ(kInstallSlot, true, path, keys[0], keys[1], files[1], keys[2], files[2]);
}

// Writes the table beside its final place and moves it there only when complete; a table
// that appeared meanwhile (another workstation installing it) is kept. Returns "" when the
// table is in place, else what went wrong.
std::string create_table(const store::CatalogEntry& desc, const std::vector<store::FieldLayout>& layout,
                         const std::vector<std::vector<std::string>>& rows, const std::string& path) {
  // The table opened only with its ".DBT" memo file is written in the dBase III form.
  store::TableFormat format = desc.only_when_present ? store::TableFormat::kDBase3 : store::TableFormat::kFoxPro;
  if (rows.empty()) {
    store::Table::create(path, descs_of(layout), format);
    return "";
  }
  std::string scratch = (fs::path(path).parent_path() / ("~" + desc.file + "_" + text_of(::getpid()) + ".dbf")).string();
  try {
    store::Table::create(scratch, descs_of(layout), format, true);
    {
      store::Table t(scratch, store::OpenMode::kExclusive);
      for (const auto& row : rows) {
        if (!t.append()) throw store::StoreError(scratch, "record not appended");
        put_row(t, layout, row);
      }
      t.commit();
    }
    // A new name that never replaces a file; shares without hard links get a rename.
    if (::link(scratch.c_str(), path.c_str()) != 0 && errno != EEXIST && !store::file_exists(path))
      store::replace_file(scratch, path);
    store::remove_file_if_exists(scratch);
    return store::file_exists(path) ? "" : "a tabela não foi gravada"_cp;
  } catch (const std::exception& e) {
    store::remove_file_if_exists(scratch);
    return e.what();
  }
}

ReferenceProblem problem(const std::string& table, std::vector<std::string> lines) {
  lines.insert(lines.begin(), "Tabela " + table + u8" não instalada."_cp);
  return ReferenceProblem{table, std::move(lines)};
}

// The code of a row as the table holds it: trimmed text, or a number with the field's decimals.
std::string code_text(const store::FieldLayout& f, const std::string& value) {
  if (f.type != 'N') return trim(value);
  auto d = store::parse_decimal(trim(value).empty() ? "0" : trim(value));
  return d ? store::decimal_to_text(*d, f.decimals) : trim(value);
}

}  // namespace

std::string reference_data_folder() {
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("RENDAX_DATA"); env && *env) candidates.emplace_back(env);
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    candidates.push_back(program.parent_path() / "data");
    candidates.push_back(program.parent_path() / ".." / "share" / "rendax2023" / "data");
  }
  if (*RENDAX_SOURCE_DATA_DIR) candidates.emplace_back(RENDAX_SOURCE_DATA_DIR);
  for (const auto& c : candidates)
    if (fs::is_regular_file(c / "SOURCES.md", ec)) return fs::weakly_canonical(c, ec).string();
  return "";
}

ReferenceOutcome install_reference_tables(const std::string& data_folder) {
  ReferenceOutcome outcome;
  for (const Supplied& s : supplied_tables()) {
    store::CatalogEntry desc = entry_of(s);
    std::string path = store::table_path(desc);
    if (store::file_exists(store::resolve_path_nocase(path))) continue;
    const auto& layout = supplied_layout(s.number);
    DataRows data;
    if (s.data) {
      data = read_data(data_folder, s, layout);
      if (!data.problem.empty()) {
        outcome.problems.push_back(problem(desc.file, data.problem));
        continue;
      }
    }
    store::store_ui().progress("Criando " + desc.file + ".DBF");
    std::string error;
    try {
      error = create_table(desc, layout, data.rows, path);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!error.empty()) {
      // Another workstation may have installed it at the same moment.
      if (!store::file_exists(store::resolve_path_nocase(path))) outcome.problems.push_back(problem(desc.file, {error}));
      continue;
    }
    if (!desc.indexes.empty()) {
      open_with_indexes(desc, path);
      store::close_slot(kInstallSlot);
    }
    outcome.tables.push_back(desc.file);
    outcome.rows_added.push_back(static_cast<int>(data.rows.size()));
  }
  store::store_ui().close_progress();
  return outcome;
}

ReferenceOutcome add_missing_reference_rows(const std::string& data_folder) {
  ReferenceOutcome outcome;
  for (const Supplied& s : supplied_tables()) {
    if (!s.data) continue;
    store::CatalogEntry desc = entry_of(s);
    std::string path = store::resolve_path_nocase(store::table_path(desc));
    if (!store::file_exists(path)) continue;
    const auto& layout = supplied_layout(s.number);
    DataRows data = read_data(data_folder, s, layout);
    if (!data.problem.empty()) {
      data.problem.insert(data.problem.begin(), "Tabela " + desc.file + u8" não completada."_cp);
      outcome.problems.push_back(ReferenceProblem{desc.file, data.problem});
      continue;
    }
    std::size_t code_field = 0;
    while (layout[code_field].name != s.code) ++code_field;
    if (!open_with_indexes(desc, path)) {
      outcome.problems.push_back(ReferenceProblem{
          desc.file, {u8"Não foi possível atualizar "_cp + desc.file, "Programa aberto em outro terminal?"}});
      continue;
    }
    int added = 0;
    try {
      store::Table& t = store::area(kInstallSlot);
      int field = t.field_index(s.code);
      if (field >= 0) {
        // Deleted rows count as present: a code the office removed is not brought back.
        t.set_hide_deleted(false);
        std::set<std::string> present;
        for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
          t.go_to(r);
          present.insert(code_text(layout[code_field], t.get_text(field)));
        }
        for (const auto& row : data.rows) {
          if (!present.insert(code_text(layout[code_field], row[code_field])).second) continue;
          t.append();
          put_row(t, layout, row);
          ++added;
        }
        t.commit();
      }
    } catch (const std::exception& e) {
      outcome.problems.push_back(ReferenceProblem{desc.file, {u8"Não foi possível atualizar "_cp + desc.file, e.what()}});
    }
    store::close_slot(kInstallSlot);
    if (added > 0) {
      outcome.tables.push_back(desc.file);
      outcome.rows_added.push_back(added);
    }
  }
  return outcome;
}

void install_missing_reference_tables() {
  bool any_missing = false;
  for (const Supplied& s : supplied_tables())
    if (!store::file_exists(store::resolve_path_nocase(store::table_path(entry_of(s))))) any_missing = true;
  if (!any_missing) return;
  std::string folder = reference_data_folder();
  ReferenceOutcome outcome = install_reference_tables(folder);
  if (folder.empty() && !outcome.problems.empty()) {
    // Without the data files every table with data is missing: one message for all.
    std::vector<std::string> lines{u8"Pasta dos arquivos de dados do programa não encontrada."_cp,
                                   u8"Tabelas não instaladas:"_cp};
    for (const auto& p : outcome.problems) lines.push_back("  " + p.table);
    store::store_ui().error(lines, u8"Tabelas do programa"_cp);
    return;
  }
  for (const auto& p : outcome.problems) store::store_ui().error(p.lines, u8"Tabelas do programa"_cp);
}

}  // namespace shell
