/*
 * Wraps a POSIX descriptor as OsFile, with fcntl byte-range locks and flock whole-file locks. Its
 * positioned reads and writes loop over partial transfers and EINTR, and turn other failures into
 * StoreError carrying the errno text. The free functions beside it cover the current size via a
 * seek to the end, network file system detection and case-insensitive name lookup. They also
 * create or replace files by link or rename, then fsync the folder. One process-wide scratch
 * folder string decides which files sync, replace_file and sync_folder_of leave unforced.
 */
#include "store/os_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/field.h"

namespace store {

namespace {
std::string errno_text(int err) { return std::strerror(err); }

// Builds, without throwing, a StoreError whose message ends with the system's text for err, such
// as "cannot open: " followed by that text; callers throw it.
StoreError system_failure(const std::string& path, const std::string& what, int err) {
  return StoreError(path, what + ": " + errno_text(err), err);
}
}  // namespace

OsFile::OsFile(const std::string& path, Mode mode) : path_(path) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec; kCreate empties an existing
  // file.
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::kReadWrite: flags |= O_RDWR; break;
    case Mode::kReadOnly: flags |= O_RDONLY; break;
    case Mode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    int err = errno;
    // A missing file gets its own plain message; any other open failure carries the system text.
    throw err == ENOENT ? StoreError(path, "file not found", err) : system_failure(path, "cannot open", err);
  }
  writable_ = mode != Mode::kReadOnly;
}

OsFile::~OsFile() { close(); }

// The source is left with fd_ -1, so its destructor closes nothing and only the new object owns
// the descriptor.
OsFile::OsFile(OsFile&& other) noexcept
    : fd_(other.fd_), writable_(other.writable_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    // Closes this object's own descriptor first, so assigning over an open file does not leak it.
    close();
    fd_ = other.fd_;
    writable_ = other.writable_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void OsFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t OsFile::read_at(std::uint64_t offset, void* buf, std::size_t n) const {
  std::size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    // pread leaves the file offset alone, so reads at different offsets do not disturb each other.
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw system_failure(path_, "read error", errno);
    }
    // At end of file the count comes back short, which read_exact turns into a truncation error.
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

void OsFile::read_exact(std::uint64_t offset, void* buf, std::size_t n) const {
  if (read_at(offset, buf, n) != n) throw StoreError(path_, "file is truncated");
}

void OsFile::write_at(std::uint64_t offset, const void* buf, std::size_t n) {
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw system_failure(path_, "write error", errno);
    }
    // A short write just advances, and the loop writes the rest.
    done += static_cast<std::size_t>(r);
  }
}

std::uint64_t file_size_now(int fd, const std::string& path_for_errors) {
  // Reads and writes are positioned (pread/pwrite), so moving the file offset is harmless.
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) throw system_failure(path_for_errors, "cannot read the file size", errno);
  return static_cast<std::uint64_t>(end);
}

bool on_network_file_system(int fd) {
#ifdef __linux__
  struct statfs fs {};
  // When the file system cannot be asked, the file is treated as local.
  if (::fstatfs(fd, &fs) != 0) return false;
  constexpr unsigned long kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kSmb = 0x517B, kNfs = 0x6969;
  auto type = static_cast<unsigned long>(fs.f_type);
  return type == kCifs || type == kSmb2 || type == kSmb || type == kNfs;
#else
  (void)fd;
  // Without statfs file-system types, every file counts as local, so lock_whole always uses flock.
  return false;
#endif
}

std::uint64_t OsFile::size() const { return file_size_now(fd_, path_); }

void OsFile::truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    throw system_failure(path_, "cannot truncate", errno);
}

namespace {
std::string& scratch_folder() {
  static std::string folder;
  return folder;
}
}  // namespace

void set_scratch_folder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  scratch_folder() = f;
}

bool in_scratch_folder(const std::string& path) {
  const std::string& f = scratch_folder();
  // Only paths below the folder count: with "/tmp/work", "/tmp/work/a.dbf" matches, while
  // "/tmp/workx/a" and "/tmp/work" itself do not.
  return !f.empty() && path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/';
}

void OsFile::sync() {
  // fdatasync forces the data and the metadata needed to read it back; scratch files are not
  // forced at all.
  if (in_scratch_folder(path_)) return;
  if (::fdatasync(fd_) != 0) throw system_failure(path_, "cannot sync", errno);
}

namespace {

// The byte range of a record lock request of `type` (F_RDLCK, F_WRLCK, F_UNLCK).
struct flock lock_range(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return fl;
}

}  // namespace

bool OsFile::lock(std::uint64_t offset, std::uint64_t length, LockKind kind, bool wait) {
  struct flock fl = lock_range(kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset, length);
#ifdef F_OFD_SETLK
  // Open-file-description locks are used where defined; the W variants block until the range is
  // free.
  int cmd = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
  int cmd = wait ? F_SETLKW : F_SETLK;
#endif
  for (;;) {
    if (::fcntl(fd_, cmd, &fl) == 0) return true;
    int err = errno;
    if (err == EINTR) continue;
    // POSIX allows EACCES or EAGAIN for a conflicting lock, so both mean refused rather than
    // failure.
    if (err == EACCES || err == EAGAIN) return false;
    if (err == EBADF) return false;  // e.g. a write lock on a file opened read-only
    throw system_failure(path_, "lock error", err);
  }
}

bool OsFile::held_elsewhere(std::uint64_t offset, std::uint64_t length) {
  struct flock fl = lock_range(F_WRLCK, offset, length);
#ifdef F_OFD_GETLK
  int cmd = F_OFD_GETLK;
#else
  int cmd = F_GETLK;
#endif
  while (::fcntl(fd_, cmd, &fl) != 0) {
    if (errno != EINTR) throw system_failure(path_, "lock test error", errno);
  }
  // F_GETLK rewrites l_type to F_UNLCK when nothing would block a write lock on the range; any
  // other value means a conflicting lock exists.
  return fl.l_type != F_UNLCK;
}

void OsFile::unlock(std::uint64_t offset, std::uint64_t length) {
  // Failures are ignored, since unlock has no way to report them.
  struct flock fl = lock_range(F_UNLCK, offset, length);
#ifdef F_OFD_SETLK
  ::fcntl(fd_, F_OFD_SETLK, &fl);
#else
  ::fcntl(fd_, F_SETLK, &fl);
#endif
}

bool OsFile::lock_whole(LockKind kind) {
  // The whole-file lock tells other xBase engines on this machine that the table is open.
  // A network client turns it into a byte-range lock over the whole file on the server,
  // which would refuse every record lock of the other workstations: there the byte
  // locks alone keep the opens apart.
  if (on_network_file_system(fd_)) return true;
  // LOCK_NB makes flock fail with EWOULDBLOCK instead of waiting, so a refused lock returns false
  // at once.
  int op = (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  for (;;) {
    if (::flock(fd_, op) == 0) return true;
    int err = errno;
    if (err == EINTR) continue;
    if (err == EWOULDBLOCK) return false;
    throw system_failure(path_, "lock error", err);
  }
}

bool file_exists(const std::string& path) {
  struct stat st {};
  // Only regular files count; a folder or device of that name does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string resolve_path_nocase(const std::string& path) {
  if (file_exists(path)) return path;
  auto slash = path.find_last_of('/');
  // The folder is "." for a bare name and "/" for a name directly under the root.
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return path;
  std::string found;
  // The first entry matching ignoring case wins: "/data/Cust.DBF" resolves to "/data/CUST.DBF"
  // when only the latter exists. An unreadable folder leaves the path unchanged.
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  if (found.empty()) return path;
  return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

void replace_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw system_failure(to, "cannot rename " + from, errno);
  if (in_scratch_folder(to)) return;
  auto slash = to.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
  // The folder's fsync makes the rename itself survive a power loss; failing to open the folder is
  // not an error.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

namespace {
void sync_folder_of(const std::string& path) {
  if (in_scratch_folder(path)) return;
  auto slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}
}  // namespace

bool place_new_file(const std::string& from, const std::string& to) {
  // A hard link fails when the name exists, where a rename would replace it.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    // The link gave the same file a second name; removing from leaves it under to alone.
    sync_folder_of(to);
    return true;
  }
  int err = errno;
  // The name is taken, even if only under another letter case, so this process lost and its file
  // is dropped.
  if (err == EEXIST || file_exists(resolve_path_nocase(to))) {
    ::unlink(from.c_str());
    return false;
  }
  // Any error other than those of file systems without hard links is a real failure; the temporary
  // file is removed before throwing.
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS && err != EMLINK && err != EXDEV) {
    ::unlink(from.c_str());
    throw system_failure(to, "cannot create from " + from, err);
  }
  // No hard links on this file system: the name was free a moment ago.
  replace_file(from, to);
  return true;
}

std::string new_file_name(const std::string& path) {
  // The process id keeps two processes on one machine apart: "T.DBF" in process 1234 gives
  // "T.DBF.1234.new".
  return path + "." + std::to_string(::getpid()) + ".new";
}

void remove_file_if_exists(const std::string& path) {
  // A file that is already gone is not an error.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw system_failure(path, "cannot remove", errno);
}

}  // namespace store
