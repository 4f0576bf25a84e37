#pragma once
// The annual computation: taxable income, deductions or the simplified discount, the tax
// base and its tax, the incentive deductions, the tax due, the taxes paid (with the credit
// for tax paid abroad), the balance and the quotas, under the model the declaration chose.
#include <string>
#include <vector>

#include "declaration/declaration.h"
#include "declaration/row_source.h"
#include "tax/deductions.h"
#include "tax/lines.h"
#include "tax/notices.h"

namespace tax {

struct ComputeOptions {
  std::string today;  // "YYYYMMDD" for the automatic-debit rule; empty: the machine's date
};

struct AnnualResult {
  Lines lines;                           // every variable set, with its value
  Notices notices;                       // what the screens may tell
  std::vector<RowChange> payment_changes;  // non-deductible parts the limits rewrote (table 06)
  Decimal complete_tax;                  // the two models side by side
  Decimal simplified_tax;
};

// Kind 3: the exempt and exclusive grand totals I13_44 and I13_45 (`SOMA_TRIBENAO`).
Lines SOMA_TRIBENAO(decl::Variables& vars);
// Kind 5: exempt line 04 from its typed and carried parts.
Lines capital_gains_exempt_line(decl::Variables& vars);
// Kind 6: the official social security I13_09.
Lines official_social_security(decl::Declaration& d, decl::RowSource& rows);

// `FI13_08`: the total taxable income.
Decimal FI13_08(const decl::Variables& vars);
// `FI13_19`: the total deductions of the complete model (lines 09 to 18 as they stand).
Decimal FI13_19(const decl::Variables& vars);
// The simplified discount of a taxable income: 20 %, cut to cents, at most NDESCPRAD.
Decimal simplified_discount(Decimal taxable_income);
// `FI13_35`: the total tax paid.
Decimal FI13_35(const decl::Variables& vars);

// `FI13_32`: the credit for tax paid abroad, with the two taxes it compares.
struct ForeignCredit {
  Decimal with_foreign;     // tax due with the income from abroad
  Decimal without_foreign;  // the same tax computed without it
  Decimal limit;            // with − without
  Decimal credit;           // I13_32
};
ForeignCredit FI13_32(const decl::Variables& vars, const std::vector<Payment>& payments, Notices* notices);

// Kind 7: the whole annual computation (the payments must have been classified, kind 4).
// A final or departure declaration is computed under the complete model.
AnnualResult annual_computation(decl::Declaration& d, decl::RowSource& rows, const ComputeOptions& options = {});

// Kinds 1 to 7 in order: what a batch check runs for a declaration read from its tables.
AnnualResult whole_computation(decl::Declaration& d, decl::RowSource& rows, const ComputeOptions& options = {});

// `CSIMPLES`: the computation under the simplified model (the model the declaration keeps).
AnnualResult CSIMPLES(decl::Declaration& d, decl::RowSource& rows, const ComputeOptions& options = {});

// True when the declaration uses the simplified model.
bool uses_simplified(const decl::Variables& vars);

}  // namespace tax
