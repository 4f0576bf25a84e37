#pragma once
// Check of a folder that workstations share (a network drive): what the store relies on
// is tried there by two processes, each with its own open of a scratch file, as two
// workstations would be: a record lock taken by one is refused to the other and given
// once released; bytes and a new size written by one are read back at once by the other.
// On Linux the network client's options are checked too (attribute caching off).
//
// What one machine cannot see: the server's own caching of locks for a client (Samba's
// oplocks and leases). The README says which server settings the program needs.
#include <string>
#include <vector>

namespace store {

struct ShareCheckItem {
  std::string what;
  bool passed = false;
  std::string detail;  // what was found, when it is worth saying
};

struct ShareCheckReport {
  std::string folder;
  std::vector<ShareCheckItem> items;
  bool passed() const;
  // One line per item and the verdict.
  std::string text() const;
};

ShareCheckReport check_shared_folder(const std::string& folder);

}  // namespace store
