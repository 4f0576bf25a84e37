// A worker process on a shared table, the counterpart of the other engine's hbworker:
// n times lock record 1, add 1 to CNT and unlock (unless `append`), and append a record
// whose CODE is "B" + id + "I" + a 7-digit counter (unless `incr`).
//
// usage: store_worker table.dbf n both|incr|append id
// The structural index (table.cdx) is kept current when it is there. Before the loop the
// worker prints "ready" and waits for a line on its standard input, so that a test can
// start every worker at the same moment.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "store/table.h"

namespace {

std::string zero_padded(long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

int run(const std::string& path, long n, const std::string& mode, const std::string& id) {
  store::Table t(path, store::OpenMode::kShared);
  if (store::file_exists(t.structural_index_path())) t.attach_index(t.structural_index_path());
  t.set_order(0);
  std::printf("ready\n");
  std::fflush(stdout);
  std::string go;
  std::getline(std::cin, go);
  long lock_retries = 0, append_retries = 0;
  for (long i = 1; i <= n; ++i) {
    if (mode != "append") {
      t.go_to(1);
      while (!t.lock_record(1)) ++lock_retries;
      t.put_units("CNT", t.get_units("CNT") + 1);
      t.unlock_record(1);
    }
    if (mode == "incr") continue;
    while (!t.append()) ++append_retries;
    t.put_text("CODE", "B" + id + "I" + zero_padded(i, 7));
    t.put_text("NAME", "ourname " + std::to_string((i * 7919) % 1000));
    t.put_units("VAL", ((i * 31) % 100000) * 100 + i % 100);
    t.put_date("DT", "2023" + zero_padded(1 + i % 12, 2) + zero_padded(1 + i % 28, 2));
    if (i % 50 == 0) t.put_memo("NOTE", "our memo of " + id + "/" + std::to_string(i));
    t.unlock_all();
  }
  t.close();
  std::fprintf(stderr, "store_worker %s done: lock retries %ld, append retries %ld\n", id.c_str(), lock_retries,
               append_retries);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s table.dbf n both|incr|append id\n", argv[0]);
    return 2;
  }
  try {
    return run(argv[1], std::atol(argv[2]), argv[3], argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_worker %s: %s\n", argv[4], e.what());
    return 1;
  }
}
