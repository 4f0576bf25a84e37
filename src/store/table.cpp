#include "store/table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "store/catalog.h"
#include "store/field_value.h"
#include "store/table_order.h"

namespace store {

// Exclusive-mode buffers: a read-only mapping of the table for reads, and appended
// records waiting to be written in one piece. Shared mode uses neither.
struct Table::Cache {
  // Not on network file systems: there a mapping keeps pages that this process's own
  // writes (sent straight to the server) do not update.
  bool may_map = true;
  const char* map = nullptr;
  std::size_t map_len = 0;
  std::vector<char> pending;
  std::uint32_t pending_first = 0;  // record number of pending[0]
};

namespace {

constexpr std::size_t kAppendBufferBytes = 1u << 20;
constexpr int kAppendLockTries = 500;  // 10 ms apart: five seconds
constexpr int kCreationWaits = 200;    // 10 ms apart: two seconds for another creation to place its table
constexpr char kEndMark = 0x1A;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void today(int& y, int& m, int& d) {
  std::time_t t = std::time(nullptr);
  std::tm tm {};
  localtime_r(&t, &tm);
  y = tm.tm_year + 1900;
  m = tm.tm_mon + 1;
  d = tm.tm_mday;
}

// The file beside a table with its name and another extension, in the extension's case.
std::string sibling_path(const std::string& dbf_path, std::string ext) {
  auto slash = dbf_path.find_last_of('/');
  auto dot = dbf_path.find_last_of('.');
  std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                         ? dbf_path : dbf_path.substr(0, dot);
  bool upper_ext = dot != std::string::npos && dot + 1 < dbf_path.size() &&
                   std::isupper(static_cast<unsigned char>(dbf_path[dot + 1]));
  if (upper_ext) ext = upper(ext);
  return base + "." + ext;
}

std::string memo_path_for(const std::string& dbf_path, MemoKind kind) {
  return sibling_path(dbf_path, kind == MemoKind::kDbt ? "dbt" : "fpt");
}

}  // namespace

// ---------------------------------------------------------------- creation and opening

void Table::create(const std::string& path, const std::vector<FieldDesc>& fields,
                   TableFormat format, bool overwrite) {
  if (!overwrite && file_exists(resolve_path_nocase(path)))
    throw StoreError(path, "table already exists");
  DbfHeader hd;
  hd.fields = fields;
  bool has_memo = std::any_of(fields.begin(), fields.end(), [](const FieldDesc& f) {
    return f.type == 'M' || f.type == 'm';
  });
  for (FieldDesc& f : hd.fields) f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
  hd.version = !has_memo ? 0x03 : (format == TableFormat::kFoxPro ? 0xF5 : 0x83);
  hd.code_page = kCodePage850;
  layout_new_table(hd, path);
  today(hd.year, hd.month, hd.day);
  std::vector<char> bytes = encode_dbf_header(hd);
  bytes.push_back(kEndMark);
  // Two workstations may create a missing table at once: each writes files of its own
  // and the first to put its table in place wins; the other's files are dropped. The
  // memo goes first, so that a table in place always finds its memo file.
  std::string tmp = new_file_name(path);
  {
    OsFile f(tmp, OsFile::Mode::kCreate);
    f.write_at(0, bytes.data(), bytes.size());
    f.sync();
  }
  if (has_memo) {
    MemoKind kind = format == TableFormat::kFoxPro ? MemoKind::kFpt : MemoKind::kDbt;
    std::string memo = memo_path_for(path, kind);
    std::string mtmp = new_file_name(memo);
    MemoFile::create(mtmp, kind);
    if (overwrite) {
      replace_file(mtmp, memo);
    } else if (!place_new_file(mtmp, memo)) {
      // Another process placed its memo: its table follows at once, and a process may
      // already be writing memos into it, so that memo is never replaced while its table
      // is coming. Only a memo that stays without its table (left by a stop between the
      // two placements) is replaced by the new empty one.
      for (int waits = 0; waits < kCreationWaits && !file_exists(resolve_path_nocase(path)); ++waits)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (file_exists(resolve_path_nocase(path))) {  // made by another process meanwhile
        remove_file_if_exists(mtmp);
        remove_file_if_exists(tmp);
        return;
      }
      MemoFile::create(mtmp, kind);
      replace_file(mtmp, memo);
    }
  }
  if (overwrite) replace_file(tmp, path);
  else place_new_file(tmp, path);
}

Table::Table(const std::string& path_in, OpenMode mode) : mode_(mode) {
  path_ = resolve_path_nocase(path_in);
  if (!file_exists(path_)) throw StoreError(path_in, "file not found");
  dbf_ = OsFile(path_, mode == OpenMode::kReadOnly ? OsFile::Mode::kReadOnly : OsFile::Mode::kReadWrite);
  take_open_locks(dbf_, mode == OpenMode::kExclusive);
  hdr_ = read_dbf_header(dbf_);
  choose_lock_layout();
  cache_ = std::make_unique<Cache>();
  cache_->may_map = !on_network_file_system(dbf_.fd());
  reconcile_count_at_open();
  MemoKind mk = hdr_.memo_kind();
  if (mk != MemoKind::kNone) {
    std::string mp = resolve_path_nocase(memo_path_for(path_, mk));
    if (!file_exists(mp)) throw StoreError(mp, "memo file not found");
    memo_ = MemoFile(mp, mk, mode != OpenMode::kReadOnly, hdr_.version == 0x8B || hdr_.version == 0xCB);
  }
  rec_.assign(hdr_.record_length, ' ');
  orig_ = rec_;
  go_top();
}

std::vector<std::string> Table::repair(const std::string& path_in) {
  Table t(path_in, OpenMode::kExclusive);
  const DbfHeader& hd = t.hdr_;
  std::uint64_t size = t.dbf_.size();
  std::uint64_t full = (size - hd.header_length) / hd.record_length;
  std::uint32_t keep = static_cast<std::uint32_t>(std::min<std::uint64_t>(hd.record_count, full));
  std::uint64_t end = hd.header_length + std::uint64_t(keep) * hd.record_length;
  char mark = 0;
  if (size > end) t.dbf_.read_exact(end, &mark, 1);
  std::vector<std::string> changes;
  std::string name = std::filesystem::path(t.path_).filename().string();
  if (keep < hd.record_count)
    changes.push_back(name + ": record count " + std::to_string(hd.record_count) + " set to " +
                      std::to_string(keep) + ", the records the file holds");
  if (size > end + 1 || (size == end + 1 && mark != kEndMark))
    changes.push_back(name + ": " + std::to_string(size - end - (mark == kEndMark ? 1 : 0)) +
                      " bytes after record " + std::to_string(keep) + " removed");
  if (size == end) changes.push_back(name + ": end mark added");
  if (changes.empty()) return changes;
  std::string tmp = t.path_ + ".new";
  {
    OsFile out(tmp, OsFile::Mode::kCreate);
    std::vector<char> buf(std::min<std::uint64_t>(end, 1u << 20));
    for (std::uint64_t off = 0; off < end; off += buf.size()) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), end - off));
      t.dbf_.read_exact(off, buf.data(), n);
      out.write_at(off, buf.data(), n);
    }
    DbfHeader fixed = hd;
    fixed.record_count = keep;
    char p[12];
    encode_dbf_header_prefix(fixed, p);
    out.write_at(0, p, 8);
    char m = kEndMark;
    out.write_at(end, &m, 1);
    out.sync();
  }
  t.replace_open_file(tmp);
  return changes;
}

Table::~Table() {
  try {
    close();
  } catch (...) {
    // Destructors do not throw; callers wanting the error call close() themselves.
  }
}

void Table::take_open_locks(OsFile& file, bool exclusive) {
  auto kind = exclusive ? OsFile::LockKind::kExclusive : OsFile::LockKind::kShared;
  if (!file.lock_whole(kind) || !file.lock(kOpenLockOffset, 1, kind))
    throw TableBusy(path_, exclusive ? "table is in use by another work area" : "table is open exclusively elsewhere");
}

std::string Table::structural_index_path() const { return resolve_path_nocase(sibling_path(path_, "cdx")); }

// Every engine on the table must agree on the lock bytes: they follow from whether the
// structural index is there when the table is opened.
void Table::choose_lock_layout() {
  locks_.header_length = hdr_.header_length;
  locks_.record_length = hdr_.record_length;
  locks_.structural = file_exists(structural_index_path());
}

// Byte 28 tells other engines that the table has a structural index to open with it.
void Table::mark_structural_index() {
  locks_.structural = true;
  if (hdr_.table_flags & 0x01) return;
  hdr_.table_flags |= 0x01;
  dbf_.write_at(28, &hdr_.table_flags, 1);
}

// Opening changes nothing. Records the header does not count (appends whose header
// update was cut off) are left out; a header counting more records than the file holds
// is read as far as the records go. Both are told on the status line.
void Table::reconcile_count_at_open() {
  std::uint64_t size = dbf_.size();
  std::uint64_t full = (size - hdr_.header_length) / hdr_.record_length;
  if (full > 0xFFFFFFFFull) full = 0xFFFFFFFFull;
  std::uint32_t count = hdr_.record_count;
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, full));
  std::string name = std::filesystem::path(path_).filename().string();
  if (full < count) {
    store_ui().status(name + ": the header counts " + std::to_string(count) + " records, the file holds " +
                      std::to_string(full) + "; reading " + std::to_string(full) + " (repair the table)");
  } else if (mode_ == OpenMode::kExclusive && full > count) {
    store_ui().status(name + ": " + std::to_string(full - count) +
                      " records after the counted ones (an interrupted append) are left out");
  }
}

void Table::close() {
  if (!dbf_.is_open()) return;
  std::exception_ptr error;
  try {
    flush_record();
    flush_appends();
    if (modified_) touch_date();
  } catch (...) {
    error = std::current_exception();
  }
  try {
    close_indexes();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  release_memory_map();
  memo_.close();
  dbf_.close();  // drops every lock of this work area
  locked_records_.clear();
  file_locked_ = false;
  if (error) std::rethrow_exception(error);
}

int Table::field_index(std::string_view name) const {
  for (std::size_t i = 0; i < hdr_.fields.size(); ++i) {
    const std::string& f = hdr_.fields[i].name;
    if (f.size() == name.size() &&
        std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

int Table::need_field(std::string_view name) const {
  int i = field_index(name);
  if (i < 0) throw StoreError(path_, "no field " + std::string(name));
  return i;
}

const FieldDesc& Table::field_desc(int field) const {
  if (field < 0 || field >= static_cast<int>(hdr_.fields.size()))
    throw StoreError(path_, "no field number " + std::to_string(field));
  return hdr_.fields[field];
}

std::uint32_t Table::record_count() {
  add_if_unadded();
  refresh_count();
  return count_;
}

std::string Table::last_update() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", hdr_.year, hdr_.month, hdr_.day);
  return buf;
}

void Table::require_exclusive(const char* what) const {
  if (mode_ != OpenMode::kExclusive)
    throw StoreError(path_, std::string(what) + " needs the table opened exclusively");
}

// ---------------------------------------------------------------- raw records

void Table::refresh_count() {
  if (mode_ == OpenMode::kExclusive) return;
  unsigned char h[8];
  dbf_.read_exact(0, h, 8);
  std::uint32_t c = std::uint32_t(h[4]) | std::uint32_t(h[5]) << 8 | std::uint32_t(h[6]) << 16 |
                    std::uint32_t(h[7]) << 24;
  if (c != count_) {
    // Another process appended (or packed): trust the header as far as the data goes.
    std::uint64_t full = (dbf_.size() - hdr_.header_length) / hdr_.record_length;
    count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(c, full));
  }
}

void Table::release_memory_map() {
  if (cache_ && cache_->map) {
    ::munmap(const_cast<char*>(cache_->map), cache_->map_len);
    cache_->map = nullptr;
    cache_->map_len = 0;
  }
}

void Table::read_record(std::uint32_t recno, char* out) {
  const std::size_t len = hdr_.record_length;
  Cache& c = *cache_;
  if (!c.pending.empty() && recno >= c.pending_first) {
    std::memcpy(out, c.pending.data() + std::size_t(recno - c.pending_first) * len, len);
    return;
  }
  std::uint64_t off = hdr_.header_length + std::uint64_t(recno - 1) * len;
  if (mode_ == OpenMode::kExclusive && c.may_map) {
    if (off + len > c.map_len) {
      std::uint64_t size = dbf_.size();
      if (off + len <= size && size > c.map_len) {
        release_memory_map();
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, dbf_.fd(), 0);
        if (p != MAP_FAILED) {
          c.map = static_cast<const char*>(p);
          c.map_len = size;
        }
      }
    }
    if (off + len <= c.map_len) {
      std::memcpy(out, c.map + off, len);
      return;
    }
  }
  if (dbf_.read_at(off, out, len) != len)
    throw StoreError(path_, "record " + std::to_string(recno) + " is cut off: the file is truncated");
}

void Table::write_record_bytes(std::uint32_t recno, const char* data) {
  const std::size_t len = hdr_.record_length;
  Cache& c = *cache_;
  if (!c.pending.empty() && recno >= c.pending_first) {
    std::memcpy(c.pending.data() + std::size_t(recno - c.pending_first) * len, data, len);
    return;
  }
  dbf_.write_at(hdr_.header_length + std::uint64_t(recno - 1) * len, data, len);
  modified_ = true;
}

void Table::flush_appends() {
  Cache& c = *cache_;
  if (c.pending.empty()) return;
  c.pending.push_back(kEndMark);
  dbf_.write_at(hdr_.header_length + std::uint64_t(c.pending_first - 1) * hdr_.record_length,
                c.pending.data(), c.pending.size());
  c.pending.clear();
  hdr_.record_count = count_;
  write_header_prefix();
  modified_ = true;
}

void Table::write_header_prefix() {
  char p[12];
  encode_dbf_header_prefix(hdr_, p);
  dbf_.write_at(0, p, 8);
}

void Table::touch_date() {
  today(hdr_.year, hdr_.month, hdr_.day);
  if (mode_ == OpenMode::kReadOnly) return;
  char p[12];
  encode_dbf_header_prefix(hdr_, p);
  if (mode_ == OpenMode::kExclusive) {
    dbf_.write_at(1, p + 1, 3);
  } else if (dbf_.lock(locks_.append(), 1, OsFile::LockKind::kExclusive)) {
    dbf_.write_at(1, p + 1, 3);
    dbf_.unlock(locks_.append(), 1);
  }
  modified_ = false;
}

// Records are read when first looked at: moving through an order reads only the index.
void Table::load(std::uint32_t recno) {
  recno_ = recno;
  eof_ = false;
  loaded_ = false;
  dirty_ = false;
  unread_change_ = false;
  new_record_ = false;
}

void Table::ensure_loaded() const {
  if (loaded_) return;
  auto* self = const_cast<Table*>(this);
  if (unread_change_) {
    // The record as stored, with the field already changed laid over it.
    self->read_record(recno_, orig_.data());
    std::vector<char> changed(rec_.begin() + unread_from_, rec_.begin() + unread_to_);
    rec_ = orig_;
    std::copy(changed.begin(), changed.end(), rec_.begin() + unread_from_);
    unread_change_ = false;
  } else {
    self->read_record(recno_, rec_.data());
  }
  loaded_ = true;
}

void Table::set_eof() {
  recno_ = count_ + 1;
  eof_ = true;
  std::fill(rec_.begin(), rec_.end(), ' ');
  loaded_ = true;
  dirty_ = false;
  unread_change_ = false;
  new_record_ = false;
}

// ---------------------------------------------------------------- writing the buffer

void Table::require_writable_record() {
  if (mode_ == OpenMode::kReadOnly) throw StoreError(path_, "table is open read-only");
  if (eof_) throw StoreError(path_, "no current record to change (end of table)");
  if (unadded_record_) return;  // appended here, locked when it is added
  if (mode_ == OpenMode::kShared && !file_locked_ && !record_locked(recno_))
    throw StoreError(path_, "record " + std::to_string(recno_) + " is not locked");
}

// A field of a locked shared record that no index reads can be written without reading the
// record first: no other process may change the record while it is locked, and only the
// field's bytes go to the file.
bool Table::may_change_unread(std::size_t from, std::size_t to) const {
  if (mode_ != OpenMode::kShared || new_record_ || eof_) return false;
  if (unread_change_) return from == unread_from_ && to == unread_to_;
  return std::none_of(orders_.begin(), orders_.end(),
                      [&](const std::unique_ptr<Order>& o) { return o->tag->depends_on(from, to); });
}

void Table::begin_change(std::size_t from, std::size_t to) {
  require_writable_record();
  if (!loaded_ && may_change_unread(from, to)) {
    unread_change_ = true;
    unread_from_ = from;
    unread_to_ = to;
    dirty_ = true;
    return;
  }
  ensure_loaded();  // after an unread change orig_ is the record as stored
  if (!dirty_) orig_ = rec_;  // the record as the indexes know it
  dirty_ = true;
}

void Table::flush_record() {
  if (!dirty_) return;
  if (unadded_record_) {
    add_unadded_record();
    modified_ = true;
    return;
  }
  require_writable_record();
  if (unread_change_) {
    dbf_.write_at(hdr_.header_length + std::uint64_t(recno_ - 1) * hdr_.record_length + unread_from_,
                  rec_.data() + unread_from_, unread_to_ - unread_from_);
    unread_change_ = false;
    dirty_ = false;
    modified_ = true;
    return;
  }
  // The record is written inside the index change: under the index lock and after the
  // index files' change marks, so that no other process finds its keys before its data
  // and a stop half-way leaves marks that the next opening finds.
  index_record_change(recno_, orig_.data(), rec_.data(), !new_record_,
                      [this] { write_record_bytes(recno_, rec_.data()); });
  cursor_.reset();  // the record's keys may have moved
  dirty_ = false;
  new_record_ = false;
  modified_ = true;
}

// ---------------------------------------------------------------- field values

std::string Table::get_text(int field) const {
  const FieldDesc& f = field_desc(field);
  return std::string(data() + f.offset, f.length);
}

namespace {

Decimal stored_decimal(const FieldDesc& f, const char* p, int& decimals) {
  decimals = f.decimals;
  switch (f.type) {
    case 'I': {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      Decimal d;
      std::int64_t w = v;
      d.negative = w < 0;
      if (w != 0) d.int_digits = std::to_string(w < 0 ? -w : w);
      decimals = 0;
      return d;
    }
    case 'Y': {
      std::int64_t v;
      std::memcpy(&v, p, 8);
      bool neg = v < 0;
      std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      std::string digits = std::to_string(u);
      if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
      auto parsed = parse_decimal((neg ? "-" : "") + digits.substr(0, digits.size() - 4) + "." +
                                  digits.substr(digits.size() - 4));
      decimals = 4;
      return parsed ? *parsed : Decimal{};
    }
    case 'B': {
      double v;
      std::memcpy(&v, p, 8);
      auto parsed = parse_decimal(double_to_decimal_text(v));
      if (decimals == 0) decimals = parsed ? static_cast<int>(parsed->frac_digits.size()) : 0;
      return parsed ? *parsed : Decimal{};
    }
    default:
      return read_number_field(std::string_view(p, f.length)).value;
  }
}

}  // namespace

double Table::get_number(int field) const {
  const FieldDesc& f = field_desc(field);
  const char* p = data() + f.offset;
  if (f.type == 'B') {
    double v;
    std::memcpy(&v, p, 8);
    return v;
  }
  int dec;
  return decimal_to_double(stored_decimal(f, p, dec));
}

std::string Table::get_decimal(int field) const {
  const FieldDesc& f = field_desc(field);
  int dec;
  Decimal d = stored_decimal(f, data() + f.offset, dec);
  return decimal_to_text(d, dec);
}

std::int64_t Table::get_units(int field) const {
  const FieldDesc& f = field_desc(field);
  int dec;
  Decimal d = stored_decimal(f, data() + f.offset, dec);
  auto u = decimal_to_units(d, f.type == 'Y' ? 4 : f.decimals);
  if (!u) throw StoreError(path_, "field " + f.name + " holds a number too large");
  return *u;
}

std::string Table::get_date(int field) const {
  const FieldDesc& f = field_desc(field);
  std::string_view raw(data() + f.offset, 8);
  if (f.type == 'T' || f.type == 'D') {
    if (f.type == 'T') {
      std::int32_t jd;
      std::memcpy(&jd, raw.data(), 4);
      if (jd <= 0) return {};
      // Julian day to civil date.
      std::int64_t a = jd + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
      std::int64_t d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
      int day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
      int month = static_cast<int>(m + 3 - 12 * (m / 10));
      int year = static_cast<int>(100 * b + d - 4800 + m / 10);
      char buf[48];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
      return buf;
    }
    if (valid_dtos(raw)) return std::string(raw);
    return {};
  }
  throw StoreError(path_, "field " + f.name + " is not a date");
}

bool Table::get_logical(int field) const {
  const FieldDesc& f = field_desc(field);
  char c = data()[f.offset];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

namespace {

// The memo block number a record's memo field holds (4 bytes binary, or digits).
std::uint32_t stored_memo_block(const FieldDesc& f, const char* p, const std::string& path, std::uint32_t recno) {
  if (f.length == 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  std::uint64_t v = 0;
  for (int i = 0; i < f.length; ++i) {
    char c = p[i];
    if (c >= '0' && c <= '9') v = v * 10 + static_cast<unsigned>(c - '0');
    else if (c != ' ' && c != '\0')
      throw StoreError(path, "field " + f.name + " of record " + std::to_string(recno) +
                                 " holds no memo block number");
  }
  if (v > 0xFFFFFFFFull) throw StoreError(path, "memo block number out of range in " + f.name);
  return static_cast<std::uint32_t>(v);
}

void store_memo_block(const FieldDesc& f, char* p, std::uint32_t b, const std::string& path) {
  if (f.length == 4) {
    std::memcpy(p, &b, 4);
  } else if (b == 0) {
    std::memset(p, ' ', f.length);
  } else {
    std::string s = std::to_string(b);
    if (static_cast<int>(s.size()) > f.length) throw StoreError(path, "memo block number too large");
    std::memset(p, ' ', f.length - s.size());
    std::memcpy(p + f.length - s.size(), s.data(), s.size());
  }
}

}  // namespace

std::uint32_t Table::memo_block(int field) const {
  const FieldDesc& f = field_desc(field);
  if (f.type != 'M' && f.type != 'G' && f.type != 'P')
    throw StoreError(path_, "field " + f.name + " is not a memo");
  return stored_memo_block(f, data() + f.offset, path_, recno_);
}

std::string Table::get_memo(int field) const {
  std::uint32_t b = memo_block(field);
  if (b == 0) return {};
  if (!memo_.is_open()) throw StoreError(path_, "table has no memo file");
  return memo_.read(b);
}

void Table::put_raw(int field, std::string_view bytes) {
  const FieldDesc& f = field_desc(field);
  if (static_cast<int>(bytes.size()) != f.length)
    throw StoreError(path_, "field " + f.name + " takes " + std::to_string(f.length) + " bytes");
  begin_change(f.offset, f.offset + f.length);
  std::memcpy(rec_.data() + f.offset, bytes.data(), bytes.size());
}

void Table::put_text(int field, std::string_view value) {
  const FieldDesc& f = field_desc(field);
  begin_change(f.offset, f.offset + f.length);
  char* p = rec_.data() + f.offset;
  std::size_t n = std::min<std::size_t>(value.size(), f.length);
  std::memcpy(p, value.data(), n);
  std::memset(p + n, ' ', f.length - n);
}

namespace {
void store_number(const std::string& path, const FieldDesc& f, char* p, const Decimal& d,
                  std::string_view shown) {
  if (f.type != 'N' && f.type != 'F')
    throw StoreError(path, "field " + f.name + " is not numeric");
  auto text = format_number_field(d, f.length, f.decimals);
  if (!text)
    throw StoreError(path, "value " + std::string(shown) + " does not fit field " + f.name + " (N " +
                               std::to_string(f.length) + "," + std::to_string(f.decimals) + ")");
  std::memcpy(p, text->data(), f.length);
}
}  // namespace

void Table::put_number(int field, double value) {
  const FieldDesc& f = field_desc(field);
  if (!std::isfinite(value)) throw StoreError(path_, "field " + f.name + ": not a finite number");
  std::string text = double_to_decimal_text(value);
  auto d = parse_decimal(text);
  begin_change(f.offset, f.offset + f.length);
  store_number(path_, f, rec_.data() + f.offset, *d, text);
}

void Table::put_decimal(int field, std::string_view value) {
  const FieldDesc& f = field_desc(field);
  auto d = parse_decimal(value);
  if (!d) throw StoreError(path_, "field " + f.name + ": \"" + std::string(value) + "\" is not a number");
  begin_change(f.offset, f.offset + f.length);
  store_number(path_, f, rec_.data() + f.offset, *d, value);
}

void Table::put_units(int field, std::int64_t units) {
  const FieldDesc& f = field_desc(field);
  bool neg = units < 0;
  std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string digits = std::to_string(u);
  if (static_cast<int>(digits.size()) <= f.decimals) digits.insert(0, f.decimals + 1 - digits.size(), '0');
  std::string text = (neg ? "-" : "") + digits.substr(0, digits.size() - f.decimals);
  if (f.decimals > 0) text += "." + digits.substr(digits.size() - f.decimals);
  put_decimal(field, text);
}

void Table::put_date(int field, std::string_view dtos) {
  const FieldDesc& f = field_desc(field);
  if (f.type != 'D') throw StoreError(path_, "field " + f.name + " is not a date");
  bool blank = std::all_of(dtos.begin(), dtos.end(), [](char c) { return c == ' '; });
  if (!blank && !valid_dtos(dtos))
    throw StoreError(path_, "field " + f.name + ": \"" + std::string(dtos) + "\" is not a date");
  begin_change(f.offset, f.offset + f.length);
  if (blank) std::memset(rec_.data() + f.offset, ' ', 8);
  else std::memcpy(rec_.data() + f.offset, dtos.data(), 8);
}

void Table::put_logical(int field, bool value) {
  const FieldDesc& f = field_desc(field);
  if (f.type != 'L') throw StoreError(path_, "field " + f.name + " is not logical");
  begin_change(f.offset, f.offset + f.length);
  rec_[f.offset] = value ? 'T' : 'F';
}

void Table::put_memo(int field, std::string_view value) {
  const FieldDesc& f = field_desc(field);
  std::uint32_t old = memo_block(field);
  if (!memo_.is_open()) throw StoreError(path_, "table has no memo file");
  begin_change();
  std::uint32_t b = memo_.write(old, value, mode_ == OpenMode::kShared);
  store_memo_block(f, rec_.data() + f.offset, b, path_);
}

void Table::delete_record() {
  begin_change();
  rec_[0] = '*';
}

void Table::recall() {
  begin_change();
  rec_[0] = ' ';
}

// ---------------------------------------------------------------- appending

bool Table::append() {
  if (mode_ == OpenMode::kReadOnly) throw StoreError(path_, "table is open read-only");
  flush_record();
  std::vector<char> blank(hdr_.record_length, ' ');
  if (mode_ == OpenMode::kExclusive) {
    Cache& c = *cache_;
    if (c.pending.empty()) c.pending_first = count_ + 1;
    c.pending.insert(c.pending.end(), blank.begin(), blank.end());
    ++count_;
    if (c.pending.size() >= kAppendBufferBytes) flush_appends();
    recno_ = count_;
  } else {
    // A table whose append lock or file lock another process holds is refused at once;
    // the record itself is added when it is first written (or its number is asked for):
    // one index change with its real keys instead of blank keys first and real keys after.
    if (dbf_.held_elsewhere(locks_.append(), 1)) return false;
    if (!file_locked_ && dbf_.held_elsewhere(locks_.file_offset(), 1)) return false;
    if (!file_locked_) {
      for (std::uint32_t r : locked_records_) dbf_.unlock(locks_.record(r), 1);
      locked_records_.clear();
    }
    unadded_record_ = true;
  }
  eof_ = bof_ = false;
  found_ = false;
  rec_ = blank;
  orig_ = blank;
  loaded_ = true;
  unread_change_ = false;
  // Exclusive appends: the indexes learn of the record when it is written; a shared one
  // is written at the latest when the buffer is flushed.
  dirty_ = unadded_record_ || !orders_.empty();
  new_record_ = true;
  modified_ = true;
  return true;
}

// A shared append not yet in the file takes its number now: under the index lock (waited
// for) and the append lock, it is written with its keys in one index change, so that table
// and indexes agree whenever no change is under way and no one finds a key before its
// record. The new record stays locked for the caller, as after DBAPPEND.
void Table::add_unadded_record() {
  lock_indexes(true);
  IndexLock index_guard([this] { unlock_indexes(); });
  const std::uint64_t append_lock = locks_.append();
  // Another process holds the append lock only for its own short append (this engine
  // appends under the index lock held here) or for a file lock: wait a little, then say so.
  for (int tries = 0; !dbf_.lock(append_lock, 1, OsFile::LockKind::kExclusive); ++tries) {
    if (tries == kAppendLockTries)
      throw StoreError(path_, "another workstation keeps the table locked: the new record was not added");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  struct Release {
    OsFile& f;
    std::uint64_t at;
    ~Release() { f.unlock(at, 1); }
  } release{dbf_, append_lock};
  unsigned char h[8];
  dbf_.read_exact(0, h, 8);
  std::uint32_t c = std::uint32_t(h[4]) | std::uint32_t(h[5]) << 8 | std::uint32_t(h[6]) << 16 |
                    std::uint32_t(h[7]) << 24;
  std::uint32_t n = c + 1;
  if (!file_locked_) {
    if (!locks_.record_lockable(n) || !dbf_.lock(locks_.record(n), 1, OsFile::LockKind::kExclusive))
      throw StoreError(path_, "record " + std::to_string(n) + " cannot be locked: the new record was not added");
    locked_records_.push_back(n);
  }
  std::vector<char> record(rec_);
  index_record_change(n, orig_.data(), record.data(), false, [&] {
    record.push_back(kEndMark);
    dbf_.write_at(hdr_.header_length + std::uint64_t(c) * hdr_.record_length, record.data(), record.size());
    hdr_.record_count = n;
    today(hdr_.year, hdr_.month, hdr_.day);
    char p[12];
    encode_dbf_header_prefix(hdr_, p);
    dbf_.write_at(0, p, 8);
  });
  count_ = n;
  recno_ = n;
  unadded_record_ = false;
  new_record_ = false;
  dirty_ = false;
  cursor_.reset();
}

// ---------------------------------------------------------------- locks

bool Table::record_locked(std::uint32_t recno) const {
  if (mode_ == OpenMode::kExclusive || file_locked_) return true;
  return std::find(locked_records_.begin(), locked_records_.end(), recno) != locked_records_.end();
}

bool Table::lock_record(std::uint32_t recno) {
  if (mode_ == OpenMode::kExclusive || file_locked_) return true;
  if (mode_ == OpenMode::kReadOnly) return false;
  if (!locks_.record_lockable(recno)) return false;
  if (std::find(locked_records_.begin(), locked_records_.end(), recno) != locked_records_.end()) return true;
  if (!dbf_.lock(locks_.record(recno), 1, OsFile::LockKind::kExclusive)) return false;
  locked_records_.push_back(recno);
  if (recno == recno_ && !eof_ && !dirty_) loaded_ = false;  // read again: as it is now
  return true;
}

void Table::unlock_record(std::uint32_t recno) {
  if (recno == recno_) flush_record();
  auto it = std::find(locked_records_.begin(), locked_records_.end(), recno);
  if (it == locked_records_.end()) return;
  locked_records_.erase(it);
  dbf_.unlock(locks_.record(recno), 1);
}

bool Table::lock_file() {
  if (mode_ == OpenMode::kExclusive || file_locked_) return true;
  if (mode_ == OpenMode::kReadOnly) return false;
  flush_record();
  // The file lock covers every record lock byte: this work area's record locks go.
  for (std::uint32_t r : locked_records_) dbf_.unlock(locks_.record(r), 1);
  locked_records_.clear();
  if (!dbf_.lock(locks_.file_offset(), locks_.file_length(), OsFile::LockKind::kExclusive)) return false;
  file_locked_ = true;
  refresh_count();
  if (!eof_) load(recno_);
  return true;
}

void Table::unlock_file() {
  if (!file_locked_) return;
  flush_record();
  dbf_.unlock(locks_.file_offset(), locks_.file_length());
  file_locked_ = false;
}

void Table::unlock_all() {
  flush_record();
  unlock_file();
  for (std::uint32_t r : locked_records_) dbf_.unlock(locks_.record(r), 1);
  locked_records_.clear();
}

// ---------------------------------------------------------------- commit, pack, zap

void Table::commit() {
  flush_record();
  flush_appends();
  if (mode_ == OpenMode::kReadOnly) return;
  if (modified_) touch_date();
  for (auto& f : index_files_) f->flush_and_sync();
  dbf_.sync();
  if (memo_.is_open()) memo_.sync();
}

// Pack writes the kept records to "<table>.new" and, when the table has memos, their memos
// alone to "<memo>.new" (new block numbers in the copied records). With both complete,
// the index files get their change marks, a marker file "<table>.pak" says the new files
// are complete, the memo and the table take their names, and the marker goes. A stop before the marker
// leaves leftovers that are removed; after it, finish_interrupted_pack() completes the
// renames, so the table never meets the other memo file.
void Table::pack() { rewrite(nullptr, nullptr); }

void Table::rewrite(const std::function<bool(const RecordRef&)>& drop, Table* extra) {
  require_exclusive(extra ? "replace records" : "pack");
  if (extra) {
    extra->flush_record();
    extra->flush_appends();
    bool same = extra->hdr_.record_length == hdr_.record_length && extra->hdr_.fields.size() == hdr_.fields.size();
    for (std::size_t i = 0; same && i < hdr_.fields.size(); ++i)
      same = extra->hdr_.fields[i].name == hdr_.fields[i].name && extra->hdr_.fields[i].type == hdr_.fields[i].type &&
             extra->hdr_.fields[i].length == hdr_.fields[i].length;
    if (!same) throw StoreError(path_, "cannot take the records of " + extra->path_ + ": another layout");
  }
  flush_record();
  flush_appends();
  std::string tmp = path_ + ".new";
  OsFile out(tmp, OsFile::Mode::kCreate);
  DbfHeader hd = hdr_;
  today(hd.year, hd.month, hd.day);
  std::vector<char> head(hd.header_length);
  dbf_.read_exact(0, head.data(), head.size());  // fields and backlink as they are
  // Memo fields whose texts are carried into a new memo file (binary ones keep the file).
  std::vector<const FieldDesc*> memo_fields;
  bool compact_memo = memo_.is_open();
  for (const FieldDesc& f : hdr_.fields) {
    if (f.type == 'M') memo_fields.push_back(&f);
    if (f.type == 'G' || f.type == 'P') compact_memo = false;
  }
  std::string memo_tmp;
  MemoFile new_memo;
  if (compact_memo) {
    memo_tmp = memo_.path() + ".new";
    MemoFile::create(memo_tmp, memo_.kind(), memo_.kind() == MemoKind::kFpt ? memo_.block_size() : 0);
    new_memo = MemoFile(memo_tmp, memo_.kind(), true, hdr_.version == 0x8B || hdr_.version == 0xCB);
  }
  const std::size_t len = hdr_.record_length;
  const std::size_t batch = std::max<std::size_t>(1, (1u << 20) / len);
  std::vector<char> in(batch * len), kept;
  kept.reserve(in.size() + 1);
  std::uint64_t out_off = hd.header_length;
  std::uint32_t kept_count = 0;
  // The kept records of `from` (this table, then the extra one) go to the new file in
  // record order, with their memos carried into the new memo file.
  auto copy_records = [&](Table& from, bool apply_drop) {
    for (std::uint32_t first = 1; first <= from.count_; first += static_cast<std::uint32_t>(batch)) {
      std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(batch, from.count_ - first + 1));
      from.dbf_.read_exact(from.hdr_.header_length + std::uint64_t(first - 1) * len, in.data(), n * len);
      kept.clear();
      for (std::uint32_t i = 0; i < n; ++i) {
        const char* r = in.data() + i * len;
        if (r[0] == '*') continue;
        if (apply_drop && drop && drop(RecordRef{&hdr_.fields, r, len, first + i})) continue;
        kept.insert(kept.end(), r, r + len);
        ++kept_count;
        if (memo_fields.empty()) continue;
        char* copy = kept.data() + kept.size() - len;
        if (!compact_memo && &from == this) continue;
        for (const FieldDesc* f : memo_fields) {
          std::uint32_t b = stored_memo_block(*f, copy + f->offset, from.path_, first + i);
          if (b != 0 && !from.memo_.is_open())
            throw StoreError(from.path_, "memo file missing for record " + std::to_string(first + i));
          std::uint32_t nb = b == 0 ? 0 : new_memo.write(0, from.memo_.read(b), false);
          store_memo_block(*f, copy + f->offset, nb, path_);
        }
      }
      out.write_at(out_off, kept.data(), kept.size());
      out_off += kept.size();
    }
  };
  copy_records(*this, true);
  if (extra) {
    if (!compact_memo && !memo_fields.empty() && extra->memo_.is_open())
      throw StoreError(path_, "cannot take memos into a table whose memo file keeps binary blocks");
    copy_records(*extra, false);
  }
  char mark = kEndMark;
  out.write_at(out_off, &mark, 1);
  hd.record_count = kept_count;
  char p[12];
  encode_dbf_header_prefix(hd, p);
  std::memcpy(head.data(), p, 12);
  out.write_at(0, head.data(), head.size());
  out.sync();
  out.close();  // a file server refuses to rename a file that is open
  // The index files get their change marks before anything can make the new table take
  // the name (the renames, or the marker that has them finished): a stop before they are
  // rebuilt leaves files that the next opening rebuilds, never stale ones.
  std::vector<OrderInfo> defs = orders();
  int order_no = current_order_;
  mark_indexes_for_rebuild();
  std::string marker = path_ + ".pak";
  if (compact_memo) {
    new_memo.sync();
    new_memo.close();
    OsFile(marker, OsFile::Mode::kCreate).sync();
    replace_file(marker, marker);  // makes the marker durable before any rename
  }
  if (compact_memo) {
    std::string mp = memo_.path();
    MemoKind kind = memo_.kind();
    memo_.close();
    replace_file(memo_tmp, mp);
    replace_open_file(tmp);
    remove_file_if_exists(marker);
    memo_ = MemoFile(mp, kind, true, hdr_.version == 0x8B || hdr_.version == 0xCB);
  } else {
    replace_open_file(tmp);
  }
  hdr_.record_count = kept_count;
  hdr_.year = hd.year; hdr_.month = hd.month; hdr_.day = hd.day;
  count_ = kept_count;
  locked_records_.clear();
  build_index_files(defs);
  set_order(order_no);
  go_top();
}

bool Table::finish_interrupted_pack(const std::string& path_in) {
  std::string path = resolve_path_nocase(path_in);
  std::string marker = path + ".pak";
  if (!file_exists(marker)) return false;
  DbfHeader hd;
  {
    // Held exclusively while finishing: a pack still under way holds the table itself.
    Table t(path, OpenMode::kExclusive);
    hd = t.hdr_;
    std::string mp = memo_path_for(path, hd.memo_kind());
    if (hd.memo_kind() != MemoKind::kNone) {
      std::string memo = resolve_path_nocase(mp);
      if (file_exists(memo + ".new")) replace_file(memo + ".new", memo);
    }
    if (file_exists(path + ".new")) replace_file(path + ".new", path);
  }
  remove_file_if_exists(marker);
  return true;
}

void Table::zap() {
  require_exclusive("zap");
  dirty_ = false;
  cache_->pending.clear();
  std::string tmp = path_ + ".new";
  OsFile out(tmp, OsFile::Mode::kCreate);
  std::vector<char> head(hdr_.header_length);
  dbf_.read_exact(0, head.data(), head.size());
  DbfHeader hd = hdr_;
  hd.record_count = 0;
  today(hd.year, hd.month, hd.day);
  char p[12];
  encode_dbf_header_prefix(hd, p);
  std::memcpy(head.data(), p, 12);
  head.push_back(kEndMark);
  out.write_at(0, head.data(), head.size());
  out.sync();
  out.close();
  std::vector<OrderInfo> defs = orders();
  int order_no = current_order_;
  mark_indexes_for_rebuild();
  replace_open_file(tmp);
  hdr_.record_count = 0;
  count_ = 0;
  if (memo_.is_open()) {
    // The emptied table points at no memo, so the memo file may follow it.
    std::string mp = memo_.path();
    MemoKind kind = memo_.kind();
    std::uint32_t bs = memo_.block_size();
    memo_.close();
    MemoFile::create(mp + ".new", kind, kind == MemoKind::kFpt ? bs : 0);
    replace_file(mp + ".new", mp);
    memo_ = MemoFile(mp, kind, true);
  }
  build_index_files(defs);
  set_order(order_no);
  go_top();
}

void Table::replace_open_file(const std::string& complete_file) {
  // A file server (Samba, Windows) refuses to rename over a file that is open, so the
  // table is closed for the rename and opened again at once. The exclusive open lock is
  // let go for that moment: an open by another workstation in between is refused here
  // afterwards (and the new file is in place either way).
  release_memory_map();
  dbf_.close();
  replace_file(complete_file, path_);
  dbf_ = OsFile(path_, OsFile::Mode::kReadWrite);
  take_open_locks(dbf_, true);
}

// ---------------------------------------------------------------- copying

std::uint32_t Table::append_from(Table& src, bool skip_deleted) {
  flush_record();
  src.flush_record();
  struct Pair {
    int to, from;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < hdr_.fields.size(); ++i) {
    int j = src.field_index(hdr_.fields[i].name);
    if (j >= 0) pairs.push_back({static_cast<int>(i), j});
  }
  std::uint32_t n = src.record_count(), copied = 0;
  for (std::uint32_t r = 1; r <= n; ++r) {
    src.load(r);
    if (skip_deleted && src.deleted()) continue;
    if (!append()) throw StoreError(path_, "cannot append: the table is locked by another process");
    for (const Pair& p : pairs) {
      const FieldDesc& to = hdr_.fields[p.to];
      const FieldDesc& from = src.hdr_.fields[p.from];
      auto src_type = from.type == 'F' ? 'N' : from.type;
      auto dst_type = to.type == 'F' ? 'N' : to.type;
      if (dst_type == 'M') {
        if (src_type == 'M') {
          std::string m = src.get_memo(p.from);
          if (!m.empty()) put_memo(p.to, m);
        } else if (src_type == 'C') {
          put_memo(p.to, src.get_text(p.from));
        }
      } else if (dst_type == 'N' && (src_type == 'N' || src_type == 'I' || src_type == 'Y' || src_type == 'B')) {
        put_decimal(p.to, src.get_decimal(p.from));
      } else if (dst_type == 'N' && src_type == 'C') {
        if (auto d = parse_decimal(src.get_text(p.from))) put_decimal(p.to, decimal_to_text(*d, static_cast<int>(d->frac_digits.size())));
      } else if (dst_type == 'C') {
        if (src_type == 'C') put_text(p.to, src.get_text(p.from));
        else if (src_type == 'M') put_text(p.to, src.get_memo(p.from));
        else if (src_type == 'D') put_text(p.to, src.get_date(p.from));
        else if (src_type == 'N') {
          std::string_view raw(src.data() + from.offset, from.length);
          put_text(p.to, raw);
        }
      } else if (dst_type == 'D' && (src_type == 'D' || src_type == 'T')) {
        put_date(p.to, src.get_date(p.from));
      } else if (dst_type == 'L' && src_type == 'L') {
        put_logical(p.to, src.get_logical(p.from));
      }
    }
    if (src.deleted()) delete_record();
    flush_record();
    ++copied;
  }
  return copied;
}

std::uint32_t Table::copy_to(const std::string& dest, bool skip_deleted, TableFormat format) {
  flush_record();
  flush_appends();
  // The copy is built as "<dest>.cpy.dbf" with its memo beside it, then renamed, memo
  // first. When `dest` already has a memo file, the new memo starts as a copy of it, so
  // that between the two renames the old table still finds every one of its memos.
  std::string tmp = dest + ".cpy.dbf";
  std::vector<FieldDesc> fields = hdr_.fields;
  Table::create(tmp, fields, format, true);
  {
    MemoKind kind = format == TableFormat::kFoxPro ? MemoKind::kFpt : MemoKind::kDbt;
    std::string new_memo = memo_path_for(tmp, kind);
    std::string old_memo = resolve_path_nocase(memo_path_for(dest, kind));
    if (file_exists(new_memo) && file_exists(old_memo)) {
      std::string tmp_copy = new_memo + ".new";
      std::filesystem::copy_file(old_memo, tmp_copy, std::filesystem::copy_options::overwrite_existing);
      try {
        MemoFile check(tmp_copy, kind, false);  // only a sound memo file is carried over
      } catch (const StoreError&) {
        MemoFile::create(tmp_copy, kind);
      }
      replace_file(tmp_copy, new_memo);
    }
  }
  std::uint32_t n;
  std::string tmp_memo;
  {
    Table out(tmp, OpenMode::kExclusive);
    n = out.append_from(*this, skip_deleted);
    out.commit();
    if (out.memo_.is_open()) tmp_memo = out.memo_.path();
    out.close();
  }
  if (!tmp_memo.empty()) {
    MemoKind kind = format == TableFormat::kFoxPro ? MemoKind::kFpt : MemoKind::kDbt;
    replace_file(tmp_memo, memo_path_for(dest, kind));
  }
  replace_file(tmp, dest);
  return n;
}

}  // namespace store
