// The checks of the people of the declaration (screen 4, sub-screen 41): dependants,
// alimony beneficiaries and heirs.
#include <algorithm>

#include "tax/check_rows.h"
#include "tax/constants.h"
#include "tax/progressive_tax.h"

namespace tax::check {
namespace {

// Takes the year from a YYYYMMDD text. Any other length gives 0, which the holder check below
// treats as unknown.
int year_of(const std::string& dtos) { return dtos.size() == 8 ? std::stoi(dtos.substr(0, 4)) : 0; }

}  // namespace

void check_dependants(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  const auto& v = d.vars;
  const std::string spouse_cpf = digits(var_text(v, "CPFCONJU"));
  const int holder_birth = year_of(v.date("NASCIMENTO"));
  Decimal dependants_income;
  rows.for_each_row(2, [&](const store::Table& t) {
    std::string kind = text(t, "I1_1");
    // Sums I1_4 of kind-D rows, and of kind-J rows only when I1_11 is "N". This single total is
    // compared with parents_limit for every code-31 row.
    if ((kind == "J" || kind == "D") && (kind == "D" || text(t, "I1_11") == "N")) dependants_income += amount(t, "I1_4");
  });
  // Dependants with social security paid on their monthly income (their monthly records).
  std::vector<std::string> paying_security;
  rows.for_each_row(12, [&](const store::Table& t) {
    const std::string person = digits(text(t, "CPFDEPEN"));
    // Rows with no CPF, or with the holder's own CPF, are skipped.
    if (person.empty() || person == d.cpf()) return;
    for (int month = 1; month <= 12; ++month) {
      // Builds the two-digit month suffix: month 3 gives "03" and month 11 gives "11".
      std::string m = std::string(1, char('0' + month / 10)) + char('0' + month % 10);
      if (amount(t, "I2_5" + m).sign() > 0) {
        // The first positive month is enough, and the scan of that record stops there. A CPF found
        // in several records is pushed again, which std::find below tolerates.
        paying_security.push_back(person);
        return;
      }
    }
  });
  const Decimal parents_limit = Decimal::from_field("22847.76");
  rows.for_each_row(3, [&](const store::Table& t) {
    const std::uint32_t rec = t.recno();
    const int code = whole(t, "CODIDEPEN");
    const std::string name = text(t, "NOMEDEPEN"), cpf = digits(text(t, "CPFDEPEN")), birth = t.get_date("DATADEPEN");
    // Heirs (100) need no birth date. Only codes below 98 get the dependant checks.
    const bool heir = code == 100, alimony = code == 98 || code == 99, dependant = code < 98;
    if (dependant && is_departure(v) && text(t, "SAIUJUNT").empty())
      sink.add(kFreeText, "Falta marcar se " + name.substr(0, 24) + " saiu com o titular", kGradeError, 4, rec, 41, 7);
    if (code == 11 && !spouse_cpf.empty() && !cpf.empty() && cpf != spouse_cpf) sink.add(92, "", kGradeError, 4, rec, 41, 5);
    if (alimony) {
      std::string whose = text(t, "TIT_DEPE");
      if (whose.empty()) sink.add(83, " se alimentando do Titular ou dependente", kGradeError, 4, rec, 41, 5);
      else if (whose != "T" && text(t, "CPFRESPON").empty())
        sink.add(83, " o cpf do alimentando reponsavel", kGradeError, 4, rec, 41, 5);
    }
    if (dependant && text(t, "MORAJUNT").empty())
      sink.add(83, " se o dependente mora junto com titular", kGradeError, 4, rec, 41, 5);
    if (name.empty()) sink.add(15, "", kGradeError, 4, rec, 41, 2);
    if (code == 0) sink.add(16, "", kGradeError, 4, rec, 41, 3);
    if (birth.empty() && !heir) sink.add(17, "", kGradeError, 4, rec, 41, 4);
    if (dependant && !birth.empty()) {
      // Age counts only years before kBaseYear, ignoring month and day. A birth 21 years earlier
      // gives 21, which flags codes 22 and 25 and not 21 or 24.
      const int age = kBaseYear - year_of(birth);
      if (age <= 21 && (code == 22 || code == 25)) sink.add(55, "", kGradeError, 4, rec, 41, 3);
      if (age >= 22 && age <= 25 && (code == 21 || code == 24)) sink.add(57, "", kGradeError, 4, rec, 41, 3);
      if ((age > 21 && code == 41) || (age > 25 && (code == 22 || code == 25)))
        sink.add(56, "", kGradeError, 4, rec, 41, 3);
      // Flags a code-31 dependant born less than ten years before the holder. A holder born in
      // 1960 with a parent born in 1955 gives 1955 > 1950, so the warning is added.
      if (code == 31 && holder_birth != 0 && year_of(birth) > holder_birth - 10)
        sink.add(85, "", kGradeError, 4, rec, 41, 4);
    }
    if (dependant && cpf.empty()) sink.add(46, " qualquer idade", kGradeError, 4, rec, 41, 5);
    // The NIT is required only for a dependant whose CPF appears among those with positive I2_5
    // months.
    if (dependant && !cpf.empty() && text(t, "NITDEPEN").empty() &&
        std::find(paying_security.begin(), paying_security.end(), cpf) != paying_security.end())
      sink.add(83, " o NIT/PIS/PASEP do dependente " + text(t, "CPFDEPEN"), kGradeError, 4, rec, 41, 6);
    // The same total is tested for each code-31 row, so every such row repeats the warning.
    if (code == 31 && dependants_income > parents_limit)
      sink.add(kFreeText, "O valor maximo permitido para pais e avos como dependente e de R$" + parents_limit.format_br(2),
               kGradeError, 4, rec, 41, 1);
  });
}

}  // namespace tax::check
