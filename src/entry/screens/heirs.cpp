/*
 * Keeps the heirs of a final declaration in the people table and copies their standard shares to
 * each asset as rows of the heirs' shares table. Slots are opened on demand; when one cannot be
 * opened, the functions give empty, false or zero results. run_heirs may turn dependants into
 * heirs, shows the heir list, then offers transfer_standard_shares. That call deletes every heir
 * share and calls ANEXHER for each live asset. Rows without a heir number, name or CPF are parcels
 * and are never deleted.
 */
#include "entry/screens/heirs.h"

#include <cstdlib>

#include "entry/screens/asset_detail.h"
#include "entry/screens/list_rows.h"
#include "entry/screens/people_lists.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/docnum.h"

namespace entry::screens {
namespace {

const decl::Text kDECFINAL{"DECFINAL"};

store::Table* open_slot(int slot) {
  // A slot that is not open yet is opened once and looked up again; the result is null if opening
  // fails.
  store::Table* t = store::slot(slot);
  if (t == nullptr && store::ABERTURA(slot)) t = store::slot(slot);
  return t;
}

int code_of(const store::Table& t) { return static_cast<int>(t.get_number("CODIDEPEN")); }

struct Heir {
  int number;
  std::string name, document;
  std::string share;
};

std::vector<Heir> heirs() {
  std::vector<Heir> out;
  store::Table* people = open_slot(kPeopleSlot);
  if (people == nullptr) return out;
  // The filter yields record numbers, so the table is positioned on each one before its fields are
  // read.
  for (std::uint32_t r : live_rows(kPeopleSlot, [](const store::Table& t) { return code_of(t) == kHeir; })) {
    people->go_to(r);
    out.push_back({static_cast<int>(people->get_number("NRODEPEN")), people->get_text("NOMEDEPEN"),
                   people->get_text("CPFHERDE"), people->get_decimal("PERCENT")});
  }
  return out;
}

}  // namespace

int dependants_to_heirs() {
  int count = 0;
  // Every code below kAlimonyAbroad counts as a dependant.
  for (std::uint32_t r : live_rows(kPeopleSlot, [](const store::Table& t) { return code_of(t) < kAlimonyAbroad; })) {
    change_row(kPeopleSlot, r, [](store::Table& t) {
      t.put_number("CODIDEPEN", kHeir);
      const std::string cpf = trimmed(t.get_text("CPFDEPEN"));
      // A blank dependant CPF leaves CPFHERDE as it was.
      if (!cpf.empty()) t.put_text("CPFHERDE", util::CONTAPONTO(cpf).text);
    });
    ++count;
  }
  return count;
}

std::string share_date(const decl::Variables& vars) {
  // The comparison is exact, so a blank or lowercase answer selects the deed date.
  return vars.text("DECJUDI") == "S" ? vars.date("DATAPARTI") : vars.date("DATALAVRA");
}

bool is_parcel(const store::Table& row) {
  // All three must be empty; a row with only a name counts as a share.
  return row.get_number("NRODEPEN") == 0 && trimmed(row.get_text("NOMEDEPEN")).empty() &&
         trimmed(row.get_text("CPFHERDE")).empty();
}

bool has_shares(int asset_number) {
  if (open_slot(kHeirSharesSlot) == nullptr) return false;
  // Parcel rows that refer to the same asset do not count.
  return !live_rows(kHeirSharesSlot, [asset_number](const store::Table& t) {
            return static_cast<int>(t.get_number("REFEREN")) == asset_number && !is_parcel(t);
          }).empty();
}

bool ANEXHER(const decl::Variables& vars, std::uint32_t asset_recno, bool only_when_none) {
  store::Table* assets = open_slot(kAssetsSlot);
  store::Table* shares = open_slot(kHeirSharesSlot);
  if (assets == nullptr || shares == nullptr) return false;
  assets->go_to(asset_recno);
  // An unnumbered asset is numbered first, because share rows are linked to it by this number
  // through REFEREN.
  if (assets->get_number("I7_6") == 0) {
    const int given = next_asset_number();
    change_row(kAssetsSlot, asset_recno, [given](store::Table& row) { row.put_number("I7_6", given); });
    // The cursor is put back on the asset before its number is read.
    assets->go_to(asset_recno);
  }
  if (only_when_none && has_shares(static_cast<int>(assets->get_number("I7_6")))) return false;
  assets->go_to(asset_recno);
  static const char* const kCopied[] = {"I7_7", "I7_8", "ENDEIMO", "NUMIMO", "COMPIMO", "BAIRIMO", "CEPIMO",
                                        "MUNICIMO", "UFIMO", "CODMIMO", "MATRICU", "LIVRORG", "CARTORIO",
                                        "UNIDADE", "REGISTRO", "CPF_CNPJ", "RENAVAM", "REG_NIRF", "REG_IPTU",
                                        "REG_AVI", "REG_BAR", "NROBANCO", "GRPO", "CODB"};
  // Everything is copied out of the asset before any append, so the loop reads nothing more from
  // the assets table. The code joins group and item: GRPO "01" and CODB "12" give 1 * 100 + 12 =
  // "112".
  struct AssetCopy {
    std::string number, value, description, code, area;
    std::vector<std::pair<std::string, std::string>> texts;
  } asset{assets->get_decimal("I7_6"), assets->get_decimal("I7_3"), assets->get_text("I7_2"),
          std::to_string(std::atoi(assets->get_text("GRPO").c_str()) * 100 + std::atoi(assets->get_text("CODB").c_str())),
          assets->get_decimal("AREAIMO"), {}};
  for (const char* f : kCopied) asset.texts.emplace_back(f, assets->get_text(f));
  const std::string client = assets->get_text("CPF");
  const std::string partilha = share_date(vars);
  bool added = false;
  // heirs() is evaluated once; with no heirs, nothing is added and the result is false.
  for (const Heir& h : heirs()) {
    // ADD_REC appends to the selected slot, so the shares slot is selected on every pass.
    store::select(kHeirSharesSlot);
    // A failed append stops the loop and reports whether any earlier heir was added.
    if (!store::ADD_REC(5)) return added;
    const std::uint32_t recno = shares->recno();
    shares->put_text("CPF", client);
    shares->put_decimal("REFEREN", asset.number);
    shares->put_text("NOMEDEPEN", h.name);
    shares->put_number("NRODEPEN", h.number);
    shares->put_text("CPFHERDE", h.document);
    shares->put_decimal("PERCENT", h.share);
    shares->put_decimal("VALORBEM", asset.value);
    shares->put_text("DESCRBEM", asset.description);
    shares->put_decimal("CODIGBEM", asset.code);
    shares->put_decimal("AREAIMO", asset.area);
    shares->put_date("DATA_IMO", partilha);
    for (const auto& [field, value] : asset.texts) shares->put_text(field, value);
    // Marks the row as a share, not a parcel.
    shares->put_logical("PARCELAN", false);
    shares->commit();
    shares->unlock_record(recno);
    added = true;
  }
  return added;
}

int transfer_standard_shares(const decl::Variables& vars) {
  // Every heir share of every asset is removed, so the copy below starts from nothing.
  for (std::uint32_t r : live_rows(kHeirSharesSlot, [](const store::Table& t) { return !is_parcel(t); }))
    delete_row(kHeirSharesSlot, r);
  int count = 0;
  for (std::uint32_t r : live_rows(kAssetsSlot)) {
    ANEXHER(vars, r);
    // Each asset is counted whether or not rows were added, so three assets with no heirs still
    // give 3.
    ++count;
  }
  return count;
}

void run_heirs(EntryContext& context, int top, int left, int bottom, int right) {
  // Only an exact "S" in DECFINAL opens the sub-screen.
  if (context.vars()[kDECFINAL] != "S") {
    shell::AVISOSN(u8"Preenchimento de Herdeiros só em declaracao Final"_cp, 0);
    return;
  }
  auto count = [](int code_below, int code) {
    return live_rows(kPeopleSlot, [&](const store::Table& t) {
             // A positive code_below counts codes below it; otherwise it counts codes equal to
             // `code`.
             return code_below > 0 ? code_of(t) < code_below : code_of(t) == code;
           }).size();
  };
  // The conversion is offered only when there are dependants and no heir yet, and it runs only on
  // an "S" answer.
  if (count(kAlimonyAbroad, 0) > 0 && count(0, kHeir) == 0 &&
      shell::AVISOSN(std::vector<std::string>{"Deseja transformar os dependentes em Herdeiros?", u8"Isso só deve ser feito se nenhum deles tenha os"_cp,
                      "rendimentos declarados"},
                     2) == "S") {
    dependants_to_heirs();
    NRODP(context);
  }
  CL5BROWSE(context, heirs_list(), top, left, bottom, right);
  // Leaving from the list ends the sub-screen without the transfer prompt.
  if (context.leaving()) return;
  if (count(0, kHeir) == 0) {
    shell::AVISOSN("Cadastre antes o(s) nome(s) e/OU CPF/CNPJ do(s) herdeiro(s)", 0);
    return;
  }
  if (shell::AVISOSN(std::vector<std::string>{u8"Transfere agora o percentual padrão "_cp, "dos herdeiros para todos os bens? "}, 2) != "S") return;
  const int done = transfer_standard_shares(context.vars());
  // The word agrees with the count: 1 gives "item", 0 or 2 give "itens".
  shell::AVISOSN("Transferido o percentual para " + std::to_string(done) + (done == 1 ? " item" : " itens"), 0);
}

}  // namespace entry::screens
