#pragma once
// The payment row a direct donation made in the declaration becomes (the donation form of
// the payments screen asks the fund level, the state or city and the value; the room for
// it is `LIMDOA`, the check of the value `VELIMD`).
#include <string>

#include "util/decimal.h"

namespace tax {

enum class DonationFund { kChildren = 1, kElderly = 2 };
enum class FundLevel { kNational, kState, kMunicipal };

struct DonationRow {
  std::string name;  // I6_1
  std::string cnpj;  // I6_2, punctuated
  int code = 0;      // I6_3: 39 children's fund, 49 elderly fund
  util::Decimal paid;  // I6_4
};

// The national funds' CNPJs are fixed; state and municipal ones come from the fund table.
DonationRow direct_donation_row(DonationFund fund, FundLevel level, const std::string& state,
                                const std::string& city, const std::string& fund_cnpj, util::Decimal value);

}  // namespace tax
