// Command 39: the auxiliary lists of the office (bank list, income-source list, payee
// list): browsing and editing them (the lists the entry screens also use), filling them
// from the declarations of the current folder and removing repeated CNPJs.
#include <cstdio>
#include <set>

#include "entry/screens/auxiliary_registers.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/menu/office_commands.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/docnum.h"
#include "util/text.h"

namespace shell {
namespace {

// Store slot numbers for the tables these commands open. kSources is filled through
// AuxRegister::kPayers.
constexpr int kBanks = 77, kSources = 74, kPayees = 53, kAssets = 4, kPayments = 6;

std::string trimmed(const std::string& s) { return std::string(util::trim(s)); }
std::string digits_of(const std::string& s) { return util::TIRA_PONTO(util::trim(s)); }

// Right-aligns n in `width` columns: wide(7, 3) gives "  7".
std::string wide(int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*d", width, n);
  return buf;
}

// "99.999.999/9999-99" from the digits of a CNPJ; the text as it is otherwise.
std::string cnpj_text(const std::string& value) {
  // Any value whose digits are not exactly 14 comes back trimmed but unformatted. Digits
  // 12345678000190 become "12.345.678/0001-90", which is 18 characters, the length
  // banks_to_sources checks for.
  std::string d = digits_of(value);
  if (d.size() != 14) return trimmed(value);
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
}

// Selects the slot, then appends with ADD_REC(5). A false result makes the callers stop their
// loops.
bool add_record(int slot) {
  store::select(slot);
  return store::ADD_REC(5);
}

// Commits the current record, then unlocks it, as each record written in banks_from_assets needs.
void done_with(store::Table& t) {
  t.commit();
  t.unlock_record(t.recno());
}

// Opens a table for one command and closes it when the command ends.
class Open {
 public:
  // The destructor closes the slot even when opening failed or a StoreError unwinds the command,
  // before auxiliary_lists catches it.
  Open(int n, bool exclusive = false) : n_(n) { ok_ = store::ABERTURA(n, exclusive); }
  ~Open() { store::close_slot(n_); }
  bool ok() const { return ok_; }
  store::Table& t() const { return store::area(n_); }

 private:
  int n_;
  bool ok_;
};

// Opens the asset table exclusively. A document is rewritten only when stripping it to digits made
// it shorter: "123.456.789-01" becomes 11 digits. Blank documents are skipped, and the commit
// happens once at the end.
void correct_asset_documents() {
  Open assets(kAssets, true);
  if (!assets.ok()) return;
  store::Table& t = assets.t();
  int corrected = 0;
  for (t.go_top(); !t.eof(); t.skip()) {
    std::string stored = trimmed(t.get_text("CPF_CNPJ"));
    if (stored.empty()) continue;
    std::string digits = digits_of(stored);
    if (digits.size() < stored.size()) {
      t.put_text("CPF_CNPJ", digits);
      ++corrected;
    }
  }
  t.commit();
  AVISOSN(corrected == 0 ? u8"Sem correções!"_cp : wide(corrected, 4) + " Cnpj ou CPF(s) corrigido(s)", 0);
}

// Deletes the later records of every repeated key; a blank key is no key and stays.
int remove_repeated(store::Table& t, const char* key_field, bool flag_kept) {
  // Keys are compared trimmed, and the first record with a key is kept. For keys A, B, A, "" the
  // third record is deleted and removed is 1. With flag_kept, I7_5 ends as 1 on kept keyed records
  // and 0 on blank-key ones.
  t.pack();
  t.set_order(0);
  if (flag_kept)
    for (t.go_top(); !t.eof(); t.skip()) t.put_number("I7_5", 0);
  std::set<std::string> seen;
  int removed = 0;
  for (t.go_top(); !t.eof(); t.skip()) {
    std::string key = trimmed(t.get_text(key_field));
    if (key.empty()) continue;
    if (!seen.insert(key).second) {
      t.delete_record();
      ++removed;
    } else if (flag_kept) {
      t.put_number("I7_5", 1);
    }
  }
  t.commit();
  t.pack();
  return removed;
}

void remove_repeated_command(int slot) {
  // Only the answer "S" goes on, and any other answer leaves the list as it is.
  if (AVISOSN(u8"Confirma a Exclusão dos CNPJs Repetidos"_cp, 2, {}, u8"Retira repetição de CNPJ"_cp) != "S") return;
  Open list(slot, true);
  if (!list.ok()) return;
  // The bank list keys on CNPJ and marks the kept records. The source list keys on CGCCPF without
  // marking.
  int removed = remove_repeated(list.t(), slot == kBanks ? "CNPJ" : "CGCCPF", slot == kBanks);
  AVISOSN(removed == 0 ? u8"Não tem CNPJ repetido"_cp
                       : "Excluidos " + wide(removed, 3) + " CNPJs",
          0);
}

using entry::screens::AuxRegister;
using entry::screens::RegisterEntry;
using entry::screens::Stored;
using entry::screens::store_entry;

// Only documents with exactly 14 digits are copied, and names are cut to 30 characters. kNotOpened
// stops the loop, and only kAdded results are counted.
void sources_to_banks() {
  if (AVISOSN(std::vector<std::string>{u8"Confirma a Inclusão dos CNPJs Do AUXfon"_cp, "Para a lista dos CNPJ dos Bancos?"},
              2, {}, "Inclui CNPJ") != "S")
    return;
  Open sources(kSources), banks(kBanks);
  if (!sources.ok() || !banks.ok()) return;
  int added = 0;
  store::Table& s = sources.t();
  for (s.go_top(); !s.eof(); s.skip()) {
    std::string cnpj = digits_of(s.get_text("CGCCPF"));
    if (cnpj.size() != 14) continue;
    Stored stored =
        store_entry(AuxRegister::kBanks, RegisterEntry{.name = s.get_text("NOME").substr(0, 30), .document = cnpj});
    if (stored == Stored::kNotOpened) break;
    if (stored == Stored::kAdded) ++added;
  }
  AVISOSN("Incluidos " + wide(added, 3) + " CNPJs", 0);
}

void banks_to_sources() {
  if (AVISOSN(std::vector<std::string>{u8"Confirma Inclusão dos CNPJ dos Bancos no"_cp, "Arquivo auxiliar dos Rendimentos?"},
              2, {}, "Inclui CNPJ") != "S")
    return;
  Open sources(kSources), banks(kBanks);
  if (!sources.ok() || !banks.ok()) return;
  int added = 0;
  store::Table& b = banks.t();
  for (b.go_top(); !b.eof(); b.skip()) {
    // The formatted text is 18 characters only when the CNPJ had 14 digits. The payer list
    // receives the punctuated form, while sources_to_banks stores bare digits.
    std::string cnpj = cnpj_text(b.get_text("CNPJ"));
    if (cnpj.size() != 18) continue;
    Stored stored = store_entry(AuxRegister::kPayers, RegisterEntry{.name = b.get_text("NOME"), .document = cnpj});
    if (stored == Stored::kNotOpened) break;
    if (stored == Stored::kAdded) ++added;
  }
  AVISOSN(added == 0 ? "Nenhum CNPJ incluido." : "Incluidos " + wide(added, 3) + " CNPJs", 0);
}

// Assets with no institution or with an 11-digit document are skipped. A code is GRPO*100 + CODB,
// so group 7, code 2 gives 702, one of the share codes. When I7_7 is "S", banks are matched by
// name and no CNPJ is written. Otherwise a CNPJ is required and matched by digits.
void banks_from_assets() {
  Open assets(kAssets), banks(kBanks);
  if (!assets.ok() || !banks.ok()) return;
  store::Table& a = assets.t();
  store::Table& b = banks.t();
  b.set_order(0);
  static const std::set<int> kShareCodes{301, 404, 702, 703, 706, 707, 708, 709, 710, 799};
  int bank_count = 0, share_count = 0;
  // A match leaves b on that bank record, which the writes below rely on. Each asset scans the
  // whole bank table.
  auto find_bank = [&](const std::string& field, const std::string& value, bool digits) {
    for (b.go_top(); !b.eof(); b.skip()) {
      std::string v = digits ? digits_of(b.get_text(field)) : trimmed(b.get_text(field));
      if (v == value) return true;
    }
    return false;
  };
  for (a.go_top(); !a.eof(); a.skip()) {
    std::string institution = trimmed(a.get_text("REG_AVI"));
    std::string document = digits_of(a.get_text("CPF_CNPJ"));
    if (institution.empty() || document.size() == 11) continue;
    int code = std::atoi(trimmed(a.get_text("GRPO")).c_str()) * 100 + std::atoi(trimmed(a.get_text("CODB")).c_str());
    bool brazil = trimmed(a.get_text("I7_7")) != "S";
    if (brazil && document.empty()) continue;
    bool exists = brazil ? find_bank("CNPJ", document, true) : find_bank("NOME", institution, false);
    std::string bolsa = a.get_text("BOLSA"), share = a.get_text("CODNEGO");
    // An existing bank takes the share fields only when BOLSA is "S" and CONTABAN is empty. If the
    // lock fails, that asset is skipped. A new bank raises both counters.
    if (kShareCodes.count(code)) {
      if (exists) {
        if (trimmed(bolsa) == "S" && trimmed(b.get_text("CONTABAN")).empty()) {
          store::select(kBanks);
          if (!store::REC_LOCK(5)) continue;
          b.put_text("DVBAN", bolsa);
          b.put_text("CONTABAN", share);
          done_with(b);
          ++share_count;
        }
      } else {
        if (!add_record(kBanks)) break;
        if (brazil) b.put_text("CNPJ", document);
        b.put_text("NOME", institution);
        b.put_text("DVBAN", bolsa);
        b.put_text("CONTABAN", share);
        done_with(b);
        ++bank_count;
        ++share_count;
      }
    } else if (!exists && brazil) {
      if (!add_record(kBanks)) break;
      b.put_text("CNPJ", document);
      b.put_text("NOME", institution);
      done_with(b);
      ++bank_count;
    }
  }
  std::string message;
  // One message for each combination of zero and nonzero counts.
  if (bank_count == 0 && share_count == 0) message = u8"Nenhum CNPJ ou Código de ação incluido"_cp;
  else if (share_count == 0) message = "Incluidos " + wide(bank_count, 4) + " Bancos";
  else if (bank_count == 0) message = "Incluidos " + wide(share_count, 4) + u8" Códigos Ação"_cp;
  else message = "Incluidos " + wide(bank_count, 4) + " Bancos e " + wide(share_count, 4) + u8" Códigos Ação"_cp;
  AVISOSN(message, 0);
}

// Payment codes 2, 15 to 19, 22, 30 to 34, 39 to 58 and 80 to 98 are not copied to the payee list.
bool skipped_payment(int code) {
  return (code >= 30 && code <= 34) || (code >= 39 && code <= 58) || (code >= 80 && code <= 98) || code == 2 ||
         (code >= 15 && code <= 19) || code == 22;
}

void payees_from_payments() {
  Open payments(kPayments), payees(kPayees);
  if (!payments.ok() || !payees.ok()) return;
  store::Table& p = payments.t();
  int added = 0;
  for (p.go_top(); !p.eof(); p.skip()) {
    // The numeric code is truncated to int before the skip test.
    int code = static_cast<int>(p.get_number("I6_3"));
    if (skipped_payment(code)) continue;
    Stored stored = store_entry(AuxRegister::kPayees,
                                RegisterEntry{.name = p.get_text("I6_1"), .document = p.get_text("I6_2"), .code = code});
    if (stored == Stored::kNotOpened) break;
    if (stored == Stored::kAdded) ++added;
  }
  AVISOSN(added == 0 ? u8"Nenhum lançamento incluido"_cp : "Incluidos " + wide(added, 4) + u8" lançamentos"_cp, 0);
}

}  // namespace

// Sub-codes match the code 39 items of the options menu, and unknown values do nothing. A
// StoreError from any command is reported after the Open guards have closed their tables.
void auxiliary_lists(int sub) {
  try {
    switch (sub) {
      case 1: entry::screens::edit_register(entry::screens::AuxRegister::kBanks); break;
      case 5: entry::screens::edit_register(entry::screens::AuxRegister::kPayers); break;
      case 7: entry::screens::edit_register(entry::screens::AuxRegister::kPayees); break;
      case 2: remove_repeated_command(kBanks); break;
      case 6: remove_repeated_command(kSources); break;
      case 3: sources_to_banks(); break;
      case 4: banks_to_sources(); break;
      case 8: correct_asset_documents(); break;
      case 11: banks_from_assets(); break;
      case 12: payees_from_payments(); break;
      default: break;
    }
  } catch (const store::StoreError& e) {
    store::store_ui().report(e);
  }
}

}  // namespace shell
