#pragma once
// What a computation has to tell the user. The computation only collects the texts (code
// page 850, one entry per line); the screen that asked decides whether and how to show them.
#include <string>
#include <vector>

namespace tax {

enum class NoticeKind {
  kMissingDate,        // prorated tax without the date it depends on: 12 months used
  kForeignTaxLimit,    // the tax paid abroad was cut to the legal limit
  kBetterComplete,     // the complete model gives less tax (shown in the simplified summary)
  kBetterSimplified,   // the simplified model gives less tax (shown in the complete summary)
  kSingleQuota,        // a final declaration cannot be paid in quotas
  kCashProblem,        // the balance of receipts and expenses is low or negative
  kBadRow,             // a stored row could not be used as it stands
};

struct Notice {
  NoticeKind kind;
  std::vector<std::string> lines;
};

using Notices = std::vector<Notice>;

inline void tell(Notices* out, NoticeKind kind, std::vector<std::string> lines) {
  if (out != nullptr) out->push_back({kind, std::move(lines)});
}

}  // namespace tax
