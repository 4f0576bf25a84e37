#pragma once
// Folder names as the program keeps them: without a trailing separator in tables, with
// one in the settings that prefix file names. Separators are the native '/'.
#include <string>

namespace util {

std::string BAR_DIR(const std::string& path);   // trailing separator added (when missing)
std::string BAR_FORA(const std::string& path);  // trailing separator removed (the root keeps it)
std::string BAR_ESQ(const std::string& path);   // leading separator added (when missing)
std::string TIRA_DIR(const std::string& path);  // the name after the last separator
// VERDIR: whether the folder exists; a trailing separator is ignored. `folder` is a path
// on disk (see to_disk_path).
bool VERDIR(const std::string& folder);

// Paths on disk are UTF-8; the program keeps them as all its other text, in CP850 (the
// screen, the tables). These two are the one crossing between the two: every path read
// from the system (environment, current folder, folder listings) comes in through
// from_disk_path, every path handed to the system goes out through to_disk_path.
std::string to_disk_path(const std::string& program_path);   // CP850 -> UTF-8
std::string from_disk_path(const std::string& disk_path);    // UTF-8 -> CP850 ('?' where CP850 has no letter)

}  // namespace util
