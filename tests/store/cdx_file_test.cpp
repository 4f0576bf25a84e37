// CDX files as files: tags and their expressions, sharing between processes, damaged
// files, the regression inputs of the fuzzer, and a file changed by Perl's writer.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "cdx_test_util.h"
#include "store/cdx.h"

#ifdef STORE_REGRESSIONS_DIR
// The build can name the folder of fuzzer inputs. Otherwise a relative path is tried, and the test
// falls back to the folder of this source file.
#define CDX_REGRESSION_DIR STORE_REGRESSIONS_DIR
#else
#define CDX_REGRESSION_DIR "tests/store/regressions"
#endif

namespace store {
namespace {

using cdxtest::TempDir;

// Name, type, length, decimals and offset of each field. The offsets start at 1 because record()
// leaves byte 0 blank, and 1 + 11 + 4 + 8 + 53 gives the record's 77 bytes.
const std::vector<FieldDesc>& table_fields() {
  static const std::vector<FieldDesc> f{{"CPF", 'C', 11, 0, 1},
                                        {"I7_0", 'N', 4, 0, 12},
                                        {"DT_LC", 'D', 8, 0, 16},
                                        {"NOMECONTR", 'C', 53, 0, 24}};
  return f;
}

std::string record(const std::string& cpf, int item, const std::string& dtos, const std::string& name) {
  std::string r(77, ' ');
  // Each value is cut or padded with spaces to its width before it replaces its slice.
  auto put = [&](int off, int len, std::string v) {
    v.resize(static_cast<std::size_t>(len), ' ');
    r.replace(static_cast<std::size_t>(off), static_cast<std::size_t>(len), v);
  };
  put(1, 11, cpf);
  std::string n = std::to_string(item);
  // The item is right-aligned in 4 columns: 7 becomes "   7".
  put(12, 4, std::string(4 - n.size(), ' ') + n);
  put(16, 8, dtos);
  put(24, 53, name);
  return r;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// A file with three tags over 3000 records of table 04's shape.
void make_table_index(const std::string& path, int records = 3000) {
  CdxOpenOptions o;
  o.fields = &table_fields();
  auto f = CdxFile::create(path, o);
  // Key length 15 is the 11 of CPF plus the 4 of str(I7_0,4).
  CdxTag& key = f->add_tag({"CPF", "CPF+str(I7_0,4)", "", KeyType::kCharacter, 0, false, false});
  // Although declared as character, the tag takes the date type from its expression over a date
  // field.
  CdxTag& date = f->add_tag({"DT", "DT_LC", "", KeyType::kCharacter, 0, false, false});
  // The filtered, descending name tag: only records with I7_0 above 2 enter it, and UPPER keeps
  // the 53 of NOMECONTR as the key length.
  CdxTag& name = f->add_tag({"NOME", "UPPER(NOMECONTR)", "I7_0 > 2", KeyType::kCharacter, 0, true, false});
  EXPECT_EQ(key.key_length(), 15);
  EXPECT_EQ(date.key_type(), KeyType::kDate);
  EXPECT_EQ(name.key_length(), 53);
  for (int r = 1; r <= records; ++r) {
    // Gives 400 distinct CPFs, items 0 to 8 and 700 distinct names, with dates on the 15th of
    // month r % 12 + 1, zero-padded to two digits. For r = 10 the month is 11 and the date
    // "20221115".
    std::string rec = record(std::to_string(10000000000LL + r % 400), r % 9, "2022" + std::string(r % 12 < 9 ? "0" : "") +
                                                                         std::to_string(r % 12 + 1) + "15",
                             "nome " + std::to_string(r % 700));
    RecordRef ref{&table_fields(), rec.data(), rec.size(), 0};
    for (CdxTag* t : {&key, &date, &name}) {
      // A record goes only into the tags whose filter includes it, with its record number as the
      // entry.
      if (t->includes(ref)) t->insert(t->key_for(ref), static_cast<std::uint32_t>(r));
    }
  }
  f->flush();
}

TEST(CdxFileTest, TagsKeepTheirExpressionsAndKeysFollowThem) {
  TempDir dir;
  const std::string path = dir.file("IMP0423.cdx");
  make_table_index(path);
  CdxOpenOptions o;
  o.fields = &table_fields();
  auto f = CdxFile::open(path, o);
  EXPECT_EQ(f->tag_names(), (std::vector<std::string>{"CPF", "DT", "NOME"}));
  // Tag names are looked up without regard to case.
  CdxTag* name = f->tag("nome");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->key_expression(), "UPPER(NOMECONTR)");
  EXPECT_EQ(name->for_expression(), "I7_0 > 2");
  EXPECT_TRUE(name->descending());
  CdxCursor c = name->first();
  // The highest upper-cased name with an item above 2 is "NOME 99", from record 799 (799 % 700 =
  // 99, 799 % 9 = 7), padded with a space.
  EXPECT_EQ(c.key().substr(0, 8), "NOME 99 ");  // descending by name
  std::string rec = record("10000000007", 1, "20220101", "x");
  EXPECT_FALSE(name->includes(RecordRef{&table_fields(), rec.data(), rec.size(), 0}));
  CdxTag* key = f->tag("CPF");
  // Only record 7 has this CPF with item 7: record 407 shares the CPF but has item 2.
  c = key->seek("10000000007   7");
  ASSERT_TRUE(key->matches(c, "10000000007   7"));
  EXPECT_EQ(c.recno(), 7u);
  CdxTag* date = f->tag("DT");
  // Every date is the 15th, so seeking the 1st of March lands on the next key, the 15th.
  c = date->seek(encode_date_key(julian_day(2022, 3, 1)));
  EXPECT_EQ(c.key(), encode_date_key(julian_day(2022, 3, 15)));
  for (const std::string& t : f->tag_names()) f->tag(t)->verify();

  // Removing a tag frees its pages: adding it again does not grow the file.
  auto size_before = read_file(path).size();
  ASSERT_TRUE(f->delete_tag("NOME"));
  EXPECT_EQ(f->tag("NOME"), nullptr);
  EXPECT_FALSE(f->delete_tag("NOME"));
  CdxTag& again = f->add_tag({"NOME2", "CPF", "", KeyType::kCharacter, 0, false, false});
  for (std::uint32_t r = 1; r <= 500; ++r) again.insert(std::to_string(r), r);
  f->flush();
  EXPECT_LE(read_file(path).size(), size_before + 2 * 512);
  // A second CPF tag, a name with a space and an expression over an unknown field are each refused
  // with StoreError.
  EXPECT_THROW(f->add_tag({"CPF", "CPF", "", KeyType::kCharacter, 0, false, false}), StoreError);
  EXPECT_THROW(f->add_tag({"BAD NAME", "CPF", "", KeyType::kCharacter, 0, false, false}), StoreError);
  EXPECT_THROW(f->add_tag({"X", "NAOEXISTE", "", KeyType::kCharacter, 0, false, false}), StoreError);
  // Runs only where the Perl index reader is installed. It must list the same tags, and the DT
  // keys read here must match its dump read as numbers.
  if (cdxtest::have_perl_reader()) {
    EXPECT_EQ(cdxtest::run("/usr/bin/index_dump --type=char '" + path + "'"), "CPF\nDT\nNOME2\n");
    EXPECT_EQ(cdxtest::first_difference(cdxtest::as_perl_lines(cdxtest::scan(*f->tag("DT")), KeyType::kDate),
                                        cdxtest::perl_dump(path, "DT", "num")),
              "");
  }
}

TEST(CdxFileTest, AnotherProcessSeesChangesAfterRefresh) {
  TempDir dir;
  const std::string path = dir.file("shared.cdx");
  make_table_index(path, 500);
  CdxOpenOptions o;
  o.fields = &table_fields();
  auto reader = CdxFile::open(path, o);
  CdxTag* key = reader->tag("CPF");
  // The reader's pages stay cached from here until a refresh.
  EXPECT_EQ(key->count(), 500u);
  CdxCursor before = key->first();
  std::uint32_t counter = reader->change_counter();

  // A child process adds 3000 entries (the tree grows levels), removes some, adds a tag.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // In the child, any exception becomes exit code 1. _exit skips the exit handlers and static
  // destructors, which belong to the parent's test run.
  if (pid == 0) {
    int code = 0;
    try {
      auto writer = CdxFile::open(path, o);
      CdxTag* k = writer->tag("CPF");
      // These keys start with '0' and sort before every existing key; with 3000 of them the tree
      // gains levels.
      for (std::uint32_t r = 1000; r < 4000; ++r) k->insert("00000000000" + std::to_string(r % 97), r);
      // The entry that the reader's first cursor points at is erased.
      k->erase(before.key(), before.recno());
      writer->add_tag({"NOVA", "CPF", "", KeyType::kCharacter, 0, false, false}).insert("12345678901", 1);
      writer->flush();
    } catch (...) {
      code = 1;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(key->count(), 500u);  // cached pages until the refresh
  EXPECT_TRUE(reader->refresh_if_changed());
  EXPECT_NE(reader->change_counter(), counter);
  EXPECT_FALSE(reader->refresh_if_changed());
  EXPECT_EQ(key, reader->tag("CPF"));  // the same tag object, re-read
  // 500 + 3000 - 1 erased = 3499.
  EXPECT_EQ(key->count(), 3499u);
  key->verify();
  ASSERT_NE(reader->tag("NOVA"), nullptr);
  EXPECT_EQ(reader->tag("NOVA")->first().key(), "12345678901");
  // A cursor from before the change re-finds its place: its entry is gone, so next()
  // goes to the entry that followed it.
  CdxCursor following = key->seek_entry(before.key(), before.recno());
  ASSERT_TRUE(following.valid());
  EXPECT_NE(following.recno(), before.recno());
  // next() on the stale cursor also lands on that following entry.
  EXPECT_TRUE(key->next(before));
  EXPECT_EQ(before.key(), following.key());
  EXPECT_EQ(before.recno(), following.recno());
}

// Damages applied to a valid multi-level file. Each must read cleanly or throw StoreError
// naming the file; none may crash or hang.
TEST(CdxFileTest, DamagedFilesGiveErrorsNamingTheFile) {
  TempDir dir;
  const std::string good = dir.file("good.cdx");
  make_table_index(good);
  const std::string original = read_file(good);
  const std::string path = dir.file("IMP0423.cdx");
  // Each damaged copy is opened read-only, and every tag is counted, walked both ways, sought and
  // verified. A clean read or a StoreError naming the file passes, but a damage marked must_fail
  // has to throw.
  auto attempt = [&](const std::string& data, bool must_fail) {
    write_file(path, data);
    CdxOpenOptions o;
    o.fields = &table_fields();
    o.read_only = true;
    try {
      auto f = CdxFile::open(path, o);
      for (const std::string& name : f->tag_names()) {
        CdxTag* t = f->tag(name);
        t->count();
        int steps = 0;
        // The two walks share one step count, capped at 20000 forward and 40000 in all, so a loop
        // between pages ends the walk instead of hanging the test.
        for (CdxCursor c = t->first(); c.valid() && steps < 20000; t->next(c)) ++steps;
        for (CdxCursor c = t->last(); c.valid() && steps < 40000; t->prev(c)) ++steps;
        t->seek("1");
        t->verify();
      }
      if (must_fail) ADD_FAILURE() << "damage not noticed";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.path(), path);
    }
  };
  auto page_of = [&](const std::string& data, std::uint32_t off) { return data.substr(off, 512); };
  // Header offsets are read little-endian, while child pointers are written big-endian, the byte
  // order in which the leaf damage reads them back.
  auto get32 = [&](const std::string& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
  };
  auto put_be32 = [&](std::string& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  };
  // The first tag (CPF) and its root, an interior page: the file has 3000 entries.
  std::uint32_t dir_root = get32(original, 0);
  std::string dir_page = page_of(original, dir_root);
  ASSERT_EQ(dir_page[0], 3);  // root leaf of the tag directory
  // The tag directory's first entry (CPF) points at its header: read it back with Perl's
  // packing: 3 bytes of entry, record number in the low bits.
  unsigned rec_bits = static_cast<unsigned char>(dir_page[20]);
  // The low rec_bits bits of the entry give the offset of the tag's header.
  std::uint32_t first_entry = get32(dir_page, 24) & ((1u << rec_bits) - 1);
  std::uint32_t root = get32(original, first_entry);
  ASSERT_EQ(static_cast<unsigned char>(original[root]) & 2, 0);  // interior root
  std::uint32_t child_at = root + 12 + 15 + 4;  // first entry's child pointer (key length 15)

  struct Damage {
    const char* what;
    std::function<std::string(std::string)> apply;
    bool must_fail;
  };
  // Every listed damage must throw. The file is emptied, cut or overwritten, header offsets are
  // moved outside the file, and a child pointer is aimed at its own page, at the header or at an
  // offset that is not a page start. The remaining damages put garbage into a leaf or into the
  // root's page type and key count.
  const Damage damages[] = {
      {"empty", [](std::string) { return std::string(); }, true},
      {"header only", [](std::string d) { return d.substr(0, 700); }, true},
      {"cut in the middle", [](std::string d) { return d.substr(0, d.size() / 2); }, true},
      {"not an index", [](std::string d) { return std::string(d.size(), 'x'); }, true},
      {"directory root outside", [&](std::string d) { d[1] = 0x7F; d[2] = 0x7F; return d; }, true},
      {"tag header outside", [&](std::string d) { d[dir_root + 24 + 2] = 0x7F; return d; }, true},
      {"child points to itself", [&](std::string d) { put_be32(d, child_at, root); return d; }, true},
      {"child points to the header", [&](std::string d) { put_be32(d, child_at, 0); return d; }, true},
      {"child not on a page", [&](std::string d) { put_be32(d, child_at, root + 3); return d; }, true},
      {"leaf layout garbage", [&](std::string d) {
         // The child pointer is read big-endian to find the leaf, and that leaf's bytes 12 to 23
         // are overwritten.
         std::uint32_t leaf = static_cast<std::uint32_t>(static_cast<unsigned char>(d[child_at]) << 24 |
                                                         static_cast<unsigned char>(d[child_at + 1]) << 16 |
                                                         static_cast<unsigned char>(d[child_at + 2]) << 8 |
                                                         static_cast<unsigned char>(d[child_at + 3]));
         for (int i = 12; i < 24; ++i) d[leaf + static_cast<std::uint32_t>(i)] = '\xEE';
         return d;
       }, true},
      {"page type garbage", [&](std::string d) { d[root] = 9; return d; }, true},
      {"too many keys", [&](std::string d) { d[root + 2] = '\x7F'; return d; }, true},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    attempt(d.apply(original), d.must_fail);
  }
  // Random damage: bytes overwritten anywhere (no check of the outcome but the kind of
  // failure: StoreError or a clean read).
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    std::string d = original;
    int n = 1 + static_cast<int>(rng() % 8);
    // One to eight bytes, each at a random offset, get a random value.
    for (int i = 0; i < n; ++i) d[rng() % d.size()] = static_cast<char>(rng());
    attempt(d, false);
  }
}

TEST(CdxFileTest, FuzzerRegressionInputsGiveErrorsOrReadCleanly) {
  namespace fs = std::filesystem;
  fs::path dir = CDX_REGRESSION_DIR;
  if (!fs::exists(dir)) dir = fs::path(__FILE__).parent_path() / "regressions";
  ASSERT_TRUE(fs::exists(dir)) << dir;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Only files whose names start with cdx_ are inputs.
    if (entry.path().filename().string().rfind("cdx_", 0) != 0) continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    TempDir tmp;
    const std::string path = tmp.file("r.cdx");
    // Each input is copied into a temporary folder, so the writing pass never changes the stored
    // input.
    fs::copy_file(entry.path(), path);
    // Each copy is opened read-only first, then writable, where each tag also takes an insert and
    // the file is flushed. A walk stops after 100000 steps.
    for (bool write : {false, true}) {
      CdxOpenOptions o;
      o.fields = &table_fields();
      o.read_only = !write;
      try {
        auto f = CdxFile::open(path, o);
        for (const std::string& name : f->tag_names()) {
          CdxTag* t = f->tag(name);
          int steps = 0;
          for (CdxCursor c = t->first(); c.valid() && steps < 100000; t->next(c)) ++steps;
          if (write) t->insert("1", 1);
        }
        if (write) f->flush();
      } catch (const StoreError& e) {
        EXPECT_EQ(e.path(), path);
      }
    }
  }
  // At least one input must have been found, or the test would pass without reading anything.
  EXPECT_GT(files, 0);
}

TEST(CdxFileTest, PerlWriterChangesAreReadHere) {
  // Skipped where the Perl reader is not installed.
  if (!cdxtest::have_perl_reader()) return;
  TempDir dir;
  const std::string path = dir.file("perl.cdx");
  {
    auto f = CdxFile::create(path);
    // Keys are 10 characters long, which is why the match below pads N100 with spaces.
    CdxTag& t = f->add_tag({"NOME", "NOME", "", KeyType::kCharacter, 10, false, false});
    // 20 entries, N3, N6 up to N60, where record r has the key N followed by 3r.
    for (std::uint32_t r = 1; r <= 20; ++r) t.insert("N" + std::to_string(r * 3), r);
    f->flush();
  }
  // Perl inserts and deletes entries through its own page writer.
  std::string script =
      "use XBase::Index; my $i = new XBase::Index '" + path + "', 'tag' => 'NOME', 'type' => 'char' or die;"
      " $i->insert('N100', 100); $i->insert('A0', 101);"
      " $i->delete('N30', 10); print 'ok';";
  // Perl adds N100 as record 100 and A0 as record 101, and deletes N30, the entry of record 10.
  write_file(dir.file("change.pl"), script);
  ASSERT_EQ(cdxtest::run("perl '" + dir.file("change.pl") + "' 2>&1"), "ok");
  auto f = CdxFile::open(path);
  CdxTag* t = f->tag("NOME");
  t->verify();
  std::vector<std::string> ours = cdxtest::as_perl_lines(cdxtest::scan(*t), KeyType::kCharacter);
  EXPECT_EQ(cdxtest::first_difference(ours, cdxtest::perl_dump(path, "NOME", "char")), "");
  // A sorts before N, so A0 comes first; 20 + 2 - 1 gives 21 entries.
  EXPECT_EQ(ours.front(), "A0 101");
  EXPECT_EQ(t->count(), 21u);
  CdxCursor c = t->seek("N100");
  EXPECT_TRUE(t->matches(c, "N100      "));
  EXPECT_EQ(c.recno(), 100u);
  // N30 was deleted, so seeking it no longer finds a match.
  EXPECT_FALSE(t->matches(t->seek("N30 "), "N30 "));
}

}  // namespace
}  // namespace store
