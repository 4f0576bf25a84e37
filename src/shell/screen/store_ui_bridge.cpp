/*
 * Connects the table store's user-interface calls to the shell's screen. Status and progress text
 * go through MENS, message boxes go through AVISOSN, and store failures become two Portuguese
 * lines: the file the user knows, and the system cause. A file-level counter grows with each
 * reported failure, so other code can tell whether a cause was already shown. Polling for Esc
 * takes one pending console event without blocking and hands other keys back to the keyboard.
 * install_store_ui registers one static instance with the store.
 */
#include "shell/screen/store_ui_bridge.h"

#include <cerrno>
#include <string_view>
#include <chrono>
#include <thread>

#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "util/codepage.h"
#include "util/paths.h"

namespace shell {
namespace {

// Grows only in ShellStoreUi::report and is read through store_failures_reported.
int g_failures_reported = 0;

// Cuts only when the path is strictly longer than the suffix, so a path that is just ".new" stays
// whole; returns whether it cut.
bool cut_suffix(std::string& path, std::string_view suffix) {
  if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  path.resize(path.size() - suffix.size());
  return true;
}

// The file the user knows: a whole-file rewrite goes through NAME.new or, where several
// workstations may create it at once, NAME.<process>.new; but it is NAME that could not
// be written.
std::string file_the_user_knows(std::string path) {
  // Example: "DADOS.DBF.1234.new" loses ".new"; the last '.' or '/' is then the dot before "1234",
  // which is all digits, so the path becomes "DADOS.DBF". For "DADOS.DBF.new" the dot found comes
  // before "DBF", so nothing more is cut.
  if (cut_suffix(path, ".new")) {
    std::size_t dot = path.find_last_of("./");
    if (dot != std::string::npos && path[dot] == '.' && dot + 1 < path.size() &&
        path.find_first_not_of("0123456789", dot + 1) == std::string::npos)
      path.resize(dot);
  }
  // Runs after the ".new" step, so a name ending in ".part.new" loses both suffixes.
  cut_suffix(path, ".part");
  return util::from_disk_path(path);
}

}  // namespace

// Several errno values share one message; any value not listed is shown by its number, e.g. "Erro
// do sistema 22.".
std::string system_error_text(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return u8"Sem permissão para usar o arquivo ou a sua pasta."_cp;
    case EROFS: return u8"A pasta só permite leitura."_cp;
    case ENOSPC:
    case EDQUOT: return u8"Disco cheio: não há espaço para gravar."_cp;
    case ENOENT:
    case ENOTDIR: return u8"Arquivo ou pasta não encontrado."_cp;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return u8"Arquivo em uso por outro programa."_cp;
    case EMFILE:
    case ENFILE: return u8"Arquivos abertos demais no sistema."_cp;
    case EIO: return u8"Erro de leitura ou gravação no disco."_cp;
    case ENAMETOOLONG: return u8"Nome do arquivo longo demais."_cp;
    default: return "Erro do sistema " + std::to_string(error) + ".";
  }
}

std::vector<std::string> store_error_lines(const store::StoreError& e) {
  // A system error of 0 means the fault is in the file's content, so the second line is the
  // exception's own message instead of an errno text.
  if (e.system_error() == 0) {
    // The file itself is at fault (damaged, truncated, a bad index expression).
    return {u8"Problema no arquivo "_cp + file_the_user_knows(e.path()), util::from_disk_path(e.what())};
  }
  return {u8"Não foi possível usar o arquivo "_cp + file_the_user_knows(e.path()), system_error_text(e.system_error())};
}

int store_failures_reported() { return g_failures_reported; }

void ShellStoreUi::status(const std::string& text, bool centred) {
  // Pads with (80 - size) / 2 spaces, e.g. 30 for a 20-character text; a text of 80 or more is
  // sent unchanged.
  if (!centred || text.size() >= 80) {
    MENS(0, text);
    return;
  }
  MENS(0, std::string((80 - text.size()) / 2, ' ') + text);
}

void ShellStoreUi::clear_status() { MENS(0); }

// 13 is kind 3 with frame type 1: a framed message that stays open in window 10 until
// close_progress closes it.
void ShellStoreUi::progress(const std::string& text) { MENS(13, text); }

void ShellStoreUi::close_progress() { FECHAJAN(10); }

void ShellStoreUi::information(const std::vector<std::string>& lines, const std::string& title) {
  AVISOSN(lines, 0, {}, title);
}

void ShellStoreUi::error(const std::vector<std::string>& lines, const std::string& title) {
  AVISOSN(lines, 8, {}, title);
}

void ShellStoreUi::report(const store::StoreError& e) {
  // Counted before the box is shown.
  ++g_failures_reported;
  AVISOSN(store_error_lines(e), 8);
}

bool ShellStoreUi::ask_yes_no(const std::vector<std::string>& lines, const std::string& title) {
  // Only "S" is yes; any other answer, Esc included, gives false.
  return AVISOSN(lines, 2, {}, title) == "S";
}

bool ShellStoreUi::esc_pressed() { return esc_pressed_now(); }

bool esc_pressed_now() {
  auto& c = console();
  // With nothing pending this returns at once, so polling never blocks.
  if (!c.event_pending()) return false;
  platform::Event e = c.wait_event(0);
  if (e.kind == platform::EventKind::Key && e.code == platform::keys::kEsc) return true;
  if (e.kind == platform::EventKind::Key) c.push_key(e.code);  // not ours: the next read gets it
  // Events that are neither Esc, another key nor Quit are consumed and dropped.
  if (e.kind == platform::EventKind::Quit) throw platform::FrontEndGone();
  return false;
}

void ShellStoreUi::wait_half_second() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

void install_store_ui() {
  // A function-local static lives for the whole run, so the pointer given to the store stays
  // valid; a second call registers the same object again.
  static ShellStoreUi ui;
  store::set_store_ui(&ui);
}

}  // namespace shell
