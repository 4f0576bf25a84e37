#pragma once
// Internal to Table: the index files attached to a work area and their tags.
#include <functional>
#include <memory>
#include <string>

#include "store/cdx.h"
#include "store/os_file.h"
#include "store/table.h"

namespace store {

// One CDX file: its own descriptor (its byte-range locks belong to this work area) and
// the parsed index on top of it.
struct Table::IndexFile {
  std::string path;
  OsFile os;
  std::unique_ptr<CdxFile> cdx;
  bool dirty = false;  // changed since the last flush
  bool locked = false;  // its index lock is held

  void unlock() {
    if (locked) os.unlock(kIndexLockOffset, 1);
    locked = false;
  }

  void flush() {
    if (dirty && cdx) cdx->flush();
    dirty = false;
  }
  void flush_and_sync() {
    flush();
    if (cdx) cdx->sync();
  }
};

struct Table::Order {
  IndexFile* file = nullptr;
  CdxTag* tag = nullptr;
  OrderInfo info;
};

// Releases the index lock when the scope ends (lock_indexes taken just before).
class IndexLock {
 public:
  explicit IndexLock(std::function<void()> unlock) : unlock_(std::move(unlock)) {}
  ~IndexLock() {
    try {
      unlock_();
    } catch (...) {
      // A failed write was reported by the explicit flush before; only the unlock is left.
    }
  }
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;

 private:
  std::function<void()> unlock_;
};

}  // namespace store
