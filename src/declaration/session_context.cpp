#include "declaration/session_context.h"

#include <ctime>

#include "util/clock_time.h"

namespace decl {

std::int64_t SessionContext::now() const {
  if (seconds_now) return seconds_now();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

std::string SessionContext::now_hms() const { return util::SEG_HORA(now()); }

std::string SessionContext::today_dtos() const {
  if (today) return today();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

}  // namespace decl
