// Table: index files, ordered moves and seeks.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "store/key_expression.h"
#include "store/table.h"
#include "store/table_order.h"

namespace store {

namespace {
// Uppercases byte by byte; the cast to unsigned char keeps std::toupper defined for bytes above
// 127. New tag names are stored through it and names given to set_order are passed through it
// before comparing, so callers may write a tag name in either case.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

// ---------------------------------------------------------------- index files

std::vector<std::string> Table::index_file_paths() const {
  std::vector<std::string> out;
  for (const auto& f : index_files_) out.push_back(f->path);
  return out;
}

// Returns the entry already open for the resolved path, or opens the file and appends a new entry.
// The shared index lock is held only while CdxFile::open reads the file, and it is released on
// both the success and the exception path. Entries are held by unique_ptr, so a returned reference
// stays valid when index_files_ grows.
Table::IndexFile& Table::index_file(const std::string& cdx_path_in, bool create) {
  // Entries are stored under the resolved path, so every lookup must resolve its path the same
  // way.
  std::string cdx_path = resolve_path_nocase(cdx_path_in);
  for (auto& f : index_files_)
    if (f->path == cdx_path) return *f;
  auto f = std::make_unique<IndexFile>();
  f->path = cdx_path;
  CdxOpenOptions opt;
  opt.fields = &hdr_.fields;
  opt.read_only = mode_ == OpenMode::kReadOnly;
  // Only a missing file is created; an existing file is opened as it is, even with create set.
  if (create && !file_exists(cdx_path)) {
    if (mode_ == OpenMode::kReadOnly) throw StoreError(cdx_path, "cannot create an index on a read-only table");
    // A new file is written complete under a temporary name and renamed into place.
    std::string tmp = cdx_path + ".new";
    CdxFile::create(tmp, opt)->flush();
    replace_file(tmp, cdx_path);
  }
  // This also catches create == false with no file on disk; the error names the path the caller
  // gave.
  if (!file_exists(cdx_path)) throw StoreError(cdx_path_in, "index file not found");
  f->os = OsFile(cdx_path, mode_ == OpenMode::kReadOnly ? OsFile::Mode::kReadOnly : OsFile::Mode::kReadWrite);
  opt.fd = f->os.fd();
  // Read under the file's index lock: another process may be writing it.
  bool lock = mode_ != OpenMode::kExclusive;
  if (lock) f->os.lock(kIndexLockOffset, 1, OsFile::LockKind::kShared, true);
  try {
    f->cdx = CdxFile::open(cdx_path, opt);
  } catch (...) {
    if (lock) f->os.unlock(kIndexLockOffset, 1);
    throw;
  }
  if (lock) f->os.unlock(kIndexLockOffset, 1);
  // The entry is appended only after a successful open, so a failed open leaves index_files_
  // unchanged.
  index_files_.push_back(std::move(f));
  return *index_files_.back();
}

// The paths must be copied first, because close_indexes empties index_files_.
void Table::mark_indexes_for_rebuild() {
  std::vector<std::string> files = index_file_paths();
  close_indexes();
  for (const std::string& f : files) CdxFile::mark_changing(f);
}

// Every file is flushed and closed even when an earlier flush fails. The first error is rethrown
// only after all order state is cleared, so the table is always left in natural order with no
// files attached.
void Table::close_indexes() {
  std::exception_ptr error;
  for (auto& f : index_files_) {
    try {
      f->flush();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
    f->cdx.reset();
    f->os.close();
  }
  cursor_.reset();
  orders_.clear();
  index_files_.clear();
  current_order_ = 0;
  if (error) std::rethrow_exception(error);
}

// The cursor is dropped first because it may point into a tag of this file. An unknown path is a
// no-op. If the flush throws, the file stays attached.
void Table::detach_index_file(const std::string& cdx_path) {
  cursor_.reset();
  auto it = std::find_if(index_files_.begin(), index_files_.end(), [&](const auto& f) { return f->path == cdx_path; });
  if (it == index_files_.end()) return;
  IndexFile* file = it->get();
  file->flush();
  orders_.erase(std::remove_if(orders_.begin(), orders_.end(), [&](const auto& o) { return o->file == file; }),
                orders_.end());
  index_files_.erase(it);
  // The order number is reset to 0 only when it is past the shortened list. A lower number is kept
  // as it is, even if the order it named has moved.
  if (current_order_ > static_cast<int>(orders_.size())) current_order_ = 0;
}

// Flushes the pending record, then adds one order per tag, in the order that tag_names() lists
// them. A path that is already attached returns at once. Tag names that yield no tag are skipped,
// and a tag without expressions stops the attach with an error naming its key.
void Table::attach_index(const std::string& cdx_path) {
  flush_record();
  for (auto& f : index_files_)
    if (f->path == resolve_path_nocase(cdx_path)) return;  // already attached
  IndexFile& f = index_file(cdx_path, false);
  for (const std::string& name : f.cdx->tag_names()) {
    CdxTag* t = f.cdx->tag(name);
    if (!t) continue;
    if (!t->has_expressions())
      throw StoreError(f.path, "tag " + name + ": key \"" + t->key_expression() + "\" does not fit this table");
    auto o = std::make_unique<Order>();
    o->file = &f;
    o->tag = t;
    o->info = OrderInfo{t->name(), f.path, t->key_expression(), t->for_expression(), t->descending(), t->unique(),
                        t->key_type()};
    orders_.push_back(std::move(o));
  }
  // Order numbers are 1-based and 0 means natural record order. The first attach that brings
  // orders makes order 1 controlling; later attaches keep the current choice.
  if (current_order_ == 0 && !orders_.empty()) current_order_ = 1;
}

std::vector<OrderInfo> Table::orders() const {
  std::vector<OrderInfo> out;
  for (const auto& o : orders_) out.push_back(o->info);
  return out;
}

// Returns null for 0, for negative numbers (create_index can store -1) and for numbers past the
// end, so every caller treats those as natural order.
Table::Order* Table::controlling() const {
  if (current_order_ <= 0 || current_order_ > static_cast<int>(orders_.size())) return nullptr;
  return orders_[current_order_ - 1].get();
}

// 0 is accepted and selects natural order. The cursor belonged to the previous tag, so it is
// dropped and the next ordered move seeks again.
void Table::set_order(int order) {
  flush_record();
  if (order < 0 || order > static_cast<int>(orders_.size()))
    throw StoreError(path_, "no order number " + std::to_string(order));
  current_order_ = order;
  cursor_.reset();
}

// The first order whose tag name equals the uppercased name wins. When nothing matches, it returns
// false and leaves the order unchanged.
bool Table::set_order(std::string_view tag) {
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (orders_[i]->info.tag == upper(tag)) {
      set_order(static_cast<int>(i) + 1);
      return true;
    }
  }
  return false;
}

// With no controlling order the key is an empty string; otherwise the tag computes the key from
// the current record.
std::string Table::current_key() {
  Order* o = controlling();
  if (!o) return {};
  return o->tag->key_for(record());
}

// ---------------------------------------------------------------- index locks

// Each index file has its lock byte, as FoxPro and other xBase engines have it: shared to
// read the file, exclusive to change it. A change locks every file of the table (always in
// the order of attachment); a move locks the controlling order's file. After taking a lock
// the file re-reads its header and drops its pages when another process changed it.
void Table::lock_indexes(bool write) {
  // Locks are taken only in shared mode. index_lock_depth_ makes calls nest: only the outermost
  // call locks, and each call must be matched by unlock_indexes (the IndexLock guards do this). On
  // any failure the depth goes back to 0 and every file is unlocked before rethrowing.
  if (mode_ != OpenMode::kShared || index_files_.empty()) return;
  if (index_lock_depth_++ > 0) return;
  const Order* o = controlling();
  try {
    for (auto& f : index_files_) {
      // With no controlling order, o is null, so even a read locks every file.
      if (!write && o && o->file != f.get()) continue;
      f->os.lock(kIndexLockOffset, 1, write ? OsFile::LockKind::kExclusive : OsFile::LockKind::kShared, true);
      f->locked = true;
      // The refresh comes after the lock so that the header it reads cannot change underneath it.
      f->cdx->refresh_if_changed();
    }
  } catch (...) {
    index_lock_depth_ = 0;
    for (auto& f : index_files_) f->unlock();
    throw;
  }
}

// Only the outermost unlock acts. Every file is flushed before any file is unlocked, so no other
// process can lock a file while this table's changes are half written. A flush error does not stop
// the unlocking; the first error is rethrown afterwards.
void Table::unlock_indexes() {
  if (mode_ != OpenMode::kShared || index_files_.empty()) return;
  if (--index_lock_depth_ > 0) return;
  std::exception_ptr error;
  for (auto& f : index_files_) {
    try {
      f->flush();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  for (auto& f : index_files_) f->unlock();
  if (error) std::rethrow_exception(error);
}

// Refreshes without taking a lock, and only in shared mode.
void Table::refresh_indexes() {
  if (mode_ != OpenMode::kShared) return;
  for (auto& f : index_files_) f->cdx->refresh_if_changed();
}

// ---------------------------------------------------------------- keeping indexes current

void Table::index_record_change(std::uint32_t recno, const char* old_rec, const char* new_rec,
                                bool was_in_index, const std::function<void()>& write_record) {
  RecordRef oldr{&hdr_.fields, old_rec, hdr_.record_length, recno};
  RecordRef newr{&hdr_.fields, new_rec, hdr_.record_length, recno};
  struct Change {
    Order* order;
    bool had, has;
    std::string old_key, new_key;
  };
  std::vector<Change> changes;
  // The bytes that changed: tags reading none of them keep their entry as it is.
  const std::size_t len = hdr_.record_length;
  std::size_t from = 0, to = len;
  // A record that is not yet indexed (was_in_index false) keeps the whole range [0, len), so every
  // tag is considered. Example: len 10 with only bytes 3 and 5 differing gives from = 3, to = 6.
  if (was_in_index) {
    while (from < len && old_rec[from] == new_rec[from]) ++from;
    while (to > from && old_rec[to - 1] == new_rec[to - 1]) --to;
    if (from == to) {
      write_record();
      return;
    }
  }
  // Keys are computed first: a change that moves no key takes no index lock.
  for (auto& o : orders_) {
    CdxTag* t = o->tag;
    if (was_in_index && !t->depends_on(from, to)) continue;
    // had is always false for a record that is not yet indexed, so its old key is never computed.
    Change c{o.get(), was_in_index && t->includes(oldr), t->includes(newr), {}, {}};
    if (c.had) c.old_key = t->key_for(oldr);
    if (c.has) c.new_key = t->key_for(newr);
    // Same membership and same key means the entry stays. When both had and has are false, both
    // keys are empty and the order is skipped.
    if (c.had == c.has && c.old_key == c.new_key) continue;
    changes.push_back(std::move(c));
  }
  if (changes.empty()) {
    write_record();
    return;
  }
  // Every file is locked exclusively. The guard unlocks, and so flushes, on every exit, including
  // a failed record write.
  lock_indexes(true);
  IndexLock guard([this] { unlock_indexes(); });
  // Each affected file is told that a change begins before the record is written; the entry
  // updates follow the write.
  for (Change& c : changes) c.order->file->cdx->begin_change();
  write_record();
  for (Change& c : changes) {
    CdxTag* t = c.order->tag;
    // The old entry goes before the new one is inserted. Only when a unique tag really lost an
    // entry is another record with that key looked for.
    if (c.had && t->erase(c.old_key, recno) && t->unique()) promote_unique(*c.order, c.old_key, recno);
    if (c.has) t->insert(c.new_key, recno);
    c.order->file->dirty = true;
  }
  if (mode_ == OpenMode::kShared) {
    for (auto& f : index_files_) f->flush();  // before others may read: errors surface here
  }
}

// A unique tag holds one record per key. When that record leaves the key, the first
// other record with the key (in record order) takes its place.
void Table::promote_unique(Order& order, const std::string& key, std::uint32_t leaving) {
  CdxTag* t = order.tag;
  std::vector<char> buf(hdr_.record_length);
  std::string k;
  for (std::uint32_t r = 1; r <= count_; ++r) {
    if (r == leaving) continue;
    // When dirty_ is set, the current record is taken from its in-memory buffer instead of from
    // disk.
    if (r == recno_ && dirty_) {
      std::memcpy(buf.data(), rec_.data(), buf.size());
    } else {
      read_record(r, buf.data());
    }
    RecordRef rec{&hdr_.fields, buf.data(), hdr_.record_length, r};
    if (!t->includes(rec)) continue;
    k = t->key_for(rec);
    if (k == key) {
      t->insert(k, r);
      return;
    }
  }
}

// ---------------------------------------------------------------- building

void Table::create_index(const std::string& cdx_path, const std::string& tag, const std::string& key,
                         const std::string& for_expression, bool descending, bool unique) {
  // Other work areas keep the index files they opened: a file written anew and renamed
  // would leave them on the old one. Building needs the table to itself.
  require_exclusive("building an index");
  flush_record();
  flush_appends();
  // The tag name is uppercased and the path resolved so that they compare equal to the stored
  // orders.
  OrderInfo def{upper(tag), resolve_path_nocase(cdx_path), key, for_expression, descending, unique};
  // Check the expressions before touching any file.
  KeyExpression::parse(key, hdr_.fields, def.index_path);
  if (!for_expression.empty()) Expression::parse_condition(for_expression, hdr_.fields, def.index_path);

  // If the target file is attached or exists, its other tags are collected so the rebuild keeps
  // them. A tag with the same name is dropped, so def replaces it.
  bool attached = std::any_of(index_files_.begin(), index_files_.end(),
                              [&](const auto& f) { return f->path == def.index_path; });
  std::vector<OrderInfo> defs;
  if (attached || file_exists(def.index_path)) {
    if (!attached) attach_index(def.index_path);
    for (const auto& o : orders_)
      if (o->info.index_path == def.index_path && o->info.tag != def.tag) defs.push_back(o->info);
  }
  defs.push_back(def);
  // Tags are written sorted by name, so the file's order numbers follow name order.
  std::sort(defs.begin(), defs.end(), [](const OrderInfo& a, const OrderInfo& b) { return a.tag < b.tag; });
  // The file is written anew with its old tags and the new one; the other index files
  // stay as they are.
  int position = -1;
  // Detaching removes this file's orders, and building appends them at the end of orders_, so
  // order numbers after this file's old place shift.
  detach_index_file(def.index_path);
  build_index_files(defs);
  if (def.index_path == structural_index_path()) mark_structural_index();
  // If no order matches, position stays -1, which controlling() treats as natural order.
  for (std::size_t i = 0; i < orders_.size(); ++i)
    if (orders_[i]->info.index_path == def.index_path && orders_[i]->info.tag == def.tag) position = static_cast<int>(i) + 1;
  current_order_ = position;
  go_top();
}

// Saves the order number and the record number, closes every file, then rebuilds all of them from
// the current definitions. The old number is kept only if it still exists; otherwise the table
// returns to natural order. go_to leaves the cursor unset, so the next ordered move seeks from
// that record.
void Table::reindex() {
  require_exclusive("reindexing");
  flush_record();
  flush_appends();
  std::vector<OrderInfo> defs = orders();
  int order_no = current_order_;
  std::uint32_t at = recno_;
  close_indexes();
  build_index_files(defs);
  current_order_ = order_no <= static_cast<int>(orders_.size()) ? order_no : 0;
  go_to(at);
}

void Table::build_index_files(const std::vector<OrderInfo>& defs) {
  // Files in order of first appearance. Each file is written under a temporary name (one
  // streaming pass over the table computing its tags' keys, then the bulk build); the
  // files are then renamed into place and attached in order.
  std::vector<std::string> files;
  for (const auto& d : defs)
    if (std::find(files.begin(), files.end(), d.index_path) == files.end()) files.push_back(d.index_path);
  struct Job {
    std::string path, tmp;
    std::unique_ptr<CdxFile> cdx;
    std::vector<CdxTag*> tags;
    std::exception_ptr error;
  };
  std::vector<Job> jobs(files.size());
  CdxOpenOptions opt;
  opt.fields = &hdr_.fields;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Job& j = jobs[i];
    j.path = files[i];
    j.tmp = files[i] + ".new";
    j.cdx = CdxFile::create(j.tmp, opt);
    for (const auto& d : defs) {
      if (d.index_path != j.path) continue;
      CdxTagDesc desc;
      desc.name = d.tag;
      desc.key_expression = d.key_expression;
      desc.for_expression = d.for_expression;
      desc.descending = d.descending;
      desc.unique = d.unique;
      j.tags.push_back(&j.cdx->add_tag(desc));
    }
  }
  // Only records up to the current count_ are read. Callers flush the pending record and appends
  // first, because the pass reads the table file directly.
  const std::uint32_t count = count_;
  auto build = [this, count](Job& j) {
    try {
      std::vector<std::string> keys(j.tags.size());
      std::vector<std::vector<char>> included(j.tags.size());
      for (std::size_t t = 0; t < j.tags.size(); ++t) {
        // Each tag's keys are concatenated at its fixed key length: 1000 records with a 10-byte
        // key reserve 10,000 bytes. Only filtered tags keep one include byte per record; the
        // others pass an empty vector.
        keys[t].reserve(std::size_t(count) * j.tags[t]->key_length());
        if (!j.tags[t]->for_expression().empty()) included[t].reserve(count);
      }
      const std::size_t len = hdr_.record_length;
      // Sets how many records fit in one read of about 1 MiB, never fewer than one. With len 100
      // that is 10485 records; a record longer than 1 MiB reads one at a time.
      const std::size_t batch = std::max<std::size_t>(1, (1u << 20) / len);
      std::vector<char> buf(batch * len);
      std::string key;
      for (std::uint32_t first = 1; first <= count; first += static_cast<std::uint32_t>(batch)) {
        // The last batch is shorter: with count 25000, batch 10485 and first 20971, n is 4030.
        std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(batch, count - first + 1));
        dbf_.read_exact(hdr_.header_length + std::uint64_t(first - 1) * len, buf.data(), n * len);
        for (std::uint32_t i = 0; i < n; ++i) {
          RecordRef r{&hdr_.fields, buf.data() + i * len, len, first + i};
          for (std::size_t t = 0; t < j.tags.size(); ++t) {
            // Every record gets a key, whether visible or not; filter membership is kept apart in
            // included.
            j.tags[t]->compiled_key()->key(r, key);
            keys[t].append(key);
            if (!j.tags[t]->for_expression().empty()) included[t].push_back(j.tags[t]->includes(r) ? 1 : 0);
          }
        }
      }
      for (std::size_t t = 0; t < j.tags.size(); ++t) {
        j.tags[t]->bulk_build_sequential(keys[t], included[t]);
        // Swapping with an empty string frees this tag's key memory before the next tag is built.
        std::string().swap(keys[t]);
      }
      j.cdx->flush();
      j.cdx->sync();
      // The temporary file is flushed, synced and closed before it is renamed.
      j.cdx.reset();
    } catch (...) {
      j.error = std::current_exception();
    }
  };
  // One after the other: the bulk build keeps its working memory per thread, and on two
  // cores building files side by side in fresh threads measured slower.
  for (Job& j : jobs) build(j);
  // Later jobs still run after one fails. On any error, every temporary file is removed and the
  // first error in job order is rethrown, so no real index file is replaced.
  for (Job& j : jobs) {
    if (j.error) {
      for (Job& k : jobs) remove_file_if_exists(k.tmp);
      std::rethrow_exception(j.error);
    }
  }
  for (Job& j : jobs) {
    replace_file(j.tmp, j.path);
    IndexFile& f = index_file(j.path, false);
    for (const auto& d : defs) {
      if (d.index_path != j.path) continue;
      auto o = std::make_unique<Order>();
      o->file = &f;
      o->tag = f.cdx->tag(d.tag);
      if (!o->tag) throw StoreError(j.path, "tag " + d.tag + " missing after building");
      o->info = d;
      // The key expression and key type come from the tag as it was opened, not from the
      // definition.
      o->info.key_expression = o->tag->key_expression();
      o->info.key_type = o->tag->key_type();
      orders_.push_back(std::move(o));
    }
  }
  cursor_.reset();
}

// ---------------------------------------------------------------- moving

void Table::load_checked(std::uint32_t recno) {
  // A number past count_ may come from records another process appended, so the count is read
  // again before the index is declared wrong.
  if (recno == 0 || recno > count_) {
    refresh_count();
    if (recno == 0 || recno > count_)
      throw StoreError(index_files_.empty() ? path_ : controlling()->file->path,
                       "index points at record " + std::to_string(recno) + " of " +
                           std::to_string(count_) + ": rebuild the index");
  }
  load(recno);
}

// Moves the cursor past entries the table hides; at either end the table is at eof.
void Table::ordered_settle(bool forward) {
  Order* o = controlling();
  while (cursor_ && cursor_->valid()) {
    load_checked(cursor_->recno());
    if (visible()) return;
    if (forward) o->tag->next(*cursor_);
    else o->tag->prev(*cursor_);
  }
  set_eof();
}

// Reuses the cursor when it already stands on the current record; otherwise it seeks by the
// current key and record number. Returns false when the entry found is not this record.
// skip_ordered then treats the cursor's position as the next entry instead of stepping over it.
bool Table::position_cursor() {
  Order* o = controlling();
  if (cursor_ && cursor_->valid() && cursor_->recno() == recno_) return true;
  std::string key = o->tag->key_for(record());
  cursor_ = std::make_unique<CdxCursor>(o->tag->seek_entry(key, recno_));
  return cursor_->valid() && cursor_->recno() == recno_;
}

void Table::go_top() {
  flush_record();
  refresh_count();
  bof_ = false;
  found_ = false;
  if (Order* o = controlling()) {
    lock_indexes(false);
    IndexLock guard([this] { unlock_indexes(); });
    cursor_ = std::make_unique<CdxCursor>(o->tag->first());
    ordered_settle(true);
  } else {
    if (count_ == 0) {
      set_eof();
    } else {
      load(1);
      settle_forward();
    }
  }
  // With no visible record, the table is at both eof and bof.
  if (eof_) bof_ = true;
}

void Table::go_bottom() {
  flush_record();
  refresh_count();
  bof_ = false;
  found_ = false;
  if (Order* o = controlling()) {
    lock_indexes(false);
    IndexLock guard([this] { unlock_indexes(); });
    cursor_ = std::make_unique<CdxCursor>(o->tag->last());
    ordered_settle(false);
  } else {
    if (count_ == 0) {
      set_eof();
    } else {
      load(count_);
      settle_backward();
    }
  }
  if (eof_) bof_ = true;
}

// Loads the record without checking visibility, so a hidden record can be current. Dropping the
// cursor makes the next ordered skip seek again from this record.
void Table::go_to(std::uint32_t recno) {
  flush_record();
  // Records are never taken away while the table is shared: only a number past the
  // known count needs the header read again.
  if (recno == 0 || recno > count_) refresh_count();
  bof_ = false;
  found_ = false;
  cursor_.reset();
  if (recno == 0 || recno > count_) {
    set_eof();
  } else {
    load(recno);
  }
}

void Table::settle_forward() {
  while (!eof_ && !visible()) {
    if (recno_ >= count_) set_eof();
    else load(recno_ + 1);
  }
}

// Running off the front gives eof, not bof.
void Table::settle_backward() {
  while (!eof_ && !visible()) {
    if (recno_ <= 1) {
      set_eof();
      return;
    }
    load(recno_ - 1);
  }
}

void Table::skip_natural(long n) {
  if (n > 0) {
    for (long i = 0; i < n && !eof_; ++i) {
      do {
        if (recno_ >= count_) set_eof();
        else load(recno_ + 1);
      } while (!eof_ && !visible());
    }
  } else {
    for (long i = 0; i < -n; ++i) {
      // From eof, the walk starts at count_ + 1, so the first record loaded is the last one.
      std::uint32_t r = eof_ ? count_ + 1 : recno_;
      bool moved = false;
      while (r > 1) {
        --r;
        load(r);
        if (visible()) {
          moved = true;
          break;
        }
      }
      // Example: on record 3 with records 1 and 2 hidden, skip(-1) loads 2, then 1, finds neither
      // visible, and go_top lands back on 3 with bof set.
      if (!moved) {
        // Before the first record: bof, standing on the first visible record.
        bool was_eof = eof_;
        go_top();
        bof_ = true;
        if (was_eof && eof_) bof_ = true;
        return;
      }
    }
  }
}

void Table::skip_ordered(long n) {
  Order* o = controlling();
  lock_indexes(false);
  IndexLock guard([this] { unlock_indexes(); });
  if (n > 0) {
    // Moving forward from eof does nothing.
    if (eof_) return;
    bool on_entry = position_cursor();
    for (long i = 0; i < n && !eof_; ++i) {
      if (on_entry || i > 0) o->tag->next(*cursor_);
      ordered_settle(true);
    }
  } else {
    // From eof, landing on the last visible entry counts as the first backward step.
    if (eof_) {
      cursor_ = std::make_unique<CdxCursor>(o->tag->last());
      ordered_settle(false);
      if (eof_) {
        bof_ = true;
        return;
      }
      ++n;
    } else {
      position_cursor();
    }
    for (long i = 0; i < -n; ++i) {
      // Stepping off the front stands on the first visible entry with bof set.
      if (!o->tag->prev(*cursor_)) {
        cursor_ = std::make_unique<CdxCursor>(o->tag->first());
        ordered_settle(true);
        bof_ = true;
        return;
      }
      while (cursor_->valid()) {
        load_checked(cursor_->recno());
        if (visible()) break;
        o->tag->prev(*cursor_);
      }
      if (!cursor_->valid()) {
        cursor_ = std::make_unique<CdxCursor>(o->tag->first());
        ordered_settle(true);
        bof_ = true;
        return;
      }
    }
  }
}

void Table::skip(long n) {
  flush_record();
  refresh_count();
  bof_ = false;
  found_ = false;
  // skip(0) reloads the current record; at eof it does nothing.
  if (n == 0) {
    if (!eof_) load(recno_);
    return;
  }
  if (controlling()) skip_ordered(n);
  else skip_natural(n);
}

// The third parameter is unused. Hidden entries are passed forward from the tag's seek position.
// found_ is set only when the entry reached matches the key. A soft seek that misses stays on that
// entry; otherwise a miss ends at eof.
bool Table::seek_encoded(const std::string& key, bool soft, bool) {
  flush_record();
  refresh_count();
  bof_ = false;
  found_ = false;
  Order* o = controlling();
  if (!o) throw StoreError(path_, "seek needs a controlling order");
  lock_indexes(false);
  IndexLock guard([this] { unlock_indexes(); });
  cursor_ = std::make_unique<CdxCursor>(o->tag->seek(key));
  while (cursor_->valid()) {
    load_checked(cursor_->recno());
    if (visible()) break;
    o->tag->next(*cursor_);
  }
  if (cursor_->valid() && o->tag->matches(*cursor_, key)) {
    found_ = true;
    return true;
  }
  if (!(soft && cursor_->valid())) set_eof();
  return false;
}

// On a numeric order the text is parsed by std::stod, which skips leading blanks and ignores
// trailing characters. Other orders get the raw text. With no controlling order, seek_encoded
// throws.
bool Table::seek(std::string_view key, bool soft) {
  Order* o = controlling();
  if (o && o->tag->key_type() == KeyType::kNumeric) {
    double v = 0;
    try {
      v = std::stod(std::string(key));
    } catch (...) {
      throw StoreError(path_, "seek: \"" + std::string(key) + "\" is not a number for a numeric order");
    }
    return seek_encoded(encode_numeric_key(v), soft, false);
  }
  return seek_encoded(std::string(key), soft, true);
}

// Without a controlling order, the call reaches seek_encoded, which throws.
bool Table::seek_number(double value, bool soft) {
  Order* o = controlling();
  if (o && o->tag->key_type() != KeyType::kNumeric)
    throw StoreError(path_, "seek of a number on the character order " + o->info.tag);
  return seek_encoded(encode_numeric_key(value), soft, false);
}

// On a date order the text becomes a Julian day number, and a negative result means the text is
// invalid. Any other order gets the text unchanged.
bool Table::seek_date(std::string_view dtos, bool soft) {
  Order* o = controlling();
  if (o && o->tag->key_type() == KeyType::kDate) {
    std::int64_t jd = julian_from_dtos(dtos);
    if (jd < 0) throw StoreError(path_, "seek: \"" + std::string(dtos) + "\" is not a date");
    return seek_encoded(encode_date_key(jd), soft, false);
  }
  return seek_encoded(std::string(dtos), soft, true);
}

}  // namespace store
