#pragma once
// The monthly self-employed tax ("Carnê Leão"): the twelve-month grid of one person (the
// holder or a dependant), its four entry modes, the tax of each month, and the year's
// totals the annual computation reads. The grid lives in the declaration (REC_MENSAL, texts
// as the screen shows them); every function here computes and stores values, none draws.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "declaration/declaration.h"
#include "declaration/row_source.h"
#include "tax/lines.h"
#include "util/decimal.h"

namespace tax {

using util::Decimal;

// The columns of the grid (column 1 is the month's label).
enum LeaoColumn {
  kIndividuals = 2,  // income from individuals
  kAbroad = 3,       // income from abroad
  kCashBook = 4,     // cash-book expenses
  kDeductions = 5,   // social security, alimony and dependants
  kPaid = 6,         // tax paid
  kDue = 7,          // tax due
  kCorrected = 8,    // unpaid tax corrected to the payment date
};

// Entry modes of CAL_AUTO; anything else is the first.
enum LeaoMode { kIndividual = 1, kTotalsOnly = 2, kCashBookMode = 3, kInverse = 4 };

inline constexpr const char* kLeaoPicture = "@Ez 9999,999.99";
// The largest amount a grid cell holds.
inline constexpr Decimal kLeaoCellLimit = 9999999.99_dec;

// An amount as a grid cell shows it (blank for zero); nothing when it does not fit.
std::optional<std::string> leao_cell_text(Decimal value);
// The cell's text, or the cell left as it was when the amount does not fit.
void put_leao_cell(decl::Declaration& d, int row, int column, Decimal value);
Decimal leao_cell(const decl::Declaration& d, int row, int column);

// `FX_RT`: row 13 of a column becomes the sum of rows 1-12.
void FX_RT(decl::Declaration& d, int column);

int leao_mode(const decl::Variables& vars);
// The grid belongs to the holder unless I1_11 is "N" (then to the dependant CPFDEPEN).
bool leao_holder(const decl::Variables& vars);
// The dependants (people with a code below 98).
int dependant_count(decl::RowSource& rows);

// `VE_LEAO(month, totals)`: the tax due of a month (column 7) from its base. In mode 4,
// when `changed_column` is 4, 5 or 6, the income (column 2) is first found from the tax
// paid. With `totals` the total of column 7 is rebuilt too.
void VE_LEAO(decl::Declaration& d, int month, bool totals, int changed_column = 0);

// One month of the inverse computation: the gross income whose tax is `paid` with
// `deductions` deducted, and the tax paid that income gives.
struct InverseMonth {
  Decimal gross;
  Decimal paid;
};
InverseMonth inverse_month(Decimal paid, Decimal deductions);

// Column 5 of modes 2 and 4 split into social security and the dependants' deduction D.
struct DeductionSplit {
  Decimal social_security;
  Decimal dependants;
};
DeductionSplit split_deductions(Decimal value, Decimal per_month_dependants);
// D of the split: the monthly deduction per dependant (first copy) times the dependants.
Decimal split_dependants_amount(int dependants);
// `APREVID`: CARNEINSS and NTOTDEP from the twelve cells of column 5.
Lines APREVID(decl::Declaration& d, int dependants);
// `CONF_CARNE`: a value typed into column 5 of `month`. `ask` gets the question's lines and
// answers true for "S". Returns the value the cell keeps; CARNEINSS and NTOTDEP are summed again.
Decimal CONF_CARNE(decl::Declaration& d, int month, Decimal typed, int dependants,
                   const std::function<bool(const std::vector<std::string>&)>& ask, Lines* lines = nullptr);
// The lines of the question CONF_CARNE asks about `amount`.
std::vector<std::string> social_security_question(Decimal amount);

// The person a grid belongs to and its stored monthly record.
struct LeaoPerson {
  bool holder = true;
  std::string cpf;  // the dependant's CPF; blank for the holder
};
LeaoPerson current_leao_person(const decl::Variables& vars);

// The person's monthly record in the open work copy (slot 32): found, or appended with CPF
// and CPFDEPEN. Returns its record number (0 when the copy is not open).
std::uint32_t find_or_add_monthly_record(const std::string& taxpayer_cpf, const LeaoPerson& person);
// Loads the person's record into the grid (zero as blank); false when there is none.
bool load_monthly_grid(decl::Declaration& d, const LeaoPerson& person);
// The grid from the I2_ variables (the first monthly record as the declaration loaded it).
void load_leao_grid_from_variables(decl::Declaration& d);
// Stores rows 1-13, columns 2-8 of the grid into the person's record (when the copy is open).
bool store_monthly_grid(const decl::Declaration& d, const LeaoPerson& person);

// `FDE_LEAO(show)`: stores the grid, rebuilds the current person's grid from the detail rows
// (modes 1 and 3; show 1 every row, 2 only the totals row, 0 none), recomputes its months
// and sets the year's totals from all stored monthly records, and the person's work, rent
// and other income (TOTTRABT ... or TOTTRABD ...).
Lines FDE_LEAO(decl::Declaration& d, decl::RowSource& rows, int show);

// The year's totals from the stored monthly records (the current person's taken from the
// grid): income from individuals and from abroad, cash book and tax paid.
Lines leao_year_totals(decl::Declaration& d, decl::RowSource& rows);

// `CALC_LEAOTOTAL`: I13_29 and I13_30 from all stored monthly records (the current
// person's taken from the grid, which the next store writes there).
Lines CALC_LEAOTOTAL(decl::Declaration& d, decl::RowSource& rows);

// `MUDA_LEAO`: switches SO_REC; the box's lines for the new choice.
std::vector<std::string> MUDA_LEAO(decl::Variables& vars);

// The titles of the four modes and the boxes that explain them.
std::string leao_mode_title(int mode);
std::vector<std::string> leao_mode_explanation(int mode);

// `MOS_RESPF`: the whole income from individuals of the grid's person under work, rent or
// other by TIPO_PF (the other two zero).
struct WorkRentOther {
  Decimal work, rent, other;
};
WorkRentOther MOS_RESPF(const decl::Variables& vars);

}  // namespace tax
