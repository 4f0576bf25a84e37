/*
 * Start-up for the program: INICIOSIS settles the base folder and terminal number, and MAIN then
 * runs the configuration, the folder checks, the office tables, the update check and the backup
 * reminder before entering the key loop. Work that touches the data files goes through the
 * StartupHooks callbacks, and each call is skipped when its hook is unset. Leaving is done by
 * throwing ProgramExit from any depth. MAIN catches it, closes every table through close_all and
 * returns its code. The helpers in the unnamed namespace serve only this file, and named_commands
 * holds the commands that MYRUN's third way looks up.
 */
#include "shell/startup/startup.h"

#include <sys/vfs.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/keys.h"
#include "platform/program_runner.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/startup/folder_choice.h"
#include "shell/menu/main_menu.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/startup/update_check.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"
#include "util/paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
namespace k = platform::keys;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string with_separator(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

std::string two_digits(long value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02ld", value);
  return buf;
}

// Filled only by set_named_command and read by MYRUN way 2. The function-local static is created
// on first use.
std::map<std::string, std::string>& named_commands() {
  static std::map<std::string, std::string> commands;
  return commands;
}

// The dialog that asks the terminal number on a network drive.
std::string ask_terminal_number() {
  // When EQUIP is unset or not a number, atol gives 0 and the prompt says "Informe" instead of
  // "Confirme".
  long offered = std::atol(env("EQUIP").c_str());
  LDialog* dialog = LDLGSHOW(1, 3, 8, 40, "Terminal");
  std::string prompt = env("USUAR") + (offered == 0 ? " Informe" : " Confirme") + " o nro. do terminal.";
  console().screen().write(4, 6, prompt, attribute_of(LDialog::csColorWin));
  GetField field;
  field.type = 'N';
  field.number = static_cast<double>(offered);
  field.width = 2;
  field.picture = "@Z 99";
  field.row = 4;
  // The field starts one column after the prompt, so a longer USUAR pushes it right.
  field.col = 6 + static_cast<int>(prompt.size()) + 1;
  std::vector<GetField> fields{field};
  dialog->readmodal(fields);
  LDLGCLOSE();
  long value = static_cast<long>(fields[0].number);
  // Any value outside 0 to 99 becomes "00"; 7 comes back as "07".
  return (value >= 0 && value <= 99) ? two_digits(value) : "00";
}

// Rows of the banner's logo, 45 characters wide inside the frame.
std::vector<std::string> logo_rows() {
  // Letters R E N D A X, three rows each (UTF-8 here, CP850 on screen).
  const char* const letters[][3] = {
      {"█▀▀▄", "█▄▄▀", "█ ▀▄"}, {"█▀▀▀", "█▀▀ ", "█▄▄▄"}, {"█▄ █", "█ ▀█", "█  █"},
      {"█▀▀▄", "█  █", "█▄▄▀"}, {"▄▀▀▄", "█▄▄█", "█  █"}, {"▀▄ ▄▀", "  █  ", "▄▀ ▀▄"}};
  // Each letter is converted to CP850 separately and followed by a space, and pop_back drops the
  // space after the last one. Four letters 4 wide plus the 5-wide X plus 5 spaces make 30
  // characters.
  std::vector<std::string> rows(3);
  for (int r = 0; r < 3; ++r) {
    for (const auto& letter : letters) rows[r] += util::utf8_to_cp850(letter[r]) + " ";
    rows[r].pop_back();
  }
  return rows;
}

std::string centred(const std::string& text, std::size_t width) {
  // Text too wide is cut rather than overflowing the frame. For the 30-character logo rows in 45,
  // left is 7 and right is 8.
  if (text.size() >= width) return text.substr(0, width);
  std::size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

}  // namespace

StartupHooks& startup_hooks() {
  static StartupHooks hooks;
  return hooks;
}

TerminalChoice terminal_number(const std::optional<std::string>& argument, const std::string& env_terminal,
                               bool network_drive) {
  // A non-empty TERMINAL replaces the argument.
  std::optional<std::string> given = env_terminal.empty() ? argument : std::optional<std::string>(env_terminal);
  TerminalChoice choice;
  if (!given) {
    // Nothing given: a network drive asks with a dialog, and a local one takes "00" without
    // asking.
    if (network_drive) choice.ask = true;
    else choice.number = "00";
    return choice;
  }
  // One or two digits (blanks around them allowed); anything else would silently become
  // another terminal's number.
  std::string digits = trim(*given);
  // " 7 " is valid and becomes "07". "100", "7a" and an all-blank text are refused, and the
  // refused text is kept whole for the message.
  bool valid = !digits.empty() && digits.size() <= 2 &&
               digits.find_first_not_of("0123456789") == std::string::npos;
  if (valid) choice.number = two_digits(std::atol(digits.c_str()));
  else choice.refused = *given;
  return choice;
}

bool on_network_drive(const std::string& folder) {
  struct statfs info {};
  // A folder that statfs cannot read counts as local, so the terminal number defaults to "00"
  // rather than being asked.
  if (statfs(folder.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (sshfs and the like)
      return true;
    default:
      return false;
  }
}

std::string INICIOSIS(const std::optional<std::string>& argument) {
  auto& g = G();
  // Windows 1 to 10 full-screen; entry-screen origins.
  reset_text_windows();
  // Four origin tables of 23 entries, all zero.
  g.ALJ = g.ACJ = g.ALJA = g.ACJA = std::vector<int>(23, 0);
  // Base folder (folders are held as program text; see util::to_disk_path).
  g.DIRDEF = util::from_disk_path(env(("DRendax20" + g.CANOATUAL).c_str()));
  fs::path base = fs::current_path();
  // The base folder is the current directory unless DRendax20 followed by the year names a folder
  // that CONFER_DIR accepts.
  if (!g.DIRDEF.empty() && CONFER_DIR(g.DIRDEF)) base = fs::absolute(util::to_disk_path(g.DIRDEF));
  g.ROTADEF = util::from_disk_path(base.string());
  // The trailing slash is dropped, except that a bare "/" is kept. ARQDEF then puts back exactly
  // one.
  if (g.ROTADEF.size() > 1 && g.ROTADEF.back() == '/') g.ROTADEF.pop_back();
  g.ARQDEF = with_separator(g.ROTADEF);
  // A base folder the configuration cannot hold whole is refused: a cut name is another
  // folder, and every start would ask for it again.
  if (!folder_fits(g.ROTADEF) || !folder_fits(g.DIRDEF)) throw ProgramExit{2};
  // DIRINST is only filled when empty, so a value set earlier survives. BAIXARQ reads it as the
  // install folder.
  if (g.DIRINST.empty()) g.DIRINST = with_separator(util::from_disk_path(fs::current_path().string()));
  // Terminal number.
  TerminalChoice number = terminal_number(argument, env("TERMINAL"), on_network_drive(fs::current_path().string()));
  // Start-up also stops when there is neither a number nor a question to ask.
  if (!number.refused.empty() || (!number.ask && number.number.empty())) {
    AVISOSN(std::vector<std::string>{u8"Número do terminal inválido: \""_cp + util::from_disk_path(number.refused) + "\".",
                                     u8"Informe um número de 00 a 99 (argumento ou variável TERMINAL)."_cp},
            8, {}, "Terminal");
    throw ProgramExit{2};
  }
  g.NUSU = number.ask ? ask_terminal_number() : number.number;
  // Ensures NUSU is never empty, because the banner and several messages build on it.
  if (g.NUSU.empty()) g.NUSU = "00";
  if (startup_hooks().load_colours) startup_hooks().load_colours();
  return g.NUSU;
}

void draw_banner() {
  auto& g = G();
  DEFINEJAN(7, g.COR_ENCHE, g.COR_TEL2, g.COR_TEL2, 3, 21, 17, 67, 0);
  ABREJAN(7);
  const std::size_t inner = 45;
  // These two bytes mark, inside the text given to ESCRJAN, where frame pieces and centred content
  // begin.
  const std::string frame = "\x02", content = "\x01";
  const std::string top = u8"┌"_cp, bottom = u8"└"_cp, bar = u8"─"_cp, side = u8"│"_cp;
  std::string text = frame + top + REP(inner) + bar + u8"┐"_cp;
  auto line = [&](const std::string& body) { text += frame + side + content + centred(body, inner) + frame + side; };
  line("");
  for (const auto& row : logo_rows()) line(row);
  line("");
  // A CANOATUAL of "23" gives "I R P F   2 0 2 3".
  line("I R P F   2 0 " + g.CANOATUAL.substr(0, 1) + " " + g.CANOATUAL.substr(1, 1));
  line(u8"Declarações do Imposto de Renda"_cp);
  line("");
  text += frame + bottom + REP(inner) + bar + u8"┘"_cp + content;
  text += "Terminal " + g.NUSU + u8" IR Versão "_cp + g.VERSAO + std::string(7, ' ') + g.NOMEAG + std::string(5, ' ') +
          " de " + g.CULTIMAVER;
  ESCRJAN(7, text);
}

void draw_main_screen() {
  ENCHETELA(' ', G().COR_ENCH_C);
  draw_banner();
}

std::optional<int> backup_reminder_interval(Date today, Date last_backup, Date deadline, int filing_year) {
  // The reminder runs only in the filing year and only from January to June.
  if (static_cast<int>(today.year()) != filing_year) return std::nullopt;
  if (static_cast<unsigned>(today.month()) >= 7) return std::nullopt;
  // The interval is 2 days in the deadline's month and 5 otherwise. On 10 March, with the deadline
  // in April and days_between giving 6 since the last backup, the result is 5.
  int interval = deadline.month() == today.month() ? 2 : 5;
  if (days_between(last_backup, today) >= interval) return interval;
  return std::nullopt;
}

void backup_reminder() {
  auto& g = G();
  auto interval = backup_reminder_interval(g.HOJE, g.ULTBACK, g.DDIAENTRA, g.NANOATUAL);
  if (!interval) return;
  char days[8];
  std::snprintf(days, sizeof days, "%3d", g.NDIASEM);
  std::string answer =
      AVISOSN(std::vector<std::string>{u8" Atenção "_cp + days + " dias sem fazer o Backup completo.",
                                       u8" Sim - Faça o Backup agora. "_cp,
                                       u8" Não - Avise novamente em "_cp + std::to_string(*interval) + " dias. "},
              2);
  // LOCARQ is saved and put back around command 71, so the backup menu cannot leave the base
  // folder path changed.
  if (answer == "S") {
    AVISOSN(std::vector<std::string>{"Deve ser informado a seguir a letra do PenDrive",
                                     u8"ou do HD externo/interno diferente de onde está"_cp,
                                     u8"instalado a sua base de dados. Havendo mais de "_cp,
                                     u8"uma pasta programa fará a cópia de todas elas. "_cp},
            0);
    std::string folder = g.LOCARQ;
    MENUSELECT(71, 1, 2);
    g.LOCARQ = folder;
  } else {
    // Declining restarts the count from today, so the next reminder comes after the interval just
    // shown.
    g.ULTBACK = g.HOJE;
    if (startup_hooks().store_settings) startup_hooks().store_settings();
  }
}

bool ROTSAIDA(int code) {
  // Only code 91 asks. Answering "N" returns true and the caller carries on.
  if (code == 91 &&
      AVISOSN(u8"Confirma saída do programa?"_cp, 2, {}, "Saida do Programa") == "N")
    return true;
  auto& hooks = startup_hooks();
  if (hooks.store_settings) hooks.store_settings();
  if (hooks.close_all) hooks.close_all();
  // The screen is blanked before leaving, so no program text stays on the terminal.
  console().screen().fill(platform::Rect{}, ' ', 7);
  console().present();
  throw ProgramExit{0};
}

void main_loop() {
  MENUCOMMAND(0);
  // The first pass asks the leave question once before the loop starts. Declining enters the loop.
  ROTSAIDA(91);
  while (true) {
    MENUCOMMAND(0);
    int key = 0;
    while (key == 0) key = read_key(-1);
    if (key == k::kAltT) MENUSELECT(91);
    else if (key == k::kAltI) MENUSELECT(11);
    else if (key == k::kEsc) ROTSAIDA(91);
  }
}

bool MYRUN(const std::string& command, bool wait, int way, const std::string& suffix) {
  switch (way) {
    case 0: return platform::run_shell_command(command, wait).started;
    // Way 1 splits the command into arguments and runs it without a shell.
    case 1: return platform::run_program(platform::split_command_line(command), wait).started;
    case 2: {
      auto it = named_commands().find("CCOMANDO" + suffix);
      // An unregistered name starts nothing and returns false.
      if (it == named_commands().end()) return false;
      return platform::run_program(platform::split_command_line(it->second), wait).started;
    }
    default: return false;
  }
}

void set_named_command(const std::string& name, const std::string& command) { named_commands()[name] = command; }

int MAIN(const std::optional<std::string>& terminal_argument) {
  auto& g = G();
  try {
    // 1. The main window.
    LWindowMain& main = LWindowMain::load();
    main.lBoxSysMenu = main.lBoxClose = main.lBoxMaximize = main.lBoxMinimize = true;
    main.setStyle(13303808);
    main.setFont("Ms Sans Serif", 30, 50);
    LMAXSCREEN();
    LSBDRAW({std::string(250, ' ')});
    // 3. Keys: Ins keeps toggling insert mode; Alt+V pastes, Ctrl+C copies.
    key_bindings().set(k::kCtrlV, {});
    key_bindings().set(k::kAltV, [] { LGETCLIPBOARD(); });
    key_bindings().set(k::kCtrlC, [] { LSETCLIPBOARD(); });
    // 5. Screen, base folder, terminal number, colours.
    INICIOSIS(terminal_argument);
    // 6. Colour lists and calendar.
    build_colour_lists();
    set_calendar_values(today());
    // ULTBACK starts as today before the configuration hook runs, so without a stored date NDIASEM
    // comes out as 0.
    g.ULTBACK = g.HOJE;
    g.ROTADOANO = g.DIRTRAB = g.ROTADEF;
    // 7-9 and 12. Configuration and office records.
    auto& hooks = startup_hooks();
    // A configuration that fails ends the program with code 1.
    if (hooks.configure && !hooks.configure()) throw ProgramExit{1};
    if (trim(g.NOMEAG).empty()) g.NOMEAG = "USUARIO DO TERMINAL " + g.NUSU;
    // LOCIRPF is filled from ROTAJAVA only when ROTARECEI is not blank. Otherwise it is empty.
    g.LOCIRPF = trim(g.ROTARECEI).empty() ? "" : with_separator(trim(g.ROTAJAVA));
    g.NOMECONTR = std::string(53, ' ');
    g.CQUER = "1";
    // 10. Main screen and banner.
    draw_main_screen();
    // 11.
    g.NDIASEM = days_between(g.ULTBACK, g.HOJE);
    g.LCAL = 5;
    g.CCAL = 40;
    // 13. Folders.
    std::error_code ec;
    if (!fs::is_directory(util::to_disk_path(g.ROTADOANO), ec)) {
      std::string answer = AVISOSN(std::vector<std::string>{u8"A Pasta "_cp + g.ROTADOANO + u8" não foi encontrada!"_cp,
                                                            "Sim - Assume: " + g.ROTADEF, u8"Não - Sai do programa!"_cp},
                                   2);
      // "N" leaves with code 0. Otherwise the base folder replaces the missing one, and it is
      // stored so the next start does not ask again.
      if (answer == "N") throw ProgramExit{0};
      g.ROTADOANO = g.ROTADEF;
      if (hooks.store_settings) hooks.store_settings();
    }
    // A missing work folder falls back to the year folder without asking.
    if (!fs::is_directory(util::to_disk_path(g.DIRTRAB), ec)) g.DIRTRAB = g.ROTADOANO;
    g.LOCARQ = with_separator(g.ROTADOANO);
    g.LOCTRAB = with_separator(g.DIRTRAB);
    g.DIRORIG = g.LOCARQ;
    // 14. Window 0's colours; plain output in CORNORM.
    REDFATR(0, 1, g.COR_TEL2);
    REDFATR(0, 2, g.COR_TEL1);
    REDFATR(0, 3, g.COR_TEL2);
    g.current_colour = g.CORNORM;
    // 15. Printing defaults.
    g.TEM_LASER = 0;
    g.STRING0.clear();
    g.STRING1.clear();
    g.LIN72 = "&l74P";
    // 17-18. Office tables; the folder in use.
    if (hooks.open_office_tables && !hooks.open_office_tables()) {
      // A false from the hook means this terminal number is already in use, and the program leaves
      // with code 1.
      AVISOSN("O programa Rendax20" + g.CANOATUAL + " no terminal " + g.NUSU + u8" está em uso"_cp, 8);
      console().screen().fill(platform::Rect{}, ' ', 7);
      throw ProgramExit{1};
    }
    if (hooks.record_folder) hooks.record_folder();
    g.MOS_MENS = true;
    // 19. Update check.
    if (g.VER_ATUAL != "N" && !INTER(0)) throw ProgramExit{0};
    // 20-22. Appointments, the register, the structure of the declaration tables.
    if (hooks.after_open) hooks.after_open();
    key_bindings().set(k::kAltI, [] { MENUSELECT(11); });
    key_bindings().set(k::kAltT, [] { MENUSELECT(91); });
    // 23-24.
    backup_reminder();
    main_loop();
  } catch (const ProgramExit& exit) {
    if (startup_hooks().close_all) startup_hooks().close_all();
    return exit.code;
  } catch (const platform::FrontEndGone&) {
    if (startup_hooks().close_all) startup_hooks().close_all();
    return 0;
  }
  return 0;
}

}  // namespace shell
