/*
 * Checks for a new version and fresh SELIC rates on the server named by RENDAX_UPDATE_URL, and can
 * download and start the installer. INTER fetches the page with a 5-second limit and a 256 KiB
 * cap, and Esc can cancel the fetch. parse_update_answer reads a fixed-column SELIC block and a
 * version record that follows the year marker. SELIC rows go to the store set with
 * set_selic_store, and the choice to stop checking goes to the store set with
 * set_office_flag_store. When the offered date differs from CULTIMAVER, BAIXARQ builds the address
 * from vexainfo.txt, downloads the installer into "instal", starts it, and makes INTER return
 * false so start-up ends.
 */
#include "shell/startup/update_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/http.h"
#include "platform/program_runner.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/store_ui_bridge.h"
#include "util/codepage.h"
#include "util/paths.h"
#include "util/text.h"

namespace shell {
namespace {

// The check gives up after a few seconds: start-up waits on it.
constexpr long kUpdateCheckSeconds = 5;
// The page is small; a marker a little beyond the first bytes is still found, a runaway
// answer is not kept whole.
constexpr std::size_t kUpdatePageBytes = 256 * 1024;

// Both stores stay empty until their setters run, and each use checks them first.
SelicStore g_selic_store;
OfficeFlagStore g_office_flag_store;

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void show_at_row_18(const std::string& text) {
  console().screen().write(18, 21, text, attribute_of(G().COR_ENCH_C));
  console().present();
}

}  // namespace

void set_selic_store(SelicStore store) { g_selic_store = std::move(store); }
void set_office_flag_store(OfficeFlagStore store) { g_office_flag_store = std::move(store); }

std::string update_marker() { return "RX" + G().CANOATUAL; }

std::string update_url() {
  const char* env = std::getenv("RENDAX_UPDATE_URL");
  // Surrounding blanks are trimmed. An unset variable gives an empty address, which turns the
  // check off.
  return env ? std::string(util::trim(env)) : "";
}

UpdateAnswer parse_update_answer(const std::string& page) {
  UpdateAnswer answer;
  if (auto at = page.find("SELIC"); at != std::string::npos) {
    for (int k = 0; k < 12; ++k) {
      // Entry k starts 16 bytes past "SELIC" plus 12 per entry, so the first is at +16 and the
      // second at +28. Each has a 6-character month and, after one gap, a 4-character rate. At
      // most 12 entries are read.
      std::size_t start = at + 16 + 12 * static_cast<std::size_t>(k);
      if (start + 11 > page.size()) break;
      std::string month = page.substr(start, 6);
      std::string rate = page.substr(start + 7, 4);
      // The first month that is not all digits ends the block.
      bool digits = month.find_first_not_of("0123456789") == std::string::npos;
      if (!digits) break;  // the block ended early
      answer.selic.push_back(SelicEntry{month, rate});
    }
  }
  if (auto at = page.find(update_marker()); at != std::string::npos) {
    // The record starts one byte after the marker and needs 21 bytes: a 5-character version, an
    // 8-character date, one gap and a 7-character size. If it is cut short, no version is
    // reported.
    std::size_t p = at + update_marker().size() + 1;
    if (p + 5 + 8 + 1 + 7 <= page.size()) {
      VersionOffer offer;
      offer.version = trim(page.substr(p, 5));
      offer.date = page.substr(p + 5, 8);
      offer.size = std::atol(trim(page.substr(p + 14, 7)).c_str());
      answer.version = offer;
    }
  }
  return answer;
}

namespace {

// What the check does when no whole answer came: Esc leaves quietly; anything else is
// the "no internet" notice, with the server's own error status when it gave one.
void check_failed(const std::string& first_line) {
  auto& g = G();
  MENS(0);
  AVISOSN(std::vector<std::string>{first_line, u8"Não é possível saber se há atualização!"_cp}, 8);
  // The user is asked whether to keep checking only while VER_ATUAL is "S". A "N" answer is also
  // recorded through the office flag store.
  if (g.VER_ATUAL == "S") {
    g.VER_ATUAL = AVISOSN(u8"Continua a fazer essa verificação sempre na entrada?"_cp, 2);
    if (g.VER_ATUAL == "N" && g_office_flag_store) g_office_flag_store("VER_ATUAL", "N");
  }
}

}  // namespace

// Mode 1 also reports "no update" and "nothing read", while start-up (mode 0) stays quiet in those
// cases. Every path except a started installer returns true.
bool INTER(int mode) {
  auto& g = G();
  std::string url = update_url();
  if (url.empty()) {
    std::string text = u8"Verificação de atualização não configurada (RENDAX_UPDATE_URL)."_cp;
    if (mode == 1) AVISOSN(text, 0, {}, u8"Atualização de versão"_cp);
    else MENS(0, text);
    return true;
  }
  show_at_row_18("Verificando se existe atualização...."_cp);
  MENS(0, u8"Esc interrompe a verificação."_cp);
  platform::HttpResult reply = platform::http_get(url, {"User-Agent: Programa Rendax20" + g.CANOATUAL},
                                                  kUpdatePageBytes, kUpdateCheckSeconds, esc_pressed_now);
  show_at_row_18(std::string(40, ' '));
  MENS(0);
  // A cancel by Esc is only noted on the message line. It does not count as a failure.
  if (reply.cancelled) {
    MENS(0, u8"Verificação de atualização interrompida."_cp);
    return true;
  }
  if (!reply.ok) {
    check_failed("Erro no acesso a Internet. Tente depois!");
    return true;
  }
  // Only statuses from 200 to 299 are parsed. Others show the status number.
  if (reply.status < 200 || reply.status > 299) {
    check_failed(u8"O servidor de atualização respondeu com erro "_cp + std::to_string(reply.status) + ".");
    return true;
  }
  UpdateAnswer answer = parse_update_answer(reply.body);
  if (!answer.selic.empty() && g_selic_store) g_selic_store(answer.selic);
  if (answer.version) {
    const VersionOffer& v = *answer.version;
    // Only the date is compared, so the same version with a different date still counts as an
    // update.
    if (v.date != g.CULTIMAVER) {
      std::string question = AVISOSN(
          std::vector<std::string>{u8"Aviso! Existe a versão "_cp + v.version + " diferente da sua " + g.VERSAO,
                                   u8"Atualização feita em "_cp + v.date + ". Deseja atualizar agora?"},
          2, {}, u8"Atualização de versão"_cp);
      if (question == "S") {
        // False tells MAIN that the installer is running and the program must leave.
        if (BAIXARQ(v.version, v.size)) return false;
        AVISOSN(u8"Nova atualização não instalada!"_cp, 8);
      }
    } else if (mode == 1) {
      AVISOSN(std::vector<std::string>{u8"Não existe atualização no momento!"_cp,
                                       u8"Versão atual:"_cp + v.version + " de " + v.date},
              0, {}, u8"Versão Atualizada"_cp);
    }
  } else if (mode == 1) {
    AVISOSN(u8"Não houve leitura sobre a atualização!"_cp, 8, {}, u8"Atualização de versão"_cp);
  }
  return true;
}

bool BAIXARQ(const std::string& given_version, long size) {
  auto& g = G();
  namespace fs = std::filesystem;
  fs::path inst = g.DIRINST.empty() ? fs::current_path() : fs::path(util::to_disk_path(g.DIRINST));
  std::string base;
  {
    // At most 100 bytes are read. The file's text, trimmed of blanks and trailing line ends, is
    // the address prefix.
    std::ifstream in(inst / "vexainfo.txt", std::ios::binary);
    char buf[100] = {0};
    in.read(buf, sizeof buf);
    base = trim(std::string(buf, static_cast<std::size_t>(in.gcount())));
    while (!base.empty() && (base.back() == '\n' || base.back() == '\r')) base.pop_back();
  }
  std::string version = trim(given_version);
  // Dots are removed unless the version is "Free" or starts with "Lib". "1.2.3" gives the file
  // name "Rendax20" + year + "-123.exe".
  if (!(version == "Free" || version.rfind("Lib", 0) == 0)) std::erase(version, '.');
  std::string file = "Rendax20" + g.CANOATUAL + "-" + version + ".exe";
  std::string address = base + file;
  if (base.empty()) {
    AVISOSN(u8"Erro de conexão:"_cp + "vexainfo.txt", 8);
    return false;
  }
  if (AVISOSN("Confirme baixar a atualização Rendax20"_cp + g.CANOATUAL + "-" + version + " de " + g.CULTIMAVER, 2) ==
      "N")
    return false;
  fs::path folder = inst / "instal";
  std::error_code ec;
  // The folder is created only when it is absent, and the error code goes into the message.
  if (!fs::exists(folder) && !fs::create_directories(folder, ec)) {
    char code[8];
    std::snprintf(code, sizeof code, "%2d", ec.value());
    AVISOSN(std::string("Erro ") + code + " ao criar a pasta " + util::from_disk_path(inst.string()) + "/instal", 8);
    return false;
  }
  show_at_row_18("AGUARDE! Baixando o programa " + file);
  std::string error;
  fs::path target = folder / file;
  // A non-positive size is passed as 0. The download allows 300 seconds and Esc stops it.
  if (!platform::http_download(address, target.string(), static_cast<std::size_t>(size > 0 ? size : 0), error, 300,
                               esc_pressed_now)) {
    AVISOSN(std::vector<std::string>{"Erro na carga do arquivo na internet!", "Tente novamente mais tarde"}, 8);
    return false;
  }
  AVISOSN(std::vector<std::string>{"O programa " + file + " foi salvo na pasta abaixo:", util::from_disk_path((inst / "INSTAL").string()),
                                   "Recomendamos que desabilite temporariamente o    ",
                                   u8"anti-virus para evitar o bloqueio da instalação. "_cp,
                                   u8"O programa agora será fechado para a instalação  "_cp,
                                   u8"e automaticamente abrirá o instalador.Confira!"_cp},
          0);
  // The installer gets execute permission for its owner. A failure here is kept in ec and not
  // shown.
  fs::permissions(target, fs::perms::owner_exec, fs::perm_options::add, ec);
  // The installer is started without waiting, and the result is whether it started.
  return platform::run_program({target.string()}, false).started;
}

}  // namespace shell
