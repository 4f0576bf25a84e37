#pragma once
// The list of the numbered warnings (table 54, "LisErro"): per code its description and
// its grade. A warning's text is the code's description followed by the check's suffix;
// code 99 has no description, so its suffix is the whole text.
#include <map>
#include <optional>
#include <string>

#include "tax/checks.h"

namespace store {
class Table;
}

namespace tax {

struct ErrorListEntry {
  std::string description;  // code page 850
  int grade = kGradeError;
};

class ErrorList {
 public:
  void add(int code, std::string description, int grade) { entries_[code] = {std::move(description), grade}; }
  const ErrorListEntry* find(int code) const;
  bool empty() const { return entries_.empty(); }

  // Every undeleted row of an open table 54.
  static ErrorList from_table(store::Table& table);
  // The shipped data file (UTF-8, header CODERR,DESCRI,GRAU); nullopt with `problem` when
  // it cannot be read.
  static std::optional<ErrorList> from_csv_file(const std::string& path, std::string* problem);

  // The text of a warning (description + suffix) and its grade: the check's own, or the
  // list's when the check leaves it to the list. A code missing from the list yields the
  // suffix alone, graded as an error.
  std::string text_of(const Warning& w) const;
  int grade_of(const Warning& w) const;

 private:
  std::map<int, ErrorListEntry> entries_;
};

}  // namespace tax
