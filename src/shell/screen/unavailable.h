#pragma once
// The one answer of every command whose part of the system is not in this version.

namespace shell {

// The information box "Função não disponível nesta versão."; nothing else changes.
void show_not_available();

}  // namespace shell
