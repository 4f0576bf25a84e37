#include "util/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows fields_of(const util::CsvResult& r) {
  Rows out;
  for (const auto& rec : r.records) out.push_back(rec.fields);
  return out;
}

TEST(Csv, ReadsQuotedFieldsLineBreaksAndEmptyFields) {
  struct Case {
    const char* text;
    Rows expected;
  };
  const Case cases[] = {
      {"A,B\r\n1,2\r\n", {{"A", "B"}, {"1", "2"}}},
      {"A,B\n1,2", {{"A", "B"}, {"1", "2"}}},  // no line break at the end
      {"\"x, y\",\"diz \"\"oi\"\"\"\n", {{"x, y", "diz \"oi\""}}},
      {"a,,\n", {{"a", "", ""}}},
      {"\"duas\nlinhas\",b\n", {{"duas\nlinhas", "b"}}},
      {"\xEF\xBB\xBF" "A\n", {{"A"}}},  // byte-order mark
      {"A\n\n\r\nB\n", {{"A"}, {"B"}}},  // empty lines passed over
      {"S\xC3\x83O PAULO,SP\n", {{"S\xC3\x83O PAULO", "SP"}}},
  };
  for (const Case& c : cases) {
    util::CsvResult r = util::parse_csv(c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(fields_of(r), c.expected) << c.text;
  }
}

TEST(Csv, RecordsKnowTheLineTheyStartOn) {
  util::CsvResult r = util::parse_csv("H\r\n\"a\r\nb\"\r\n\r\nc\r\n");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].line, 1);
  EXPECT_EQ(r.records[1].line, 2);
  EXPECT_EQ(r.records[2].line, 5);
}

TEST(Csv, FaultsGiveTheirLineAndKeepTheRecordsBefore) {
  struct Case {
    const char* text;
    int line;
    std::size_t kept;
  };
  const Case cases[] = {
      {"A,B\n1,\"2\n3,4\n", 2, 1},   // quote never closed: the line where it opened
      {"A,B\n1,2\n3,x\"y\n", 3, 2},  // quote inside a plain field
      {"A\n\"a\"b\n", 2, 1},         // text after the closing quote
      {"A\n\"a\nb\"c\n", 3, 1},      // ... counted after the line break inside the quotes
  };
  for (const Case& c : cases) {
    util::CsvResult r = util::parse_csv(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error_line, c.line) << c.text;
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.records.size(), c.kept) << c.text;
  }
}

}  // namespace
