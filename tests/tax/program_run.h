#pragma once
// The real program run as a separate process by the batch-command tests: its standard
// output, its exit status and (through a file) its standard error.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace tax_test {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs the program with `args`; standard error goes to `err_file` and is read back
// ("/dev/null": dropped).
inline ProgramRun run_program(const std::string& args, const std::string& err_file = "/dev/null") {
  ProgramRun r;
  std::string command = std::string(RENDAX_APP_PATH) + " " + args + " 2>" + err_file;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (err_file == "/dev/null") return r;
  if (FILE* f = std::fopen(err_file.c_str(), "rb")) {
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) r.err.append(buf.data(), n);
    std::fclose(f);
  }
  return r;
}

}  // namespace tax_test
