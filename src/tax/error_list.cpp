/*
 * Builds the map from warning code to description and grade, either from an open table or from a
 * CSV file. It then turns a warning into its text and grade. Both loaders go through `add`, so a
 * repeated code keeps the last row read.
 */
#include "tax/error_list.h"

#include <fstream>
#include <sstream>

#include "store/table.h"
#include "util/codepage.h"
#include "util/csv.h"

namespace tax {
namespace {

std::string trimmed(std::string s) {
  // Only trailing blanks are removed. For an all-blank string `find_last_not_of` gives `npos`, and
  // `npos + 1` wraps to 0, so everything is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

const ErrorListEntry* ErrorList::find(int code) const {
  auto it = entries_.find(code);
  return it == entries_.end() ? nullptr : &it->second;
}

ErrorList ErrorList::from_table(store::Table& table) {
  ErrorList list;
  const int code = table.field_index("CODERR"), description = table.field_index("DESCRI"),
            grade = table.field_index("GRAU");
  // If any of the three columns is missing, the list comes back empty rather than partly filled.
  if (code < 0 || description < 0 || grade < 0) return list;
  const std::uint32_t count = table.record_count();
  for (std::uint32_t n = 1; n <= count; ++n) {
    table.go_to(n);
    if (table.deleted()) continue;
    list.add(static_cast<int>(table.get_number(code)), trimmed(table.get_text(description)),
             static_cast<int>(table.get_number(grade)));
  }
  return list;
}

std::optional<ErrorList> ErrorList::from_csv_file(const std::string& path, std::string* problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (problem) *problem = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  util::CsvResult csv = util::parse_csv(text.str());
  if (!csv.ok || csv.records.empty()) {
    if (problem) *problem = path + ": line " + std::to_string(csv.error_line) + ": " + csv.error;
    return std::nullopt;
  }
  ErrorList list;
  // The loop starts at 1 to skip the header record. Records with fewer than three fields are
  // skipped silently, but a non-numeric code or grade aborts the whole load.
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const auto& f = csv.records[i].fields;
    if (f.size() < 3) continue;
    try {
      list.add(std::stoi(f[0]), util::utf8_to_cp850(f[1]), std::stoi(f[2]));
    } catch (const std::exception&) {
      if (problem) *problem = path + ": line " + std::to_string(csv.records[i].line) + ": bad code or grade";
      return std::nullopt;
    }
  }
  return list;
}

std::string ErrorList::text_of(const Warning& w) const {
  const ErrorListEntry* e = w.code == kFreeText ? nullptr : find(w.code);
  return e ? e->description + w.suffix : w.suffix;
}

int ErrorList::grade_of(const Warning& w) const {
  if (w.grade != kGradeFromList) return w.grade;
  const ErrorListEntry* e = find(w.code);
  // A listed grade outside `kGradeError` to `kGradeAttention`, or a code not in the list, falls
  // back to `kGradeError`.
  return e && e->grade >= kGradeError && e->grade <= kGradeAttention ? e->grade : kGradeError;
}

}  // namespace tax
