#pragma once
// The one call the open-declaration routine makes once the declaration's window is open:
// the declaration menu in the configured style until the declaration is left (LSAI).
#include "entry/entry_context.h"

namespace entry {

// Fills the services the menu owns (the system calculator when the context has none) and
// runs the menu with its default services (dependants from the work copy, today's date,
// the entry screens written so far). Exits 17, 111 and 112 call context.leave_declaration.
void run_declaration_menu(EntryContext& context);

}  // namespace entry
