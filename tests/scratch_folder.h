#pragma once
// Scratch folders of the tests: made under the system's temporary folder ($TMPDIR, so
// that a run can be pointed at another disk or a network share) and removed without
// throwing (a folder that cannot be removed is reported and left behind).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

// A new, empty folder named "<prefix>XXXXXX" under the temporary folder.
inline std::string make_scratch_folder(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr)
    throw std::runtime_error("cannot make a scratch folder " + tmpl);
  return tmpl;
}

inline void remove_scratch_folder(const std::string& path) noexcept {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) std::fprintf(stderr, "scratch folder %s left behind: %s\n", path.c_str(), ec.message().c_str());
}

}  // namespace test_support
