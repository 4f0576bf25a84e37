/*
 * Makes sure a named folder exists, and asks the user before creating one.
 */
#include "shell/screen/folder_create.h"

#include <filesystem>
#include <vector>

#include "shell/screen/messages.h"
#include "store/os_file.h"
#include "util/paths.h"

namespace shell {

bool CRI_NDIR(const std::string& folder, const std::string& label) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string on_disk = util::to_disk_path(folder);
  // Existence is checked on the case-insensitively resolved path, but creation and the recheck use
  // on_disk as converted.
  if (fs::is_directory(store::resolve_path_nocase(on_disk), ec)) return true;
  // Any answer other than "S" declines.
  if (AVISOSN(std::vector<std::string>{"Pasta nova para " + label + "?", "Cria a nova pasta?"}, 2) != "S") return false;
  fs::create_directories(on_disk, ec);
  // Errors go into ec, so failure is found by checking again.
  if (!fs::is_directory(on_disk, ec)) {
    AVISOSN("Problemas ao criar a pasta " + folder, 8);
    return false;
  }
  return true;
}

}  // namespace shell
