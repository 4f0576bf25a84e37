/*
 * Holds the engine's current context in one global pointer, which EntryScope sets and restores. It
 * also supplies the default clock, browser and calculator services.
 */
#include "entry/entry_context.h"

#include "util/clock_time.h"


#include "platform/browser.h"
#include "shell/screen/calculator_window.h"
#include "shell/screen/globals.h"

namespace entry {
namespace {
EntryContext* g_current = nullptr;
}

std::int64_t local_seconds_now() { return util::seconds_since_midnight(); }

bool open_in_browser(const std::string& url) { return platform::open_in_default_browser(url); }

std::optional<CalculatorResult> open_calculator() {
  auto& g = shell::G();
  // The calculator window's final position is stored back, so the next opening appears where the
  // last one was left.
  shell::CalculatorOutcome outcome = shell::CALCULADORA(9, g.LCAL, g.CCAL);
  g.LCAL = outcome.top;
  g.CCAL = outcome.left;
  if (!outcome.confirmed) return std::nullopt;
  return CalculatorResult{outcome.result, outcome.mask};
}

EntryContext* current_entry() { return g_current; }

// Scopes nest: each one restores the pointer it found, so an inner declaration's context gives way
// to the outer one in reverse order.
EntryScope::EntryScope(EntryContext& context) : earlier_(g_current) { g_current = &context; }
EntryScope::~EntryScope() { g_current = earlier_; }

}  // namespace entry
