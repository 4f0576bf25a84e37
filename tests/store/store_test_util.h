#pragma once
// Small helpers of the table store tests: a temporary folder, whole-file access, running
// an external reader.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/catalog.h"
#include "store/field.h"

namespace store_test {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/rendax_store_XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs a command through the shell and returns its standard output; `status` gets the
// exit status.
inline std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int st = ::pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

inline store::FieldDesc field(const char* name, char type, int length = 0, int decimals = 0) {
  store::FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  return f;
}

}  // namespace store_test

namespace store_test {

// Runs `body` in a child process; its result is the child's exit status (an exception
// gives 99).
template <class F>
pid_t spawn(F body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 98;
    try {
      rc = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child %d: %s\n", static_cast<int>(::getpid()), e.what());
      rc = 99;
    } catch (...) {
      rc = 99;
    }
    ::_exit(rc);
  }
  return pid;
}

inline int wait_exit(pid_t pid) {
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace store_test

namespace store_test {

// The store's messages, kept for the test to look at (no waits, no Esc; questions: yes).
class RecordingUi : public store::StoreUi {
 public:
  std::vector<std::string> statuses, errors, informations;
  void clear() {
    statuses.clear();
    errors.clear();
    informations.clear();
  }
  void status(const std::string& text, bool) override { statuses.push_back(text); }
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>& lines, const std::string&) override {
    for (const auto& l : lines) informations.push_back(l);
  }
  void error(const std::vector<std::string>& lines, const std::string&) override {
    for (const auto& l : lines) errors.push_back(l);
  }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return true; }
  bool esc_pressed() override { return false; }
  void wait_half_second() override {}
};

}  // namespace store_test

namespace store_test {

// The folder of the second xBase engine's programs: $RENDAX_XBASE_PEER, or
// shared/tools/xbase-peer beside the repository (or beside its worktree folder); "" when
// absent (tests using it then skip, saying so).
inline std::string xbase_peer_dir() {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("RENDAX_XBASE_PEER")) candidates.push_back(env);
  candidates.push_back(std::string(STORE_SOURCE_DIR) + "/../shared/tools/xbase-peer");
  candidates.push_back(std::string(STORE_SOURCE_DIR) + "/../../shared/tools/xbase-peer");
  for (const auto& c : candidates)
    if (std::filesystem::is_directory(c)) return std::filesystem::weakly_canonical(c).string();
  return "";
}

}  // namespace store_test
