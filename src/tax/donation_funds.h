#pragma once
// The funds a direct donation may go to, from the fund table of its kind ("ECACIDAD" for
// the children's funds, "IDOCIDAD" for the elderly funds): one row per fund with its name,
// state and CNPJ. A state's own fund is the row of that state named "ESTADUAL"; every other
// row is a municipal fund named after its city.
#include <optional>
#include <string>
#include <vector>

#include "tax/direct_donation.h"

namespace tax {

struct DonationFundRow {
  std::string name;   // the city, or "ESTADUAL"
  std::string state;  // UF
  std::string cnpj;   // punctuated
};

// Every row of the fund table of the kind (in the base folder), in table order; empty when
// the table is not installed.
std::vector<DonationFundRow> read_donation_funds(DonationFund fund);

std::optional<DonationFundRow> state_fund(const std::vector<DonationFundRow>& funds, const std::string& state);
// The municipal funds of a state, in table order.
std::vector<DonationFundRow> municipal_funds(const std::vector<DonationFundRow>& funds, const std::string& state);
// The fund of a city of the state (the name compared without case and trailing blanks).
std::optional<DonationFundRow> municipal_fund(const std::vector<DonationFundRow>& funds, const std::string& state,
                                              const std::string& city);

}  // namespace tax
