/*
 * Turns a direct donation into its payment row. The fund sets code 39 or 49 and the first word of
 * the name. The level decides the rest of the name, and whether the CNPJ is fixed or taken from
 * `fund_cnpj`.
 */
#include "tax/direct_donation.h"

namespace tax {

DonationRow direct_donation_row(DonationFund fund, FundLevel level, const std::string& state,
                                const std::string& city, const std::string& fund_cnpj, util::Decimal value) {
  bool children = fund == DonationFund::kChildren;
  std::string word = children ? "ECA " : "Idoso ";
  DonationRow row;
  row.code = children ? 39 : 49;
  row.paid = value;
  switch (level) {
    case FundLevel::kNational:
      row.name = word + "Nacional ";
      row.cnpj = children ? "19.091.798/0001-52" : "19.091.758/0001-00";
      break;
    case FundLevel::kState:
      row.name = word + "Estadual - " + state;
      row.cnpj = fund_cnpj;
      break;
    case FundLevel::kMunicipal:
      row.name = word + city + " - " + state;
      row.cnpj = fund_cnpj;
      break;
  }
  return row;
}

}  // namespace tax
