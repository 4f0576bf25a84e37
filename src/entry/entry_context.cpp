#include "entry/entry_context.h"

namespace entry {
namespace {
EntryContext* g_current = nullptr;
}

EntryContext* current_entry() { return g_current; }

EntryScope::EntryScope(EntryContext& context) : earlier_(g_current) { g_current = &context; }
EntryScope::~EntryScope() { g_current = earlier_; }

}  // namespace entry
