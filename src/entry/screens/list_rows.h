#pragma once
// Small services the lists of screens 4 and 5 share: showing a check's messages, and
// writing or deleting rows of a work copy under a record lock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entry/browse.h"
#include "store/table.h"
#include "util/notice.h"

namespace entry::screens {

// Shows the check's messages; its verdict.
bool show_check(const util::Check& check);
void show_notices(const std::vector<util::Notice>& notices);

std::string trimmed(const std::string& text);

// The live rows of a work copy (slot) in record order, with the table standing on none
// in particular afterwards.
std::vector<std::uint32_t> live_rows(int slot, const std::function<bool(const store::Table&)>& wanted = {});

// Runs `change` on record `recno` of the work copy in `slot` under its record lock and
// commits; false when the lock was not given.
bool change_row(int slot, std::uint32_t recno, const std::function<void(store::Table&)>& change);
// Deletes record `recno` of the work copy in `slot` under its record lock.
bool delete_row(int slot, std::uint32_t recno);

// A column's footing: the sum of a money field over the rows in the browse's view.
std::string column_total(Browse& browse, const char* field);

}  // namespace entry::screens
