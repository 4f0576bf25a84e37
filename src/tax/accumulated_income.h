#pragma once
// Income received accumulatedly (income rows of kind "A"): the tax when the row is taxed
// separately by its number of months, the exempt part of persons aged 65 or more, and the
// option letter ("S" annual adjustment, "N" taxed separately). The functions work on the
// row's values and return what the screen must tell or ask; they never draw.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "declaration/row_source.h"
#include "util/decimal.h"

namespace tax {

using util::Decimal;

// The values of one accumulated-income row the computation reads and sets.
struct AccumulatedRow {
  Decimal income{};        // I1_4
  Decimal contribution{};  // I1_6: official social security
  Decimal alimony{};       // I1_12: court-ordered alimony
  Decimal exempt65{};      // I1_17: exempt part for 65 or more
  Decimal months{};        // I1_21: number of months (one decimal)
  std::string month{};     // I1_36: month of receipt, "01".."12"
  std::string option{};    // TIPOCR: "S" annual adjustment, "N" taxed separately
  Decimal tax{};           // I1_20 (result)
  Decimal taxable{};       // I1_25 (result)
};

// The outcome of a check: whether the value is taken, and the message to show (code page
// 850 lines, empty when none) with its box mode.
struct RowCheck {
  bool ok = true;
  std::vector<std::string> message{};
  int box_mode = 0;
};

// `CALC_RAA(from, needMonths, month)`: the row's tax under option "N". `need_months` is
// true only from the number-of-months column.
RowCheck CALC_RAA(AccumulatedRow& row, bool need_months);

// The tax of a separately taxed total over `months` months (cut to cents, never below 0).
Decimal accumulated_tax(Decimal total, Decimal months);

// What VER_APOSRAA needs to know besides the row.
struct ExemptPartContext {
  Decimal company_exempt65{};  // Σ I1_17 of the company-income rows of the same holder flag
  int rows_with_option_s = 0;
  int rows_with_option_n = 0;
  // The question of the exempt limit; true for "S".
  std::function<bool(const std::vector<std::string>&)> ask{};
  // A box or warning the check shows (lines, box mode).
  std::function<void(const std::vector<std::string>&, int mode)> tell{};
};

// The sums VER_APOSRAA reads about the other rows, for the accumulated-income row `recno`
// (0 when not stored yet) of the holder or of a dependant, whose option is now `option`:
// the 65-or-more pensions of the company-income rows (kind "J") of the same holder flag or
// with a blank flag, and the accumulated-income rows counted by option ("S", "N") - those of
// the same list under option "N", those of every person otherwise, the row itself with its
// new option. The dialog is left to the caller.
ExemptPartContext exempt_part_context(decl::RowSource& rows, std::uint32_t recno, bool holder,
                                      const std::string& option);

// `VER_APOSRAA(v, from)`: the exempt part `value` of a row (the row's I1_17 is set by the
// caller before). Moves the excess to the taxable income or switches the row to "N", then
// recomputes the row's tax.
RowCheck VER_APOSRAA(AccumulatedRow& row, Decimal value, const ExemptPartContext& context);

// `VERAA(letter, from)`: the option letter. A wrong letter is refused with its message;
// otherwise the exempt-part check and the row's tax run.
RowCheck VERAA(AccumulatedRow& row, const std::string& letter, const ExemptPartContext& context);

}  // namespace tax
