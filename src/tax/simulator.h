#pragma once
// The computations of the simulator of the summary screen (`SIMUL`): what balance an extra
// deduction gives, and what taxable income gives a desired balance, under each model. The
// screen asks and draws; these only compute.
#include <string>
#include <vector>

#include "declaration/variables.h"
#include "tax/declaration_rows.h"

namespace tax {

struct SimulationAnswer {
  bool refused = false;             // a refund larger than the tax paid
  std::vector<std::string> message;  // why it was refused
  Decimal value;                    // the income (or balance) found
};

// Simplified model: the taxable income that, after the simplified discount, leaves the
// desired balance (negative for a refund).
SimulationAnswer simplified_income_for_balance(const decl::Variables& vars, Decimal desired_balance);

// Complete model: the balance (positive to pay) with an extra deduction.
Decimal complete_balance_with_deduction(const decl::Variables& vars, const std::vector<Payment>& payments,
                                        Decimal extra_deduction);

// Complete model: the taxable income that, with the deductions of the declaration, leaves
// the desired balance. A private-pension deduction follows the candidate income (12 %).
SimulationAnswer complete_income_for_balance(const decl::Variables& vars, Decimal desired_balance);

}  // namespace tax
