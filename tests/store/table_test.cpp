// DBF tables and memo files written and read by the table store itself.
#include "store/table.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <ctime>

#include "store/field_value.h"
#include "store_test_util.h"

using store::OpenMode;
using store::StoreError;
using store::Table;
using store::TableFormat;
using store_test::field;
using store_test::read_file;
using store_test::TempDir;
using store_test::write_file;

namespace {

// The memo field is added only on request, because whether a table has one changes its version
// byte and whether a memo file is made.
std::vector<store::FieldDesc> sample_fields(bool memo) {
  std::vector<store::FieldDesc> f = {field("CPF", 'C', 11), field("VALOR", 'N', 15, 2),
                                     field("QTD", 'N', 4), field("DATA", 'D'), field("ATIVO", 'L')};
  if (memo) f.push_back(field("OBS", 'M'));
  return f;
}

// Today's date as YYYYMMDD in local time, to compare with the header's last-update date written by
// the store.
std::string today_dtos() {
  std::time_t t = std::time(nullptr);
  std::tm tm {};
  localtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

// The record count is read from header bytes 4 to 7, least significant byte first.
unsigned count_in_header(const std::string& bytes) {
  return static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 |
         static_cast<unsigned char>(bytes[6]) << 16 | static_cast<unsigned char>(bytes[7]) << 24;
}

}  // namespace

TEST(Table, WritesEveryFieldTypeAndReadsItBackAfterReopening) {
  // The same writes and reads run for both formats; only the expected version byte differs.
  for (TableFormat format : {TableFormat::kFoxPro, TableFormat::kDBase3}) {
    TempDir dir;
    std::string path = dir / "IMP0123.DBF";
    Table::create(path, sample_fields(true), format);
    {
      Table t(path, OpenMode::kExclusive);
      ASSERT_TRUE(t.append());
      t.put_text("CPF", "12345678909");
      t.put_decimal("VALOR", "1234567.89");
      t.put_number("QTD", 42);
      t.put_date("DATA", "20230531");
      t.put_logical("ATIVO", true);
      // A memo with CR LF and bytes above 127 must come back byte for byte.
      t.put_memo("OBS", std::string("linha 1\r\nlinha 2 \x87\xC6o"));
      ASSERT_TRUE(t.append());
      t.put_text("CPF", "98765432100");
      t.put_decimal("VALOR", "-0.5");
      // 3000 bytes take more than one memo block, so the blocks must be chained back correctly.
      t.put_memo("OBS", std::string(3000, 'x'));  // several blocks
      t.close();
    }
    std::string bytes = read_file(path);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), format == TableFormat::kFoxPro ? 0xF5 : 0x83);
    EXPECT_EQ(count_in_header(bytes), 2u);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_TRUE(store_test::TempDir().path().size() > 0);
    Table t(path, OpenMode::kShared);
    EXPECT_EQ(t.last_update(), today_dtos());
    EXPECT_EQ(t.record_count(), 2u);
    EXPECT_EQ(t.get_text("CPF"), "12345678909");
    EXPECT_EQ(t.get_decimal("VALOR"), "1234567.89");
    // 1234567.89 with two decimals is 123456789 hundredths in units.
    EXPECT_EQ(t.get_units("VALOR"), 123456789);
    EXPECT_DOUBLE_EQ(t.get_number("QTD"), 42);
    // get_text returns the raw field: QTD is four wide, so 42 is stored right-aligned as "  42".
    EXPECT_EQ(t.get_text("QTD"), "  42");
    EXPECT_EQ(t.get_date("DATA"), "20230531");
    EXPECT_TRUE(t.get_logical("ATIVO"));
    EXPECT_EQ(t.get_memo("OBS"), "linha 1\r\nlinha 2 \x87\xC6o");
    t.skip();
    EXPECT_EQ(t.recno(), 2u);
    EXPECT_EQ(t.get_text("VALOR"), "          -0.50");
    // A second record with no date, logical or QTD set reads an empty date and false.
    EXPECT_EQ(t.get_date("DATA"), "");
    EXPECT_FALSE(t.get_logical("ATIVO"));
    EXPECT_EQ(t.get_memo("OBS"), std::string(3000, 'x'));
    t.skip();
    EXPECT_TRUE(t.eof());
    // Skipping past the last record gives eof with recno at record_count + 1.
    EXPECT_EQ(t.recno(), 3u);
  }
}

TEST(Table, VersionByteWithoutMemoIsDBase3) {
  TempDir dir;
  Table::create(dir / "a.dbf", sample_fields(false));
  EXPECT_EQ(read_file(dir / "a.dbf")[0], '\x03');
  EXPECT_FALSE(store::file_exists(dir / "a.fpt"));
}

// Each case first stores the text through put_decimal and then the same value as a double through
// put_number, and both must leave the same field text. A case without stored text must throw
// instead. n.dbf is created again for every case.
TEST(Table, NumbersAreStoredExactly) {
  struct Case {
    const char* in;
    int width, decimals;
    const char* stored;  // nullptr: does not fit
  };
  // "-0.004" rounds to zero and is stored without a minus sign. "-0.5" in a field of width 3 drops
  // its leading zero to fit, giving "-.5". In the 20-wide case the .5 rounds up, from 567 to 568.
  const Case cases[] = {
      {"2.675", 15, 2, "           2.68"},  // the double 2.675 is below 2.675: text rounds right
      {"-2.675", 15, 2, "          -2.68"},
      {"0.005", 6, 2, "  0.01"},
      {"999999999999.99", 15, 2, "999999999999.99"},
      {"9999999999999.995", 15, 2, nullptr},
      {"-0.004", 6, 2, "  0.00"},
      {"123", 3, 0, "123"},
      {"1234", 3, 0, nullptr},
      {"-12", 3, 0, "-12"},
      {"0.5", 3, 1, "0.5"},
      {"-0.5", 3, 1, "-.5"},
      {"12345678901234567.5", 20, 0, "   12345678901234568"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir / "n.dbf";
    Table::create(path, {field("V", 'N', c.width, c.decimals)}, TableFormat::kFoxPro, true);
    Table t(path, OpenMode::kExclusive);
    t.append();
    if (!c.stored) {
      EXPECT_THROW(t.put_decimal(0, c.in), StoreError) << c.in;
      continue;
    }
    t.put_decimal(0, c.in);
    EXPECT_EQ(t.get_text(0), c.stored) << c.in;
    t.put_number(0, std::stod(c.in));
    EXPECT_EQ(t.get_text(0), c.stored) << c.in << " as double";
  }
  Table::create(dir / "u.dbf", {field("V", 'N', 15, 2)});
  Table t(dir / "u.dbf", OpenMode::kExclusive);
  t.append();
  // Units are hundredths here: -123456789012 reads back as -1234567890.12, and 7 as 0.07.
  t.put_units(0, -123456789012);
  EXPECT_EQ(t.get_decimal(0), "-1234567890.12");
  EXPECT_EQ(t.get_units(0), -123456789012);
  t.put_units(0, 7);
  EXPECT_EQ(t.get_decimal(0), "0.07");
  // A number with stray text, an infinite double and a day that does not exist, 31 February, are
  // all refused.
  EXPECT_THROW(t.put_decimal(0, "12a"), StoreError);
  EXPECT_THROW(t.put_number(0, 1.0 / 0.0), StoreError);
  EXPECT_THROW(t.put_date(0, "20230231"), StoreError);
}

// Records 1 to 6 hold N equal to their number, and the odd ones are deleted.
TEST(Table, DeletedRecordsAreHiddenOnRequestAndPackRemovesThem) {
  TempDir dir;
  std::string path = dir / "d.dbf";
  Table::create(path, {field("N", 'N', 5), field("M", 'M')});
  Table t(path, OpenMode::kExclusive);
  for (int i = 1; i <= 6; ++i) {
    t.append();
    t.put_number(0, i);
    t.put_memo(1, "memo " + std::to_string(i));
    if (i % 2 == 1) t.delete_record();
  }
  // With hiding off, go_top stops on deleted record 1.
  t.go_top();
  EXPECT_TRUE(t.deleted());
  t.set_hide_deleted(true);
  t.go_top();
  EXPECT_EQ(t.recno(), 2u);
  // Nothing visible lies before record 2, so bof is set and the position stays.
  t.skip(-1);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recno(), 2u);
  t.go_bottom();
  EXPECT_EQ(t.recno(), 6u);
  t.skip();
  EXPECT_TRUE(t.eof());
  // Going back from eof counts visible records only: first 6, then 4.
  t.skip(-2);
  EXPECT_EQ(t.recno(), 4u);
  t.go_to(3);  // go_to reaches a hidden record
  EXPECT_TRUE(t.deleted());
  // Record 3 is recalled, so pack keeps 2, 3, 4 and 6, each with its own memo.
  t.recall();
  t.pack();
  EXPECT_EQ(t.record_count(), 4u);
  t.set_hide_deleted(false);
  std::vector<std::string> seen;
  for (t.go_top(); !t.eof(); t.skip()) seen.push_back(t.get_decimal(0) + ":" + t.get_memo(1));
  EXPECT_EQ(seen, (std::vector<std::string>{"2:memo 2", "3:memo 3", "4:memo 4", "6:memo 6"}));
  t.zap();
  EXPECT_EQ(t.record_count(), 0u);
  // An empty table after zap is at eof and bof at once; reopening shows the empty count was
  // written.
  EXPECT_TRUE(t.eof() && t.bof());
  t.close();
  EXPECT_EQ(Table(path, OpenMode::kShared).record_count(), 0u);
}

TEST(Table, EndMarkIsToleratedEitherWay) {
  TempDir dir;
  std::string path = dir / "e.dbf";
  Table::create(path, {field("A", 'C', 3)});
  {
    Table t(path, OpenMode::kExclusive);
    for (const char* v : {"abc", "def"}) {
      t.append();
      t.put_text(0, v);
    }
  }
  std::string bytes = read_file(path);
  ASSERT_EQ(bytes.back(), '\x1A');
  // The trailing end mark is cut off, and the table must still read both records in either mode.
  write_file(path, bytes.substr(0, bytes.size() - 1));
  for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
    Table t(path, mode);
    EXPECT_EQ(t.record_count(), 2u);
    t.go_bottom();
    EXPECT_EQ(t.get_text(0), "def");
  }
}

// Opening never changes a file: a count the file does not bear out is reported on the
// status line and read as far as the records go; only the repair puts it right, saying what
// it changed.
TEST(Table, MiscountedTableIsReportedOnOpeningAndLeftAsItIs) {
  // Each record is five bytes, the deleted flag plus the four-wide field. The header size is
  // therefore the file size minus one end-mark byte minus 5*5.
  TempDir dir;
  std::string path = dir / "r.dbf";
  Table::create(path, {field("A", 'C', 4)});
  {
    Table t(path, OpenMode::kExclusive);
    for (int i = 0; i < 5; ++i) {
      t.append();
      t.put_text(0, "r" + std::to_string(i + 1));
    }
  }
  const std::string whole = read_file(path);
  const std::size_t header = whole.size() - 1 - 5 * 5;
  std::string more_counted = whole;
  more_counted[4] = 7;  // the header counts two records the file does not hold
  std::string less_counted = whole;
  less_counted[4] = 3;  // an append whose header update was cut off
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t readable;
    const char* reported;  // part of the status line; nullptr: nothing said
    std::uint32_t repaired_count;
  };
  // The first case keeps four whole records plus two bytes of the fifth. The second raises the low
  // byte of the count to 7. The third lowers it to 3, which leaves two real records beyond the
  // count.
  const Case cases[] = {
      {"cut in record 5", whole.substr(0, header + 4 * 5 + 2), 4, "counts 5 records, the file holds 4", 4},
      {"counts 7", more_counted, 5, "counts 7 records, the file holds 5", 5},
      {"counts 3", less_counted, 3, "2 records after the counted ones", 3},
  };
  store_test::RecordingUi ui;
  store::set_store_ui(&ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, c.bytes);
    for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive, OpenMode::kReadOnly}) {
      ui.clear();
      {
        Table t(path, mode);
        EXPECT_EQ(t.record_count(), c.readable);
        t.go_bottom();
        EXPECT_EQ(t.get_text(0), "r" + std::to_string(c.readable) + "  ");
      }
      // Opening in any mode must leave the file byte for byte as it was written.
      EXPECT_EQ(read_file(path), c.bytes);  // not a byte changed
      // For the undercounted file only the exclusive opening reports the two extra records. The
      // other modes read the three counted records and stay silent.
      bool exclusive_only = c.readable == 3;
      if (exclusive_only && mode != OpenMode::kExclusive) continue;
      ASSERT_EQ(ui.statuses.size(), 1u);
      EXPECT_NE(ui.statuses[0].find(c.reported), std::string::npos) << ui.statuses[0];
      EXPECT_NE(ui.statuses[0].find("r.dbf"), std::string::npos) << ui.statuses[0];
    }
    // Repair must report at least one change naming the file. It must set the count, cut the file
    // to header + count*5 + 1, and end it with the end mark.
    std::vector<std::string> changes = Table::repair(path);
    ASSERT_FALSE(changes.empty());
    EXPECT_NE(changes[0].find("r.dbf"), std::string::npos);
    std::string repaired = read_file(path);
    EXPECT_EQ(count_in_header(repaired), c.repaired_count);
    EXPECT_EQ(repaired.size(), header + c.repaired_count * 5 + 1);
    EXPECT_EQ(repaired.back(), '\x1A');
    ui.clear();
    { Table t(path, OpenMode::kExclusive); }
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_TRUE(Table::repair(path).empty());  // nothing left to put right
  }
  // The recording ui is local to this test, so the store must stop using it before the test
  // returns.
  store::set_store_ui(nullptr);
}

// A header whose field width and record length are both one byte off: the records no
// longer line up with the file. Opening reports it and the file stays as it was.
TEST(Table, OpeningADamagedTableChangesNothing) {
  // Each record is 19 bytes: one for the deleted flag, then 10 and 8 for the two fields.
  TempDir dir;
  std::string path = dir / "d.dbf";
  Table::create(path, {field("A", 'C', 10), field("B", 'C', 8)});
  {
    Table t(path, OpenMode::kExclusive);
    for (int i = 0; i < 200; ++i) {
      t.append();
      t.put_text(0, "rec" + std::to_string(i));
    }
  }
  std::string bytes = read_file(path);
  // Byte 10 is the low byte of the record length. Offset 32+32+16 is the width byte of field B,
  // the second 32-byte field descriptor after the 32-byte header.
  bytes[10] = static_cast<char>(bytes[10] + 1);  // record length 19 -> 20
  bytes[32 + 32 + 16] = 9;                       // field B: 8 -> 9
  write_file(path, bytes);
  store_test::RecordingUi ui;
  store::set_store_ui(&ui);
  for (OpenMode mode : {OpenMode::kExclusive, OpenMode::kShared}) {
    ui.clear();
    {
      Table t(path, mode);
      // 200 records of 19 bytes give 3800 bytes of data, which read as 190 records of the 20 bytes
      // the header now claims.
      EXPECT_EQ(t.record_count(), 190u);  // 200 * 19 bytes hold 190 records of 20
    }
    ASSERT_EQ(ui.statuses.size(), 1u);
    EXPECT_NE(ui.statuses[0].find("d.dbf: the header counts 200 records, the file holds 190"), std::string::npos);
    EXPECT_EQ(read_file(path), bytes);
  }
  store::set_store_ui(nullptr);
}

TEST(Table, MemoIsRewrittenInPlaceWhenItFitsAndMovedWhenItGrows) {
  TempDir dir;
  std::string path = dir / "m.dbf";
  Table::create(path, {field("M", 'M')});
  Table t(path, OpenMode::kExclusive);
  t.append();
  t.put_memo(0, "short");
  // The raw text of a memo field is its ten-character block reference. Rewriting text of the same
  // size keeps that reference.
  std::string first = t.get_text(0);
  t.put_memo(0, "other");
  EXPECT_EQ(t.get_text(0), first);
  // 500 bytes do not fit the old blocks, so the reference changes. An empty memo clears the field
  // to ten spaces.
  t.put_memo(0, std::string(500, 'y'));
  EXPECT_NE(t.get_text(0), first);
  EXPECT_EQ(t.get_memo(0), std::string(500, 'y'));
  t.put_memo(0, "");
  EXPECT_EQ(t.get_text(0), std::string(10, ' '));
  EXPECT_EQ(t.get_memo(0), "");
}

// Fields are matched by name. GONE is dropped, NEW stays false, and V keeps its value even though
// its width grows from 10 to 15.
TEST(Table, AppendFromCopiesFieldsByName) {
  TempDir dir;
  Table::create(dir / "old.dbf", {field("CPF", 'C', 11), field("GONE", 'C', 3), field("V", 'N', 10, 2),
                                  field("M", 'M'), field("D", 'D')});
  Table::create(dir / "new.dbf", {field("CPF", 'C', 11), field("V", 'N', 15, 2), field("NEW", 'L'),
                                  field("M", 'M'), field("D", 'D')});
  {
    Table old(dir / "old.dbf", OpenMode::kExclusive);
    for (int i = 1; i <= 3; ++i) {
      old.append();
      old.put_text("CPF", std::to_string(i));
      old.put_text("GONE", "x");
      old.put_decimal("V", std::to_string(i) + ".25");
      old.put_memo("M", "m" + std::to_string(i));
      old.put_date("D", "2022010" + std::to_string(i));
    }
    old.go_to(2);
    old.delete_record();
  }
  Table src(dir / "old.dbf", OpenMode::kShared);
  Table dst(dir / "new.dbf", OpenMode::kExclusive);
  // Deleted record 2 is skipped, so only records 1 and 3 arrive. CPF comes back padded to its 11
  // characters.
  EXPECT_EQ(dst.append_from(src, /*skip_deleted=*/true), 2u);
  dst.go_top();
  EXPECT_EQ(dst.get_text("CPF"), "1          ");
  EXPECT_EQ(dst.get_decimal("V"), "1.25");
  EXPECT_EQ(dst.get_memo("M"), "m1");
  EXPECT_EQ(dst.get_date("D"), "20220101");
  EXPECT_FALSE(dst.get_logical("NEW"));
  dst.skip();
  EXPECT_EQ(dst.get_text("CPF"), "3          ");
}

TEST(Table, OpeningMatchesTheFileNameIgnoringCase) {
  TempDir dir;
  Table::create(dir / "IMP0923.DBF", {field("CPF", 'C', 11), field("M", 'M')});
  Table t(dir / "imp0923.dbf", OpenMode::kShared);
  // On a file system that ignores case the name as given opens directly; elsewhere the
  // table's own spelling is found.
  EXPECT_EQ(::strcasecmp(t.path().c_str(), (dir / "IMP0923.DBF").c_str()), 0) << t.path();
  EXPECT_TRUE(store::file_exists(t.path()));
  EXPECT_TRUE(store::file_exists(dir / "IMP0923.FPT"));
}

TEST(Table, ChangesNeedALockInSharedMode) {
  TempDir dir;
  std::string path = dir / "s.dbf";
  Table::create(path, {field("A", 'C', 2)});
  Table t(path, OpenMode::kShared);
  // Appending in shared mode leaves the new record locked, so it can be written until unlock_all.
  ASSERT_TRUE(t.append());  // the new record is locked for us
  t.put_text(0, "ok");
  t.unlock_all();
  t.go_top();
  // Without a lock a write in shared mode throws. lock_record with no argument locks the current
  // record.
  EXPECT_THROW(t.put_text(0, "no"), StoreError);
  ASSERT_TRUE(t.lock_record());
  t.put_text(0, "ye");
  t.unlock_record(t.recno());
  t.go_top();
  EXPECT_EQ(t.get_text(0), "ye");
  // A read-only handle reads the committed value, and every write through it throws.
  Table reader(path, OpenMode::kReadOnly);
  EXPECT_EQ(reader.get_text(0), "ye");
  EXPECT_THROW(reader.put_text(0, "x"), StoreError);
}

TEST(Table, CopyToWritesAWholeNewTableOverTheOldOne) {
  TempDir dir;
  Table::create(dir / "src.dbf", {field("A", 'C', 4), field("M", 'M')});
  Table::create(dir / "dst.dbf", {field("A", 'C', 4), field("M", 'M')});
  {
    Table old(dir / "dst.dbf", OpenMode::kExclusive);
    old.append();
    old.put_text(0, "old");
    old.put_memo(1, "old memo");
  }
  std::string old_dbf = read_file(dir / "dst.dbf");
  Table src(dir / "src.dbf", OpenMode::kExclusive);
  for (int i = 0; i < 3; ++i) {
    src.append();
    src.put_text(0, "n" + std::to_string(i));
    src.put_memo(1, "memo " + std::to_string(i));
  }
  // copy_to returns the number of records written, and the destination must hold those 3 records
  // with their memos.
  EXPECT_EQ(src.copy_to(dir / "dst.dbf"), 3u);
  {
    Table dst(dir / "dst.dbf", OpenMode::kShared);
    EXPECT_EQ(dst.record_count(), 3u);
    dst.go_bottom();
    EXPECT_EQ(dst.get_memo(1), "memo 2");
  }
  // The old table with the new memo file (a crash between the two renames) still reads
  // its own memo.
  write_file(dir / "dst.dbf", old_dbf);
  Table old(dir / "dst.dbf", OpenMode::kShared);
  EXPECT_EQ(old.get_memo(1), "old memo");
  EXPECT_FALSE(store::file_exists(dir / "dst.dbf.cpy.dbf"));
}

// Pack keeps only the memos of the records it keeps: the memo file shrinks with the
// table, and every kept record still reads its own memo.
TEST(Table, PackCompactsTheMemoFile) {
  // Records 1 to 90 each get a memo of 900 letters plus their number. Only every third record is
  // kept, and commit comes before the size is measured, so that before counts every memo.
  TempDir dir;
  std::string path = dir / "p.dbf";
  Table::create(path, {field("ID", 'N', 6), field("M", 'M')});
  Table t(path, OpenMode::kExclusive);
  for (int r = 1; r <= 90; ++r) {
    t.append();
    t.put_number("ID", r);
    t.put_memo("M", std::string(900, static_cast<char>('a' + r % 26)) + std::to_string(r));
    if (r % 3 != 0) t.delete_record();
  }
  t.commit();
  auto before = std::filesystem::file_size(dir / "p.fpt");
  t.pack();
  auto after = std::filesystem::file_size(dir / "p.fpt");
  // Only a third of the memos survive, so the memo file must end up smaller than half its former
  // size.
  EXPECT_LT(after, before / 2);
  ASSERT_EQ(t.record_count(), 30u);
  // After pack, record r is old record 3r and must still read that record's own memo.
  for (std::uint32_t r = 1; r <= 30; ++r) {
    t.go_to(r);
    int id = static_cast<int>(t.get_number("ID"));
    EXPECT_EQ(id, static_cast<int>(r) * 3);
    EXPECT_EQ(t.get_memo("M"), std::string(900, static_cast<char>('a' + id % 26)) + std::to_string(id));
  }
  // An append after pack must get memo blocks that no kept record uses. The reopened table reads
  // both the new memo and old record 90's memo.
  t.append();
  t.put_memo("M", "after pack");
  t.close();
  Table again(path, OpenMode::kShared);
  again.go_to(31);
  EXPECT_EQ(again.get_memo("M"), "after pack");
  again.go_to(30);
  EXPECT_EQ(again.get_memo("M"), std::string(900, static_cast<char>('a' + 90 % 26)) + "90");
  EXPECT_FALSE(store::file_exists(path + ".pak"));
}

// One taxpayer's records replaced by another table's in one rewrite: the other records,
// their memos and the index stay right, the new records come last with their own memos.
TEST(Table, RewriteReplacesTheDroppedRecordsByAnotherTablesRecords) {
  // Records 3, 6 and 9 carry CPF 11111111111 and the rest 22222222222. The work table adds IDs 101
  // and 102 for that CPF, and a deleted 999.
  TempDir dir;
  auto layout = std::vector<store::FieldDesc>{field("CPF", 'C', 11), field("ID", 'N', 6), field("M", 'M')};
  Table::create(dir / "shared.dbf", layout);
  Table::create(dir / "work.dbf", layout);
  Table shared(dir / "shared.dbf", OpenMode::kExclusive);
  shared.create_index(dir / "shared.cdx", "CPF", "CPF+STR(ID,6)");
  for (int r = 1; r <= 9; ++r) {
    shared.append();
    shared.put_text("CPF", r % 3 == 0 ? "11111111111" : "22222222222");
    shared.put_number("ID", r);
    shared.put_memo("M", "old " + std::to_string(r));
  }
  {
    Table work(dir / "work.dbf", OpenMode::kExclusive);
    for (int r = 1; r <= 2; ++r) {
      work.append();
      work.put_text("CPF", "11111111111");
      work.put_number("ID", 100 + r);
      work.put_memo("M", "new " + std::to_string(r));
    }
    work.append();
    work.put_text("CPF", "11111111111");
    work.put_number("ID", 999);
    work.delete_record();  // a deleted row of the work copy is not carried
    int cpf = shared.field_index("CPF");
    // The rewrite drops every record whose raw CPF matches and appends the work table's live
    // records after the rest.
    shared.rewrite([&](const store::RecordRef& r) { return r.raw(cpf) == "11111111111"; }, &work);
  }
  std::vector<std::string> seen;
  shared.set_order(0);
  for (shared.go_top(); !shared.eof(); shared.skip())
    seen.push_back(shared.get_text("CPF").substr(0, 1) + std::to_string(int(shared.get_number("ID"))) + ":" +
                   shared.get_memo("M"));
  // Each entry is the first CPF digit, the ID and the memo. The six kept records stay in their
  // order, followed by 101 and 102 with their own memos.
  EXPECT_EQ(seen, (std::vector<std::string>{"21:old 1", "22:old 2", "24:old 4", "25:old 5", "27:old 7",
                                            "28:old 8", "1101:new 1", "1102:new 2"}));
  EXPECT_EQ(shared.record_count(), 8u);
  shared.set_order(1);
  // In order 1 the new CPF's lowest key is ID 101, which is now record 7.
  EXPECT_TRUE(shared.seek("11111111111"));
  EXPECT_EQ(shared.recno(), 7u);

  Table::create(dir / "other.dbf", {field("CPF", 'C', 12)});
  Table other(dir / "other.dbf", OpenMode::kExclusive);
  // other's CPF is 12 wide instead of 11. The rewrite throws, and the count shows the table
  // unchanged.
  EXPECT_THROW(shared.rewrite(nullptr, &other), store::StoreError);
  EXPECT_EQ(shared.record_count(), 8u);
}
