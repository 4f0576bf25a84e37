/*
 * Works out the tax and checks for income rows received accumulatedly. accumulated_tax spreads a
 * total over its months, picks a bracket of kMonthlyTable and applies its rate and the deduction
 * scaled by the months. CALC_RAA writes tax and taxable into the row by its option letter.
 * exempt_part_context scans table 2 once to gather what VER_APOSRAA needs. VER_APOSRAA may move an
 * excess or switch the row to "N" through the context's ask and tell callbacks. VERAA validates
 * the letter before handing on to VER_APOSRAA; every path ends in CALC_RAA.
 */
#include "tax/accumulated_income.h"

#include <algorithm>
#include <array>

#include "store/table.h"
#include "tax/constants.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"

namespace tax {
namespace {

// The monthly deductions of the accumulated-income table, kept to five decimals.
constexpr std::array<Decimal, 5> kAccumulatedDeductions{0_dec, 142.79850_dec, 354.79725_dec, 636.12600_dec,
                                                        869.36000_dec};

bool separately_taxed(const AccumulatedRow& row) { return row.option == "N"; }

}  // namespace

Decimal accumulated_tax(Decimal total, Decimal months) {
  // Zero or negative months give no tax and also keep the division below from running on zero.
  if (months.sign() <= 0) return 0;
  Decimal per_month = (total / months).round(4);
  if (per_month.sign() < 0) per_month = 0;
  // b stops at the first bracket whose up_to is not below the monthly average, or at the last
  // bracket; b 0 is the first bracket and yields no tax.
  std::size_t b = 0;
  while (b + 1 < kMonthlyTable.size() && per_month > kMonthlyTable[b].up_to) ++b;
  if (b == 0) return 0;
  // The deduction is per month, so it is multiplied by the months. For a total of 10000 over 2
  // months falling in the last bracket, the tax is 10000 × that rate − 869.36 × 2 = 10000 × rate −
  // 1738.72, cut to cents.
  Decimal tax = cut_cents(total * kMonthlyTable[b].rate - kAccumulatedDeductions[b] * months);
  return tax.sign() < 0 ? Decimal() : tax;
}

RowCheck CALC_RAA(AccumulatedRow& row, bool need_months) {
  // Any letter other than "N", "S" or blank included, means no separate tax: the whole income
  // becomes taxable and the tax is cleared.
  if (!separately_taxed(row)) {
    row.tax = 0;
    row.taxable = row.income;
    return {};
  }
  // Zero months is only an error when the months column itself is being checked; elsewhere the row
  // is left as it is.
  if (row.months.is_zero()) {
    if (!need_months) return {};
    return {false, {u8"É necessário informar a quantidade de meses"_cp}, 0};
  }
  // An empty or all-blank month is refused.
  if (row.month.find_first_not_of(' ') == std::string::npos)
    return {false, {u8"É necessário informar o mês do recebimento"_cp}, 0};
  // Under this option the part exempt for 65 or more is taxed too.
  row.taxable = row.income + row.exempt65;
  row.tax = accumulated_tax(row.taxable - row.contribution - row.alimony, row.months);
  return {};
}

ExemptPartContext exempt_part_context(decl::RowSource& rows, std::uint32_t recno, bool holder,
                                      const std::string& option) {
  ExemptPartContext out;
  auto count = [&](const std::string& letter) {
    if (letter == "S") ++out.rows_with_option_s;
    else if (letter == "N") ++out.rows_with_option_n;
  };
  // Trims both ends; for an all-blank field find_last_not_of gives npos, npos + 1 wraps to 0 and
  // the whole string is erased.
  auto text = [](const store::Table& t, const char* field) {
    std::string s = t.get_text(field);
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    return s;
  };
  rows.for_each_row(2, [&](const store::Table& t) {
    const std::string kind = text(t, "I1_1"), flag = text(t, "I1_11");
    // Any flag but "N", a blank one included, counts as the holder.
    const bool row_holder = flag != "N";
    // A company row with a blank flag counts for both the holder and the dependants.
    if (kind == "J" && (flag.empty() || row_holder == holder))
      out.company_exempt65 += Decimal::from_field(t.get_decimal("I1_17"));
    // The row being edited is skipped by its record number so its stored option is not counted;
    // recno 0 skips nothing. Its new option is counted after the scan.
    if (kind != "A" || (recno != 0 && t.recno() == recno)) return;
    if (option == "N" && row_holder != holder) return;
    count(text(t, "TIPOCR"));
  });
  count(option);
  return out;
}

RowCheck VER_APOSRAA(AccumulatedRow& row, Decimal value, const ExemptPartContext& context) {
  // A zero exempt part needs no check and leaves the row's tax untouched.
  if (value.is_zero()) return {};
  auto tell = [&](const std::vector<std::string>& lines, int mode) {
    if (context.tell) context.tell(lines, mode);
  };
  if (row.option == "S") {
    // When the company rows' 65-or-more part plus this value exceeds NVALAPOSA, the row is forced
    // to "N" without asking.
    if (context.company_exempt65 + value > NVALAPOSA) {
      tell({u8"Já existe nos Ren. P.Jurídica Isento ¨65 anos lançado!"_cp,
            u8"O valor só pode ser lançado na opção rendimento isento."_cp,
            u8"O programa vai trocar a opção Ajuste anual escolhida."_cp},
           0);
      row.option = "N";
      return CALC_RAA(row, false);
    }
    if (value > NVALAPOSE) {
      // The number of limits that fit in the value, capped at 13; a value three times NVALAPOSE
      // shows 3.0.
      Decimal repeats = std::min(value / NVALAPOSE, Decimal(13));
      std::vector<std::string> question{
          "O limite isento 65 anos de R$ 1903.98 foi ultrapassado.",
          u8"Mantendo a opção pelo Ajuste Anual o valor "_cp + util::STR(value - NVALAPOSE, 7, 2) +
              u8" será somada ao tributado."_cp,
          u8"Pode-se porém repetir "_cp + util::STR(repeats, 3, 1) + " x 1903.98 como A.Anual.",
          u8"Mantém a opção Ajuste Anual ?"_cp};
      // Without an ask callback the answer counts as no and the row switches to "N".
      if (context.ask && context.ask(question)) {
        // Keeping "S" moves the excess into the taxable income and caps the exempt part at the
        // limit.
        row.income += value - NVALAPOSE;
        row.exempt65 = NVALAPOSE;
      } else {
        row.option = "N";
        return CALC_RAA(row, false);
      }
    }
  }
  // Mixed options only warn (box mode 8); the row is still taken.
  if (context.rows_with_option_s > 0 && context.rows_with_option_n > 0)
    tell({u8"Atenção! Todos os lançamentos devem ter a mesma opção de tributação"_cp}, 8);
  return CALC_RAA(row, false);
}

RowCheck VERAA(AccumulatedRow& row, const std::string& letter, const ExemptPartContext& context) {
  if (letter != "S" && letter != "N")
    return {false,
            {u8"Informe com S (Sim) para lançar os rendimentos no Ajuste Anual"_cp,
             u8"ou N (Não) para lançar os rendimentos no Tributado na Fonte  "_cp},
            0};
  row.option = letter;
  // The row's own I1_17 is the value checked, so a changed letter re-runs the exempt-part rules.
  RowCheck checked = VER_APOSRAA(row, row.exempt65, context);
  if (!checked.ok) return checked;
  CALC_RAA(row, false);
  return {};
}

}  // namespace tax
