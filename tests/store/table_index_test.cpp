// Tables with CDX indexes: orders, seeks and indexes that stay consistent with the table
// after every kind of write, in one process and in several.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "store/cdx.h"
#include "store/table.h"
#include "store_test_util.h"

using store::OpenMode;
using store::StoreError;
using store::Table;
using store_test::field;
using store_test::spawn;
using store_test::TempDir;
using store_test::wait_exit;

namespace {

// Formats like the xBase str(v,4) of the first tag's key: right-aligned in four characters, no
// decimals, so 7 gives "   7" and 42 gives "  42".
std::string str4(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4.0f", v);
  return buf;
}

// Upper-cases byte by byte, passing each byte to toupper as unsigned char so that bytes above 127
// never reach it as negative values.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Expected key of each tag, computed here from the field values.
std::string expected_key(Table& t, int order) {
  // Order numbers follow the tags in the order attach_three adds them: 1 is CPF+str(I7_0,4), 2 is
  // UPPER(NOME), and 3 (default) is the descending CPF tag.
  switch (order) {
    case 1: return t.get_text("CPF") + str4(t.get_number("I7_0"));
    case 2: return upper(t.get_text("NOME"));
    default: return t.get_text("CPF");  // order 3: FOR .NOT. DELETED(), descending
  }
}

// Walks every order and checks it against the table: every record once (FOR condition
// respected), in key order, with the key its fields give.
void expect_consistent(Table& t) {
  // Deleted records are shown for the walk, so that orders 1 and 2, which have no FOR condition,
  // are compared against every record; the caller's setting and order are put back at the end.
  bool hide = t.hide_deleted();
  t.set_hide_deleted(false);
  int saved = t.order();
  // Order 0 is natural record order and has no tag, so only orders 1 to orders().size() are
  // walked.
  for (int order = 1; order <= static_cast<int>(t.orders().size()); ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    std::vector<std::pair<std::string, std::uint32_t>> expected, walked;
    // The expected list is gathered in natural order. Deleted records are left out only for order
    // 3, because its FOR .NOT. DELETED() keeps them out of that tag.
    t.set_order(0);
    for (t.go_top(); !t.eof(); t.skip()) {
      if (order == 3 && t.deleted()) continue;
      expected.emplace_back(expected_key(t, order), t.recno());
    }
    // Ties on the key are broken by record number, which makes the expected sequence fully
    // determined: rising records for the ascending tags, falling records for the descending one.
    std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      // The descending order walks its stored order backwards: equal keys by falling record.
      if (a.first != b.first) return order == 3 ? a.first > b.first : a.first < b.first;
      return order == 3 ? a.second > b.second : a.second < b.second;
    });
    t.set_order(order);
    // current_key gives the key as stored in the tag, not one recomputed from the fields, so the
    // tag's own content is what gets compared.
    for (t.go_top(); !t.eof(); t.skip()) walked.emplace_back(t.current_key(), t.recno());
    ASSERT_EQ(walked.size(), expected.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
      // Only the stored key's prefix of the computed key's length is compared, so stored
      // characters beyond that length are not checked; record numbers must match exactly.
      ASSERT_EQ(walked[i].first.substr(0, expected[i].first.size()), expected[i].first) << i;
      ASSERT_EQ(walked[i].second, expected[i].second) << i;
    }
  }
  t.set_order(saved);
  t.set_hide_deleted(hide);
}

// I7_0 is four wide, so str(I7_0,4) in the first tag covers the whole field.
void create_indexed(const std::string& dir, const std::string& name) {
  Table::create(dir + "/" + name + ".dbf", {field("CPF", 'C', 11), field("I7_0", 'N', 4),
                                            field("NOME", 'C', 30), field("DT", 'D'), field("V", 'N', 15, 2)});
}

// Each tag lives in its own file: the table name, then the name plus B, then plus C. Attaching in
// the same order as creating keeps orders 1 to 3 meaning the same tags in every process. The table
// is left on order 1.
void attach_three(Table& t, const std::string& dir, const std::string& name, bool create) {
  if (create) {
    t.create_index(dir + "/" + name + ".cdx", name, "CPF+str(I7_0,4)");
    t.create_index(dir + "/" + name + "B.cdx", name + "B", "UPPER(NOME)");
    t.create_index(dir + "/" + name + "C.cdx", name + "C", "CPF", ".NOT. DELETED()", /*descending=*/true);
  } else {
    t.attach_index(dir + "/" + name + ".cdx");
    t.attach_index(dir + "/" + name + "B.cdx");
    t.attach_index(dir + "/" + name + "C.cdx");
  }
  t.set_order(1);
}

// Zero-pads to the full eleven characters of CPF, e.g. 42 gives "00000000042", so text order of
// the keys equals numeric order.
std::string cpf_of(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%011d", i);
  return buf;
}

}  // namespace

// 20000 appends that draw from only 300 CPFs and 50 I7_0 values give many equal keys, so tags hold
// long runs of duplicates and pages with long shared prefixes.
TEST(TableIndex, StaysConsistentThroughAppendsChangesDeletesPackAndZap) {
  TempDir dir;
  create_indexed(dir.path(), "IMP0423");
  Table t(dir / "IMP0423.dbf", OpenMode::kExclusive);
  attach_three(t, dir.path(), "IMP0423", true);
  // A fixed seed makes every run draw the same values, so a failure can be repeated.
  std::mt19937 rng(7);
  // Many duplicates and long common prefixes: few distinct CPFs, names sharing a stem.
  for (int i = 0; i < 20000; ++i) {
    t.append();
    t.put_text("CPF", cpf_of(static_cast<int>(rng() % 300)));
    t.put_number("I7_0", static_cast<double>(rng() % 50));
    t.put_text("NOME", "contribuinte com nome longo " + std::to_string(rng() % 1000));
    t.put_date("DT", "20230101");
  }
  expect_consistent(t);
  for (int i = 0; i < 3000; ++i) {
    // Picks a record from 1 to record_count. Each step then either moves the record's key in
    // orders 1 and 3, moves it in order 1 only, or deletes it, which takes it out of order 3.
    t.go_to(1 + rng() % t.record_count());
    switch (rng() % 3) {
      case 0: t.put_text("CPF", cpf_of(static_cast<int>(rng() % 300))); break;
      case 1: t.put_number("I7_0", static_cast<double>(rng() % 50)); break;
      default: t.delete_record();
    }
  }
  expect_consistent(t);
  // Committed and closed before reopening, so the second handle reads only what reached the files.
  t.commit();
  t.close();
  // Reopened, the files hold what the walk showed.
  Table r(dir / "IMP0423.dbf", OpenMode::kExclusive);
  attach_three(r, dir.path(), "IMP0423", false);
  expect_consistent(r);
  // Pack drops deleted records and renumbers the rest; the three tags must survive it and still
  // match the renumbered table.
  r.pack();
  EXPECT_EQ(r.orders().size(), 3u);
  expect_consistent(r);
  r.reindex();
  expect_consistent(r);
  // After zap an empty table must be at eof straight away, and a single append with a short CPF
  // must still leave all tags consistent.
  r.zap();
  EXPECT_EQ(r.record_count(), 0u);
  r.go_top();
  EXPECT_TRUE(r.eof());
  r.append();
  r.put_text("CPF", "1");
  expect_consistent(r);
}

// Record i+1 holds CPF cpf_of(10*(i+1)) and I7_0 i. Its DT is 20221231 for even i and 20230115 for
// odd i, and its V is i*100 plus .50. The tags are built after the data, from the existing
// records.
TEST(TableIndex, SeekExactSoftAndByPrefix) {
  TempDir dir;
  create_indexed(dir.path(), "T");
  Table t(dir / "T.dbf", OpenMode::kExclusive);
  const char* names[] = {"Maria", "joão", "ANA", "Pedro", "ana"};
  for (int i = 0; i < 5; ++i) {
    t.append();
    t.put_text("CPF", cpf_of(10 * (i + 1)));
    t.put_number("I7_0", i);
    t.put_text("NOME", names[i]);
    t.put_date("DT", i % 2 ? "20230115" : "20221231");
    t.put_decimal("V", std::to_string(i * 100) + ".50");
  }
  t.create_index(dir / "T.cdx", "T", "CPF+str(I7_0,4)");
  t.create_index(dir / "TB.cdx", "TB", "UPPER(NOME)");
  t.create_index(dir / "TD.cdx", "TD", "DT");
  t.create_index(dir / "TV.cdx", "TV", "V");
  ASSERT_TRUE(t.set_order("T"));
  // Record 3 is i=2: CPF cpf_of(30), and str(2,4) gives "   2", so this is its full key.
  EXPECT_TRUE(t.seek(cpf_of(30) + "   2"));
  EXPECT_EQ(t.recno(), 3u);
  EXPECT_TRUE(t.seek(cpf_of(30)));  // a prefix of the key
  EXPECT_EQ(t.recno(), 3u);
  // 25 falls between the keys of records 2 and 3. An exact seek misses and leaves eof. A soft seek
  // also returns false, but it stops on the next higher key, which is record 3.
  EXPECT_FALSE(t.seek(cpf_of(25)));
  EXPECT_TRUE(t.eof());
  EXPECT_FALSE(t.seek(cpf_of(25), /*soft=*/true));
  EXPECT_FALSE(t.eof());
  EXPECT_EQ(t.recno(), 3u);
  // 99 is above every key, so even a soft seek ends at eof.
  EXPECT_FALSE(t.seek(cpf_of(99), true));
  EXPECT_TRUE(t.eof());
  t.set_order("TB");
  // Records 3 ("ANA") and 5 ("ana") have equal upper-case keys and come in record order. Record 2,
  // whose name starts with j, follows them.
  EXPECT_TRUE(t.seek("ANA"));
  EXPECT_EQ(t.recno(), 3u);  // two ANAs: the lower record first
  t.skip();
  EXPECT_EQ(t.recno(), 5u);
  t.skip();
  EXPECT_EQ(t.recno(), 2u);  // "JOÃO"
  t.set_order("TD");
  // Records 2 and 4 carry 20230115, and the seek lands on the lower one. A soft seek for 20230101,
  // which lies between the two dates, also stops on record 2.
  EXPECT_TRUE(t.seek_date("20230115"));
  EXPECT_EQ(t.recno(), 2u);
  EXPECT_FALSE(t.seek_date("20230101", true));
  EXPECT_EQ(t.recno(), 2u);
  t.set_order("TV");
  // 300.50 belongs to record 4 (i=3). A soft seek for 150 stops on the next value, 200.50, which
  // is record 3.
  EXPECT_TRUE(t.seek_number(300.5));
  EXPECT_EQ(t.recno(), 4u);
  EXPECT_FALSE(t.seek_number(150, true));
  EXPECT_EQ(t.recno(), 3u);
  t.go_bottom();
  EXPECT_EQ(t.recno(), 5u);
  // Hidden deleted records are passed over by seeks and skips.
  t.set_order("TB");
  // Lands on record 3, which is then deleted. With hiding on, the seek passes over it to record 5.
  // Stepping back from 5 finds no visible record before it, so bof is set and the position stays
  // on 5.
  t.seek("ANA");
  t.delete_record();
  t.set_hide_deleted(true);
  EXPECT_TRUE(t.seek("ANA"));
  EXPECT_EQ(t.recno(), 5u);
  t.skip(-1);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recno(), 5u);
}

// Record i+1 holds cpf_of(i). The index is written while the first handle is open, and its file is
// then cut to 700 bytes. Either attaching or the first move must throw a StoreError naming the
// index path; if neither throws, the test fails.
TEST(TableIndex, MissingOrDamagedIndexFileIsNamedAndCanBeRebuilt) {
  TempDir dir;
  create_indexed(dir.path(), "D");
  {
    Table t(dir / "D.dbf", OpenMode::kExclusive);
    for (int i = 0; i < 500; ++i) {
      t.append();
      t.put_text("CPF", cpf_of(i));
    }
    t.create_index(dir / "D.cdx", "D", "CPF");
  }
  std::string bytes = store_test::read_file(dir / "D.cdx");
  store_test::write_file(dir / "D.cdx", bytes.substr(0, 700));
  Table t(dir / "D.dbf", OpenMode::kExclusive);
  try {
    t.attach_index(dir / "D.cdx");
    t.go_top();
    ADD_FAILURE() << "no error";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.path(), dir / "D.cdx");
  }
  std::filesystem::remove(dir / "D.cdx");
  EXPECT_THROW(t.attach_index(dir / "D.cdx"), StoreError);
  // After the damaged file is removed, attaching throws again, and create_index builds a new file
  // from the table. cpf_of(321) is in record 322.
  t.create_index(dir / "D.cdx", "D", "CPF");
  EXPECT_TRUE(t.seek(cpf_of(321)));
  EXPECT_EQ(t.recno(), 322u);
}

// Record 1, with CPF cpf_of(0) and V 0, is the shared counter. Each of the four child processes
// adds 120 records and 120 increments of V. Every change, including one to another process's
// record, is made under a lock.
TEST(TableIndex, SharedWritersInSeveralProcessesKeepEveryIndexConsistent) {
  TempDir dir;
  create_indexed(dir.path(), "S");
  {
    Table t(dir / "S.dbf", OpenMode::kExclusive);
    attach_three(t, dir.path(), "S", true);
    t.append();
    t.put_text("CPF", cpf_of(0));
    t.put_number("V", 0);
  }
  constexpr int kProcesses = 4, kAppends = 120, kUpdates = 120;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    // After fork each child works in its own copy of the parent's memory, so the captures by
    // reference only read the folder path. Exit 3 means the counter record was not found through
    // the index. Exit 4 means the million-pass limit ended the loop before the counts were
    // reached.
    pids.push_back(spawn([&, p] {
      Table t(dir / "S.dbf", OpenMode::kShared);
      attach_three(t, dir.path(), "S", false);
      std::mt19937 rng(p);
      int appended = 0, updated = 0, tries = 0;
      while ((appended < kAppends || updated < kUpdates) && ++tries < 1000000) {
        // A false append or lock_record just lets the loop go round again, so the work is finished
        // on a later pass.
        if (appended < kAppends && t.append()) {
          t.put_text("CPF", cpf_of(1 + static_cast<int>(rng() % 50)));
          t.put_number("I7_0", p);
          t.put_text("NOME", "p" + std::to_string(p) + " " + std::to_string(appended));
          t.unlock_all();
          ++appended;
        }
        if (updated < kUpdates) {
          // The counter record is found through the index, as the program does.
          t.set_order(1);
          if (!t.seek(cpf_of(0))) return 3;
          if (t.lock_record()) {
            t.put_number("V", t.get_number("V") + 1);
            // Changing I7_0 moves the counter record's key inside order 1 while the other
            // processes keep seeking it there.
            t.put_number("I7_0", static_cast<double>(updated % 7));  // moves its key
            t.unlock_all();
            ++updated;
          }
        }
        // A record of someone else changes its key under a record lock.
        t.set_order(2);
        // Names of appended records begin with "p", which upper-cases to "P". Once any child has
        // appended, the soft seek stops on such a record, and a successful lock then changes its
        // CPF key under the other writers.
        if (t.seek("P", true) && !t.eof() && t.lock_record()) {
          t.put_text("CPF", cpf_of(1 + static_cast<int>(rng() % 50)));
          t.unlock_all();
        }
      }
      return appended == kAppends && updated == kUpdates ? 0 : 4;
    }));
  }
  // Every child must exit 0, so all of them reached their full counts.
  for (pid_t pid : pids) EXPECT_EQ(wait_exit(pid), 0);
  Table t(dir / "S.dbf", OpenMode::kExclusive);
  attach_three(t, dir.path(), "S", false);
  // 1 + 4*120 = 481 records, and V must equal 4*120 = 480: an increment lost between processes
  // would show here.
  EXPECT_EQ(t.record_count(), 1u + kProcesses * kAppends);
  t.set_order(1);
  ASSERT_TRUE(t.seek(cpf_of(0)));
  EXPECT_DOUBLE_EQ(t.get_number("V"), kProcesses * kUpdates);
  expect_consistent(t);
}

// The reader opens before any record exists, so its first seek misses. It is never reopened: its
// later seeks must see the 2000 keys another process wrote, enough to split index pages.
TEST(TableIndex, AnotherProcessSeesNewKeysAtTheNextSeek) {
  TempDir dir;
  create_indexed(dir.path(), "V");
  {
    Table t(dir / "V.dbf", OpenMode::kExclusive);
    attach_three(t, dir.path(), "V", true);
  }
  Table reader(dir / "V.dbf", OpenMode::kShared);
  attach_three(reader, dir.path(), "V", false);
  EXPECT_FALSE(reader.seek(cpf_of(5)));
  ASSERT_EQ(wait_exit(spawn([&] {
              Table w(dir / "V.dbf", OpenMode::kShared);
              attach_three(w, dir.path(), "V", false);
              for (int i = 0; i < 2000; ++i) {  // enough to split pages
                if (!w.append()) return 1;
                w.put_text("CPF", cpf_of(i));
                w.put_text("NOME", "novo");
              }
              w.unlock_all();
              return 0;
            })),
            0);
  // Record i+1 holds cpf_of(i), so cpf_of(5) is record 6.
  EXPECT_TRUE(reader.seek(cpf_of(5)));
  EXPECT_EQ(reader.recno(), 6u);
  EXPECT_TRUE(reader.seek(cpf_of(1999)));
  reader.set_order(2);
  // Every appended record has the same name, so in order 2 the ties fall in record order and the
  // bottom is the last record, 2000.
  reader.go_bottom();
  EXPECT_EQ(reader.recno(), 2000u);
}

// A unique tag holds the first record of each key; when that record takes another key,
// the next record with the old key takes its place (in one process and across two).
TEST(TableIndex, UniqueTagPromotesAnotherRecordWhenTheIndexedOneLeavesItsKey) {
  // The same steps run on a handle opened exclusively and on one opened shared. The tag is built
  // after the four appends (keys AAAA, BBBB, AAAA, AAAA), so it starts with record 1 for AAAA and
  // record 2 for BBBB.
  for (OpenMode mode : {OpenMode::kExclusive, OpenMode::kShared}) {
    SCOPED_TRACE(mode == OpenMode::kShared ? "shared" : "exclusive");
    TempDir dir;
    std::string path = dir / "u.dbf";
    Table::create(path, {field("K", 'C', 4)});
    {
      Table t(path, OpenMode::kExclusive);
      for (const char* k : {"AAAA", "BBBB", "AAAA", "AAAA"}) {
        t.append();
        t.put_text(0, k);
      }
      t.create_index(dir / "u.cdx", "K", "K", "", false, true);
    }
    Table t(path, mode);
    t.attach_index(dir / "u.cdx");
    ASSERT_TRUE(t.seek("AAAA"));
    EXPECT_EQ(t.recno(), 1u);
    ASSERT_TRUE(t.lock_record());
    t.put_text(0, "CCCC");
    t.unlock_all();
    ASSERT_TRUE(t.seek("AAAA"));
    // Record 1 has left AAAA, so the lowest remaining record with that key, 3, must now stand for
    // it.
    EXPECT_EQ(t.recno(), 3u);  // promoted: the first other record with the key
    ASSERT_TRUE(t.seek("CCCC"));
    EXPECT_EQ(t.recno(), 1u);
    // Record 3 leaves too; then record 4 holds AAAA, and a record returning to AAAA
    // does not displace it.
    t.go_to(3);
    ASSERT_TRUE(t.lock_record());
    t.put_text(0, "DDDD");
    t.unlock_all();
    ASSERT_TRUE(t.seek("AAAA"));
    EXPECT_EQ(t.recno(), 4u);
    t.go_to(1);
    ASSERT_TRUE(t.lock_record());
    t.put_text(0, "AAAA");
    t.unlock_all();
    ASSERT_TRUE(t.seek("AAAA"));
    // Record 4 already stands for AAAA, so record 1 coming back to that key is not entered.
    EXPECT_EQ(t.recno(), 4u);
    std::vector<std::string> walked;
    for (t.go_top(); !t.eof(); t.skip()) walked.push_back(t.get_text(0) + std::to_string(t.recno()));
    // The walk shows one record per key. CCCC is gone because record 1 moved back to AAAA.
    EXPECT_EQ(walked, (std::vector<std::string>{"AAAA4", "BBBB2", "DDDD3"}));
  }
}

// RECNO() in a key: each record's own number, kept right by appends and by pack.
TEST(TableIndex, RecnoInKeyExpressions) {
  // The tag is built over records 1 to 3, and record 4 is appended afterwards, so its key must be
  // computed with its new number. STR(RECNO(),7) pads the number to seven characters.
  TempDir dir;
  std::string path = dir / "n.dbf";
  Table::create(path, {field("K", 'C', 3)});
  Table t(path, OpenMode::kExclusive);
  for (const char* k : {"XYZ", "ABC", "XYZ"}) {
    t.append();
    t.put_text(0, k);
  }
  t.create_index(dir / "n.cdx", "KR", "K+STR(RECNO(),7)");
  t.append();
  t.put_text(0, "ABC");
  std::vector<std::string> keys;
  for (t.go_top(); !t.eof(); t.skip()) keys.push_back(t.current_key());
  EXPECT_EQ(keys, (std::vector<std::string>{"ABC      2", "ABC      4", "XYZ      1", "XYZ      3"}));
  t.go_to(1);
  t.delete_record();
  // Pack removes record 1 and renumbers old 2, 3 and 4 as 1, 2 and 3. The keys must be rebuilt
  // with the new numbers: "ABC" goes with 1 and 3, "XYZ" with 2.
  t.pack();
  keys.clear();
  for (t.go_top(); !t.eof(); t.skip()) keys.push_back(t.current_key() + "@" + std::to_string(t.recno()));
  EXPECT_EQ(keys, (std::vector<std::string>{"ABC      1@1", "ABC      3@3", "XYZ      2@2"}));
  ASSERT_TRUE(t.seek("XYZ      2"));
  EXPECT_EQ(t.recno(), 2u);
}
