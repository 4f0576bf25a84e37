/*
 * Computes progressive tax from bracket tables. annual_tax and monthly_tax pick a bracket and
 * apply base times rate minus deduction. CALC_PARCIAL multiplies the monthly limits and deduction
 * by a month count. CALC_IMPOS chooses among them. In mode 1 the month count comes from
 * prorated_months, which reads the final and departure flags and their dates and adds a notice
 * when a date is missing.
 */
#include "tax/progressive_tax.h"

#include "util/codepage.h"
#include "util/date.h"

namespace tax {
namespace {

const decl::Text kDECFINAL{"DECFINAL"};
const decl::Text kDECSAIDA{"DECSAIDA"};
const decl::Text kDECJUDI{"DECJUDI"};
const decl::Text kINDSOBRE{"INDSOBRE"};
const decl::Date kDATAPARTI{"DATAPARTI"};
const decl::Date kDATADECIS{"DATADECIS"};
const decl::Date kDATALAVRA{"DATALAVRA"};
const decl::Date kDATASAIDA{"DATASAIDA"};

template <typename Table>
const Bracket& bracket_of(const Table& table, Decimal base, Decimal scale) {
  // Returns the first bracket whose scaled limit covers the base, with a zero limit treated as
  // open-ended. It falls back to the last bracket when none matches.
  for (const Bracket& b : table)
    if (b.up_to.is_zero() || base <= b.up_to * scale) return b;
  return table.back();
}

int month_of(const std::string& dtos) { return util::STOD(dtos).month(); }

// A flag is yes only when its first character is 'S'; an empty flag is no.
bool yes(const std::string& flag) { return !flag.empty() && flag[0] == 'S'; }

}  // namespace

Decimal cut_cents(Decimal x) { return util::DESPREZA(x, 15, 2); }

Decimal annual_tax(Decimal base) {
  // Bases up to the first bracket's limit give no tax.
  if (base <= kAnnualTable.front().up_to) return 0;
  const Bracket& b = bracket_of(kAnnualTable, base, 1);
  Decimal tax = cut_cents(base * b.rate - b.deduction);
  return tax.sign() < 0 ? Decimal() : tax;
}

Decimal monthly_tax(Decimal base) {
  if (base <= kMonthlyTable.front().up_to) return 0;
  const Bracket& b = bracket_of(kMonthlyTable, base, 1);
  Decimal tax = cut_cents(base * b.rate - b.deduction);
  return tax.sign() < 0 ? Decimal() : tax;
}

Decimal CALC_PARCIAL(Decimal base, int months) {
  if (months <= 0) return 0;
  Decimal scale = months;
  if (base <= kMonthlyTable.front().up_to * scale) return 0;
  const Bracket& b = bracket_of(kMonthlyTable, base, scale);
  // Only the product is cut to cents; the deduction is multiplied by the months afterwards. With 3
  // months, both the chosen bracket's limit and its deduction count three times.
  Decimal tax = cut_cents(base * b.rate) - b.deduction * scale;
  return tax.sign() < 0 ? Decimal() : tax;
}

bool is_final(const decl::Variables& vars) { return yes(vars[kDECFINAL]); }
bool is_departure(const decl::Variables& vars) { return yes(vars[kDECSAIDA]); }

std::string partilha_date(const decl::Variables& vars) {
  if (yes(vars[kDECJUDI])) {
    if (!vars[kDATADECIS].empty()) return vars[kDATADECIS];
    return vars[kDATAPARTI];
  }
  return vars[kDATALAVRA];
}

int prorated_months(const decl::Variables& vars, Notices* notices) {
  if (is_final(vars)) {
    // With INDSOBRE set, a final declaration takes all 12 months without looking at any date.
    if (yes(vars[kINDSOBRE])) return 12;
    int month = month_of(partilha_date(vars));
    if (month > 0) return month;
    tell(notices, NoticeKind::kMissingDate,
         {u8"Na declaração final o cálculo do Imposto"_cp, "depende da data Partilha ou Lavratura",
          u8"O cálculo apresentado corresponde ao mês 12"_cp});
    return 12;
  }
  if (is_departure(vars)) {
    int departure = month_of(vars[kDATASAIDA]);
    if (departure == 0) {
      tell(notices, NoticeKind::kMissingDate,
           {u8"Na declaração de saída o cálculo do Imposto"_cp, u8"depende da data da saída. Informe-a"_cp,
            u8"O cálculo apresentado corresponde ao mês 12"_cp});
      return 12;
    }
    // The months as a resident: from January, or from the month of becoming non-resident.
    int non_resident = month_of(vars[kDATADECIS]);
    // Example: departure in month 9 and non-resident from month 4 gives 9 - 4 + 1 = 6 months.
    // Without that second date it gives 9. Results below 1 become 1.
    int months = non_resident > 0 ? departure - non_resident + 1 : departure;
    return months < 1 ? 1 : months;
  }
  return 0;
}

Decimal CALC_IMPOS(const decl::Variables& vars, int mode, Decimal base, Notices* notices) {
  // Any mode other than 1 ignores the declaration flags and gives one month of the monthly table.
  if (mode != 1) return monthly_tax(base);
  int months = prorated_months(vars, notices);
  return months > 0 ? CALC_PARCIAL(base, months) : annual_tax(base);
}

}  // namespace tax
