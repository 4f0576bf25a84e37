#pragma once
// The consistency check of a declaration (`CONFERE`): every check walks the declaration's
// variables and rows and, for each problem, gives one warning with its code, the text
// after the code's description, its grade and the place (screen, record, sub-screen,
// column) where it can be mended. Nothing is drawn and nothing is written here: the caller
// writes the warnings into the notes table (pending_list.h) and shows the result.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "declaration/declaration.h"
#include "declaration/row_source.h"

namespace tax {

// Grades of the warnings; 0 in a warning means "the grade the error list gives the code".
inline constexpr int kGradeFromList = 0;
inline constexpr int kGradeError = 1;
inline constexpr int kGradeDanger = 2;
inline constexpr int kGradeAttention = 3;

// Code 99: a free text, the whole text is the suffix.
inline constexpr int kFreeText = 99;

struct Warning {
  int code = kFreeText;
  std::string suffix;  // code page 850
  int grade = kGradeFromList;
  int screen = 0;
  std::uint32_t record = 0;  // the row's record number in its table, 0 for none
  int sub_screen = 0;
  int column = 0;
  bool operator==(const Warning&) const = default;
};

// The phases of the check, in the order they run (the names the progress line shows).
enum class CheckPhase { kComputation, kIncome, kDependants, kPayments, kCapitalGains, kRegistration };
std::string phase_name(CheckPhase phase);  // code page 850, 20 wide

struct CheckOptions {
  std::string today;  // "YYYYMMDD": the direct-donation suggestion ends on 31/05/2023
  // Called as each phase starts (the screen's progress line).
  std::function<void(CheckPhase)> on_phase;
};

struct CheckResult {
  std::vector<Warning> warnings;
  // Payments the check removes (code 50, the employer's social security of a domestic
  // employee, is no longer a payment of the declaration): record numbers in table 06.
  std::vector<std::uint32_t> removed_payments;
};

// Runs every check of the declaration in order. The declaration's computed lines (the
// annual computation and the balance) must be current.
CheckResult check_declaration(const decl::Declaration& d, decl::RowSource& rows, const CheckOptions& options);

}  // namespace tax
