// CDX file level: header, tag directory, page I/O, allocation, flush and sharing.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/cdx_internal.h"
#include "store/os_file.h"

namespace store {

using namespace cdx;

namespace {

// Upper-cases ASCII letters only; all other bytes are kept as they are.
std::string upper_name(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return r;
}

// Directory keys are names padded to the key length; both blanks and NULs are dropped from the
// end.
std::string trim_name(std::string_view key) {
  std::size_t e = key.size();
  while (e > 0 && (key[e - 1] == ' ' || key[e - 1] == '\0')) --e;
  return std::string(key.substr(0, e));
}

// Reads errno at the time of the call, so it must run before anything else can change errno.
std::string sys_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// The page cache limit never goes below 64 pages, whatever the options ask for.
CdxFile::CdxFile(std::string path, const CdxOpenOptions& options)
    : path_(std::move(path)),
      read_only_(options.read_only),
      fields_(options.fields),
      cache_limit_(std::max<std::size_t>(options.cache_pages, 64)),
      cache_(std::make_unique<PageCache>()) {}

CdxFile::~CdxFile() {
  // Read-only files are not flushed. Flush errors are swallowed here, so callers that need to know
  // about failures must call flush() themselves.
  try {
    if (!read_only_) flush();
  } catch (...) {
  }
  // A descriptor passed in through the options belongs to the caller and stays open.
  if (own_fd_ && fd_ >= 0) ::close(fd_);
}

void CdxFile::damaged(const std::string& what) const { throw StoreError(path_, "damaged index: " + what); }

void CdxFile::read_raw(std::uint32_t offset, unsigned char* buf, std::size_t n) const {
  std::size_t done = 0;
  while (done < n) {
    // pread may return fewer bytes than asked for; the loop continues from where it stopped and
    // retries calls interrupted by a signal.
    ssize_t r = ::pread(fd_, buf + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw StoreError(path_, sys_error("read failed"));
    }
    // End of file before n bytes means the file is shorter than the page pointers claim.
    if (r == 0) damaged("file is truncated");
    done += static_cast<std::size_t>(r);
  }
}

void CdxFile::write_raw(std::uint32_t offset, const unsigned char* buf, std::size_t n) {
  // Every page and header write passes through here, so a read-only file refuses them all.
  if (read_only_) throw StoreError(path_, "index opened read-only");
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, buf + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw StoreError(path_, sys_error("write failed"));
    }
    done += static_cast<std::size_t>(r);
  }
}

void CdxFile::check_page_offset(std::uint32_t offset) const {
  // A page must be page-aligned, must not be offset 0 (the start of the file header), and must end
  // within file_end_. With file_end_ 0x1800, for example, 0x1600 is accepted and 0x1800 is
  // refused.
  if (offset % kPage != 0 || offset < kPage || static_cast<std::uint64_t>(offset) + kPage > file_end_) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "page pointer 0x%X outside the file", offset);
    damaged(buf);
  }
}

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path, const CdxOpenOptions& options) {
  std::unique_ptr<CdxFile> f(new CdxFile(path, options));
  f->read_only_ = false;
  // A descriptor passed in is emptied in place, keeping the caller's open file.
  if (options.fd >= 0) {
    f->fd_ = options.fd;
    if (::ftruncate(f->fd_, 0) != 0) throw StoreError(path, sys_error("cannot empty the index"));
  } else {
    f->fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (f->fd_ < 0) throw StoreError(path, sys_error("cannot create the index"));
    f->own_fd_ = true;
  }
  // Bytes 0-1023 hold the file header, so the first page allocated is at 1024.
  f->file_end_ = 2 * kPage;
  f->counter_ = 0;
  f->free_head_ = kNone;
  f->directory_.reset(new CdxTag(f.get(), "", 0));
  CdxTag& d = *f->directory_;
  d.key_length_ = 10;
  d.key_type_ = KeyType::kCharacter;
  // The free list is empty, so the directory's root leaf comes from the end of the file, at 1024.
  std::uint32_t root = f->allocate_page();
  auto node = std::make_unique<CdxTag::Node>();
  node->offset = root;
  node->key_length = 10;
  node->pad = ' ';
  node->leaf = true;
  node->root = true;
  node->dirty = true;
  f->cache_->nodes[root] = std::move(node);
  f->cache_->dirty.push_back(root);
  d.root_ = root;
  d.header_dirty_ = true;
  f->header_dirty_ = true;
  f->changed_ = true;
  // Writes the empty root and the header at once, so the new file is a valid, empty index from the
  // start.
  f->flush();
  return f;
}

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, const CdxOpenOptions& options) {
  std::unique_ptr<CdxFile> f(new CdxFile(path, options));
  if (options.fd >= 0) {
    f->fd_ = options.fd;
  } else {
    f->fd_ = ::open(path.c_str(), (options.read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (f->fd_ < 0) throw StoreError(path, sys_error("cannot open the index"));
    f->own_fd_ = true;
  }
  // read_header sets the directory's root, which load_directory then walks.
  f->read_header();
  f->load_directory();
  return f;
}

void CdxFile::read_header() {
  // New pages go to the end of the file: its size must be the server's, not a cached one.
  std::uint64_t size = file_size_now(fd_, path_);
  // The file needs at least the 1024-byte header and one page.
  if (size < 3 * kPage) damaged("file is truncated (no header)");
  // Same ceiling that allocate_block enforces for new pages.
  if (size > 0xFFFFF000u) damaged("file is too large");
  // A partial last page is not counted: 2000 bytes give file_end_ 1536.
  file_end_ = size / kPage * kPage;
  unsigned char h[2 * kPage];
  read_raw(0, h, sizeof h);
  int key_length = get16(h + 12);
  unsigned char options = h[14];
  if ((options & kOptCompact) == 0 || key_length < 1 || key_length > kMaxCharKeyLength) {
    damaged("not a compound index header");
  }
  if (!directory_) directory_.reset(new CdxTag(this, "", 0));
  CdxTag& d = *directory_;
  d.key_length_ = key_length;
  d.key_type_ = KeyType::kCharacter;
  d.descending_ = false;
  d.root_ = get32(h);
  check_page_offset(d.root_);
  free_head_ = get32(h + 4);
  stored_free_head_ = free_head_;
  // A head that is misaligned, inside the headers or past the end is ignored in memory.
  // stored_free_head_ keeps the raw value so that refresh_if_changed compares against what is on
  // disk.
  if (free_head_ != kNone && (free_head_ % kPage != 0 || free_head_ < 2 * kPage || free_head_ >= file_end_)) {
    free_head_ = kNone;  // unusable list: new pages go to the end of the file
  }
  counter_ = get32be(h + 8);
  // A mark this process set itself is its own change in progress, not the leftover of a stopped
  // writer.
  if (h[kChangeMarkOffset] == kChangeMark && !change_marked_) throw_interrupted();
  // Keeps the raw header so that write_tag_header rewrites it without losing the bytes it does not
  // set.
  std::memcpy(cache_->headers[0].data(), h, sizeof h);
}

void CdxFile::throw_interrupted() const {
  throw IndexInterrupted(path_, "index left half changed by a program that stopped: it may not match the table");
}

void CdxFile::begin_change() {
  // The mark is written once per change, directly to disk and not through the cached header;
  // flush() clears it.
  if (read_only_ || change_marked_ || !directory_) return;
  unsigned char mark = kChangeMark;
  write_raw(kChangeMarkOffset, &mark, 1);
  change_marked_ = true;
}

void CdxFile::mark_changing(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    // With no file there is nothing that could go stale.
    if (errno == ENOENT) return;  // nothing to mark: it is built at the next opening
    throw StoreError(path, sys_error("cannot open the index"));
  }
  unsigned char mark = kChangeMark;
  ssize_t r = ::pwrite(fd, &mark, 1, kChangeMarkOffset);
  // errno is saved across close() so the message reports the pwrite failure.
  int err = errno;
  ::close(fd);
  errno = err;
  if (r != 1) throw StoreError(path, sys_error("cannot mark the index"));
}

void CdxFile::load_tag_header(CdxTag& tag) {
  std::uint32_t off = tag.header_offset_;
  // A tag header takes two pages, lies after the file header, and must end within the file.
  if (off % kPage != 0 || off < 2 * kPage || static_cast<std::uint64_t>(off) + 2 * kPage > file_end_) {
    damaged("tag " + tag.name_ + ": header outside the file");
  }
  auto& h = cache_->headers[off];
  read_raw(off, h.data(), h.size());
  int key_length = get16(h.data() + 12);
  unsigned char options = h[14];
  if ((options & kOptCompact) == 0 || key_length < 1 || key_length > kMaxCharKeyLength) {
    damaged("tag " + tag.name_ + ": bad header");
  }
  tag.root_ = get32(h.data());
  check_page_offset(tag.root_);
  tag.key_length_ = key_length;
  tag.unique_ = (options & kOptUnique) != 0;
  tag.descending_ = get16(h.data() + 502) != 0;
  // The second half of the header is the expression pool: the key expression ends at the first
  // NUL, and when the FOR option is set the FOR expression follows it.
  const char* pool = reinterpret_cast<const char*>(h.data() + kPage);
  std::size_t key_end = 0;
  while (key_end < kPage && pool[key_end] != '\0') ++key_end;
  if (key_end == 0 || key_end >= kPage) damaged("tag " + tag.name_ + ": bad key expression");
  std::size_t for_end = key_end + 1;
  while (for_end < kPage && pool[for_end] != '\0') ++for_end;
  tag.key_expr_.assign(pool, key_end);
  tag.for_expr_ = (options & kOptFor) ? std::string(pool + key_end + 1, for_end - key_end - 1) : std::string();
  while (!tag.for_expr_.empty() && tag.for_expr_.back() == ' ') tag.for_expr_.pop_back();
  // Without fields, every tag is taken as character and gets no compiled expressions.
  tag.key_type_ = KeyType::kCharacter;
  tag.key_compiled_.reset();
  tag.for_compiled_.reset();
  if (fields_ != nullptr) {
    KeyExpression k = KeyExpression::parse(tag.key_expr_, *fields_, path_);
    tag.key_type_ = k.type();
    // Numeric and date keys are 8 bytes; any other stored length cannot belong to such an
    // expression.
    if (k.type() != KeyType::kCharacter && key_length != 8) {
      damaged("tag " + tag.name_ + ": key length does not fit its expression");
    }
    tag.key_compiled_ = std::make_unique<KeyExpression>(std::move(k));
    if (!tag.for_expr_.empty()) {
      tag.for_compiled_ = std::make_unique<Expression>(Expression::parse_condition(tag.for_expr_, *fields_, path_));
    }
  }
  tag.header_dirty_ = false;
}

void CdxFile::write_tag_header(const CdxTag& tag) {
  std::uint32_t off = tag.header_offset_;
  auto it = cache_->headers.find(off);
  if (it == cache_->headers.end()) {
    // A header never read starts from zeros; otherwise the cached bytes are reused, so fields this
    // code does not write keep their values.
    it = cache_->headers.emplace(off, std::array<unsigned char, 2 * kPage>{}).first;
    it->second.fill(0);
  }
  unsigned char* h = it->second.data();
  put32(h, tag.root_);
  put16(h + 12, static_cast<unsigned>(tag.key_length_));
  h[15] = 1;
  // Only the file header carries the free-list head and the change counter.
  if (&tag == directory_.get()) {
    put32(h + 4, free_head_);
    put32be(h + 8, counter_);
    stored_free_head_ = free_head_;
    h[14] = kOptCompact | kOptCompound | kOptStructure;
    // When no pool offsets are set, the directory gets offsets 1, 1 and 1.
    if (get16(h + 510) == 0) {  // an expression pool of two empty texts
      put16(h + 504, 1);
      put16(h + 506, 1);
      put16(h + 510, 1);
    }
  } else {
    put32(h + 4, kNone);
    h[14] = static_cast<unsigned char>(kOptCompact | kOptCompound | (tag.unique_ ? kOptUnique : 0) |
                                       (tag.for_expr_.empty() ? 0 : kOptFor));
    put16(h + 502, tag.descending_ ? 1 : 0);
    // Each text takes its length plus one NUL. Key "NAME" with no FOR gives kl = 5 and fl = 1: the
    // key fills bytes 0-3, a NUL sits at byte 4, and the FOR expression starts at 5.
    std::size_t kl = tag.key_expr_.size() + 1, fl = tag.for_expr_.size() + 1;
    put16(h + 504, static_cast<unsigned>(kl));  // where the FOR expression starts
    put16(h + 506, static_cast<unsigned>(fl));
    put16(h + 508, 0);                          // where the key expression starts
    put16(h + 510, static_cast<unsigned>(kl));
    std::memset(h + kPage, 0, kPage);
    std::memcpy(h + kPage, tag.key_expr_.data(), tag.key_expr_.size());
    std::memcpy(h + kPage + kl, tag.for_expr_.data(), tag.for_expr_.size());
  }
  write_raw(off, h, 2 * kPage);
}

void CdxFile::load_directory() {
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  CdxTag& d = *directory_;
  // The directory is itself a tag: its keys are tag names and its record numbers are tag header
  // offsets.
  for (CdxCursor c = d.first(); c.valid(); d.next(c)) {
    entries.emplace_back(upper_name(trim_name(c.key())), c.recno());
    // Caps the walk so that a damaged directory cannot make it run on without end.
    if (entries.size() > 4096) damaged("too many tags");
  }
  std::map<std::string, std::unique_ptr<CdxTag>> old;
  old.swap(tags_);
  for (auto& [name, off] : entries) {
    if (name.empty()) damaged("tag without a name");
    if (tags_.count(name)) damaged("tag " + name + " listed twice");
    std::unique_ptr<CdxTag> t;
    auto it = old.find(name);
    // Tag objects are reused by name, so pointers callers hold stay valid across a reload;
    // header_offset_ and the header are read anew.
    if (it != old.end()) {
      t = std::move(it->second);
      old.erase(it);
      t->header_offset_ = off;
      t->gone_ = false;
      ++t->stamp_;
    } else {
      t.reset(new CdxTag(this, name, off));
    }
    load_tag_header(*t);
    tags_[name] = std::move(t);
  }
  // Tags removed by another process stay as objects that refuse every use.
  for (auto& [name, t] : old) {
    t->gone_ = true;
    ++t->stamp_;
    // Tags no longer listed stay in tags_ under their name followed by a NUL and the object's
    // address, so their objects keep living while tag() and tag_names() skip them as gone.
    tags_[name + std::string(1, '\0') + std::to_string(reinterpret_cast<std::uintptr_t>(t.get()))] = std::move(t);
  }
}

std::vector<std::string> CdxFile::tag_names() const {
  std::vector<std::string> names;
  // tags_ is ordered by upper-case name, so names come out in byte order.
  for (const auto& [name, t] : tags_) {
    if (!t->gone_) names.push_back(t->name_);
  }
  return names;
}

CdxTag* CdxFile::tag(std::string_view name) {
  // Looks the tag up by its upper-case name, which is how tags_ stores it.
  auto it = tags_.find(upper_name(name));
  if (it == tags_.end() || it->second->gone_) return nullptr;
  return it->second.get();
}

CdxTag& CdxFile::add_tag(const CdxTagDesc& desc) {
  if (read_only_) throw StoreError(path_, "index opened read-only");
  // Clean cached pages are dropped before the change starts, keeping the cache near its limit.
  evict_if_needed();
  std::string name = upper_name(desc.name);
  // A name must be 1-10 characters of letters, digits and underscore, and must not start with a
  // digit.
  if (name.empty() || name.size() > 10 || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos ||
      (name[0] >= '0' && name[0] <= '9')) {
    throw StoreError(path_, "bad tag name \"" + desc.name + "\"");
  }
  if (tag(name) != nullptr) throw StoreError(path_, "tag " + name + " already exists");
  // The change mark goes to disk before anything of the new tag is written.
  begin_change();
  std::string key_text = desc.key_expression, for_text = desc.for_expression;
  while (!for_text.empty() && for_text.back() == ' ') for_text.pop_back();
  if (key_text.empty()) throw StoreError(path_, "tag " + name + ": empty key expression");
  // Both texts and their NULs must fit the 512-byte expression pool.
  if (key_text.size() + for_text.size() + 2 > kPage) throw StoreError(path_, "tag " + name + ": expressions too long");
  std::unique_ptr<CdxTag> t(new CdxTag(this, name, 0));
  t->key_expr_ = key_text;
  t->for_expr_ = for_text;
  t->descending_ = desc.descending;
  t->unique_ = desc.unique;
  t->key_type_ = desc.key_type;
  t->key_length_ = desc.key_length;
  // With fields known, the type and length come from the parsed expression and override the desc.
  if (fields_ != nullptr) {
    KeyExpression k = KeyExpression::parse(key_text, *fields_, path_);
    t->key_type_ = k.type();
    t->key_length_ = k.length();
    t->key_compiled_ = std::make_unique<KeyExpression>(std::move(k));
    if (!for_text.empty()) {
      t->for_compiled_ = std::make_unique<Expression>(Expression::parse_condition(for_text, *fields_, path_));
    }
  }
  if (t->key_type_ != KeyType::kCharacter) t->key_length_ = 8;
  if (t->key_length_ < 1 || t->key_length_ > kMaxCharKeyLength) {
    throw StoreError(path_, "tag " + name + ": key length out of range");
  }
  // Both header pages come together from the end of the file, while the root leaf may reuse a
  // freed page.
  t->header_offset_ = allocate_block(2 * kPage);
  std::uint32_t root = allocate_page();
  auto node = std::make_unique<CdxTag::Node>();
  node->offset = root;
  node->key_length = t->key_length_;
  node->pad = pad_byte(t->key_type_);
  node->leaf = true;
  node->root = true;
  node->dirty = true;
  cache_->nodes[root] = std::move(node);
  cache_->dirty.push_back(root);
  t->root_ = root;
  t->header_dirty_ = true;
  changed_ = true;
  CdxTag& ref = *t;
  tags_[name] = std::move(t);
  std::string dir_key = name;
  // Directory keys are blank-padded to its key length, and the record number is the offset of the
  // tag header.
  dir_key.resize(static_cast<std::size_t>(directory_->key_length_), ' ');
  directory_->insert(dir_key, ref.header_offset_);
  return ref;
}

bool CdxFile::delete_tag(std::string_view name) {
  if (read_only_) throw StoreError(path_, "index opened read-only");
  evict_if_needed();
  CdxTag* t = tag(name);
  if (t == nullptr) return false;
  begin_change();
  std::string dir_key = t->name_;
  dir_key.resize(static_cast<std::size_t>(directory_->key_length_), ' ');
  // The directory entry must match both name and header offset; a tag that is not listed means the
  // file is damaged.
  if (!directory_->erase(dir_key, t->header_offset_)) damaged("tag " + t->name_ + " missing from the directory");
  for (std::uint32_t page : CdxTag::Impl::all_pages(*t)) free_page(page);
  // The two header pages go onto the free list one at a time, like any other page.
  free_page(t->header_offset_);
  free_page(t->header_offset_ + kPage);
  cache_->headers.erase(t->header_offset_);
  // Destroys the tag object.
  tags_.erase(t->name_);
  changed_ = true;
  return true;
}

std::uint32_t CdxFile::allocate_block(std::uint32_t bytes) {
  // The file may grow to 0xFFFFF000 bytes at most.
  if (file_end_ + bytes > 0xFFFFF000u) throw StoreError(path_, "index file too large");
  std::uint32_t off = static_cast<std::uint32_t>(file_end_);
  file_end_ += bytes;
  return off;
}

std::uint32_t CdxFile::allocate_page() {
  while (free_head_ != kNone) {
    std::uint32_t off = free_head_;
    std::uint32_t next;
    auto it = cache_->freed.find(off);
    // Pages freed since the last flush still have their free-list link only in memory, in
    // cache_->freed.
    if (it != cache_->freed.end()) {
      next = get32(it->second.data());
      cache_->freed.erase(it);
    } else if (static_cast<std::uint64_t>(off) + kPage <= file_end_ && off % kPage == 0 && off >= 2 * kPage) {
      unsigned char b[4];
      read_raw(off, b, 4);
      next = get32(b);
    } else {
      // A head that points outside the file ends the list, and new pages come from the file end.
      free_head_ = kNone;  // a broken list is dropped, not followed
      header_dirty_ = true;
      break;
    }
    // A link that is misaligned, points inside the headers, lies past the end or points to itself
    // ends the list there instead of being followed.
    if (next != kNone && (next % kPage != 0 || next < 2 * kPage || next >= file_end_ || next == off)) next = kNone;
    free_head_ = next;
    header_dirty_ = true;
    // Any cached node for the reused offset is stale, so it is dropped.
    cache_->nodes.erase(off);
    return off;
  }
  return allocate_block(kPage);
}

void CdxFile::free_page(std::uint32_t offset) {
  cache_->nodes.erase(offset);
  // The freed page's image holds the old head in its first 4 bytes; flush() writes it to disk.
  std::array<unsigned char, kPage> page{};
  put32(page.data(), free_head_);
  cache_->freed[offset] = page;
  free_head_ = offset;
  header_dirty_ = true;
  changed_ = true;
}

void CdxFile::mark_changed() { changed_ = true; }

void CdxFile::evict_if_needed() {
  // Once over the limit, every clean page is dropped. Dirty pages stay until flush() writes them.
  if (cache_->nodes.size() <= cache_limit_) return;
  for (auto it = cache_->nodes.begin(); it != cache_->nodes.end();) {
    if (it->second->dirty) {
      ++it;
    } else {
      it = cache_->nodes.erase(it);
    }
  }
}

void CdxFile::flush() {
  if (!directory_) return;  // never opened
  bool headers = header_dirty_ || directory_->header_dirty_;
  for (const auto& [name, t] : tags_) headers = headers || t->header_dirty_;
  // A pending change mark alone is enough to flush, since only flush() clears it.
  if (!changed_ && !headers && !change_marked_ && cache_->dirty.empty() && cache_->freed.empty()) return;
  if (read_only_) throw StoreError(path_, "index opened read-only");
  unsigned char page[kPage];
  for (const auto& [off, raw] : cache_->freed) write_raw(off, raw.data(), kPage);
  cache_->freed.clear();
  std::vector<std::uint32_t> dirty;
  dirty.swap(cache_->dirty);
  // Writes each dirty page once, in file order.
  std::sort(dirty.begin(), dirty.end());
  dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
  for (std::uint32_t off : dirty) {
    auto it = cache_->nodes.find(off);
    // Pages freed or already written since they were queued are skipped.
    if (it == cache_->nodes.end() || !it->second->dirty) continue;
    CdxTag::Node& n = *it->second;
    encode_page(n, n.pad, page);
    write_raw(off, page, kPage);
    n.dirty = false;
  }
  for (auto& [name, t] : tags_) {
    // Headers of tags another process removed are not written back.
    if (t->header_dirty_ && !t->gone_) {
      write_tag_header(*t);
      t->header_dirty_ = false;
    }
  }
  // The file header goes last, with the counter moved on and the mark cleared, so a writer that
  // stops earlier leaves the mark set on disk.
  ++counter_;
  cache_->headers[0][kChangeMarkOffset] = 0;
  write_tag_header(*directory_);
  change_marked_ = false;
  directory_->header_dirty_ = false;
  header_dirty_ = false;
  changed_ = false;
}

void CdxFile::sync() {
  flush();
  // Files that in_scratch_folder accepts are flushed but not forced to disk.
  if (in_scratch_folder(path_)) return;
  if (::fsync(fd_) != 0) throw StoreError(path_, sys_error("fsync failed"));
}

bool CdxFile::refresh_if_changed() {
  // Own changes are written first, so counter_ matches the file unless another process wrote after
  // us.
  if (!read_only_) flush();
  unsigned char b[kChangeMarkOffset + 1];
  read_raw(0, b, sizeof b);
  if (b[kChangeMarkOffset] == kChangeMark && !change_marked_) throw_interrupted();
  // Other engines tell a change by the counter and the free-page list together.
  if (get32be(b + 8) == counter_ && get32(b + 4) == stored_free_head_) return false;
  // Every cached page and header may be stale. The dirty lists are empty after the flush above, or
  // when the file is read-only.
  cache_->nodes.clear();
  cache_->dirty.clear();
  cache_->freed.clear();
  cache_->headers.clear();
  read_header();
  // The directory's tree was read anew, so its stamp moves on like those of the reloaded tags.
  ++directory_->stamp_;
  load_directory();
  return true;
}

}  // namespace store
