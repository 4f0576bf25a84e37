/*
 * Splits comma-separated text into records of fields in one forward pass over a string_view. It
 * tracks the physical line, so each record keeps the line it starts on and a fault can name where
 * reading stopped. Quoted fields are read byte by byte until an undoubled quote, and unquoted ones
 * run to a comma or the record's end. csv_field does the reverse for one field and adds quotes
 * only when the field needs them.
 */
#include "util/csv.h"

namespace util {

CsvResult parse_csv(std::string_view text) {
  CsvResult result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte-order mark of some editors
  std::size_t i = 0;
  int line = 1;
  auto fail = [&](int at, const char* what) {
    result.ok = false;
    result.error_line = at;
    result.error = what;
    return result;
  };
  auto at_record_end = [&](std::size_t p) {
    // A record ends at the end of the text, at a line feed, or at a carriage return only when a
    // line feed follows, so a lone carriage return stays inside the field.
    return p >= text.size() || text[p] == '\n' || (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n');
  };
  while (i < text.size()) {
    if (at_record_end(i)) {  // an empty line
      // Steps over both bytes of "\r\n", because at_record_end reports a '\r' only when a '\n'
      // follows it.
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    CsvRecord record;
    record.line = line;
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        // Kept so that an unclosed quote is reported at the line where it opened, even after line
        // feeds inside the field have advanced `line`.
        int opened = line;
        ++i;
        for (;;) {
          if (i >= text.size()) return fail(opened, "aspas abertas e não fechadas");
          char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          // Line feeds inside quotes still count, so later records get their true starting line.
          if (c == '\n') ++line;
          field += c;
        }
        if (!at_record_end(i) && text[i] != ',') return fail(line, "texto depois das aspas de fechamento");
      } else {
        while (!at_record_end(i) && text[i] != ',') {
          if (text[i] == '"') return fail(line, "aspas no meio de um campo");
          field += text[i++];
        }
      }
      record.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    result.records.push_back(std::move(record));
    // The terminator is skipped only when one is left: in "a,b\r\nc" the field ends with i at 3
    // (the '\r'), so i becomes 5 and line becomes 2.
    if (i < text.size()) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
    }
  }
  return result;
}

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace util
