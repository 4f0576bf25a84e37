// The checks of the computation page: the direct-donation suggestion, negative lines, the
// monthly grid of income from individuals and cash-book expenses, and the estate data of a
// final declaration.
#include "tax/annual.h"
#include "tax/check_rows.h"
#include "tax/declaration_rows.h"
#include "tax/deductions.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"
#include "util/text.h"

namespace tax::check {
namespace {

// The twelve months of one column of a monthly record (I2_ + column + month).
std::array<Decimal, 13> months_of(const store::Table& t, int column) {
  std::array<Decimal, 13> m{};
  for (int month = 1; month <= 12; ++month) m[month] = amount(t, "I2_" + std::to_string(column) + util::two_digits(month));
  return m;
}

// A month above three times the average of the months that have a value, when more than
// three months have one.
bool has_outlier(const std::array<Decimal, 13>& m) {
  int filled = 0;
  Decimal total;
  for (int month = 1; month <= 12; ++month)
    if (!m[month].is_zero()) {
      ++filled;
      total += m[month];
    }
  if (filled <= 3) return false;
  Decimal average = total / filled;
  for (int month = 1; month <= 12; ++month)
    if (m[month] > average * 3) return true;
  return false;
}

void donation_suggestions(const decl::Declaration& d, decl::RowSource& rows, const CheckOptions& o, Sink& sink) {
  const auto& v = d.vars;
  if (uses_simplified(v) || o.today.empty() || o.today > "20230531") return;
  std::vector<Payment> payments = read_payments(rows);
  Decimal children = LIMDOA(1, v.number("I13_21"), payments);
  if (children.sign() > 0)
    sink.add(kFreeText, "Pode-se fazer doacao direta para o ECA ate R$ " + children.format_br(2), kGradeFromList, 4, 0,
             44, 1);
  Decimal elderly = LIMDOA(2, v.number("I13_21"), payments);
  if (elderly.sign() > 0)
    sink.add(kFreeText, "Pode-se fazer doacao direta para o Idoso ate R$ " + elderly.format_br(2), kGradeFromList, 4,
             0, 44, 1);
}

void negative_lines(const decl::Variables& v, Sink& sink) {
  for (int n = 1; n <= 10; ++n)
    if (v.number("I4_" + util::two_digits(n)).sign() < 0) sink.add(1, "", kGradeFromList);
  for (int n = 1; n <= 24; ++n)
    if (v.number("I3_" + util::two_digits(n)).sign() < 0) sink.add(2, "", kGradeFromList);
}

void monthly_grid(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  const auto& v = d.vars;
  // The month of the partilha deed (final declaration): nothing may be received after it.
  std::string deed = v.date("DATALAVRA");
  int last_month = is_final(v) && deed.size() == 8 && deed.substr(0, 4) == "2022" ? std::stoi(deed.substr(4, 2)) : 12;
  Decimal work_income, cash_book;
  rows.for_each_row(2, [&](const store::Table& t) {
    std::string kind = text(t, "I1_1");
    if (kind == "J" || kind == "D") work_income += amount(t, "I1_4");
  });
  rows.for_each_row(12, [&](const store::Table& t) {
    auto income = months_of(t, 1), expenses = months_of(t, 3);
    for (int month = last_month + 1; month <= 12; ++month)
      if (!income[month].is_zero() || !expenses[month].is_zero()) sink.add(91, "", kGradeError, 2, t.recno(), 21, month);
    if (has_outlier(income)) sink.add(10, "", kGradeError, 2, t.recno(), 21, 2);
    if (has_outlier(expenses)) sink.add(11, "", kGradeError, 2, t.recno(), 21, 3);
    for (int month = 1; month <= 12; ++month) {
      work_income += income[month];
      cash_book += expenses[month];
    }
  });
  if (cash_book > work_income) sink.add(73, "", kGradeError, 2, 0, 21, 2);
}

bool blank(const decl::Variables& v, const char* name) { return var_text(v, name).empty(); }

// The inventory administrator and the partilha of a final declaration.
void estate(const decl::Variables& v, Sink& sink) {
  bool second_block = yes(v, "INDSOBRE");
  if (!blank(v, "CPFINVENT") && blank(v, "NOMINVENT")) sink.add(28, "", kGradeError, 5, 0, 57, 1);
  else if (second_block && !blank(v, "CPFINVENT2") && blank(v, "NOMINVENT2")) sink.add(28, "", kGradeError, 5, 0, 57, 1);
  if (!is_final(v)) return;
  if (yes(v, "MEEIRO") && blank(v, "CPFCONJU")) sink.add(83, " o CPF do meeeiro na tela F6", kGradeError, 5, 0, 57, 1);
  auto incomplete = [&](const std::string& n) {
    if (yes(v, "DECJUDI" + n))  // judicial partilha
      return v.date("DATAPARTI" + n).empty() || v.date("DATADECIS" + n).empty() ||
             var_text(v, "NROPROCES" + n).empty() || var_text(v, "VARACIVIL" + n).empty() ||
             var_text(v, "COMARCA" + n).empty();
    return v.date("DATALAVRA" + n).empty() || var_text(v, "NOMECARTO" + n).empty() ||
           var_text(v, "CNPJCARTO" + n).empty() || var_text(v, "MUNICARTO" + n).empty() ||
           v.number("LIVRCARTO" + n).is_zero() || v.number("FOLHCARTO" + n).is_zero();
  };
  bool both = second_block && yes(v, "INDPES") && yes(v, "INDSFIM");
  if (incomplete("") || (both && incomplete("2"))) sink.add(32, "", kGradeError, 5, 0, 57, 1);
}

}  // namespace

void check_computation(const decl::Declaration& d, decl::RowSource& rows, const CheckOptions& o, Sink& sink) {
  donation_suggestions(d, rows, o, sink);
  negative_lines(d.vars, sink);
  monthly_grid(d, rows, sink);
  estate(d.vars, sink);
}

}  // namespace tax::check
