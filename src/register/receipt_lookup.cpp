/*
 * Finds a taxpayer's transmitted declaration in the official program's folder and reads its
 * receipt numbers, plus its receipt file for this year's transmissions. The folder comes from
 * ROTAJAVA through transmitted_declarations_folder. The first matching ".DEC" is parsed with
 * parse_dec_line, and a ".REC" beside it with parse_rec_lines. In mode 2 the numbers go into the
 * register record under its lock and the messages go into table 11. In other modes the messages
 * are stored and the result is handed back through `out`. lookup_missing_receipts runs mode 2 over
 * the register.
 */
#include "register/receipt_lookup.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "register/register_table.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "store/os_file.h"
#include "util/codepage.h"
#include "util/paths.h"
#include "util/text.h"
#include "util/line_reader.h"

namespace registry {
namespace {

namespace fs = std::filesystem;
constexpr int kObservations = 11;

// ASCII-only upper case, used here so that file extensions compare without regard to case.
std::string upper_ascii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The first file (in name order) of the folder named CPF + anything + extension.
std::string first_file(const std::string& folder, const std::string& cpf, const std::string& extension) {
  // Full paths are gathered and sorted, so that with several matches for one CPF the result
  // doesn't depend on directory order.
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms stop the scan instead of throwing; a folder that can't be read gives "".
  for (fs::directory_iterator it(store::resolve_path_nocase(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Only the file's extension is upper-cased, so `extension` must be given upper-case; e.g.
    // "12345678901x.dec" matches CPF "12345678901" with ".DEC".
    if (it->is_regular_file(ec) && name.rfind(cpf, 0) == 0 && upper_ascii(it->path().extension().string()) == extension)
      names.push_back(it->path().string());
  }
  std::sort(names.begin(), names.end());
  return names.empty() ? "" : names.front();
}

void report_read_error(int error) {
  shell::AVISOSN("Erro de leitura", 8);
  // A missing file (ENOENT) and a parse failure (0) show only the general warning; any other error
  // also shows its number.
  if (error != 0 && error != ENOENT) shell::MENS(0, "Erro do Dos " + std::to_string(error));
}

// Writes the numbers read into the register record of the CPF, under its lock.
bool store_in_register(const std::string& cpf, const ReceiptLookup& r) {
  store::Table* reg = open_register();
  if (!reg) return false;
  int previous = store::selected();
  int order = reg->order();
  // The register is searched in CPF order. Its previous order and the selected area are restored
  // before returning, whether or not the CPF was found.
  reg->set_order(kOrderCpf);
  bool found = reg->seek(cpf);
  bool written = false;
  if (found) {
    std::uint32_t recno = reg->recno();
    store::select(kRegisterSlot);
    // Nothing is written when the CPF isn't found or REC_LOCK(5) fails; the result is then false.
    if (store::REC_LOCK(5)) {
      reg->go_to(recno);  // the record as it is now, with what others changed meanwhile
      reg->put_text("NRORECIBO", r.numbers.nrorecibo);
      reg->put_text("RECIBOATU", r.numbers.reciboatu);
      reg->put_text("RECIBOANT", r.numbers.reciboant);
      // The delivery date and the rectification fields come only from a ".REC" that was read. An
      // empty date leaves DENTREGA as it was.
      if (r.rec_read && !r.rec.delivered.empty()) reg->put_date("DENTREGA", util::DTOS(r.rec.delivered));
      if (r.rec_read && r.rec.has_vc) {
        reg->put_number("NRETIF", r.rec.nretif);
        reg->put_text("RETIFICA", r.rec.retifica);
      }
      reg->commit();
      reg->unlock_record(recno);
      written = true;
    }
  }
  reg->set_order(order);
  store::select(previous);
  return written;
}

// Each line becomes its own record with CODERR 0, committed and unlocked one at a time. A failed
// ADD_REC drops the remaining lines. With only_when_rows, lines are added only when the CPF
// already has a row in table 11.
void store_observations(const std::string& cpf, const std::vector<std::string>& observations, bool only_when_rows) {
  if (observations.empty()) return;
  int previous = store::selected();
  bool opened_here = store::slot(kObservations) == nullptr;
  if (opened_here && !store::ABERTURA(kObservations)) return;
  store::Table& t = store::area(kObservations);
  store::select(kObservations);
  t.set_order(1);
  bool has_rows = t.seek(cpf);
  if (!only_when_rows || has_rows) {
    for (const auto& line : observations) {
      if (!store::ADD_REC(5)) break;
      t.put_text("OBSERV", line);
      t.put_text("CPF", cpf);
      t.put_number("CODERR", 0);
      t.commit();
      t.unlock_record(t.recno());
    }
  }
  if (opened_here) store::close_slot(kObservations);
  store::select(previous);
}

}  // namespace

bool BUSCAREC(const std::string& cpf, int kind, int mode, ReceiptLookup* out) {
  auto& g = shell::G();
  std::string official(util::trim(g.ROTAJAVA));
  // Without ROTAJAVA there is no folder to look in; the call returns false with no message.
  if (official.empty()) return false;
  // CANOANTES is taken as the two-digit year, e.g. "23" gives "2023".
  std::string year4 = "20" + g.CANOANTES;
  auto folder = transmitted_declarations_folder(official, kind, year4);
  if (!folder) {
    shell::AVISOSN(std::vector<std::string>{u8"Na pasta "_cp + official + u8" não existe nenhuma declaração transmitida!"_cp,
                                            "Confira a pasta local do programa da Receita!"},
                   8);
    return false;
  }
  std::string on_disk = util::to_disk_path(*folder);
  // The CPF is trimmed before the prefix match. When no declaration is found, the call returns
  // false without a message.
  std::string dec = first_file(on_disk, std::string(util::trim(cpf)), ".DEC");
  if (dec.empty()) return false;
  std::vector<std::string> lines;
  int error = 0;
  if (!util::read_all_lines(dec, lines, error)) {
    report_read_error(error);
    return false;
  }
  // Only the first line of the ".DEC" is parsed. An empty file or a line too short for the numbers
  // is reported as a read error with no system code.
  std::optional<DecReceipts> numbers = lines.empty() ? std::nullopt : parse_dec_line(lines.front(), kind);
  if (!numbers) {
    report_read_error(0);
    return false;
  }
  ReceiptLookup r;
  r.numbers = *numbers;
  if (kind == 1) {
    // The receipt file has the same name with ".REC", e.g. "X.DEC" gives "X.REC". If it is absent
    // that is not an error; rec_read simply stays false.
    std::string rec = fs::path(dec).replace_extension(".REC").string();
    rec = store::resolve_path_nocase(rec);
    if (store::file_exists(rec)) {
      std::vector<std::string> rec_lines;
      if (!util::read_all_lines(rec, rec_lines, error)) {
        report_read_error(error);
        // A ".REC" that exists but can't be read discards everything, so `out` is left untouched.
        return false;
      }
      r.rec = parse_rec_lines(rec_lines, g.NANOATUAL);
      r.rec_read = true;
    }
    // Mode 2 adds messages only for taxpayers that already have observation rows; the other modes
    // add them in every case.
    if (mode == 2) {
      store_in_register(cpf, r);
      if (r.rec_read) store_observations(cpf, r.rec.observations, true);
    } else if (r.rec_read) {
      store_observations(cpf, r.rec.observations, false);
    }
  }
  if (out) *out = r;
  return true;
}

// The CPFs are collected in a first pass in record order (order 0) and looked up afterwards,
// because each BUSCAREC seeks by CPF and moves the register.
int lookup_missing_receipts() {
  auto& g = shell::G();
  if (util::trim(g.ROTAJAVA).empty()) return 0;
  store::Table* reg = open_register();
  if (!reg) return 0;
  std::vector<std::string> wanted;
  // here is 0 when the register is at end, and then no position is restored.
  std::uint32_t here = reg->eof() ? 0 : reg->recno();
  int order = reg->order();
  reg->set_order(0);
  for (reg->go_top(); !reg->eof(); reg->skip())
    if (!reg->deleted() && !reg->get_date("DENTREGA").empty() && util::trim(reg->get_text("RECIBOATU")).empty())
      wanted.push_back(reg->get_text("CPF"));
  reg->set_order(order);
  if (here) reg->go_to(here);
  int read = 0;
  for (const auto& cpf : wanted)
    if (BUSCAREC(cpf, 1, 2)) ++read;
  // The position is restored again because each lookup's seek moved the register.
  if (here) reg->go_to(here);
  return read;
}

}  // namespace registry
