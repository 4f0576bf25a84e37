// A reader seeking keys while another process appends them: a key found always leads to
// its written record, never to a blank one. Two processes of this engine, and the second
// xBase engine seeking while this one appends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "store/table.h"
#include "store_test_util.h"

using store::OpenMode;
using store::Table;
using store_test::field;
using store_test::spawn;
using store_test::TempDir;
using store_test::wait_exit;

namespace {

std::string code(const std::string& who, int i) {
  std::string n = std::to_string(i);
  return "B" + who + "I" + std::string(7 - n.size(), '0') + n;
}

// CNT, CODE as the peer's worker tables have them; a structural index with tag CODE.
void make_table(const std::string& path) {
  Table::create(path, {field("CNT", 'N', 10), field("CODE", 'C', 16), field("NAME", 'C', 20)});
  Table t(path, OpenMode::kExclusive);
  std::string cdx = path.substr(0, path.size() - 4) + ".cdx";
  t.create_index(cdx, "CODE", "CODE");
}

// Appends `n` records with CODE code(who, i), shared, as a workstation does; starts when
// a byte arrives on `go`.
int append_codes(const std::string& path, const std::string& who, int n, int go) {
  Table t(path, OpenMode::kShared);
  t.attach_index(path.substr(0, path.size() - 4) + ".cdx");
  char b;
  if (::read(go, &b, 1) != 1) return 3;
  for (int i = 1; i <= n; ++i) {
    if (!t.append()) {
      --i;
      continue;
    }
    t.put_text("CODE", code(who, i));
    t.put_text("NAME", "name " + std::to_string(i));
    t.unlock_all();
  }
  return 0;
}

}  // namespace

TEST(SeekRace, KeysAppearOnlyWithTheirRecordsWritten) {
  TempDir dir;
  std::string path = dir / "R.dbf";
  make_table(path);
  constexpr int kKeys = 3000;
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  pid_t writer = spawn([&] { return append_codes(path, "1", kKeys, go[0]); });
  // The seeker counts seeks that land on a record whose CODE is not (yet) the key.
  pid_t seeker = spawn([&] {
    Table t(path, OpenMode::kShared);
    t.attach_index(dir / "R.cdx");
    char b = 'r';
    if (::write(ready[1], &b, 1) != 1) return 3;
    int blank = 0;
    for (int i = 1; i <= kKeys; ++i) {
      std::string key = code("1", i);
      long tries = 0;
      while (!t.seek(key)) {
        if (++tries > 20000000) return 4;  // the writer stopped
      }
      if (t.get_text("CODE").substr(0, key.size()) != key) ++blank;
    }
    return std::min(blank, 90);
  });
  char b;
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  EXPECT_EQ(wait_exit(writer), 0);
  EXPECT_EQ(wait_exit(seeker), 0) << "seeks landed on records not yet written";
}

// The peer takes the same index lock (byte 0x7FFFFFFE of the CDX), so it never reads a
// page half-written nor a key whose record is not written yet.
TEST(SeekRace, PeerSeekingWhileThisEngineAppendsFindsWrittenRecords) {
  std::string peer = store_test::xbase_peer_dir();
  if (peer.empty()) GTEST_SKIP() << "the second xBase engine (shared/tools/xbase-peer) is not here";
  TempDir dir;
  std::string path = dir / "R.dbf";
  make_table(path);
  constexpr int kKeys = 3000;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t writer = spawn([&] { return append_codes(path, "77", kKeys, go[0]); });
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = -1;
  // Run in the scratch folder: the peer writes its error log where it runs.
  std::string out = store_test::run("cd " + dir.path() + " && " + peer + "/hbseekrace " + path + " 77 " + std::to_string(kKeys) + " 2>&1", &status);
  EXPECT_EQ(wait_exit(writer), 0);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(" 0 mismatches over " + std::to_string(kKeys) + " keys"), std::string::npos) << out;
}
