#pragma once
// Comma-separated text as spreadsheets and public data sets write it: fields separated by
// commas, records by a line feed (or carriage return and line feed); a field in double
// quotes may hold commas, line breaks and doubled quotes. Empty lines are passed over.
#include <string>
#include <string_view>
#include <vector>

namespace util {

struct CsvRecord {
  int line = 0;  // line of the file where the record starts (1 = first line)
  std::vector<std::string> fields;
};

struct CsvResult {
  std::vector<CsvRecord> records;
  bool ok = true;
  int error_line = 0;  // where the text stops being readable
  std::string error;   // what is wrong there (Portuguese, for the user)
};

// Reads every record of `text`; on a fault the records before it are kept, `ok` is false
// and the line and the fault are given.
CsvResult parse_csv(std::string_view text);

// One field as written: in double quotes (inner quotes doubled) when it holds a comma, a
// quote or a line break; as it is otherwise.
std::string csv_field(std::string_view text);

}  // namespace util
