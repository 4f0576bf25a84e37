// Locks and sharing between real processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>

#include "store/table.h"
#include "store_test_util.h"

using store::OpenMode;
using store::Table;
using store::TableBusy;
using store_test::field;
using store_test::spawn;
using store_test::TempDir;
using store_test::wait_exit;

namespace {

// What a process without our code sees at a byte: true when someone else holds a lock.
bool byte_locked(const std::string& path, std::uint64_t offset, std::uint64_t len = 1) {
  int fd = ::open(path.c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(len);
  ::fcntl(fd, F_GETLK, &fl);
  ::close(fd);
  return fl.l_type != F_UNLCK;
}

int open_result(const std::string& path, OpenMode mode) {
  try {
    Table t(path, mode);
    return 0;
  } catch (const TableBusy&) {
    return 1;
  }
}

void make_table(const std::string& path, int records) {
  Table::create(path, {field("ID", 'N', 8), field("CNT", 'N', 10), field("WHO", 'C', 10)});
  Table t(path, OpenMode::kExclusive);
  for (int i = 1; i <= records; ++i) {
    t.append();
    t.put_number("ID", i);
    t.put_number("CNT", 0);
  }
}

}  // namespace

TEST(Locks, ExclusiveOpenExcludesEveryOtherOpen) {
  TempDir dir;
  std::string path = dir / "x.dbf";
  make_table(path, 3);
  {
    Table excl(path, OpenMode::kExclusive);
    EXPECT_EQ(wait_exit(spawn([&] { return open_result(path, OpenMode::kShared); })), 1);
    EXPECT_EQ(wait_exit(spawn([&] { return open_result(path, OpenMode::kExclusive); })), 1);
    EXPECT_EQ(wait_exit(spawn([&] { return open_result(path, OpenMode::kReadOnly); })), 1);
    // A second work area of this very process is refused as well.
    EXPECT_THROW(Table(path, OpenMode::kShared), TableBusy);
  }
  {
    Table shared(path, OpenMode::kShared);
    EXPECT_EQ(wait_exit(spawn([&] { return open_result(path, OpenMode::kShared); })), 0);
    EXPECT_EQ(wait_exit(spawn([&] { return open_result(path, OpenMode::kExclusive); })), 1);
    Table other(path, OpenMode::kShared);
    other.close();  // closing one work area leaves the other's hold in place
    EXPECT_EQ(wait_exit(spawn([&] { return open_result(path, OpenMode::kExclusive); })), 1);
  }
  EXPECT_EQ(wait_exit(spawn([&] { return open_result(path, OpenMode::kExclusive); })), 0);
}

// The lock bytes of both layouts: with a structural index (l.cdx) and without one.
class LockOffsets : public ::testing::TestWithParam<bool> {};

TEST_P(LockOffsets, UseTheXBaseOffsetsAndExcludeEachOther) {
  const bool structural = GetParam();
  TempDir dir;
  std::string path = dir / "l.dbf";
  make_table(path, 10);
  if (structural) {
    Table t(path, OpenMode::kExclusive);
    t.create_index(dir / "l.cdx", "ID", "ID");
  }
  Table t(path, OpenMode::kShared);
  const store::LockLayout& at = t.lock_layout();
  ASSERT_EQ(at.structural, structural);
  const std::uint64_t file_lock = structural ? 0x77FFFFFF : 0x40000001;
  const std::uint64_t file_lock_length = structural ? 0x07FFFFFF : 0x3FFFFFFD;
  const std::uint64_t append_lock = structural ? 0x7FFFFFFE : 0x40000000;
  auto record_lock = [&](std::uint64_t n) {
    return structural ? 0x7FFFFFFE - n : 0x40000000 + t.header().header_length + (n - 1) * t.header().record_length;
  };
  ASSERT_TRUE(t.lock_record(5));
  EXPECT_TRUE(byte_locked(path, record_lock(5)));
  EXPECT_FALSE(byte_locked(path, record_lock(6)));
  auto other = [&](auto action) {
    return wait_exit(spawn([&] {
      Table o(path, OpenMode::kShared);
      return action(o) ? 0 : 1;
    }));
  };
  EXPECT_EQ(other([](Table& o) { return o.lock_record(5); }), 1);
  EXPECT_EQ(other([](Table& o) { return o.lock_record(6); }), 0);
  EXPECT_EQ(other([](Table& o) { return o.lock_file(); }), 1);
  EXPECT_EQ(other([](Table& o) { return o.append(); }), 0);
  t.unlock_record(5);
  EXPECT_FALSE(byte_locked(path, record_lock(5)));

  ASSERT_TRUE(t.lock_file());
  EXPECT_TRUE(byte_locked(path, file_lock, file_lock_length));
  EXPECT_TRUE(byte_locked(path, file_lock));
  EXPECT_TRUE(byte_locked(path, file_lock + file_lock_length - 1));
  EXPECT_FALSE(byte_locked(path, append_lock));  // the append lock byte is not part of it
  EXPECT_EQ(other([](Table& o) { return o.lock_record(1); }), 1);
  EXPECT_EQ(other([](Table& o) { return o.append(); }), 1);  // the new record cannot be locked
  t.unlock_file();
  EXPECT_EQ(other([](Table& o) { return o.lock_file(); }), 0);

  // The append lock, held by a process that does not use our code: it says when it holds
  // the byte and keeps it until told to let go (pipes both ways).
  int held[2], release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t holder = spawn([&] {
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(append_lock);
    fl.l_len = 1;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0) return 2;
    char b = 'h';
    if (::write(held[1], &b, 1) != 1) return 3;
    if (::read(release[0], &b, 1) != 1) return 4;
    return 0;
  });
  char b;
  ASSERT_EQ(::read(held[0], &b, 1), 1) << "the holder could not take the append lock";
  EXPECT_FALSE(t.append());
  ASSERT_EQ(::write(release[1], "r", 1), 1);
  EXPECT_EQ(wait_exit(holder), 0);
  EXPECT_TRUE(t.append());
}

INSTANTIATE_TEST_SUITE_P(Locks, LockOffsets, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "StructuralIndex" : "NoStructuralIndex"; });

TEST(Locks, ChangesOfOtherProcessesAreSeenAtTheNextMove) {
  TempDir dir;
  std::string path = dir / "s.dbf";
  make_table(path, 2);
  Table t(path, OpenMode::kShared);
  t.go_top();
  EXPECT_EQ(t.record_count(), 2u);
  EXPECT_DOUBLE_EQ(t.get_number("CNT"), 0);
  ASSERT_EQ(wait_exit(spawn([&] {
              Table o(path, OpenMode::kShared);
              if (!o.append()) return 1;
              o.put_number("ID", 3);
              o.go_top();
              if (!o.lock_record()) return 2;
              o.put_number("CNT", 77);
              o.unlock_all();
              return 0;
            })),
            0);
  EXPECT_DOUBLE_EQ(t.get_number("CNT"), 0);  // the buffer holds what was read
  t.skip(0);
  EXPECT_DOUBLE_EQ(t.get_number("CNT"), 77);
  t.go_bottom();
  EXPECT_EQ(t.recno(), 3u);
  EXPECT_DOUBLE_EQ(t.get_number("ID"), 3);
}

TEST(Locks, ConcurrentAppendsAndUpdatesLoseNothing) {
  TempDir dir;
  std::string path = dir / "c.dbf";
  make_table(path, 1);
  constexpr int kProcesses = 4, kAppends = 150, kIncrements = 150;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    pids.push_back(spawn([&, p] {
      Table t(path, OpenMode::kShared);
      int appended = 0, incremented = 0;
      while (appended < kAppends || incremented < kIncrements) {
        if (appended < kAppends) {
          if (t.append()) {
            t.put_number("ID", 1000 * (p + 1) + appended);
            t.put_text("WHO", "p" + std::to_string(p));
            t.unlock_all();
            ++appended;
          }
        }
        if (incremented < kIncrements) {
          t.go_to(1);
          if (t.lock_record()) {  // re-reads the record under the lock
            t.put_number("CNT", t.get_number("CNT") + 1);
            t.unlock_record(1);
            ++incremented;
          }
        }
      }
      return 0;
    }));
  }
  for (pid_t pid : pids) EXPECT_EQ(wait_exit(pid), 0);
  Table t(path, OpenMode::kExclusive);
  EXPECT_EQ(t.record_count(), 1u + kProcesses * kAppends);
  t.go_to(1);
  EXPECT_DOUBLE_EQ(t.get_number("CNT"), kProcesses * kIncrements);
  std::set<int> ids;
  for (t.go_to(2); !t.eof(); t.skip()) ids.insert(static_cast<int>(t.get_number("ID")));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kProcesses * kAppends));
}

// A shared append takes its record number when it is written, in one index change with
// its real keys: another process appending meanwhile gets the number before it, and no one
// meets the appended record blank.
TEST(Locks, SharedAppendTakesItsNumberWhenWritten) {
  TempDir dir;
  std::string path = dir / "n.dbf";
  make_table(path, 3);
  {
    Table t(path, OpenMode::kExclusive);
    t.create_index(dir / "n.cdx", "ID", "ID");
  }
  int appended[2], go[2];
  ASSERT_EQ(::pipe(appended), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t late = spawn([&] {
    Table t(path, OpenMode::kShared);
    t.attach_index(dir / "n.cdx");
    if (!t.append()) return 2;
    t.put_number("ID", 100);
    char b = 'a';
    if (::write(appended[1], &b, 1) != 1 || ::read(go[0], &b, 1) != 1) return 3;
    t.unlock_all();
    return t.recno() == 5 && t.record_count() == 5 ? 0 : 4;
  });
  char b;
  ASSERT_EQ(::read(appended[0], &b, 1), 1);
  Table t(path, OpenMode::kShared);
  t.attach_index(dir / "n.cdx");
  EXPECT_EQ(t.record_count(), 3u) << "the other process's append is not in the file yet";
  ASSERT_TRUE(t.append());
  t.put_number("ID", 200);
  EXPECT_EQ(t.recno(), 4u);
  EXPECT_TRUE(t.record_locked(4));
  t.unlock_all();
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  EXPECT_EQ(wait_exit(late), 0);
  EXPECT_EQ(t.record_count(), 5u);
  for (auto [id, recno] : {std::pair{100, 5u}, std::pair{200, 4u}}) {
    ASSERT_TRUE(t.seek_number(id)) << id;
    EXPECT_EQ(t.recno(), recno) << id;
  }
}

// Processes that each write a field of their own into one locked record, without reading
// it, leave every other field as the last writer of that field left it.
TEST(Locks, WritersOfDifferentFieldsOfOneRecordKeepEachOthersValues) {
  TempDir dir;
  std::string path = dir / "f.dbf";
  Table::create(path, {field("A", 'N', 8), field("B", 'N', 8), field("C", 'N', 8), field("NAME", 'C', 10)});
  {
    Table t(path, OpenMode::kExclusive);
    t.append();
    t.put_text("NAME", "kept");
    t.create_index(dir / "f.cdx", "N", "NAME");
  }
  constexpr int kWrites = 300;
  const std::vector<std::string> names{"A", "B", "C"};
  std::vector<pid_t> pids;
  for (const std::string& name : names) {
    pids.push_back(spawn([&, name] {
      Table t(path, OpenMode::kShared);
      t.attach_index(dir / "f.cdx");
      for (int i = 1; i <= kWrites;) {
        t.go_to(1);
        if (!t.lock_record()) continue;
        t.put_number(name, i++);
        t.unlock_record(1);
      }
      return 0;
    }));
  }
  for (pid_t pid : pids) EXPECT_EQ(wait_exit(pid), 0);
  Table t(path, OpenMode::kShared);
  t.attach_index(dir / "f.cdx");
  t.go_to(1);
  for (const std::string& name : names) EXPECT_DOUBLE_EQ(t.get_number(name), kWrites) << name;
  EXPECT_TRUE(t.seek("kept"));
}

// A field written without reading the locked record first, then another read or written:
// the buffer shows the stored record with both changes, and an indexed field still moves
// its key.
TEST(Locks, FieldWrittenUnreadMergesWithTheStoredRecord) {
  TempDir dir;
  std::string path = dir / "m.dbf";
  Table::create(path, {field("A", 'N', 8), field("B", 'N', 8), field("NAME", 'C', 10)});
  {
    Table t(path, OpenMode::kExclusive);
    t.append();
    t.put_number("A", 1);
    t.put_number("B", 2);
    t.put_text("NAME", "old");
    t.create_index(dir / "m.cdx", "N", "NAME");
  }
  Table t(path, OpenMode::kShared);
  t.attach_index(dir / "m.cdx");
  t.go_to(1);
  ASSERT_TRUE(t.lock_record());
  t.put_number("A", 10);
  EXPECT_DOUBLE_EQ(t.get_number("B"), 2);
  EXPECT_DOUBLE_EQ(t.get_number("A"), 10);
  t.put_number("B", 20);
  t.put_text("NAME", "new");
  t.unlock_record(1);
  Table o(path, OpenMode::kShared);
  o.attach_index(dir / "m.cdx");
  EXPECT_FALSE(o.seek("old"));
  ASSERT_TRUE(o.seek("new"));
  EXPECT_DOUBLE_EQ(o.get_number("A"), 10);
  EXPECT_DOUBLE_EQ(o.get_number("B"), 20);
}

// Terminals starting at once on an empty folder all find a missing table and create it:
// one table results, with its memo, and what each process writes into it stays.
TEST(Locks, ProcessesCreatingOneTableAtOnceShareIt) {
  TempDir dir;
  std::string path = dir / "NOVA.DBF";
  constexpr int kProcesses = 4;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    pids.push_back(spawn([&, p] {
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) return 2;  // all start when the pipe is closed
      try {  // as the catalogue does: a table made meanwhile by another is taken as it is
        if (!store::file_exists(path)) Table::create(path, {field("ID", 'N', 8), field("M", 'M')});
      } catch (const store::StoreError&) {
        if (!store::file_exists(path)) throw;
      }
      Table t(path, OpenMode::kShared);
      for (int tries = 0; !t.append(); ++tries)
        if (tries > 100000) return 3;
      t.put_number("ID", p + 1);
      t.put_memo("M", "memo " + std::to_string(p + 1));
      t.unlock_all();
      return 0;
    }));
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : pids) EXPECT_EQ(wait_exit(pid), 0);
  Table t(path, OpenMode::kExclusive);
  std::map<int, std::string> seen;
  for (t.go_top(); !t.eof(); t.skip()) seen[static_cast<int>(t.get_number("ID"))] = t.get_memo("M");
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kProcesses));
  for (int p = 1; p <= kProcesses; ++p) EXPECT_EQ(seen[p], "memo " + std::to_string(p));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().string().find(".new"), std::string::npos) << e.path();  // nothing left over
}
