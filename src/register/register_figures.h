#pragma once
// Figures of a register shown under its list: counts over every taxpayer (deleted
// records excluded) and the shares of the simplified and complete models.
#include <string>

#include "store/table.h"

namespace registry {

struct RegisterCounts {
  int simplified = 0;  // USAPADRAO "S"
  int complete = 0;    // USAPADRAO "N"
  int rural = 0;       // TEMRURAL "S"
  int delivered = 0;   // RECIBOATU not blank
  int total() const { return simplified + complete; }
};

// Walks the whole register in record order; the table's position and order are kept.
RegisterCounts count_register(store::Table& register_table);

// The share of `part` in `total` through "@Z 999.99" (blank when zero; 0 when total is 0).
std::string percent_text(int part, int total);

// The footers of the register list, in column order (19 columns).
struct RegisterFooters {
  std::string name, cpf, status;
  std::string code = std::string(1, ' ');
  std::string receipt, rural, simplified, amount;
};
RegisterFooters register_footers(const RegisterCounts& counts);

}  // namespace registry
