#pragma once
// The routine of the main-menu commands that work on one taxpayer: the taxpayer is chosen
// in the prompt, found in the register of the folder in use or of another folder of the
// list (or created), and, for the declaration command, loaded into the terminal's work
// copies, opened in its own window and saved or discarded when the user leaves it.
#include <functional>
#include <string>

#include "declaration/declaration.h"
#include "declaration/session_context.h"

namespace registry {

// ENTRADA(title, mode): the prompt frame (text window 3), DECLARA for mode 1 with the
// command in OPCAO_1, the frame closed again.
bool ENTRADA(const std::string& title, int mode);
// DECLARA: the routine for `command` (9, 11 …).
bool DECLARA(int command);

// What the routine runs in the declaration's window until the user leaves it
// (d.session.LSAI): the declaration menu, unless a test puts its own run here.
using DeclarationWindowRun = std::function<void(decl::Declaration&, const decl::SessionContext&)>;
void set_declaration_window_run(DeclarationWindowRun run);

// GET_CODIGO: asks for the taxpayer and loads or prepares it by command; false when the
// user gave up or a check refused.
bool GET_CODIGO(decl::Declaration& d, const decl::SessionContext& c);

// SAI_DA_DEC(code): 17 asks, 111 saves and leaves, 112 leaves without saving.
void SAI_DA_DEC(decl::Declaration& d, int code);

// MOSTRADOR: the progress bar of loading and saving, one "░" per block up to 53; `where`
// 1 on row 20 of the screen, otherwise row 2 of window 10. Zero blocks starts it empty.
void MOSTRADOR(int blocks, int where = 1);

// The context loading and saving run with on this terminal (terminal, user, clock,
// progress bar).
decl::SessionContext session_context(int command);

}  // namespace registry
