// A process killed -9 at any moment of a change leaves files that the next opening (as
// the program opens: through the catalogue, no reindex first) finds consistent, or finds
// marked and rebuilds, telling the user. Every key is then found by seek, no "*.new" file
// is left, no index file is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "store/catalog.h"
#include "store/table.h"
#include "store_test_util.h"

using store::OpenMode;
using store::Table;
using store_test::field;
using store_test::RecordingUi;
using store_test::TempDir;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs `body` in a child that writes one byte on a pipe when its operation begins; the
// kill comes `delay` after that byte (0: never, the child runs to its end). Returns true
// when the child was killed before it finished, and the time from the byte to its end.
struct RunResult {
  bool killed = false;
  Clock::duration took{};
};

RunResult run_killed_after(const std::function<void(const std::function<void()>&)>& body, Clock::duration delay) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int rc = 0;
    try {
      body([&] {
        char b = 'r';
        if (::write(fds[1], &b, 1) != 1) ::_exit(97);
      });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      rc = 99;
    }
    ::_exit(rc);
  }
  ::close(fds[1]);
  char b;
  bool started = ::read(fds[0], &b, 1) == 1;
  ::close(fds[0]);
  Clock::time_point start = Clock::now();
  if (started && delay > Clock::duration::zero()) {
    std::this_thread::sleep_for(delay);  // where the kill lands, not a synchronisation
    ::kill(pid, SIGKILL);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  RunResult r;
  r.took = Clock::now() - start;
  r.killed = WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
  if (!r.killed) {
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the child failed on its own";
  }
  return r;
}

// Kill delays spread over twice the length of an uninterrupted run (measured here first),
// so that kills land before, inside and after each step of the operation, and some after.
std::vector<Clock::duration> delays_over(const std::function<void()>& prepare,
                                         const std::function<void(const std::function<void()>&)>& body, int runs) {
  prepare();
  Clock::duration whole = run_killed_after(body, Clock::duration::zero()).took;
  std::vector<Clock::duration> out;
  // More kills early on, where the steps are short (the first writes, the renames).
  for (int i = 0; i < runs; ++i)
    out.push_back(std::max<Clock::duration>(std::chrono::microseconds(1), whole * (i * i) / (runs * runs) * 2));
  return out;
}

std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    bool leftover = n.size() > 4 && (n.compare(n.size() - 4, 4, ".new") == 0 || n.compare(n.size() - 4, 4, ".pak") == 0);
    if (leftover) out.push_back(n);
  }
  return out;
}

std::string padded(std::uint32_t n, int width = 8) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// Every order holds one entry per record and finds each record by its key.
void expect_every_key_found(Table& t) {
  t.set_hide_deleted(false);
  std::uint32_t n = t.record_count();
  for (int o = 1; o <= static_cast<int>(t.orders().size()); ++o) {
    t.set_order(o);
    SCOPED_TRACE("order " + t.orders()[static_cast<std::size_t>(o - 1)].tag);
    std::uint32_t entries = 0;
    for (t.go_top(); !t.eof(); t.skip()) ++entries;
    ASSERT_EQ(entries, n);
    for (std::uint32_t r = 1; r <= n; ++r) {
      t.go_to(r);
      std::string key = t.current_key();
      ASSERT_TRUE(t.seek(key)) << "record " << r << " key \"" << key << "\"";
      while (!t.eof() && t.recno() != r && t.current_key() == key) t.skip();
      ASSERT_EQ(t.recno(), r) << "record " << r << " not under its key \"" << key << "\"";
    }
  }
}

bool any_contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// A table K with ID (C 8) and NOME (C 20), its main index K.cdx on ID and KB.cdx on NOME.
struct Fixture {
  TempDir dir;
  RecordingUi ui;
  std::string path = dir / "K.dbf";

  Fixture() { store::set_store_ui(&ui); }
  ~Fixture() {
    store::close_all_slots();
    store::set_store_ui(nullptr);
  }

  void make(std::uint32_t records, bool memo, const std::function<void(Table&, std::uint32_t)>& fill) {
    std::vector<store::FieldDesc> fields{field("ID", 'C', 8), field("NOME", 'C', 20)};
    if (memo) fields.push_back(field("M", 'M'));
    Table::create(path, fields, store::TableFormat::kFoxPro, true);
    Table t(path, OpenMode::kExclusive);
    for (std::uint32_t r = 1; r <= records; ++r) {
      t.append();
      t.put_text("ID", padded(r));
      fill(t, r);
    }
    t.create_index(dir / "K.cdx", "K", "ID");
    t.create_index(dir / "KB.cdx", "KB", "NOME");
  }

  // Attaches the two index files the way the child processes do.
  void attach(Table& t) {
    t.attach_index(dir / "K.cdx");
    t.attach_index(dir / "KB.cdx");
  }

  bool open_as_program() { return store::ABREARQ(1, false, path, "ID", "NOME", dir / "KB"); }

  // Opens as the program does and checks what every kill test requires.
  Table& open_and_check() {
    ui.clear();
    EXPECT_TRUE(open_as_program()) << (ui.errors.empty() ? "" : ui.errors.front());
    Table& t = store::area(1);
    EXPECT_TRUE(leftovers(dir.path()).empty()) << leftovers(dir.path()).front();
    EXPECT_TRUE(store::file_exists(dir / "K.cdx"));
    EXPECT_TRUE(store::file_exists(dir / "KB.cdx"));
    expect_every_key_found(t);
    return t;
  }

  // The opening found an interrupted change (marked index or leftover file) and said so.
  bool recovered() const {
    return any_contains(ui.statuses, "refeito") || any_contains(ui.statuses, "Removido") ||
           any_contains(ui.statuses, "interrompida");
  }
};

}  // namespace

TEST(Crash, KilledAppendsLeaveTableAndIndexesThatAgree) {
  for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
    SCOPED_TRACE(mode == OpenMode::kShared ? "shared" : "exclusive");
    Fixture fx;
    fx.make(0, true, [](Table&, std::uint32_t) {});
    std::uint32_t grown = 0, killed = 0;
    bool rebuilt = false, blank_last = false;
    for (int run = 0; run < 14; ++run) {
      std::uint32_t before;
      {
        Table t(fx.path, OpenMode::kShared);
        before = t.record_count();
      }
      RunResult r = run_killed_after(
          [&](const std::function<void()>& ready) {
            Table t(fx.path, mode);
            fx.attach(t);
            ready();
            for (std::uint32_t i = 1;; ++i) {
              if (!t.append()) throw std::runtime_error("append refused");
              t.put_text("ID", padded(t.recno()));
              t.put_text("NOME", "nome " + std::to_string(t.recno()));
              t.put_memo("M", "memo " + std::to_string(t.recno()));
              if (mode == OpenMode::kShared) t.unlock_all();
              else if (i % 400 == 0) t.commit();
            }
          },
          std::chrono::milliseconds(5 + 9 * run));
      killed += r.killed;
      Table& t = fx.open_and_check();
      if (HasFatalFailure()) return;
      std::uint32_t n = t.record_count();
      grown += n > before;
      rebuilt = rebuilt || any_contains(fx.ui.statuses, "refeito");
      for (std::uint32_t rec = before + 1; rec <= n; ++rec) {
        t.go_to(rec);
        if (rec == n && t.get_text("ID") == std::string(8, ' ')) {
          blank_last = true;  // appended, not yet filled: a record of its own
          break;
        }
        ASSERT_EQ(t.get_text("ID"), padded(rec));
        std::string memo = t.get_memo("M");
        ASSERT_TRUE(memo.empty() || memo == "memo " + std::to_string(rec)) << memo;
      }
      store::close_slot(1);
    }
    EXPECT_EQ(killed, 14u);
    // The kills came while records were being written (exclusive appends lose the batch
    // still in memory, so not every run grows the table).
    EXPECT_GT(grown, 0u);
    // Exclusive appends keep the index in memory between commits: a kill leaves the mark.
    if (mode == OpenMode::kExclusive) {
      EXPECT_TRUE(rebuilt);
    }
    (void)blank_last;
  }
}

TEST(Crash, KilledUpdatesLeaveEveryRecordUnderItsKey) {
  Fixture fx;
  constexpr std::uint32_t kRecords = 400;
  fx.make(kRecords, false, [](Table& t, std::uint32_t r) { t.put_text("NOME", "OLD " + padded(r)); });
  bool saw_old = false, saw_new = false, mid_way = false;
  for (int run = 0; run < 12; ++run) {
    RunResult r = run_killed_after(
        [&](const std::function<void()>& ready) {
          Table t(fx.path, OpenMode::kShared);
          fx.attach(t);
          ready();
          for (std::uint32_t rec = 1; rec <= kRecords; ++rec) {
            t.go_to(rec);
            if (!t.lock_record()) throw std::runtime_error("lock refused");
            std::string now = t.get_text("NOME");
            t.put_text("NOME", (now.rfind("OLD", 0) == 0 ? "NEW " : "OLD ") + padded(rec));
            t.unlock_all();
          }
        },
        std::chrono::milliseconds(3 + 7 * run));
    Table& t = fx.open_and_check();
    if (HasFatalFailure()) return;
    std::uint32_t news = 0;
    for (std::uint32_t rec = 1; rec <= kRecords; ++rec) {
      t.go_to(rec);
      news += t.get_text("NOME").rfind("NEW", 0) == 0;
    }
    saw_new = saw_new || news > 0;
    saw_old = saw_old || news < kRecords;
    mid_way = mid_way || (r.killed && news % kRecords != 0);
    store::close_slot(1);
  }
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
  EXPECT_TRUE(mid_way);
}

// Pack, zap and reindex: each run starts from the same files; kills are spread over the
// length of an uninterrupted run. Both outcomes occur, and some kill came half-way (the
// opening found a marked index or a leftover file).
class CrashWhole : public ::testing::TestWithParam<const char*> {};

TEST_P(CrashWhole, KilledOperationLeavesTheOldOrTheNewFiles) {
  const std::string op = GetParam();
  Fixture fx;
  constexpr std::uint32_t kRecords = 6000;
  fx.make(kRecords, true, [](Table& t, std::uint32_t r) {
    t.put_text("NOME", "nome " + padded(r));
    if (r % 500 == 0) t.put_memo("M", "memo " + std::to_string(r));
    if (r % 3 == 0) t.delete_record();
  });
  const std::uint32_t packed = kRecords - kRecords / 3;
  std::string saved = fx.dir / "saved";
  fs::create_directory(saved);
  for (const char* f : {"K.dbf", "K.fpt", "K.cdx", "KB.cdx"}) fs::copy_file(fx.dir / f, saved + "/" + f);
  auto restore = [&] {
    for (const char* f : {"K.dbf", "K.fpt", "K.cdx", "KB.cdx"})
      fs::copy_file(saved + "/" + f, fx.dir / f, fs::copy_options::overwrite_existing);
  };
  auto inode = [](const std::string& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
  };
  auto body = [&](const std::function<void()>& ready) {
    Table t(fx.path, OpenMode::kExclusive);
    fx.attach(t);
    ready();
    if (op == "pack") t.pack();
    else if (op == "zap") t.zap();
    else t.reindex();
  };
  bool saw_old = false, saw_new = false, mid_way = false;
  for (Clock::duration delay : delays_over(restore, body, 14)) {
    restore();
    ino_t cdx_before = inode(fx.dir / "KB.cdx");
    RunResult r = run_killed_after(body, delay);
    Table& t = fx.open_and_check();
    if (HasFatalFailure()) return;
    std::uint32_t n = t.record_count();
    bool is_new;
    if (op == "reindex") {
      ASSERT_EQ(n, kRecords);
      is_new = inode(fx.dir / "KB.cdx") != cdx_before && !fx.recovered();
    } else {
      std::uint32_t done = op == "zap" ? 0 : packed;
      ASSERT_TRUE(n == kRecords || n == done) << n;
      is_new = n == done;
    }
    t.set_order(0);
    std::uint32_t id = 0;
    for (t.go_top(); !t.eof(); t.skip()) {
      do {
        ++id;
      } while (n != kRecords && id % 3 == 0);
      ASSERT_EQ(t.get_text("ID"), padded(id));
      if (id % 500 == 0) {
        ASSERT_EQ(t.get_memo("M"), "memo " + std::to_string(id));
      }
    }
    saw_new = saw_new || is_new;
    saw_old = saw_old || !is_new;
    mid_way = mid_way || (r.killed && fx.recovered());
    store::close_slot(1);
  }
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
  EXPECT_TRUE(mid_way);
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashWhole, ::testing::Values("pack", "zap", "reindex"));

// The structure upgrade of a declaration table killed at any moment: the next opening
// finds the old table or the new one, every record and every key, and no leftover.
TEST(Crash, KilledUpgradeLeavesTheOldOrTheNewTable) {
  TempDir base;
  RecordingUi ui;
  store::set_store_ui(&ui);
  auto& s = store::catalog_settings();
  s = store::CatalogSettings{};
  s.base_folder = base.path();
  s.data_folder = base / "dados";
  s.work_folder = base.path();
  fs::create_directories(s.data_folder);
  std::string path = s.data_folder + "/IMP0123.DBF";
  std::vector<store::FieldDesc> old_layout;
  for (const auto& f : store::layout_of(1))
    if (f.name != "I3_25") old_layout.push_back(field(f.name.c_str(), f.type, f.length, f.decimals));
  ASSERT_LT(old_layout.size(), store::layout_of(1).size());
  constexpr std::uint32_t kRecords = 1500;
  Table::create(path, old_layout);
  {
    Table t(path, OpenMode::kExclusive);
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      t.append();
      t.put_text("CPF", padded(r, 11));
    }
  }
  ASSERT_TRUE(store::ABERTURA(1));
  store::close_all_slots();
  std::string saved = base / "saved";
  fs::create_directory(saved);
  for (const char* f : {"IMP0123.DBF", "IMP0123.cdx"}) fs::copy_file(s.data_folder + "/" + f, saved + "/" + f);
  auto restore = [&] {
    for (const auto& e : fs::directory_iterator(s.data_folder)) fs::remove(e.path());
    for (const char* f : {"IMP0123.DBF", "IMP0123.cdx"}) fs::copy_file(saved + "/" + f, s.data_folder + "/" + f);
  };
  auto body = [&](const std::function<void()>& ready) {
    ready();
    if (!store::CORRIGE("01")) throw std::runtime_error("not upgraded");
  };
  bool saw_old = false, saw_new = false, mid_way = false;
  for (Clock::duration delay : delays_over(restore, body, 14)) {
    restore();
    RunResult r = run_killed_after(body, delay);
    // The upgrade's scratch table (ACERTO) is its own: removed when the next upgrade starts.
    // (Its creation's process-named scratch "ACERTO.DBF.<pid>.new" too.)
    bool scratch_left = false;
    for (const auto& e : fs::directory_iterator(s.data_folder)) {
      if (e.path().filename().string().rfind("ACERTO.DBF", 0) != 0) continue;
      scratch_left = true;
      fs::remove(e.path());
    }
    ui.clear();
    ASSERT_TRUE(store::ABERTURA(1)) << (ui.errors.empty() ? "" : ui.errors.front());
    Table& t = store::area(1);
    EXPECT_TRUE(leftovers(s.data_folder).empty()) << leftovers(s.data_folder).front();
    ASSERT_EQ(t.record_count(), kRecords);
    expect_every_key_found(t);
    if (HasFatalFailure()) return;
    t.set_order(0);
    for (std::uint32_t rec = 1; rec <= kRecords; ++rec) {
      t.go_to(rec);
      ASSERT_EQ(t.get_text("CPF"), padded(rec, 11));
    }
    bool is_new = t.field_index("I3_25") >= 0;
    saw_new = saw_new || is_new;
    saw_old = saw_old || !is_new;
    mid_way = mid_way || (r.killed && (scratch_left || any_contains(ui.statuses, "refeito") ||
                                       any_contains(ui.statuses, "Removido")));
    store::close_all_slots();
  }
  store::set_store_ui(nullptr);
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
  EXPECT_TRUE(mid_way);
}
