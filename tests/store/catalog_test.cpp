/*
 * Tests for the table catalogue. ABERTURA opens numbered tables into slots, creating missing
 * tables and index files. ADD_REC, REC_LOCK and FIL_LOCK take locks with bounded or unbounded
 * retries, and VER_ATUAZ with CORRIGE, REORG and REINDEXA upgrade, rebuild and pack data.
 * Contention is real: hold_lock forks a child that opens the same table shared and holds a record
 * or file lock. The child talks to the test over pipes, so no step depends on timing. RecordingUi,
 * installed in SetUp, records what the user would see, answers questions from flags and counts
 * half-second waits. At the wait numbered release_at it releases the holder, so a retrying lock
 * succeeds after a known number of waits.
 */
#include "store/catalog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "store/os_file.h"
#include "util/codepage.h"
#include "store_test_util.h"

using namespace store;
using store_test::spawn;
using store_test::TempDir;
using store_test::wait_exit;
namespace fs = std::filesystem;

namespace {

// A child process holding a lock on a table: it says when it holds it, and lets go when
// told, answering once it has (pipes both ways: no timing involved).
struct Holder {
  // The child's process id and the parent's ends of the release and done pipes; both ends are -1
  // once released.
  pid_t pid = -1;
  int release_fd = -1, done_fd = -1;
  // Writes one byte to tell the child to let go, then blocks until the child answers after closing
  // the table, so the lock is gone by the time this returns. A second call returns at once because
  // the descriptors are reset to -1.
  void release() {
    if (release_fd < 0) return;
    char c = 'r';
    EXPECT_EQ(write(release_fd, &c, 1), 1);
    EXPECT_EQ(read(done_fd, &c, 1), 1);
    close(release_fd);
    close(done_fd);
    release_fd = done_fd = -1;
  }
};

// Records what the catalogue tells the user; waits are counted, and the wait numbered
// `release_at` has the holder let go.
class RecordingUi : public StoreUi {
 public:
  void status(const std::string& text, bool) override { statuses.push_back(text); }
  void clear_status() override {}
  void progress(const std::string& text) override { progresses.push_back(text); }
  void close_progress() override {}
  // Only the first line of each information and error message is kept, and that is what the tests
  // compare.
  void information(const std::vector<std::string>& lines, const std::string&) override { infos.push_back(lines[0]); }
  void error(const std::vector<std::string>& lines, const std::string&) override { errors.push_back(lines[0]); }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return answer_yes; }
  bool esc_pressed() override { return esc; }
  // Each half-second wait is counted, not slept. When the count reaches release_at the holder lets
  // go, so a lock taken by retrying succeeds after a known number of waits.
  void wait_half_second() override {
    ++waits;
    if (holder && waits == release_at) holder->release();
  }
  std::vector<std::string> statuses, progresses, infos, errors;
  int waits = 0;
  bool esc = false;
  bool answer_yes = true;
  Holder* holder = nullptr;
  int release_at = 0;
};

// A child process that opens `path` shared and takes a lock (record 1 or the file).
Holder hold_lock(const std::string& path, bool whole_file) {
  // ready carries the child's '1' or '0' once it has tried the lock, release carries the parent's
  // go-ahead, and done carries the child's answer after it closes the table.
  int ready[2], release[2], done[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(release), 0);
  EXPECT_EQ(pipe(done), 0);
  // The lambda runs in the child, and its return value is the exit code. It returns 0 after a lock
  // and a clean release, 1 if the lock failed, and 2 if the release pipe closed without a byte.
  pid_t pid = spawn([&] {
    Table t(path, OpenMode::kShared);
    t.go_top();
    bool ok = whole_file ? t.lock_file() : t.lock_record(1);
    char c = ok ? '1' : '0';
    (void)!write(ready[1], &c, 1);
    if (read(release[0], &c, 1) != 1) return 2;
    t.close();
    (void)!write(done[1], &c, 1);
    return ok ? 0 : 1;
  });
  // The parent closes the pipe ends that only the child uses.
  close(ready[1]);
  close(release[0]);
  close(done[1]);
  char c = 0;
  // Blocks until the child has its lock, so the test never goes on before the contention exists.
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, '1');
  return Holder{pid, release[1], done[0]};
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The UI and the catalogue settings are process-wide. Each test therefore installs its
    // recorder and starts from default settings pointing at its own temporary folders, with the
    // data in dados and terminal 04.
    set_store_ui(&ui);
    auto& s = catalog_settings();
    s = CatalogSettings{};
    fs::create_directories(base.path() + "/dados");
    s.base_folder = base.path();
    s.data_folder = base.path() + "/dados";
    s.work_folder = base.path();
    s.terminal = "04";
  }
  void TearDown() override {
    // Slots are closed while the recorder is still installed. The UI is then removed so nothing
    // reports to the recorder after it is destroyed.
    close_all_slots();
    set_store_ui(nullptr);
  }
  std::string data(const std::string& name) { return base.path() + "/dados/" + name; }

  TempDir base;
  RecordingUi ui;
};

}  // namespace

TEST_F(CatalogTest, OpeningTheRegisterInANewFolderCreatesItAndItsThreeIndexes) {
  // Opening slot 9 in an empty data folder creates IMP0923.DBF and its three index files, opened
  // shared.
  ASSERT_TRUE(ABERTURA(9));
  EXPECT_TRUE(file_exists(data("IMP0923.DBF")));
  // The index files are found without regard to case, since the test does not fix the case they
  // are created with.
  for (const char* cdx : {"IMP0923.cdx", "IMP0923B.cdx", "IMP0923C.cdx"})
    EXPECT_TRUE(file_exists(resolve_path_nocase(data(cdx)))) << cdx;
  Table& t = area(9);
  ASSERT_EQ(t.orders().size(), 3u);
  EXPECT_EQ(t.orders()[1].key_expression, "UPPER(NOMECONTR)");
  EXPECT_EQ(t.order(), 1);
  EXPECT_TRUE(t.shared());
}

TEST_F(CatalogTest, AMissingIndexIsRebuiltAfterPackingTheTable) {
  ASSERT_TRUE(ABERTURA(4));
  Table& t = area(4);
  struct Row {
    const char* cpf;
    int item;
    bool deleted;
  } rows[] = {{"22222222222", 2, false}, {"11111111111", 7, true}, {"11111111111", 3, false}};
  // The second row is deleted. Both remaining rows get an index key of the CPF plus the item
  // right-aligned in 4 columns.
  for (const auto& r : rows) {
    ASSERT_TRUE(ADD_REC(0));
    t.put_text("CPF", r.cpf);
    t.put_number("I7_0", r.item);
    if (r.deleted) t.delete_record();
    t.commit();
    t.unlock_all();
  }
  close_all_slots();
  // With its index gone, the next open packs the table, rebuilds the index and reports progress.
  fs::remove(resolve_path_nocase(data("IMP0423.cdx")));
  ui.progresses.clear();
  ASSERT_TRUE(ABERTURA(4));
  Table& again = area(4);
  EXPECT_EQ(again.record_count(), 2u);  // the deleted row went with the pack
  EXPECT_EQ(again.orders()[0].key_expression, "CPF+str(I7_0,4)");
  again.go_top();
  // The first key in CPF order is "11111111111" followed by str(3,4), which is "   3". The deleted
  // row with item 7 is gone.
  EXPECT_EQ(again.current_key(), "11111111111   3");
  ASSERT_FALSE(ui.progresses.empty());
  EXPECT_EQ(ui.progresses.back(), "Criando o indice IMP0423.cdx");
}

TEST_F(CatalogTest, RecordLockWaitsAndGivesUp) {
  ASSERT_TRUE(ABERTURA(42));
  Table& t = area(42);
  ASSERT_TRUE(ADD_REC(0));
  t.put_text("NRO_TERM", "04");
  t.commit();
  t.unlock_all();
  Holder holder = hold_lock(t.path(), false);
  t.go_top();
  select(42);
  // A limit of 0 means one try. It fails at once, with no wait, and shows an error.
  EXPECT_FALSE(REC_LOCK(0));  // no second try
  EXPECT_EQ(ui.waits, 0);
  EXPECT_EQ(ui.errors.back(), u8"ATENÇÃO! Registro não ficou disponível. Dado nÃo será gravado."_cp);
  // A limit of 5 gives ten half-second waits before giving up, with a status line naming the
  // table.
  EXPECT_FALSE(REC_LOCK(5));  // ten more tries
  EXPECT_EQ(ui.waits, 10);
  EXPECT_EQ(ui.statuses.back(), "Aguardando registro ficar disponivel no arquivo CONFIG");
  ui.esc = true;
  // Esc stops the retries before any wait.
  EXPECT_FALSE(REC_LOCK(5));  // Esc gives up at once
  EXPECT_EQ(ui.waits, 10);
  ui.esc = false;
  // After the holder lets go and exits, a single try succeeds.
  holder.release();
  EXPECT_EQ(wait_exit(holder.pid), 0);
  EXPECT_TRUE(REC_LOCK(0));  // free again
  t.unlock_all();
}

TEST_F(CatalogTest, FileLockWithoutLimitWaitsUntilTheOtherLetsGoEvenWithEsc) {
  ASSERT_TRUE(ABERTURA(52));
  Table& t = area(52);
  Holder holder = hold_lock(t.path(), true);
  ui.holder = &holder;
  ui.release_at = 15;  // beyond any limit: only "until it succeeds" gets there
  select(52);
  ui.esc = true;
  // A limit of 0 on a file lock, unlike on a record lock, waits until it succeeds, and Esc does
  // not end it. The 15th wait has the holder let go, so the lock is taken after exactly 15 waits.
  EXPECT_TRUE(FIL_LOCK(0));
  EXPECT_EQ(ui.waits, 15);
  EXPECT_EQ(ui.statuses.back(), "Aguardando arquivo ficar disponivel");
  t.unlock_file();
  EXPECT_EQ(wait_exit(holder.pid), 0);
}

TEST_F(CatalogTest, AppendWaitsForTheOtherTerminal) {
  ASSERT_TRUE(ABERTURA(52));
  Table& t = area(52);
  Holder holder = hold_lock(t.path(), true);
  ui.holder = &holder;
  ui.release_at = 3;
  select(52);
  // ADD_REC retries the file lock the child holds. The third wait has the child let go, and the
  // append goes through.
  EXPECT_TRUE(ADD_REC(5));  // got it when the other let go
  EXPECT_EQ(ui.waits, 3);
  t.unlock_all();
  EXPECT_EQ(wait_exit(holder.pid), 0);
}

TEST_F(CatalogTest, TableHeldExclusivelyElsewhereIsRefusedWithoutMessage) {
  ASSERT_TRUE(ABERTURA(53));
  std::string path = area(53).path();
  close_all_slots();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  // The child opens the table exclusively, signals on fds, and stays until a byte comes on
  // release.
  pid_t holder = spawn([&] {
    close(fds[0]);
    Table t(path, OpenMode::kExclusive);
    (void)!write(fds[1], "1", 1);
    char r;
    return read(release[0], &r, 1) == 1 ? 0 : 2;
  });
  close(fds[1]);
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  // The exclusive hold makes the open fail, with neither an error nor an information message.
  EXPECT_FALSE(ABERTURA(53));
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_TRUE(ui.infos.empty());
  ASSERT_EQ(write(release[1], "r", 1), 1);
  EXPECT_EQ(wait_exit(holder), 0);
}

TEST_F(CatalogTest, OfficeTablesDropFoldersThatNoLongerExist) {
  fs::create_directories(base.path() + "/gone");
  // Slot 50 is the folder list. A new list holds one row, for the base folder, marked S in SELEC.
  ASSERT_TRUE(ABERTURA(50));
  Table& list = area(50);
  EXPECT_EQ(list.record_count(), 1u);  // the base folder, marked
  EXPECT_EQ(list.get_text("SELEC"), "S");
  select(50);
  ASSERT_TRUE(ADD_REC(0));
  // A second row names a folder that is removed before the next open.
  list.put_text("DIRETOR", base.path() + "/gone");
  list.commit();
  list.unlock_all();
  close_all_slots();
  fs::remove(base.path() + "/gone");
  EXPECT_TRUE(ABERTURA(0));  // the reference tables are missing: reported, not fatal
  Table& again = area(50);
  int alive = 0;
  // Walking the list finds only the base folder's row: the removed folder's row was dropped.
  for (again.go_top(); !again.eof(); again.skip()) ++alive;
  EXPECT_EQ(alive, 1);
  EXPECT_NE(std::find(ui.infos.begin(), ui.infos.end(), u8"Arquivo CODBENS.DBF não existe!"_cp), ui.infos.end());
}

TEST_F(CatalogTest, UpgradeKeepsEveryRecordAndEveryFieldTheNewLayoutStillHas) {
  std::string path = data("IMP0123.DBF");
  // The old layout has a field the new layout lacks (OBSOLETO) and lacks I3_25, which the upgrade
  // adds.
  std::vector<FieldDesc> old_layout = {store_test::field("CPF", 'C', 11), store_test::field("I3_01", 'N', 15, 2),
                                       store_test::field("OBSOLETO", 'C', 5), store_test::field("DECFINAL", 'C', 1)};
  Table::create(path, old_layout);
  {
    Table t(path, OpenMode::kExclusive);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(t.append());
      t.put_text("CPF", std::string(11, static_cast<char>('1' + i)));
      t.put_decimal("I3_01", std::to_string(100 + i) + ".25");
      t.put_text("OBSOLETO", "x");
      t.put_text("DECFINAL", "S");
    }
    t.commit();
  }
  // A stale index is left next to the table, and the upgrade deletes it.
  store_test::write_file(data("IMP0123.cdx"), "stale index");
  // Left by an upgrade that stopped while creating its scratch table.
  store_test::write_file(data("ACERTO.DBF.4242.new"), "half a table");
  // VER_ATUAZ returns true while a table needs upgrading and tells the user. CORRIGE then upgrades
  // table 01 and adds one to the counter.
  EXPECT_TRUE(VER_ATUAZ(1));
  EXPECT_EQ(ui.infos.back(), u8"ATENÇÃ0! Antes de usar o programa em qualquer"_cp);
  int counter = 0;
  EXPECT_TRUE(CORRIGE("01", &counter));
  EXPECT_EQ(counter, 1);
  // The stale index, the scratch table and the leftover of the stopped upgrade are all gone.
  EXPECT_FALSE(file_exists(data("IMP0123.cdx")));
  EXPECT_FALSE(file_exists(data("ACERTO.DBF")));
  EXPECT_FALSE(file_exists(data("ACERTO.DBF.4242.new")));
  Table t(path, OpenMode::kShared);
  EXPECT_EQ(t.record_count(), 3u);
  EXPECT_EQ(t.field_index("OBSOLETO"), -1);
  EXPECT_GE(t.field_index("I3_25"), 0);
  // Record 3 was written with i = 2, so its CPF is eleven '3's and its value is 100 + 2 with .25,
  // "102.25". The new field starts at zero.
  t.go_to(3);
  EXPECT_EQ(t.get_text("CPF"), "33333333333");
  EXPECT_EQ(t.get_decimal("I3_01"), "102.25");
  EXPECT_EQ(t.get_text("DECFINAL"), "S");
  EXPECT_EQ(t.get_decimal("I3_25"), "0.00");
  t.close();
  EXPECT_FALSE(CORRIGE("01", &counter));  // already current
  EXPECT_FALSE(VER_ATUAZ(1));
}

TEST_F(CatalogTest, ReorganisingRebuildsOnlyWhereIndexesExisted) {
  ASSERT_TRUE(ABERTURA(2));
  close_all_slots();
  std::string other = base.path() + "/vazia";
  fs::create_directories(other);
  REORG(other, 3);  // no index files there: nothing is opened or created
  EXPECT_TRUE(fs::is_empty(other));
  REORG(catalog_settings().data_folder, 3);  // an index file was there: all 21 tables are opened
  for (int n = 1; n <= 21; ++n) {
    char name[16];
    // Table numbers 1 to 21 give IMP0123.DBF to IMP2123.DBF.
    std::snprintf(name, sizeof name, "IMP%02d23.DBF", n);
    EXPECT_TRUE(file_exists(data(name))) << name;
  }
  EXPECT_TRUE(file_exists(resolve_path_nocase(data("IMP0223.cdx"))));
}

TEST_F(CatalogTest, ReindexingPacksEveryFolderOfTheListAndRemovesWorkCopies) {
  // A data folder in the folder list, with a deleted record in its register.
  ASSERT_TRUE(ABERTURA(50));
  select(50);
  ASSERT_TRUE(ADD_REC(0));
  // The data folder itself is added to the folder list, so REINDEXA works on it.
  area(50).put_text("DIRETOR", catalog_settings().data_folder);
  area(50).commit();
  area(50).unlock_all();
  ASSERT_TRUE(ABERTURA(9));
  select(9);
  for (const char* cpf : {"11111111111", "22222222222"}) {
    ASSERT_TRUE(ADD_REC(0));
    area(9).put_text("CPF", cpf);
    // The second register row is deleted, so a pack leaves one row.
    if (cpf[0] == '2') area(9).delete_record();
    area(9).commit();
    area(9).unlock_all();
  }
  close_slot(9);
  // A work copy in the work folder, which REINDEXA removes only once the user agrees.
  store_test::write_file(base.path() + "/TMP_0904.dbf", "work copy");

  ui.answer_yes = false;  // declining changes nothing
  REINDEXA();
  EXPECT_TRUE(file_exists(base.path() + "/TMP_0904.dbf"));

  ui.answer_yes = true;
  // Accepting packs the tables of each listed folder while rebuilding their indexes, removes the
  // work copy and reopens the folder list.
  REINDEXA();
  EXPECT_FALSE(file_exists(base.path() + "/TMP_0904.dbf"));
  Table t(data("IMP0923.DBF"), OpenMode::kShared);
  EXPECT_EQ(t.record_count(), 1u);  // packed while its indexes were rebuilt
  EXPECT_TRUE(file_exists(resolve_path_nocase(data("IMP0923B.cdx"))));
  EXPECT_NE(slot(50), nullptr);  // the office tables are open again
}
