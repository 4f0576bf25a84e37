/*
 * Reads three tables of the row source into plain values, each in the order for_each_row visits
 * the rows: table 3 into people, table 6 into payments and table 2 into income rows. Numeric
 * fields pass through Decimal, whole numbers keep what to_int gives, and texts lose trailing
 * spaces only.
 */
#include "tax/declaration_rows.h"

#include "store/table.h"

namespace tax {
namespace {

Decimal number(const store::Table& t, const char* field) { return Decimal::from_field(t.get_decimal(field)); }

int whole(const store::Table& t, const char* field) { return static_cast<int>(number(t, field).to_int()); }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Any code below 98 counts, 0 included.
bool is_dependant(const Person& p) { return p.code < 98; }
bool is_alimony_beneficiary(const Person& p) { return p.code == 98 || p.code == 99; }

std::vector<Person> read_people(decl::RowSource& rows) {
  std::vector<Person> out;
  rows.for_each_row(3, [&](const store::Table& t) {
    out.push_back({whole(t, "NRODEPEN"), whole(t, "CODIDEPEN"), trimmed(t.get_text("CPFDEPEN")),
                   t.get_date("DATADEPEN")});
  });
  return out;
}

std::vector<Payment> read_payments(decl::RowSource& rows) {
  std::vector<Payment> out;
  rows.for_each_row(6, [&](const store::Table& t) {
    out.push_back({t.recno(), whole(t, "I6_3"), whole(t, "I6_6"), number(t, "I6_4"), number(t, "I6_5")});
  });
  return out;
}

// Linear search over the columns read; the first match wins, and an unknown name gives a default
// Decimal.
Decimal IncomeRow::operator[](std::string_view field) const {
  for (const auto& [name, value] : amounts)
    if (name == field) return value;
  return {};
}

std::vector<IncomeRow> read_income(decl::RowSource& rows) {
  std::vector<IncomeRow> out;
  rows.for_each_row(2, [&](const store::Table& t) {
    IncomeRow row;
    row.kind = trimmed(t.get_text("I1_1"));
    row.contribution = number(t, "I1_6");
    // Only an exact "N" marks a dependant's row, so a blank counts as the holder.
    row.holder = t.get_text("I1_11") != "N";
    row.payer = trimmed(t.get_text("I1_3"));
    row.taxation = trimmed(t.get_text("TIPOCR"));
    // Keeps numeric fields named "I1_" plus one or two characters, such as "I1_4" or "I1_10";
    // "I1_100" is left out, and I1_6 is kept here besides contribution.
    for (const auto& field : t.fields())
      if (field.type == 'N' && field.name.rfind("I1_", 0) == 0 && field.name.size() <= 5)
        row.amounts.emplace_back(field.name, Decimal::from_field(t.get_decimal(field.name)));
    out.push_back(std::move(row));
  });
  return out;
}

}  // namespace tax
