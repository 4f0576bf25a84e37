#pragma once
// Declarations read without a screen, for the batch commands: the folder's shared tables
// are opened read-only and a taxpayer's rows are found through the CPF index (seeks, never
// a scan), so nothing of the office's data changes and nobody else is kept waiting.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "declaration/declaration.h"
#include "declaration/row_source.h"

namespace store {
class Table;
}

namespace decl {

class SharedTableRows : public RowSource {
 public:
  // The declaration tables of `folder` for the filing year `year` ("23"). Tables open on
  // first use and stay open; a missing table has no rows.
  SharedTableRows(std::string folder, std::string year);
  ~SharedTableRows() override;

  // The taxpayer whose rows `for_each_row` visits.
  void set_cpf(const std::string& cpf) { cpf_ = cpf; }
  const std::string& cpf() const { return cpf_; }

  void for_each_row(int table, const std::function<void(const store::Table&)>& visit) override;

  // Closes the tables (they open again on next use), so that this program may itself open
  // them exclusively, as saving does.
  void close() { tables_.clear(); }

  // Every CPF of the register (table 09), in CPF order, each once.
  std::vector<std::string> register_cpfs();

 private:
  store::Table* open(int table);
  std::vector<std::uint32_t> rows_of(store::Table& t);

  std::string folder_, year_, cpf_;
  std::map<int, std::unique_ptr<store::Table>> tables_;
};

// Fills the variables of `d` for the taxpayer `cpf`: every field of the register entry
// (table 09), then of the main record (table 01), whose values override the register's for
// the same names, then of the first monthly record (table 12). The other variables are
// blank. False when the register has no such CPF.
bool read_only_load(Declaration& d, SharedTableRows& tables, const std::string& cpf);

}  // namespace decl
