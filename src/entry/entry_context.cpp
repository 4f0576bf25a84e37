#include "entry/entry_context.h"

#include <ctime>

namespace entry {
namespace {
EntryContext* g_current = nullptr;
}

std::int64_t local_seconds_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

EntryContext* current_entry() { return g_current; }

EntryScope::EntryScope(EntryContext& context) : earlier_(g_current) { g_current = &context; }
EntryScope::~EntryScope() { g_current = earlier_; }

}  // namespace entry
