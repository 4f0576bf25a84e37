// The same tables used by this engine and a second xBase engine (its programs in
// XBASE_PEER_DIR) at the same time: locks, exclusive opens, indexes kept by both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "store/cdx.h"
#include "store/table.h"
#include "store_test_util.h"

using store::OpenMode;
using store::Table;
using store::TableBusy;
using store_test::read_file;
using store_test::run;
using store_test::TempDir;

namespace {

const std::string kPeerDir = XBASE_PEER_DIR;

std::string peer(const std::string& program) { return kPeerDir + "/" + program; }

#define REQUIRE_PEER()                                                                    \
  if (!store::file_exists(peer("hbworker")))                                              \
  GTEST_SKIP() << "the second xBase engine's programs are not in " << kPeerDir           \
               << ": tests against it are skipped"

// A child process with pipes on its standard input and output; standard error to a file.
struct Child {
  pid_t pid = -1;
  int in = -1, out = -1;
  std::string err_path;

  std::string read_line() const {
    std::string line;
    char c;
    while (::read(out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void say(const std::string& line) const {
    std::string s = line + "\n";
    EXPECT_EQ(::write(in, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  int finish() {
    if (in >= 0) ::close(in);
    in = -1;
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (out >= 0) ::close(out);
    out = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  void stop() {
    ::kill(pid, SIGKILL);
    finish();
  }
};

Child start(const std::vector<std::string>& argv, const std::string& err_path,
            const std::map<std::string, std::string>& env = {}) {
  int to_child[2], from_child[2];
  EXPECT_EQ(::pipe(to_child), 0);
  EXPECT_EQ(::pipe(from_child), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1], err}) ::close(fd);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  return Child{pid, to_child[1], from_child[0], err_path};
}

// What the other engine reads: its record count, each tag's entries in order and how many
// records' keys it could not seek.
struct PeerView {
  long count = -1;
  std::map<std::string, std::vector<std::uint32_t>> order;
  std::map<std::string, long> seek_failures;
  std::string text;
};

PeerView peer_dump(const std::string& dbf, const std::string& cdx = "") {
  PeerView v;
  int status = 0;
  v.text = run(peer("hbdump") + " " + dbf + (cdx.empty() ? "" : " " + cdx) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << v.text.substr(0, 2000);
  std::istringstream in(v.text);
  std::string line, tag;
  auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
  while (std::getline(in, line)) {
    if (starts("# ") && line.find(" harbour count=") != std::string::npos) {
      v.count = std::stol(line.substr(line.find("count=") + 6));
    } else if (starts("## tag ")) {
      tag = line.substr(7, line.find(' ', 7) - 7);
    } else if (starts("## summary ")) {
      std::istringstream words(line.substr(11));
      std::string name, entries_word, seekfail_word;
      long entries = 0, failures = 0;
      words >> name >> entries_word >> entries >> seekfail_word >> failures;
      v.seek_failures[name] = failures;
    } else if (starts("## ") && line.size() > 3 && std::isdigit(static_cast<unsigned char>(line[3]))) {
      v.order[tag].push_back(static_cast<std::uint32_t>(std::stoul(line.substr(3))));
    }
  }
  return v;
}

// Record numbers in the order of one tag, walked by this engine.
std::vector<std::uint32_t> our_order(Table& t, const std::string& tag) {
  EXPECT_TRUE(t.set_order(tag)) << tag;
  std::vector<std::uint32_t> out;
  for (t.go_top(); !t.eof(); t.skip()) out.push_back(t.recno());
  return out;
}

// Seeks every record's key in every tag: returns a description of each key not found.
std::vector<std::string> keys_not_found(Table& t) {
  std::vector<std::string> missing;
  std::uint32_t n = t.record_count();
  auto orders = t.orders();
  for (std::size_t o = 0; o < orders.size(); ++o) {
    for (std::uint32_t r = 1; r <= n; ++r) {
      t.set_order(0);
      t.go_to(r);
      t.set_order(static_cast<int>(o) + 1);
      std::string key = t.current_key();
      bool included = orders[o].for_expression.empty() || t.get_logical("FLAG");
      if (!included) continue;
      bool found = orders[o].key_type == store::KeyType::kNumeric ? t.seek_number(store::decode_numeric_key(key))
                                                                  : t.seek(key);  // dates: the stored bytes
      if (!found || t.current_key() != key)
        missing.push_back(orders[o].tag + " record " + std::to_string(r));
    }
  }
  return missing;
}

void clear_structural_flag(const std::string& dbf) {
  int fd = ::open(dbf.c_str(), O_RDWR);
  char zero = 0;
  ASSERT_EQ(::pwrite(fd, &zero, 1, 28), 1);
  ::close(fd);
}

std::string zero_padded(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width - s.size(), '0') + s;
}

struct SharedCase {
  const char* name;
  bool structural_index;
  const char* mode;  // both, incr, append
};

class SharedWithPeer : public ::testing::TestWithParam<SharedCase> {};

// One run of the workers; returns how often the appended records change engine (the
// two engines' appends interleave when it is above 2).
int run_two_workers_of_each_engine(const SharedCase& c) {
  constexpr long kOps = 600;
  constexpr long kBase = 120;  // records made by hbmake besides the counter
  TempDir dir;
  std::string dbf = dir / "shared.dbf", cdx = dir / "shared.cdx";
  EXPECT_EQ(std::system((peer("hbmake") + " " + dbf + " " + std::to_string(kBase) + " >/dev/null").c_str()), 0);
  if (!c.structural_index) {
    std::remove(cdx.c_str());
    clear_structural_flag(dbf);
  }
  const std::vector<std::string> ours{"70001", "70002"}, theirs{"80001", "80002"};
  std::vector<Child> our_workers, peer_workers;
  for (const auto& id : ours) {
    our_workers.push_back(start({STORE_WORKER_PATH, dbf, std::to_string(kOps), c.mode, id}, dir / ("err" + id)));
    EXPECT_EQ(our_workers.back().read_line(), "ready");
  }
  for (const auto& id : theirs)
    peer_workers.push_back(start({peer("hbworker"), dbf, std::to_string(kOps), c.mode}, dir / ("err" + id), {{"HBPID", id}}));
  for (auto& w : our_workers) w.say("go");
  for (auto& w : our_workers) EXPECT_EQ(w.finish(), 0) << read_file(w.err_path);
  for (auto& w : peer_workers) EXPECT_EQ(w.finish(), 0) << read_file(w.err_path);

  const bool increments = std::string(c.mode) != "append", appends = std::string(c.mode) != "incr";
  const long workers = 4;
  Table t(dbf, OpenMode::kShared);
  if (c.structural_index) t.attach_index(cdx);
  t.set_order(0);
  EXPECT_EQ(t.record_count(), static_cast<std::uint32_t>(1 + kBase + (appends ? workers * kOps : 0)));
  t.go_to(1);
  EXPECT_EQ(t.get_units("CNT"), increments ? workers * kOps : 0);

  // Every appended record once, with its memo; the two engines' appends interleave.
  std::map<std::string, int> codes;
  std::set<std::string> memos;
  int engine_switches = 0;
  char last_engine = 0;
  for (t.go_to(kBase + 2); !t.eof(); t.skip()) {
    std::string code = t.get_text("CODE");
    ++codes[code.substr(0, 14)];
    if (char e = code[1]; e != last_engine) {
      ++engine_switches;
      last_engine = e;
    }
    std::string memo = t.get_memo("NOTE");
    if (!memo.empty()) memos.insert(memo);
  }
  if (appends) {
    for (const auto& id : ours)
      for (long i = 1; i <= kOps; ++i) {
        EXPECT_EQ(codes["B" + id + "I" + zero_padded(i, 7)], 1) << id << " " << i;
        if (i % 50 == 0) {
          EXPECT_TRUE(memos.count("our memo of " + id + "/" + std::to_string(i))) << id << " " << i;
        }
      }
    for (const auto& id : theirs)
      for (long i = 1; i <= kOps; ++i) {
        EXPECT_EQ(codes["B" + id + "I" + zero_padded(i, 7)], 1) << id << " " << i;
        if (i % 50 == 0) {
          EXPECT_TRUE(memos.count("hb memo of " + id + "/" + std::to_string(i))) << id << " " << i;
        }
      }
  }

  if (c.structural_index) {
    EXPECT_EQ(keys_not_found(t), std::vector<std::string>{});
    PeerView v = peer_dump(dbf, cdx);
    EXPECT_EQ(v.count, static_cast<long>(t.record_count()));
    for (const auto& o : t.orders()) {
      EXPECT_EQ(v.order[o.tag], our_order(t, o.tag)) << o.tag;
      // hbdump seeks every record's key; a FOR tag misses the records it leaves out.
      long left_out = 0;
      if (!o.for_expression.empty()) {
        t.set_order(0);
        for (t.go_top(); !t.eof(); t.skip()) left_out += t.get_logical("FLAG") ? 0 : 1;
      }
      EXPECT_EQ(v.seek_failures[o.tag], left_out) << o.tag;
    }
  } else {
    EXPECT_EQ(peer_dump(dbf).count, static_cast<long>(t.record_count()));
  }
  return engine_switches;
}

// Two workers of each engine on one table: a counter in record 1 under record locks and
// appends under the append lock, with the structural index kept by both (or none). The
// peer's workers cannot wait for a signal: on a busy machine they may finish before ours
// start, so the run is repeated until the appends interleave (every run must lose nothing).
TEST_P(SharedWithPeer, TwoWorkersOfEachEngineLoseNothing) {
  REQUIRE_PEER();
  const SharedCase c = GetParam();
  if (std::string(c.mode) == "incr") {
    run_two_workers_of_each_engine(c);
    return;
  }
  int engine_switches = 0;
  for (int run = 0; run < 4 && engine_switches <= 2 && !HasFailure(); ++run)
    engine_switches = run_two_workers_of_each_engine(c);
  EXPECT_GT(engine_switches, 2) << "the workers never ran at the same time";
}

INSTANTIATE_TEST_SUITE_P(Peer, SharedWithPeer,
                         ::testing::Values(SharedCase{"IndexedBoth", true, "both"},
                                           SharedCase{"IndexedIncrements", true, "incr"},
                                           SharedCase{"IndexedAppends", true, "append"},
                                           SharedCase{"PlainBoth", false, "both"},
                                           SharedCase{"PlainIncrements", false, "incr"},
                                           SharedCase{"PlainAppends", false, "append"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether a table open in one engine lets the other open it.
TEST(Peer, ExclusiveOpensExcludeEachOtherBothWays) {
  REQUIRE_PEER();
  TempDir dir;
  std::string dbf = dir / "excl.dbf";
  ASSERT_EQ(std::system((peer("hbmake") + " " + dbf + " 5 >/dev/null").c_str()), 0);
  struct Case {
    OpenMode first;
    const char* second;
    bool granted;
  };
  for (const Case& k : {Case{OpenMode::kExclusive, "excl", false}, Case{OpenMode::kExclusive, "shared", false},
                        Case{OpenMode::kShared, "excl", false}, Case{OpenMode::kShared, "shared", true},
                        Case{OpenMode::kReadOnly, "excl", false}}) {
    Table t(dbf, k.first);
    std::string out = run(peer("hbexcl") + " " + dbf + " " + k.second);
    EXPECT_NE(out.find(k.granted ? "granted" : "REFUSED"), std::string::npos)
        << "ours " << static_cast<int>(k.first) << ", peer " << k.second << ": " << out;
  }
  struct PeerFirst {
    const char* first;
    OpenMode second;
    bool granted;
  };
  for (const PeerFirst& k : {PeerFirst{"excl", OpenMode::kExclusive, false}, PeerFirst{"excl", OpenMode::kShared, false},
                             PeerFirst{"excl", OpenMode::kReadOnly, false}, PeerFirst{"shared", OpenMode::kExclusive, false},
                             PeerFirst{"shared", OpenMode::kShared, true}}) {
    Child holder = start({peer("hbexcl"), dbf, k.first, "60"}, dir / "excl.err");
    ASSERT_NE(holder.read_line().find("granted"), std::string::npos);  // the peer holds it now
    bool granted = true;
    try {
      Table t(dbf, k.second);
    } catch (const TableBusy&) {
      granted = false;
    }
    EXPECT_EQ(granted, k.granted) << "peer " << k.first << ", ours " << static_cast<int>(k.second);
    holder.stop();
  }
}

// Descending tags are stored ascending with the descending flag: each engine walks and
// seeks the other's in the same order.
TEST(Peer, DescendingTagsReadTheSameInBothEngines) {
  REQUIRE_PEER();
  TempDir dir;
  // The other engine's tag VALDESC (VAL descending), read here.
  std::string dbf = dir / "theirs.dbf", cdx = dir / "theirs.cdx";
  ASSERT_EQ(std::system((peer("hbmake") + " " + dbf + " 400 >/dev/null").c_str()), 0);
  {
    Table t(dbf, OpenMode::kShared);
    t.attach_index(cdx);
    PeerView v = peer_dump(dbf, cdx);
    std::vector<std::uint32_t> ours = our_order(t, "VALDESC");
    ASSERT_EQ(ours.size(), 401u);
    EXPECT_EQ(ours, v.order["VALDESC"]);
    EXPECT_EQ(keys_not_found(t), std::vector<std::string>{});
  }
  // Descending tags written here, read there: a character, a numeric and a date tag
  // over keys with many duplicates, in the structural index and in another file.
  std::string ours_dbf = dir / "ours.dbf", ours_cdx = dir / "ours.cdx", other_cdx = dir / "ours2.cdx";
  ASSERT_EQ(std::system((peer("hbmake") + " " + ours_dbf + " 300 >/dev/null").c_str()), 0);
  std::remove(ours_cdx.c_str());
  clear_structural_flag(ours_dbf);
  {
    Table t(ours_dbf, OpenMode::kExclusive);
    t.create_index(ours_cdx, "NAMED", "UPPER(NAME)", "", /*descending=*/true);
    t.create_index(ours_cdx, "VALD", "VAL", "", true);
    t.create_index(other_cdx, "DTD", "DT", "", true);
    t.close();
  }
  Table t(ours_dbf, OpenMode::kShared);
  t.attach_index(ours_cdx);
  t.attach_index(other_cdx);
  PeerView v = peer_dump(ours_dbf, ours_cdx + " " + other_cdx);
  for (const char* tag : {"NAMED", "VALD", "DTD"}) {
    std::vector<std::uint32_t> order = our_order(t, tag);
    EXPECT_EQ(order.size(), 301u) << tag;
    EXPECT_EQ(v.order[tag], order) << tag;
    EXPECT_EQ(v.seek_failures[tag], 0) << tag;
  }
  // Entries added one by one in shared mode keep the stored order the other engine reads.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(t.append());
    t.put_text("NAME", "added " + std::to_string(i % 7));
    t.put_units("VAL", (i % 5) * 100 - 200);
    t.put_date("DT", i % 3 ? "20220315" : "");
    t.unlock_all();
  }
  v = peer_dump(ours_dbf, ours_cdx + " " + other_cdx);
  for (const char* tag : {"NAMED", "VALD", "DTD"}) {
    EXPECT_EQ(v.order[tag], our_order(t, tag)) << tag;
    EXPECT_EQ(v.seek_failures[tag], 0) << tag;
  }
}

// Byte 28 of the header marks a table whose structural index this engine built, and the
// lock bytes follow the index being there, as the other engine chooses them.
TEST(Peer, StructuralIndexFlagAndLockLayout) {
  TempDir dir;
  std::string dbf = dir / "f.dbf";
  Table::create(dbf, {store_test::field("CODE", 'C', 10)});
  {
    Table t(dbf, OpenMode::kExclusive);
    EXPECT_FALSE(t.lock_layout().structural);
    t.create_index(dir / "other.cdx", "CODE", "CODE");
    t.close();
  }
  EXPECT_EQ(read_file(dbf)[28], 0) << "an index of another name is not structural";
  {
    Table t(dbf, OpenMode::kShared);
    EXPECT_FALSE(t.lock_layout().structural);
    EXPECT_EQ(t.lock_layout().record(3), 0x40000000u + t.header().header_length + 2u * t.header().record_length);
    EXPECT_EQ(t.lock_layout().append(), 0x40000000u);
  }
  {
    Table t(dbf, OpenMode::kExclusive);
    t.create_index(dir / "F.CDX", "CODE", "CODE");
    t.close();
  }
  EXPECT_EQ(read_file(dbf)[28], 1);
  Table t(dbf, OpenMode::kShared);
  EXPECT_TRUE(t.lock_layout().structural);
  EXPECT_EQ(t.lock_layout().record(3), 0x7FFFFFFEu - 3);
}

}  // namespace
