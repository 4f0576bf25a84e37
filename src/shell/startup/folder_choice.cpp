/*
 * Asks the user for the work folder or the official program's folder and stores the choice.
 * SELAREA calls NOVA_ROTA, which shows the current folder and reads a new one until it is
 * accepted, cancelled or left blank, then returns it padded. SELAREA then updates the global
 * folder names and the terminal configuration record. A typed folder must fit the width of the
 * ROTADOANO field and pass CRI_NDIR to be accepted.
 */
#include "shell/startup/folder_choice.h"

#include "util/paths.h"

#include <filesystem>

#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/menu/menu_records.h"
#include "shell/screen/messages.h"
#include "shell/menu/official_program.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "store/layouts.h"
#include "util/codepage.h"
#include "util/text.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
namespace k = platform::keys;

// Width of the shown and read folder text; a longer current folder is shown cut.
constexpr int kEntryWidth = 76;
constexpr int kConfigTable = 42;  // the terminal configuration, whose folder fields set the limit

std::string with_separator(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string without_separator(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Kinds carry a leading space, so only exactly " IRPF" selects the official dialog.
bool is_official(const std::string& kind) { return kind == " IRPF"; }

}  // namespace

std::size_t stored_folder_width() {
  for (const auto& field : store::layout_of(kConfigTable))
    if (field.name == "ROTADOANO") return static_cast<std::size_t>(field.length);
  // Used when the configuration layout has no ROTADOANO field.
  return 80;
}

bool folder_fits(const std::string& folder) {
  std::size_t width = stored_folder_width();
  if (folder.size() <= width) return true;
  AVISOSN(std::vector<std::string>{"O nome da pasta abaixo tem " + std::to_string(folder.size()) + " caracteres;",
                                   u8"o limite é "_cp + std::to_string(width) + ". Escolha uma pasta de nome mais curto.",
                                   folder},
          8, {}, "Pasta");
  return false;
}

std::string NOVA_ROTA(const std::string& current, const std::string& kind, int width, bool* cancelled) {
  auto& g = G();
  bool official = is_official(kind);
  if (cancelled) *cancelled = false;
  LDialog* dialog = LDLGSHOW(1, 1, 5, 78, official ? "Local do programa da Receita"
                                                    : "Pasta de Trabalho dos arquivos auxiliares");
  auto& screen = console().screen();
  screen.write(2, 2, util::pad_right(current.substr(0, std::min<std::size_t>(current.size(), kEntryWidth)), kEntryWidth),
               attribute_of(g.COR_2_CLI));
  console().present();
  KeyAction earlier;
  if (official) {
    LSBDRAW({u8"Pasta vazia não transfere p/a Receita. ALT P preenche com o Padrão"_cp});
    // The previous Alt+P binding is kept and restored after the dialog.
    earlier = key_bindings().set(k::alt_letter('P'),
                                 [year = g.CANOATUAL] { paste_into_current_field(default_official_folder(year)); });
  }
  std::string answer;
  while (true) {
    std::vector<GetField> fields(1);
    fields[0].row = 4;
    fields[0].col = 2;
    // The entry always starts blank; the current folder is only shown above it.
    fields[0].text = std::string(kEntryWidth, ' ');
    fields[0].picture = "@K";
    ReadEnd end = dialog->readmodal(fields);
    if (end == ReadEnd::Escaped || end == ReadEnd::Cancelled) {
      if (cancelled) *cancelled = true;
      answer = current;
      break;
    }
    answer = std::string(util::trim(fields[0].text));
    if (answer.empty()) {
      if (official) AVISOSN(u8"Ao deixar em branco NÃO haverá transferência para o programa da receita!"_cp, 0);
      else answer = current;
      break;
    }
    // A bare drive such as "D:" is accepted without checks and becomes "D:/".
    if (answer.size() == 2 && answer[1] == ':') {
      answer += '/';
      break;
    }
    // Otherwise the dialog asks again.
    if (folder_fits(answer) && CRI_NDIR(answer, kind)) break;
  }
  if (official) key_bindings().set(k::alt_letter('P'), earlier);
  LDLGCLOSE();
  // Trimmed, then padded: "C:/" with width 80 gives "C:/" plus 77 spaces.
  return util::pad_right(std::string(util::trim(answer)), static_cast<std::size_t>(width));
}

void SELAREA(int mode) {
  auto& g = G();
  if (mode == 1) {
    bool cancelled = false;
    std::string folder(util::trim(NOVA_ROTA(g.DIRTRAB, " Rendax20" + g.CANOATUAL, 80, &cancelled)));
    if (cancelled || folder.empty()) return;
    // "/w/" gives DIRTRAB "/w" and LOCTRAB "/w/".
    g.DIRTRAB = without_separator(folder);
    g.LOCTRAB = with_separator(g.DIRTRAB);
    store::catalog_settings().work_folder = util::to_disk_path(g.DIRTRAB);
    store_terminal_settings({"DIRTRAB"});
  } else if (mode == 2) {
    bool cancelled = false;
    std::string folder(util::trim(NOVA_ROTA(g.ROTAJAVA, " IRPF", 80, &cancelled)));
    if (cancelled) return;
    // An empty answer clears both official folder names.
    g.ROTAJAVA = folder.empty() ? "" : without_separator(folder);
    g.LOCIRPF = folder.empty() ? "" : with_separator(g.ROTAJAVA);
    store_terminal_settings({"ROTAJAVA"});
  }
}

bool CONFER_DIR(const std::string& folder) {
  if (util::VERDIR(util::to_disk_path(folder))) return true;
  MENS(0, "<Dir> " + folder + u8"não encontrado. Assumindo o padrão!"_cp);
  return false;
}

}  // namespace shell
