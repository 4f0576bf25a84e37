/*
 * Shows the one information box for a function this version lacks.
 */
#include "shell/screen/unavailable.h"

#include "shell/screen/messages.h"
#include "util/codepage.h"

namespace shell {

void show_not_available() { AVISOSN(u8"Função não disponível nesta versão."_cp, 0); }

}  // namespace shell
