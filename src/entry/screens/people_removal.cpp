/*
 * Removes a person from the people table in two calls: confirm_person_removal finds the rows in
 * the assets, gains, income and self-employed tables that carry the person's CPF, asks whether to
 * delete them and decides whether the person goes; remove_person_references then updates the
 * payments and reports. The two share assets_kept, set by the first call and read by the second,
 * so they must run in that order for one removal.
 */
#include "entry/screens/people_removal.h"

#include "entry/screens/list_rows.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"

namespace entry::screens {
namespace {

constexpr int kIncomeSlot = 22;        // income rows (table 02)
constexpr int kAssetsSlot = 24;        // assets (table 04)
constexpr int kPaymentsSlot = 26;      // payments (table 06)
constexpr int kGainsSlot = 27;         // capital-gain operations and variable income (table 07)
constexpr int kGainCostsSlot = 28;     // their cost rows (table 08)
constexpr int kSelfEmployedSlot = 32;  // monthly self-employed rows (table 12)

// Whether the owned assets were kept at the last removal (for its final message).
bool assets_kept = false;

const char* kind_name(PersonKind kind) {
  switch (kind) {
    case PersonKind::kDependant: return "Dependentes";
    case PersonKind::kAlimony: return "Alimentandos";
    case PersonKind::kHeir: return "Herdeiros";
  }
  return "";
}

// Income rows of kind J or A with a nonzero I1_4 count as company income; all other rows with the
// CPF count as exempt income.
bool is_company_income(const store::Table& t) {
  const std::string kind = t.get_text("I1_1");
  return (kind == "J" || kind == "A") && t.get_number("I1_4") != 0.0;
}

// The records of one CPF outside the people table.
struct PersonRecords {
  std::vector<std::uint32_t> assets, gains, variable_income, income, company_income, self_employed;
  bool others() const {
    return !gains.empty() || !variable_income.empty() || !income.empty() || !company_income.empty() ||
           !self_employed.empty();
  }
  std::string listed() const {
    std::string s;
    if (!company_income.empty()) s += "Rend. P.Juridica, ";
    if (!self_employed.empty()) s += "Rend. P.Fisica, ";
    if (!income.empty()) s += "Rend. Isentos, ";
    if (!gains.empty()) s += "Ganho Capital, ";
    if (!variable_income.empty()) s += u8"Renda Variável "_cp;
    return s;
  }
};

PersonRecords records_of(const std::string& cpf) {
  PersonRecords r;
  // CPFs are matched by exact text equality with the trimmed CPF taken from the people row.
  auto same = [&cpf](const store::Table& t, const char* field) { return t.get_text(field) == cpf; };
  r.assets = live_rows(kAssetsSlot, [&](const store::Table& t) { return same(t, "CPFDEP"); });
  // Gains rows with RVAR_NRO 0 are capital-gain operations, the others variable income.
  r.gains = live_rows(kGainsSlot, [&](const store::Table& t) { return same(t, "CPF_DEPE") && t.get_number("RVAR_NRO") == 0; });
  r.variable_income =
      live_rows(kGainsSlot, [&](const store::Table& t) { return same(t, "CPF_DEPE") && t.get_number("RVAR_NRO") != 0; });
  r.company_income = live_rows(kIncomeSlot, [&](const store::Table& t) { return same(t, "I1_8") && is_company_income(t); });
  r.income = live_rows(kIncomeSlot, [&](const store::Table& t) { return same(t, "I1_8") && !is_company_income(t); });
  r.self_employed = live_rows(kSelfEmployedSlot, [&](const store::Table& t) { return same(t, "CPFDEPEN"); });
  return r;
}

void delete_rows(int slot, const std::vector<std::uint32_t>& rows) {
  for (std::uint32_t r : rows) delete_row(slot, r);
}

// A capital-gain operation goes with its cost rows.
void delete_gains(const std::vector<std::uint32_t>& rows) {
  store::Table* gains = store::slot(kGainsSlot);
  for (std::uint32_t r : rows) {
    gains->go_to(r);
    const double asset = gains->get_number("BEM_NRO"), variable = gains->get_number("RVAR_NRO");
    // The cost rows are those with the same BEM_NRO and RVAR_NRO as the operation, deleted before
    // it.
    delete_rows(kGainCostsSlot, live_rows(kGainCostsSlot, [&](const store::Table& t) {
                  return t.get_number("BEM_NRO") == asset && t.get_number("RVAR_NRO") == variable;
                }));
    delete_row(kGainsSlot, r);
  }
}

}  // namespace

bool confirm_person_removal(Browse& browse, PersonKind kind) {
  store::Table& people = browse.table();
  people.go_to(browse.current_recno());
  const std::string cpf = trimmed(people.get_text("CPFDEPEN"));
  const std::string name = trimmed(people.get_text("NOMEDEPEN"));
  // Reset on each attempt so a kept-assets note from an earlier removal is not repeated.
  assets_kept = false;
  bool assets_deleted = false;
  if (!cpf.empty()) {
    PersonRecords records = records_of(cpf);
    if (!records.assets.empty()) {
      // Declining keeps the assets and the removal goes on to the next question.
      if (shell::AVISOSN(std::vector<std::string>{"Ha bens declarados em seu nome que devem ser retirados.", "Exclui agora esses bens? "}, 2) == "S") {
        delete_rows(kAssetsSlot, records.assets);
        assets_deleted = true;
      } else {
        assets_kept = true;
      }
    }
    if (records.others()) {
      if (shell::AVISOSN(std::vector<std::string>{"Esse dependente tem " + records.listed() + u8"que também devem retirados. Exclui mesmo assim? "_cp},
                         2) != "S") {
        // Assets deleted by the first answer stay deleted even when the person is kept, which this
        // message reports.
        shell::AVISOSN(assets_deleted ? u8"Não foi excluido, mas os bens em seu nome sim."_cp
                                      : u8"Não foi excluido da relação dos dependentes"_cp,
                       0);
        return false;
      }
      delete_gains(records.gains);
      delete_gains(records.variable_income);
      delete_rows(kIncomeSlot, records.company_income);
      delete_rows(kIncomeSlot, records.income);
      delete_rows(kSelfEmployedSlot, records.self_employed);
      // Agreeing to delete the other records counts as confirming, so no final question is asked.
      return true;
    }
  }
  // A person with no CPF, or whose CPF owns only assets, gets just the plain confirmation.
  return shell::AVISOSN(std::vector<std::string>{std::string("Confirma a retirada do ") + kind_name(kind), name}, 2) == "S";
}

void renumber_payments_after_removal(int number) {
  store::Table* payments = store::slot(kPaymentsSlot);
  // The payments table is opened on demand; if that fails nothing is changed.
  if (payments == nullptr && store::ABERTURA(kPaymentsSlot)) payments = store::slot(kPaymentsSlot);
  if (payments == nullptr) return;
  for (std::uint32_t r : live_rows(kPaymentsSlot)) {
    payments->go_to(r);
    // Example: removing number 3 deletes payments with number 3, turns 5 into 4 and leaves 0 (the
    // holder), 1 and 2 as they are.
    const int refers_to = static_cast<int>(payments->get_number("I6_6"));
    if (refers_to == number) delete_row(kPaymentsSlot, r);
    else if (refers_to > number)
      change_row(kPaymentsSlot, r, [refers_to](store::Table& t) { t.put_number("I6_6", refers_to - 1); });
  }
}

void remove_person_references(Browse& browse, PersonKind kind) {
  store::Table& people = browse.table();
  people.go_to(browse.current_recno());
  const int number = static_cast<int>(people.get_number("NRODEPEN"));
  // Heirs are skipped, since the payment number check refuses their numbers, as are rows without a
  // number.
  if (kind != PersonKind::kHeir && number > 0) renumber_payments_after_removal(number);
  // The people table is put back on the removed row after the payments were worked on.
  people.go_to(browse.current_recno());
  std::string done = std::string(u8"Retirado da relação dos "_cp) + kind_name(kind);
  if (assets_kept) done += " mas, nao os bens em seu nome.";
  shell::AVISOSN(done, 0);
}

}  // namespace entry::screens
