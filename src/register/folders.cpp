/*
 * Keeps the terminal's folder list, and the folder in use, in step with the open register.
 * use_data_folder moves ROTADOANO, LOCARQ and the catalogue's data folder together. MUDADIR closes
 * and reopens the register slot in the new folder. TROCASIM marks a list entry "S", calls MUDADIR
 * and writes the folder into the terminal's configuration record in table 42. MOS_DIR browses the
 * list and calls TROCASIM(1) when "S" is typed. BUSCA_OUTRO points the catalogue at each listed
 * folder in turn and restores the remembered folder when no register matches.
 */
#include "register/folders.h"

#include <vector>

#include "shell/screen/list_browse.h"
#include "register/register_table.h"
#include "shell/screen/folder_create.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "store/os_file.h"
#include "util/codepage.h"
#include "util/paths.h"
#include "util/text.h"

namespace registry {
namespace {

std::string trimmed(const std::string& s) { return std::string(util::trim(s)); }

std::string folder_label() { return " Rendax20" + shell::G().CANOATUAL; }

// The folder list of this terminal, opened here when it is not open yet.
store::Table* folder_list() {
  // Reuses the open slot; otherwise opens it, and gives nullptr when ABERTURA fails.
  if (store::Table* t = store::slot(kFolderListSlot)) return t;
  return store::ABERTURA(kFolderListSlot) ? store::slot(kFolderListSlot) : nullptr;
}

// Writes ROTADOANO into this terminal's configuration record (5-second lock wait).
void store_folder_in_configuration() {
  auto& g = shell::G();
  // Table 42 is closed again only when opened here, and the selected area is restored, so a
  // caller's open table and selection survive.
  bool opened_here = store::slot(42) == nullptr;
  if (opened_here && !store::ABERTURA(42)) return;
  int previous = store::selected();
  store::Table& config = store::area(42);
  store::select(42);
  // The record is keyed by NUSU; when it is missing or the lock is not had within 5 seconds,
  // nothing is written and no message is given.
  if (config.seek(g.NUSU) && store::REC_LOCK(5)) {
    config.put_text("ROTADOANO", g.ROTADOANO);
    config.commit();
    config.unlock_record(config.recno());
  }
  if (opened_here) store::close_slot(42);
  store::select(previous);
}

// Unmarks every entry but `keep` (each under a 5-second record lock).
void unmark_others(store::Table& list, std::uint32_t keep) {
  for (list.go_top(); !list.eof(); list.skip()) {
    // An entry whose lock fails stays marked "S".
    if (list.recno() == keep || list.get_text("SELEC") != "S") continue;
    if (store::REC_LOCK(5)) {
      list.put_text("SELEC", "N");
      list.commit();
      list.unlock_record(list.recno());
    }
  }
}

bool sel_value_ok(shell::GetField& f) {
  std::string v = trimmed(f.text);
  // Blank is accepted as well as "S" or "N".
  if (v.empty() || v == "S" || v == "N") return true;
  shell::AVISOSN(u8"Digite S de sim ou N de não"_cp, 8);
  return false;
}

bool folder_name_ok(shell::GetField& f) {
  std::string folder = trimmed(f.text);
  if (folder.empty()) {
    shell::AVISOSN(u8"É necessário preencher o nome da Pasta"_cp, 8);
    return false;
  }
  // A non-empty name is accepted only when CRI_NDIR returns true.
  return shell::CRI_NDIR(folder, folder_label());
}

}  // namespace

void use_data_folder(const std::string& folder) {
  auto& g = shell::G();
  std::string kept = util::BAR_FORA(folder);
  g.ROTADOANO = kept;
  g.LOCARQ = util::BAR_DIR(kept);
  store::catalog_settings().data_folder = store::resolve_path_nocase(util::to_disk_path(kept));
}

bool MUDADIR(const std::string& folder) {
  std::string name = trimmed(folder);
  if (!shell::CRI_NDIR(name, folder_label())) return false;
  // The slot is closed before the data folder changes, so open_register opens the new folder's
  // register rather than keeping the old one.
  store::close_slot(kRegisterSlot);
  use_data_folder(name);
  store::Table* reg = open_register();
  if (!reg) return false;
  reg->set_order(kOrderCpf);
  // The prompt's name is taken from the register only when a non-blank prompt CPF is found;
  // otherwise the first record is used.
  if (reg->seek(prompt_cpf()) && !util::trim(prompt_cpf()).empty()) prompt_name() = reg->get_text("NOMECONTR");
  else reg->go_top();
  // The record is taken under CPF order and revisited after switching to name order, so the same
  // taxpayer stays current; an empty register skips the go_to.
  std::uint32_t here = reg->recno();
  reg->set_order(kOrderName);
  if (!reg->eof()) reg->go_to(here);
  if (shell::text_window_open(10)) shell::FECHAJAN(10);
  return true;
}

bool TROCASIM(int mode) {
  auto& g = shell::G();
  store::Table* list = folder_list();
  if (!list) return false;
  int previous = store::selected();
  store::select(kFolderListSlot);
  std::uint32_t chosen = list->eof() ? 0 : list->recno();
  if (mode == 1) {
    unmark_others(*list, chosen);
    // With no current entry the last one is used; on an empty list a record is appended, and
    // failing that, false is returned with the selection restored.
    if (chosen == 0) {
      if (list->record_count() > 0) {
        list->go_bottom();
        chosen = list->recno();
      } else if (store::ADD_REC(5)) {
        chosen = list->recno();
      } else {
        store::select(previous);
        return false;
      }
    }
    list->go_to(chosen);
    // The record may already be locked (e.g. just appended), so a new lock is asked for only when
    // it is not.
    if (!list->record_locked(chosen) && !store::REC_LOCK(5)) {
      store::select(previous);
      return false;
    }
    std::string folder = trimmed(list->get_text("DIRETOR"));
    if (folder.empty()) {
      // An empty entry is filled with ROTADEF, or with the catalogue's base folder when ROTADEF is
      // empty.
      folder = util::BAR_FORA(g.ROTADEF.empty() ? util::from_disk_path(store::catalog_settings().base_folder) : g.ROTADEF);
      list->put_text("DIRETOR", folder);
    } else if (!shell::CRI_NDIR(folder, folder_label())) {
      list->unlock_record(chosen);
      store::select(previous);
      return false;
    }
    list->put_text("SELEC", "S");
    list->commit();
    list->unlock_record(chosen);
    use_data_folder(folder);
  }
  store::select(previous);
  // Mode 0 comes straight here and reopens the current ROTADOANO; the configuration is written
  // whatever MUDADIR returns.
  bool ok = MUDADIR(g.ROTADOANO);
  store_folder_in_configuration();
  return ok;
}

bool MOS_DIR() {
  store::Table* list = folder_list();
  if (!list) return true;
  int previous = store::selected();
  store::select(kFolderListSlot);
  // Exactly one entry is the folder in use: with none marked, the last one is.
  bool marked = false;
  // The scan stops at the first "S" entry.
  for (list->go_top(); !list->eof(); list->skip())
    if (list->get_text("SELEC") == "S") {
      marked = true;
      break;
    }
  // Marking the last entry here changes only the list; the folder in use is not switched.
  if (!marked && list->record_count() > 0) {
    list->go_bottom();
    if (store::REC_LOCK(5)) {
      list->put_text("SELEC", "S");
      list->commit();
      list->unlock_record(list->recno());
    }
  }
  list->go_top();
  ListColumn sel = edit_column("Sel", "SELEC", 3, "@!");
  sel.valid = sel_value_ok;
  ListColumn folder = edit_column("Drive e Pasta", "DIRETOR", 52, "@s52");
  folder.valid = folder_name_ok;
  ListOptions o;
  o.top = 2;
  o.left = 16;
  o.bottom = 18;
  o.right = 73;
  o.title = "Pastas";
  o.editable = o.can_append = o.can_delete = true;
  o.slot = kFolderListSlot;
  // TROCASIM walks the whole list (unmark_others), so the browse's record is put back afterwards.
  o.after_edit = [](store::Table& t, const ListColumn& column) {
    if (column.field == "SELEC" && t.get_text("SELEC") == "S") {
      std::uint32_t here = t.recno();
      TROCASIM(1);
      t.go_to(here);
    }
  };
  HBROWSE(*list, {sel, folder}, o);
  store::select(previous);
  return true;
}

void folder_command() {
  MOS_DIR();
  // VER_ATUAZ is tried for tables 1 to 20, stopping at the first that returns true.
  for (int n = 1; n <= 20; ++n)
    if (store::VER_ATUAZ(n)) break;
}

bool BUSCA_OUTRO(std::string& value, int order, int mode, bool spouse) {
  auto& g = shell::G();
  std::string remembered = g.ROTADOANO;
  store::Table* list = folder_list();
  // A name is compared trimmed on the right and upper-cased in CP850; a CPF is used as given. A
  // blank value skips the search and takes the not-found path.
  std::string wanted = order == kOrderName ? util::upper_cp850(util::rtrim(value)) : value;
  if (list && !util::trim(wanted).empty()) {
    // The entries are collected first because TROCASIM below moves the list's cursor and rewrites
    // entries; deleted entries are left out.
    std::vector<std::pair<std::uint32_t, std::string>> folders;
    for (list->go_top(); !list->eof(); list->skip())
      if (!list->deleted()) folders.emplace_back(list->recno(), trimmed(list->get_text("DIRETOR")));
    auto& s = store::catalog_settings();
    std::string register_file = "IMP09" + g.CANOATUAL + ".DBF";
    for (const auto& [entry, folder] : folders) {
      if (folder.empty()) continue;
      std::string on_disk = store::resolve_path_nocase(util::to_disk_path(folder));
      // A folder whose IMP09<CANOATUAL>.DBF does not exist is skipped without opening anything.
      if (!store::file_exists(store::resolve_path_nocase(on_disk + "/" + register_file))) continue;
      store::close_slot(kRegisterSlot);
      // Only the catalogue's data folder moves to the candidate; ROTADOANO keeps the remembered
      // folder until a match.
      s.data_folder = on_disk;
      if (!store::ABERTURA(kRegisterSlot)) continue;
      store::Table& reg = store::area(kRegisterSlot);
      reg.set_order(order == kOrderName ? kOrderName : kOrderCpf);
      bool hit = reg.seek(wanted, order == kOrderName);
      if (order == kOrderName)  // a soft seek stops at the nearest name: a match begins with the name sought
        hit = !reg.eof() && util::upper_cp850(reg.get_text("NOMECONTR")).rfind(wanted, 0) == 0;
      if (!hit) continue;
      std::uint32_t match = reg.recno();
      std::string found_cpf = reg.get_text("CPF"), found_name = reg.get_text("NOMECONTR");
      if (mode == 1) {
        prompt_name() = found_name;
        value = order == kOrderName ? found_name : found_cpf;
      }
      // For a spouse only the globals and catalogue follow the folder; the list entry is not
      // marked and the configuration is left as is.
      if (spouse) {
        use_data_folder(folder);
      } else {
        list->go_to(entry);
        if (mode == 1) prompt_cpf() = found_cpf;
        // With mode 1 TROCASIM marks the matched entry; otherwise TROCASIM(0) reopens the old
        // folder, so the folder is then switched and reopened explicitly.
        TROCASIM(mode);
        if (mode != 1) {
          use_data_folder(folder);
          MUDADIR(folder);
        }
      }
      store::Table* now = open_register();
      if (now) {
        now->set_order(order == kOrderName ? kOrderName : kOrderCpf);
        // `match` is a record number in the same register file that was just reopened, so the
        // register lands on the found record.
        now->go_to(match);
      }
      return true;
    }
  }
  // No folder matched: the remembered folder and its register come back, and the prompt's name is
  // blanked with 53 spaces.
  store::close_slot(kRegisterSlot);
  use_data_folder(remembered);
  if (store::Table* reg = open_register()) reg->set_order(kOrderCpf);
  if (mode == 1) prompt_name() = std::string(53, ' ');
  return false;
}

}  // namespace registry
