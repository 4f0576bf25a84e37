#pragma once
// LANCAMEN: the client's quick-entry list by account codes, with its menu "Lancar",
// "Transferir", "Visualizar", "Modificar", "Sair".
#include "entry/entry_context.h"

namespace entry::screens {

void LANCAMEN(EntryContext& context);

}  // namespace entry::screens
