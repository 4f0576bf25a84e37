#pragma once
// Screen 5, sub-screen 56 (Alt-F3): the spouse's summary values, fetched from the spouse's
// own declaration (in this data folder, in the folder where it was found before, or in
// the office's other data folders) or typed by hand, and their result.
#include <optional>
#include <string>
#include <vector>

#include "entry/entry_context.h"

namespace entry::screens {

void run_spouse_form(EntryContext& context);

// Where the spouse's declaration is searched: the data folder, then DIRCONJU, then the
// other folders (in order, without repeats).
std::vector<std::string> spouse_search_folders(const std::string& data_folder, const std::string& remembered,
                                               const std::vector<std::string>& others);

}  // namespace entry::screens
