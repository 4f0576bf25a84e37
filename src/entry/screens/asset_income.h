#pragma once
// The income an asset produced (`LANCA_REND`): shares, investments and funds in Brazil
// (groups 03, 04 and 07) have their yield entered in the income row of the paying source,
// created when none refers to the asset yet.
#include <cstdint>
#include <string>
#include <vector>

#include "entry/entry_context.h"

namespace entry::screens {

constexpr int kIncomeSlot = 22;  // work copy of the income rows

struct IncomeTarget {
  std::string column;  // field of the income row
  std::string label;
};
// The income columns an asset of this group and code feeds (empty: none), and the
// description of the funds whose exempt income is told apart ("" for the others).
std::vector<IncomeTarget> income_targets(const std::string& group, const std::string& code);
std::string income_description(const std::string& group, const std::string& code);

// `LANCA_REND`: offers to fill or create the income row of asset row `asset_recno`.
void LANCA_REND(EntryContext& context, std::uint32_t asset_recno);

}  // namespace entry::screens
