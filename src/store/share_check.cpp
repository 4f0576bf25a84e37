/*
 * Checks a shared folder by having this process and a forked child, each with its own open of one
 * scratch file, test record locks and write visibility against each other. Each test becomes an
 * item of a ShareCheckReport. The child runs serve, answering one-byte commands over two pipes
 * that OtherProcess creates and ask drives; destroying OtherProcess closes the command pipe, which
 * ends the child. The mount holding the folder is looked up in /proc/self/mountinfo, and CIFS and
 * SMB3 mount options are checked first. The verdict passes only when there is at least one item
 * and every item passed.
 */
#include "store/share_check.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "store/field.h"
#include "store/os_file.h"
#include "store/table.h"

namespace store {

namespace {

// The other process: serves one-byte commands on `in`, answers one byte on `out`, using
// only system calls (it is a fork of a program that may run threads).
//   'L' take the first record's lock, 'U' let it go, 'P' try the second record's lock
//   (answer '1' taken, '0' refused; let go at once), 'S' answer the size then the last byte.
[[noreturn]] void serve(int fd, int in, int out) {
  // Sets or releases one byte at offset without waiting, so a conflicting lock answers false at
  // once.
  auto lock = [fd](short type, std::uint64_t offset) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
#ifdef F_OFD_SETLK
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
#else
    return ::fcntl(fd, F_SETLK, &fl) == 0;
#endif
  };
  char c;
  while (::read(in, &c, 1) == 1) {
    // The first byte defaults to '0'. 'S' fills five bytes: the size as 4 bytes in this machine's
    // byte order, then the file's last byte.
    char answer[9] = {'0'};
    std::size_t n = 1;
    switch (c) {
      case 'L': answer[0] = lock(F_WRLCK, LockLayout{}.record(1)) ? '1' : '0'; break;
      case 'U': answer[0] = lock(F_UNLCK, LockLayout{}.record(1)) ? '1' : '0'; break;
      case 'P':
        answer[0] = lock(F_WRLCK, LockLayout{}.record(2)) ? '1' : '0';
        lock(F_UNLCK, LockLayout{}.record(2));
        break;
      case 'S': {
        off_t end = ::lseek(fd, 0, SEEK_END);
        std::uint32_t size = end < 0 ? 0 : static_cast<std::uint32_t>(end);
        std::memcpy(answer, &size, 4);
        char last = 0;
        if (end > 0 && ::pread(fd, &last, 1, end - 1) != 1) last = 0;
        answer[4] = last;
        n = 5;
        break;
      }
      // The child leaves through _exit, so the exit handlers and stdio buffers it copied from the
      // parent are neither run nor flushed.
      default: ::_exit(0);
    }
    if (::write(out, answer, n) != static_cast<ssize_t>(n)) ::_exit(1);
  }
  ::_exit(0);
}

class OtherProcess {
 public:
  explicit OtherProcess(const std::string& path) {
    // The file is opened before fork and closed in the parent afterwards, so only the child holds
    // this open, apart from the parent's mine and probe.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw StoreError(path, "cannot open a second time");
    int to[2], from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0) throw StoreError(path, "cannot make a pipe");
    pid_ = ::fork();
    // The child keeps the read end of to and the write end of from; serve never returns.
    if (pid_ == 0) {
      ::close(to[1]);
      ::close(from[0]);
      serve(fd, to[0], from[1]);
    }
    ::close(fd);
    ::close(to[0]);
    ::close(from[1]);
    out_ = to[1];
    in_ = from[0];
    // The pipe ends are already closed when a failed fork is reported.
    if (pid_ < 0) throw StoreError(path, "cannot start a second process");
  }
  ~OtherProcess() {
    ::close(out_);  // end of commands
    ::close(in_);
    // Closing out_ makes the child's read return 0, so the child exits and waitpid reaps it.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  std::string ask(char command, std::size_t answer_length = 1) {
    std::string answer(answer_length, '\0');
    // A failed write, an early end or a read error gives an empty answer, which matches no
    // expected reply and so fails the item.
    if (::write(out_, &command, 1) != 1) return "";
    std::size_t got = 0;
    while (got < answer_length) {
      ssize_t r = ::read(in_, answer.data() + got, answer_length - got);
      if (r <= 0) return "";
      got += static_cast<std::size_t>(r);
    }
    return answer;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
};

// Undoes the octal escapes mountinfo uses in paths: "/mnt/my\040share" becomes "/mnt/my share".
std::string decode_mountinfo(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct MountInfo {
  std::string point, type, options;
};

// The mount holding `folder` (Linux); empty when unknown.
MountInfo mount_of(const std::string& folder) {
  MountInfo best;
  char real[PATH_MAX];
  // realpath resolves links and relative parts so the path compares with mount points; on failure
  // the MountInfo stays empty.
  if (!::realpath(folder.c_str(), real)) return best;
  std::string path = real;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string id, parent, dev, root, point, opts, word;
    ls >> id >> parent >> dev >> root >> point >> opts;
    // Skips optional fields up to the "-" separator, after which come the file-system type, the
    // source and the super-block options.
    while (ls >> word && word != "-") {
    }
    MountInfo m;
    ls >> m.type >> word >> m.options;
    m.point = decode_mountinfo(point);
    bool inside = m.point == "/" || path == m.point || path.rfind(m.point + "/", 0) == 0;
    // The longest mount point containing the path wins, and >= lets a later line for the same
    // point replace an earlier one.
    if (inside && m.point.size() >= best.point.size()) best = m;
  }
  return best;
}

bool has_option(const std::string& options, const std::string& option) {
  // Surrounding commas match whole options only: "rw,actimeo=0" contains actimeo=0, but
  // "rw,actimeo=01" does not.
  return ("," + options + ",").find("," + option + ",") != std::string::npos;
}

}  // namespace

bool ShareCheckReport::passed() const {
  // A report with no items fails, so a check that recorded nothing cannot pass.
  if (items.empty()) return false;
  for (const auto& i : items)
    if (!i.passed) return false;
  return true;
}

std::string ShareCheckReport::text() const {
  std::string out = "Shared folder " + folder + "\n";
  for (const auto& i : items) {
    out += (i.passed ? "  ok      " : "  FAILED  ") + i.what;
    if (!i.detail.empty()) out += " (" + i.detail + ")";
    out += "\n";
  }
  out += passed() ? "Verdict: the folder can be shared by the program's workstations.\n"
                  : "Verdict: NOT fit for sharing; see the README for the settings the program needs.\n";
  return out;
}

ShareCheckReport check_shared_folder(const std::string& folder) {
  ShareCheckReport report;
  report.folder = folder;
  // Appends one item, with an empty detail unless one is given.
  auto add = [&](std::string what, bool passed, std::string detail = "") {
    report.items.push_back({std::move(what), passed, std::move(detail)});
    return passed;
  };

  MountInfo mount = mount_of(folder);
  // Only CIFS and SMB3 mounts get option checks; any other known type is listed as passing, and an
  // unknown mount adds no item.
  if (mount.type == "cifs" || mount.type == "smb3") {
    // The client must not answer sizes and names from attributes kept for a while.
    bool no_attribute_cache = has_option(mount.options, "actimeo=0") ||
                              (has_option(mount.options, "acregmax=0") && has_option(mount.options, "acdirmax=0"));
    add("network client without attribute caching (actimeo=0)", no_attribute_cache,
        mount.type + " on " + mount.point);
    add("network client not caching data loosely", !has_option(mount.options, "cache=loose"));
  } else if (!mount.type.empty()) {
    add("file system", true, mount.type + " on " + mount.point);
  }

  // The per-process name keeps checks run by two processes from sharing one scratch file.
  std::string path = folder + "/RDXCHK" + std::to_string(::getpid()) + ".TMP";
  OsFile mine;
  std::string block(512, 'a');
  try {
    mine = OsFile(path, OsFile::Mode::kCreate);
    mine.write_at(0, block.data(), block.size());
    add("a file written in the folder", true);
  } catch (const StoreError& e) {
    add("a file written in the folder", false, e.what());
    // Without a written file nothing else can be tried, so the report ends here.
    return report;
  }
  try {
    {
      OtherProcess other(path);
      OsFile probe(path, OsFile::Mode::kReadWrite);
      const std::uint64_t first = LockLayout{}.record(1), second = LockLayout{}.record(2);
      bool taken = other.ask('L') == "1";
      // probe is a second open in this process, so the child's lock on the first record's byte
      // must refuse it; if the child could not take that lock, the item fails.
      bool refused = taken && !probe.lock(first, 1, OsFile::LockKind::kExclusive);
      add("a record lock of another process refused here", refused);
      bool mine_taken = mine.lock(second, 1, OsFile::LockKind::kExclusive);
      // The child's 'P' tries the second record's byte, which mine holds, and must answer '0'.
      add("a record lock taken here refused to another process", mine_taken && other.ask('P') == "0");
      mine.unlock(second, 1);
      // After the child's 'U', probe must get the first byte; it is released again at once.
      bool released = other.ask('U') == "1" && probe.lock(first, 1, OsFile::LockKind::kExclusive);
      if (released) probe.unlock(first, 1);
      add("a lock let go by another process given here", released);
      std::string more(1000, 'b');
      more.back() = 'z';
      // Appends 1000 bytes ending in 'z' after the 512 already written, so the child must report
      // size 1512 and last byte 'z'.
      mine.write_at(block.size(), more.data(), more.size());
      std::string answer = other.ask('S', 5);
      std::uint32_t size = 0;
      if (answer.size() == 5) std::memcpy(&size, answer.data(), 4);
      const std::uint32_t want = static_cast<std::uint32_t>(block.size() + more.size());
      add("a size written here read at once by another process", size == want,
          "read " + std::to_string(size) + " of " + std::to_string(want) + " bytes");
      add("bytes written here read at once by another process", answer.size() == 5 && answer[4] == 'z');
    }
  } catch (const StoreError& e) {
    // A failure during the tests becomes one failed item instead of ending the report.
    add("the check itself", false, e.what());
  }
  mine.close();
  // The scratch file is removed whatever the tests found.
  std::remove(path.c_str());
  return report;
}

}  // namespace store
