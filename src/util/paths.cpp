/*
 * Small string helpers for the program's '/'-separated folder names, which add or remove the
 * separator at either end or take the last name. They also check that a folder exists and convert
 * between the program's CP850 paths and the UTF-8 paths on disk.
 */
#include "util/paths.h"

#include <filesystem>

#include "util/codepage.h"

namespace util {

std::string BAR_DIR(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

std::string BAR_FORA(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string BAR_ESQ(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return "/" + path;
}

std::string TIRA_DIR(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool VERDIR(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_directory(BAR_FORA(folder), ec);
}

std::string to_disk_path(const std::string& program_path) { return cp850_to_utf8(program_path); }

std::string from_disk_path(const std::string& disk_path) { return utf8_to_cp850(disk_path); }

}  // namespace util
