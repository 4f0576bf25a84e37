/*
 * Loads the donation funds of one kind and picks funds out of the loaded rows.
 * `read_donation_funds` finds the table through the catalog and reads its undeleted rows once.
 * `state_fund`, `municipal_funds` and `municipal_fund` only filter that vector, so one read can
 * serve many lookups. A row is the state's fund when its name, trimmed and upper-cased, equals
 * `ESTADUAL`; every other row of the state is municipal.
 */
#include "tax/donation_funds.h"

#include <memory>

#include "store/catalog.h"
#include "store/layouts.h"
#include "store/os_file.h"
#include "store/table.h"
#include "util/text.h"

namespace tax {
namespace {

constexpr const char* kStateFund = "ESTADUAL";

std::string upper_trimmed(const std::string& s) { return util::upper_cp850(util::trim(s)); }

}  // namespace

std::vector<DonationFundRow> read_donation_funds(DonationFund fund) {
  const auto& s = store::catalog_settings();
  store::CatalogEntry entry =
      store::catalog_entry(75, s.year, s.terminal, fund == DonationFund::kChildren ? 44 : 46);
  std::string path = store::resolve_path_nocase(store::table_path(entry));
  std::vector<DonationFundRow> rows;
  // A missing table gives an empty vector rather than an error, so every lookup on it finds
  // nothing.
  if (!store::file_exists(path)) return rows;
  store::Table table(path, store::OpenMode::kReadOnly);
  for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
    table.go_to(r);
    if (table.deleted()) continue;
    // Only trailing blanks are cut from the name, while state and CNPJ are trimmed on both sides.
    rows.push_back({std::string(util::rtrim(table.get_text("NOME"))), std::string(util::trim(table.get_text("UF"))),
                    std::string(util::trim(table.get_text("CNPJ")))});
  }
  return rows;
}

std::optional<DonationFundRow> state_fund(const std::vector<DonationFundRow>& funds, const std::string& state) {
  for (const DonationFundRow& f : funds)
    if (f.state == state && upper_trimmed(f.name) == kStateFund) return f;
  return std::nullopt;
}

std::vector<DonationFundRow> municipal_funds(const std::vector<DonationFundRow>& funds, const std::string& state) {
  std::vector<DonationFundRow> out;
  for (const DonationFundRow& f : funds)
    if (f.state == state && upper_trimmed(f.name) != kStateFund) out.push_back(f);
  return out;
}

std::optional<DonationFundRow> municipal_fund(const std::vector<DonationFundRow>& funds, const std::string& state,
                                              const std::string& city) {
  std::string wanted = upper_trimmed(city);
  for (const DonationFundRow& f : municipal_funds(funds, state))
    if (upper_trimmed(f.name) == wanted) return f;
  return std::nullopt;
}

}  // namespace tax
