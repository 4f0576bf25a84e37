/*
 * Reads the clock through the context's functions when a test has set them, and from the machine
 * otherwise.
 */
#include "declaration/session_context.h"

#include "util/clock_time.h"
#include "util/date.h"

namespace decl {

std::int64_t SessionContext::now() const { return seconds_now ? seconds_now() : util::seconds_since_midnight(); }

std::string SessionContext::now_hms() const { return util::SEG_HORA(now()); }

std::string SessionContext::today_dtos() const { return today ? today() : util::DTOS(util::Date::today()); }

}  // namespace decl
