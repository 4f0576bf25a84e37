#pragma once
// Declarations built in a real data folder: the 21 declaration tables created with their
// indexes by the catalogue, and a taxpayer written as the screens would leave it (register
// entry, main record, people, payments, income rows).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"
#include "store/catalog.h"
#include "store/table.h"

namespace tax_test {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct PersonRow {
  int number;
  int code;
  std::string cpf;
  std::string birth = "";
};

struct PaymentRow {
  int code;
  int person;
  std::string paid;
  std::string non_deductible = "0";
};

struct IncomeRowDesc {
  std::string kind;
  std::string contribution;
};

struct Taxpayer {
  std::string cpf;
  std::string name;
  Fields main;      // table 01
  Fields reg = {};  // table 09 (besides CPF and name)
  std::vector<PersonRow> people = {};
  std::vector<PaymentRow> payments = {};
  std::vector<IncomeRowDesc> income = {};
};

// Writes one value into a field by the field's type (numbers as decimal text, dates as
// "YYYYMMDD", logicals as "T"/"F").
inline void put(store::Table& t, const std::string& name, const std::string& value) {
  int f = t.field_index(name);
  if (f < 0) throw std::runtime_error("no field " + name);
  switch (t.fields()[static_cast<std::size_t>(f)].type) {
    case 'N': t.put_decimal(f, value); break;
    case 'D': t.put_date(f, value); break;
    case 'L': t.put_logical(f, value == "T"); break;
    default: t.put_text(f, value);
  }
}

class DataFolder {
 public:
  DataFolder() : path_(test_support::make_scratch_folder("rendax_tax_")) {
    auto& s = store::catalog_settings();
    s.data_folder = s.base_folder = s.work_folder = path_;
    for (int n = 1; n <= 21; ++n)
      if (!store::ABERTURA(n)) throw std::runtime_error("cannot create table " + std::to_string(n));
  }
  ~DataFolder() {
    store::close_all_slots();
    test_support::remove_scratch_folder(path_);
  }
  const std::string& path() const { return path_; }
  // Closes the tables, so that another process may hold them exclusively.
  void release() { store::close_all_slots(); }

  // Appends one row of a declaration table (or of a work copy, by slot).
  void add_row(int slot, const std::string& cpf, const Fields& fields, bool deleted = false) {
    store::Table& t = store::area(slot);
    if (!t.append()) throw std::runtime_error("cannot append");
    put(t, "CPF", cpf);
    for (const auto& [name, value] : fields) put(t, name, value);
    if (deleted) t.delete_record();
    t.commit();
    t.unlock_all();
  }

  void add(const Taxpayer& p) {
    // A value goes to the main record, or to the register entry when only that one has it.
    // The monthly self-employed grid's fields (I2_) go to the holder's monthly record.
    Fields reg = p.reg, main, monthly;
    reg.emplace_back("NOMECONTR", p.name);
    for (const auto& field : p.main)
      (field.first.rfind("I2_", 0) == 0               ? monthly
       : store::area(1).field_index(field.first) >= 0 ? main
                                                      : reg)
          .push_back(field);
    add_row(9, p.cpf, reg);
    add_row(1, p.cpf, main);
    add_row(12, p.cpf, monthly);
    for (const PersonRow& r : p.people)
      add_row(3, p.cpf, {{"NRODEPEN", std::to_string(r.number)}, {"CODIDEPEN", std::to_string(r.code)},
                         {"CPFDEPEN", r.cpf}, {"DATADEPEN", r.birth}});
    for (const PaymentRow& r : p.payments)
      add_row(6, p.cpf, {{"I6_3", std::to_string(r.code)}, {"I6_6", std::to_string(r.person)},
                         {"I6_4", r.paid}, {"I6_5", r.non_deductible}});
    for (const IncomeRowDesc& r : p.income) add_row(2, p.cpf, {{"I1_1", r.kind}, {"I1_6", r.contribution}});
  }

 private:
  std::string path_;
};

}  // namespace tax_test
