#pragma once
// The rows the computation reads, taken once from the declaration's row source into plain
// values: the people (dependants, alimony beneficiaries, heirs), the payments and the
// company-income rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "declaration/row_source.h"
#include "util/decimal.h"

namespace tax {

using util::Decimal;

struct Person {
  int number = 0;  // NRODEPEN
  int code = 0;    // CODIDEPEN: below 98 a dependant, 98/99 alimony beneficiary, 100 heir
  std::string cpf;
  std::string birth;  // "YYYYMMDD" or ""
};

struct Payment {
  std::uint32_t recno = 0;  // the row's record number in the table it came from
  int code = 0;             // I6_3
  int person = 0;           // I6_6: 0 the holder, else the person's number
  Decimal paid;             // I6_4
  Decimal non_deductible;   // I6_5
};

// One row of the income table: its keys and every money column by field name.
struct IncomeRow {
  std::string kind;         // I1_1
  Decimal contribution;     // I1_6: official social security
  bool holder = true;       // I1_11 "S" (a dependant's row: "N")
  std::string payer;        // I1_3: the source's CNPJ or CPF, punctuated
  std::string taxation;     // TIPOCR: "N" exclusive at source, otherwise annual adjustment
  std::vector<std::pair<std::string, Decimal>> amounts;  // "I1_4" -> value, ...

  Decimal operator[](std::string_view field) const;  // 0 for a column not read
};

std::vector<Person> read_people(decl::RowSource& rows);
std::vector<Payment> read_payments(decl::RowSource& rows);
std::vector<IncomeRow> read_income(decl::RowSource& rows);

// Dependants are the people with a code below 98.
bool is_dependant(const Person& p);
bool is_alimony_beneficiary(const Person& p);

}  // namespace tax
