// The checks of the payments (screen 4, sub-screen 43), the debts, the cost of keeping the
// assets, the bank account for the refund or the automatic debit, and the occupation.
#include <set>

#include "tax/check_rows.h"
#include "util/codepage.h"
#include "util/text.h"

namespace tax::check {
namespace {

// The TIPOCONTA value for a PIX account; with it, no bank, agency or account is asked for.
constexpr int kPix = 4;
// Occupation codes, compared as text with CDPRO, that need a professional registration and may not
// use self-employed modes 2 and 4.
const char* kCashExpensesOccupations[] = {"225", "226", "229", "241", "255"};

bool one_of(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}

// Checks each debt row of table 5; the item number from I8_1 only labels the messages.
void debts(decl::RowSource& rows, Sink& sink) {
  rows.for_each_row(5, [&](const store::Table& t) {
    const std::string item = std::to_string(whole(t, "I8_1"));
    if (whole(t, "I8_5") == 0) sink.add(83, " codigo da divida no Item " + item, kGradeError, 23, t.recno(), 53, 6);
    // The total paid in the year (I8_7) is required only when I8_4 is below I8_3.
    if (amount(t, "I8_7").is_zero() && amount(t, "I8_4") < amount(t, "I8_3"))
      sink.add(83, " a divida total paga no ano - Item " + item, kGradeError, 23, t.recno(), 53, 5);
  });
}

// The asset rows of table 4 only set the two flags, and the declaration's variables then decide,
// so each notice goes out at most once however many rows qualify.
void keeping_assets(const decl::Variables& v, decl::RowSource& rows, Sink& sink) {
  bool homes_or_vehicles = false, abroad_above = false;
  const Decimal december_dollar = Decimal::from_field("5.3132");
  rows.for_each_row(4, [&](const store::Table& t) {
    std::string group = text(t, "GRPO");
    if (group == "01" || group == "02") homes_or_vehicles = true;
    std::string country = text(t, "I7_8");
    // A row counts as abroad when I7_7 is "S" or a filled country differs from "105"; a blank
    // country with I7_7 not "S" stays domestic.
    bool abroad = text(t, "I7_7") == "S" || (!country.empty() && country != "105");
    // Example: 600000 / 5.3132 is about 112926, above 99999, so the flag is set; 500000 gives
    // about 94105 and does not set it.
    if (abroad && amount(t, "I7_4") / december_dollar > Decimal(99999)) abroad_above = true;
  });
  if (homes_or_vehicles && v.number("DESPNAO").is_zero()) sink.add(24, "", kGradeFromList, 10, 0, 101, 4);
  if (abroad_above) sink.add(50, "", kGradeFromList);
  const std::string nature = var_text(v, "CODAT");
  if (nature == "81" && !var_text(v, "CPFINVENT").empty() && var_text(v, "NOMINVENT").empty())
    sink.add(58, "", kGradeError, 5, 0, 57, 1);
  // When both OUTRDES and DESPADRAO are zero, nature "81" gets notice 51 and any other nature
  // notice 25.
  if (v.number("OUTRDES").is_zero() && v.number("DESPADRAO").is_zero())
    sink.add(nature == "81" ? 51 : 25, "", kGradeFromList, 10, 0, 101, 4);
}

// Monthly work income from individuals and the social security paid on it, holder and
// dependants apart.
struct MonthlyFigures {
  Decimal holder_income, holder_security;
  std::set<std::string> dependants_with_security;
};

// Sums each table 12 row's twelve monthly income and security columns and credits the row to the
// holder when CPFDEPEN is blank or equals the declaration's CPF. Another CPF counts only with a
// positive security total, and the set keeps it once however many rows it has.
MonthlyFigures monthly_figures(const decl::Declaration& d, decl::RowSource& rows) {
  MonthlyFigures m;
  const std::string holder = d.cpf();
  rows.for_each_row(12, [&](const store::Table& t) {
    std::string person = text(t, "CPFDEPEN");
    Decimal income, security;
    for (int month = 1; month <= 12; ++month) {
      income += amount(t, "I2_1" + util::two_digits(month));
      security += amount(t, "I2_5" + util::two_digits(month));
    }
    if (person.empty() || person == holder) {
      m.holder_income += income;
      m.holder_security += security;
    } else if (security.sign() > 0) {
      m.dependants_with_security.insert(person);
    }
  });
  return m;
}

void bank_and_occupation(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  const auto& v = d.vars;
  const MonthlyFigures m = monthly_figures(d, rows);
  const bool refund = v.number("I13_38").sign() > 0, to_pay = v.number("I13_36").sign() > 0;
  const bool debit = yes(v, "DEBITAUT");
  const int account_kind = static_cast<int>(v.number("TIPOCONTA").to_int());
  // Positive security on the holder's rows needs NIT_TIT, graded danger; the nature "11" check
  // below asks for the same field as an error when the holder has income.
  if (m.holder_security.sign() > 0 && var_text(v, "NIT_TIT").empty())
    sink.add(83, " o nro do NIT/PIS/PASEP devido o INSS recolhido na P.Fisica.", kGradeDanger, 6, 0, 61, 1);
  // A refund with TIPOCONTA at zero means no account kind was chosen.
  if (refund && account_kind == 0)
    sink.add(kFreeText, " Falta marcar o tipo da conta no banco.", kGradeError, 6, 0, 61, 1);
  if (account_kind == kPix && to_pay)
    sink.add(kFreeText, u8" PIX é apenas para quem tem devolucao do imposto"_cp, kGradeError, 6, 0, 61, 1);
  // Bank data is needed for a refund, or for tax to pay with automatic debit, unless the account
  // is PIX.
  if (account_kind != kPix && (refund || (to_pay && debit))) {
    const std::string for_what = refund ? "a devolucao." : "o debito automatico.";
    // Bank and agency are reported one at a time, with the agency checked only once a bank is
    // filled, while the account is checked in every case.
    if (var_text(v, "BANCO").empty())
      sink.add(kFreeText, " Falta colocar o banco para " + for_what, kGradeError, 6, 0, 61, 1);
    else if (var_text(v, "AGENCIA").empty())
      sink.add(kFreeText, " Falta colocar a agencia do banco para " + for_what, kGradeError, 6, 0, 61, 1);
    if (var_text(v, "CONTACO").empty())
      sink.add(kFreeText, " Falta colocar a conta do banco para " + for_what, kGradeError, 6, 0, 61, 1);
  }
  const std::string nature = var_text(v, "CODAT"), occupation = var_text(v, "CDPRO");
  bool listed_occupation = false;
  // Every listed code is compared, and |= keeps true once any code matches.
  for (const char* o : kCashExpensesOccupations) listed_occupation |= occupation == o;
  const int self_employed_mode = static_cast<int>(v.number("CAL_AUTO").to_int());
  if (nature == "11" && var_text(v, "NIT_TIT").empty() && m.holder_income.sign() > 0)
    sink.add(83, " o nro do NIT/PIS/PASEP", kGradeError, 4, 0, 61, 1);
  if (nature == "11" && listed_occupation && m.holder_income.sign() > 0 &&
      (self_employed_mode == 2 || self_employed_mode == 4))
    sink.add(kFreeText, "Na profissao indicada nao pode usar o modo 2 ou 4 na Pessoa Fisica", kGradeError, 2, 0, 21, 1);
  // Applies to any nature, with or without income.
  if (listed_occupation && var_text(v, "REGPROF").empty())
    sink.add(83, " o registro profissional", kGradeDanger, 6, 0, 61, 1);
}

// Counts the people of table 3 first, so each payment's person number can be tested against that
// count.
void payments(decl::RowSource& rows, Sink& sink, CheckResult& result) {
  int people = 0;
  rows.for_each_row(3, [&](const store::Table&) { ++people; });
  Decimal medical, health_plans;
  rows.for_each_row(6, [&](const store::Table& t) {
    const std::uint32_t rec = t.recno();
    const int code = whole(t, "I6_3"), person = whole(t, "I6_6");
    const std::string document = text(t, "I6_2"), code_text = " cod. " + std::to_string(code);
    const Decimal paid = amount(t, "I6_4"), non_deductible = amount(t, "I6_5");
    if (text(t, "I6_1").empty()) sink.add(18, "", kGradeError, 4, rec, 43, 1);
    // These codes may have a blank document; every other code, 0 included, needs one.
    if (document.empty() && !one_of(code, {2, 15, 16, 17, 18, 19, 20, 22})) sink.add(19, "", kGradeError, 4, rec, 43, 4);
    // Both groups are checked on the document's length alone: 18 characters here, 14 in the next
    // test.
    if (one_of(code, {1, 21, 26, 36, 37, 38, 40, 43, 98}) && document.size() != 18)
      sink.add(61, code_text, kGradeError, 4, rec, 43, 4);
    if ((one_of(code, {30, 31, 33, 34, 50, 66, 76, 80, 81, 94}) || (code >= 9 && code <= 14)) && document.size() != 14)
      sink.add(62, code_text, kGradeError, 4, rec, 43, 4);
    // A code 50 row still gets the checks above, then goes to the caller for removal, and no later
    // check or total sees it.
    if (code == 50) {
      result.removed_payments.push_back(rec);
      return;
    }
    if (code == 0) sink.add(31, "", kGradeError, 4, rec, 43, 2);
    if (paid.is_zero() && non_deductible.is_zero()) sink.add(27, code_text, kGradeError, 4, rec, 43, 5);
    // Codes 30 to 34 need a person other than 0, and one within the count; other codes may use 0
    // for the holder but not a number above the count.
    if (code >= 30 && code <= 34) {
      if (person == 0) sink.add(35, "", kGradeError, 4, rec, 43, 3);
      else if (person > people) sink.add(48, "", kGradeError, 4, rec, 43, 3);
    } else if (person > people) {
      sink.add(47, "", kGradeError, 4, rec, 43, 3);
    }
    // Codes above 38 may belong only to the holder.
    if (code > 38 && person > 0) sink.add(77, "", kGradeError, 4, rec, 43, 3);
    if (code == 80) {
      sink.add(80, "", kGradeFromList);
      sink.add(kFreeText, "O estado de SP exige a declaracao de ITCMD, mesmo sendo isento", kGradeFromList);
      if (paid >= Decimal(30000)) sink.add(86, "", kGradeFromList);
    }
    if (code == 81) sink.add(80, "", kGradeFromList);
    if (code == 99 && text(t, "I6_9").empty())
      sink.add(kFreeText, "O Codigo 99 exige na coluna observacao a descricao da despesa", kGradeError, 4, rec, 43, 7);
    // Example: paid 1000 with 200 non-deductible adds 800; code 26 goes into both totals.
    if (code >= 9 && code <= 26) medical += paid - non_deductible;
    if (code == 26) health_plans += paid - non_deductible;
  });
  // Both thresholds are tested on the year's totals, after the last row.
  if (medical > Decimal(40000)) sink.add(49, "", kGradeFromList);
  if (health_plans > Decimal(30000) || medical > Decimal(30000)) sink.add(52, "", kGradeFromList);
}

}  // namespace

// Runs the four checks in this order on one sink, so messages come grouped by check; only payments
// writes into result.
void check_payments(const decl::Declaration& d, decl::RowSource& rows, Sink& sink, CheckResult& result) {
  debts(rows, sink);
  keeping_assets(d.vars, rows, sink);
  bank_and_occupation(d, rows, sink);
  payments(rows, sink, result);
}

}  // namespace tax::check
