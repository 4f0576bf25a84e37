#pragma once
// `LIMIT3`: the exempt pension of a person aged 65 or more typed into a company-income row
// (column "I10-Apos.> 65"), for the holder or the row's dependant. The pension is capped by
// the year's limit, the excess goes to taxable income, and the row's exempt 13th salary is
// asked for. The questions and warnings go through the dialog; the outcome says what changes
// in the row and whether a new row is to be added. Nothing is drawn or written here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "declaration/declaration.h"
#include "declaration/row_source.h"
#include "util/decimal.h"

namespace tax {

using util::Decimal;

// How LIMIT3 talks to the user: a yes/no question (true for "S"), a message box of a mode,
// and the exempt 13th salary typed for the row (given the current value, it returns the
// typed one, or the current one when the user gave up).
struct PensionDialog {
  std::function<bool(const std::vector<std::string>&)> ask{};
  std::function<void(const std::vector<std::string>&, int mode)> tell{};
  std::function<Decimal(Decimal current)> ask_13th{};
};

// The row whose pension column was left, as it stands before the new value.
struct PensionRow {
  std::uint32_t recno = 0;     // 0: the row is not stored yet
  bool holder = true;          // I1_11 other than "N"
  std::string dependant_cpf{};  // I1_8 of a dependant's row
  Decimal pension{};           // I1_17
  Decimal exempt_13th{};       // I1_43
  Decimal income{};            // I1_4
};

struct PensionOutcome {
  Decimal pension{};      // I1_17: the value the cell keeps
  Decimal exempt_13th{};  // I1_43 of the row
  Decimal income{};       // I1_4 of the row
  // A new company-income row of the same payer and person, holding the excess.
  bool add_row = false;
  Decimal new_row_income{};
  Decimal new_row_exempt_13th{};
};

// `LIMIT3(value, mode, CPF)`: `value` is the pension just typed; the other company-income
// rows of the same person are read from `rows` (the row `row.recno` left out).
PensionOutcome LIMIT3(const decl::Declaration& d, decl::RowSource& rows, const PensionRow& row, Decimal value,
                      const PensionDialog& dialog);

// The message of an exempt 13th salary above its limit (`LIM_13ROISEN`).
std::vector<std::string> exempt_13th_limit_message();

}  // namespace tax
