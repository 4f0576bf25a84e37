// Stress of the table store over a shared folder, run by the network-drive check
// (scripts/netdrive): several processes, possibly through different paths to the same
// folder (two workstations, or the server's own path and a workstation), doing locked
// increments of one record and appends into one indexed table; then a check on the
// server's path that nothing was lost: the record count, the counter, no blank or
// duplicate record, every tag walking the table in key order and every key found by seek.
//
//   store_netstress init DIR
//   store_netstress work PATH_TO_T.DBF NAME APPENDS INCREMENTS SEED
//   store_netstress verify DIR APPENDED_IN_ALL INCREMENTS_IN_ALL
//   store_netstress terminals BASE_DIR TERMINAL...   each terminal's configuration record once
//   store_netstress bench DIR N                      shared appends and locked updates, timed
// Exit status 0 when all is well.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/table.h"

using store::OpenMode;
using store::Table;

namespace {

store::FieldDesc field(const char* name, char type, int length = 0, int decimals = 0) {
  store::FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  return f;
}

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string folder_of(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// The counter is record 1 with ID 0; appended records have IDs SEED*1000000 + n.
void attach_indexes(Table& t, const std::string& dir) {
  t.attach_index(dir + "/T.cdx");   // TID str(ID,8), TWHO WHO+str(ID,8)
  t.attach_index(dir + "/TN.cdx");  // TNOME UPPER(NOME)
  t.set_order(1);
}

std::string str8(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.0f", v);
  return b;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string expected_key(Table& t, int order) {
  switch (order) {
    case 1: return str8(t.get_number("ID"));
    case 2: return t.get_text("WHO") + str8(t.get_number("ID"));
    default: return upper(t.get_text("NOME"));
  }
}

int init(const std::string& dir) {
  std::string path = dir + "/T.dbf";
  Table::create(path, {field("ID", 'N', 8), field("CNT", 'N', 10), field("WHO", 'C', 10), field("NOME", 'C', 20)},
                store::TableFormat::kFoxPro, true);
  Table t(path, OpenMode::kExclusive);
  t.append();
  t.put_number("ID", 0);
  t.put_number("CNT", 0);
  t.put_text("WHO", "COUNTER");
  t.put_text("NOME", "COUNTER");
  t.create_index(dir + "/T.cdx", "TID", "str(ID,8)");
  t.create_index(dir + "/T.cdx", "TWHO", "WHO+str(ID,8)");
  t.create_index(dir + "/TN.cdx", "TNOME", "UPPER(NOME)");
  t.close();
  return 0;
}

int work(const std::string& dbf, const std::string& name, int appends, int increments, int seed) {
  Table t(dbf, OpenMode::kShared);
  attach_indexes(t, folder_of(dbf));
  std::mt19937 rng(seed);
  long append_refused = 0, lock_refused = 0;
  int appended = 0, incremented = 0;
  double t0 = seconds_now();
  // Locks are tried once, as the store does; a refusal is tried again after a short pause.
  for (long tries = 0; (appended < appends || incremented < increments) && tries < 10000000; ++tries) {
    if (appended < appends) {
      if (t.append()) {
        ++appended;
        t.put_number("ID", seed * 1000000 + appended);
        t.put_number("CNT", 0);
        t.put_text("WHO", name);
        t.put_text("NOME", "n" + std::to_string(rng() % 1000) + " " + name);
        t.unlock_all();
      } else {
        ++append_refused;
      }
    }
    if (incremented < increments) {
      // The counter is found through the index, as the program finds its records.
      t.set_order(1);
      if (!t.seek(str8(0))) {
        std::fprintf(stderr, "%s: the counter is not found by seek\n", name.c_str());
        return 3;
      }
      if (t.lock_record()) {  // the record is read again under the lock
        t.put_number("CNT", t.get_number("CNT") + 1);
        t.unlock_record(t.recno());
        ++incremented;
      } else {
        ++lock_refused;
        ::usleep(rng() % 200);
      }
    }
  }
  double dt = seconds_now() - t0;
  t.close();
  std::printf("%s: appended %d, incremented %d in %.2f s; refused: %ld appends, %ld record locks\n", name.c_str(),
              appended, incremented, dt, append_refused, lock_refused);
  return appended == appends && incremented == increments ? 0 : 4;
}

int verify(const std::string& dir, long want_appended, long want_count) {
  Table t(dir + "/T.dbf", OpenMode::kExclusive);
  attach_indexes(t, dir);
  int bad = 0;
  std::uint32_t n = t.record_count();
  std::printf("records: %u (want %ld)\n", n, want_appended + 1);
  if (n != static_cast<std::uint32_t>(want_appended + 1)) ++bad;
  t.set_order(0);
  t.go_to(1);
  long count = static_cast<long>(t.get_number("CNT"));
  std::printf("counter: %ld (want %ld)\n", count, want_count);
  if (count != want_count) ++bad;
  std::set<long> ids;
  long blank = 0, duplicate = 0;
  for (t.go_top(); !t.eof(); t.skip()) {
    long id = static_cast<long>(t.get_number("ID"));
    if (t.recno() > 1 && id == 0) ++blank;
    if (!ids.insert(id).second) ++duplicate;
  }
  std::printf("ids: %zu distinct, %ld blank records, %ld duplicates\n", ids.size(), blank, duplicate);
  if (blank || duplicate) ++bad;
  for (int order = 1; order <= static_cast<int>(t.orders().size()); ++order) {
    std::vector<std::pair<std::string, std::uint32_t>> expected, walked;
    t.set_order(0);
    for (t.go_top(); !t.eof(); t.skip()) expected.emplace_back(expected_key(t, order), t.recno());
    std::sort(expected.begin(), expected.end());
    t.set_order(order);
    for (t.go_top(); !t.eof(); t.skip()) walked.emplace_back(t.current_key(), t.recno());
    long mismatched = 0;
    for (std::size_t i = 0; i < std::min(walked.size(), expected.size()); ++i)
      if (walked[i].first.substr(0, expected[i].first.size()) != expected[i].first ||
          walked[i].second != expected[i].second)
        ++mismatched;
    long unfound = 0;
    t.set_order(0);
    std::vector<std::pair<std::string, std::uint32_t>> keys;
    for (t.go_top(); !t.eof(); t.skip()) keys.emplace_back(expected_key(t, order), t.recno());
    t.set_order(order);
    for (const auto& [key, recno] : keys) {
      bool hit = false;
      // Equal keys (names) may belong to several records: walk them all.
      for (bool f = t.seek(key); f && !t.eof() && t.current_key().substr(0, key.size()) == key; t.skip())
        if (t.recno() == recno) {
          hit = true;
          break;
        }
      if (!hit) ++unfound;
    }
    std::printf("order %d (%s): %zu keys walked for %zu records, %ld out of place, %ld not found by seek\n", order,
                t.orders()[order - 1].tag.c_str(), walked.size(), expected.size(), mismatched, unfound);
    if (walked.size() != expected.size() || mismatched || unfound) ++bad;
  }
  std::printf("verify: %s\n", bad ? "FAIL" : "OK");
  return bad ? 1 : 0;
}

int terminals(const std::string& base, const std::vector<std::string>& wanted) {
  Table t(base + "/CONFIG.DBF", OpenMode::kReadOnly);
  t.attach_index(base + "/CONFIG.cdx");
  int bad = 0;
  for (const std::string& term : wanted) {
    int records = 0;
    t.set_order(0);
    for (t.go_top(); !t.eof(); t.skip())
      if (!t.deleted() && t.get_text("NRO_TERM").substr(0, term.size()) == term) ++records;
    t.set_order(1);
    bool sought = t.seek(term);
    std::printf("terminal %s: %d configuration record(s), %s by its index\n", term.c_str(), records,
                sought ? "found" : "NOT found");
    if (records != 1 || !sought) ++bad;
  }
  return bad ? 1 : 0;
}

int bench(const std::string& dir, int n) {
  std::string path = dir + "/B.dbf";
  Table::create(path, {field("ID", 'N', 8), field("CNT", 'N', 10), field("NOME", 'C', 20)},
                store::TableFormat::kFoxPro, true);
  {
    Table t(path, OpenMode::kExclusive);
    t.create_index(dir + "/B.cdx", "BID", "str(ID,8)");
  }
  Table t(path, OpenMode::kShared);
  t.attach_index(dir + "/B.cdx");
  double t0 = seconds_now();
  for (int i = 1; i <= n; ++i) {
    if (!t.append()) {
      std::fprintf(stderr, "append refused\n");
      return 1;
    }
    t.put_number("ID", i);
    t.put_text("NOME", "bench");
    t.unlock_all();
  }
  double t1 = seconds_now();
  // Locked updates of records found by seek.
  std::mt19937 rng(1);
  int updates = n / 2;
  for (int i = 0; i < updates; ++i) {
    int id = 1 + static_cast<int>(rng() % n);
    if (!t.seek(str8(id)) || !t.lock_record()) {
      std::fprintf(stderr, "record %d not found or not locked\n", id);
      return 1;
    }
    t.put_number("CNT", t.get_number("CNT") + 1);
    t.unlock_all();
  }
  double t2 = seconds_now();
  t.close();
  std::printf("%s: %d shared appends (one index) %.2f s = %.0f/s; %d seek+lock+update %.2f s = %.0f/s\n",
              dir.c_str(), n, t1 - t0, n / (t1 - t0), updates, t2 - t1, updates / (t2 - t1));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "init" && argc == 3) return init(argv[2]);
    if (command == "work" && argc == 7)
      return work(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (command == "verify" && argc == 5) return verify(argv[2], std::atol(argv[3]), std::atol(argv[4]));
    if (command == "terminals" && argc >= 4) return terminals(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (command == "bench" && argc == 4) return bench(argv[2], std::atoi(argv[3]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_netstress %s: %s\n", command.c_str(), e.what());
    return 99;
  }
  std::fprintf(stderr, "usage: store_netstress init|work|verify|terminals|bench ... (see the source)\n");
  return 2;
}
