#pragma once
// Pick lists of the entry screens: the rows of a reference table (or any list of texts)
// shown in a framed list to choose one. Up, Down, PgUp, PgDn, Home and End move; typed
// letters go to the first row that starts with them; Enter chooses; Esc chooses nothing.
// The screen under the list comes back when it closes.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace entry::screens {

// The chosen row's index, or nothing (Esc, or no rows). `start` is highlighted first.
std::optional<std::size_t> pick_from_list(const std::string& title, const std::vector<std::string>& rows,
                                          std::size_t start = 0);

// Rows of the reference table `table` (opened by number when it is not open, and closed
// again): the values of `fields`, trimmed, of the undeleted records `keep` accepts.
using ReferenceRow = std::vector<std::string>;
std::vector<ReferenceRow> reference_rows(int table, const std::vector<std::string>& fields,
                                         const std::function<bool(const ReferenceRow&)>& keep = {});

// Upper case without accents and surrounding blanks: how names are compared.
std::string comparable(std::string_view text);

}  // namespace entry::screens
