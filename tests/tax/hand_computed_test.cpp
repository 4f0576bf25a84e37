// Every hand-computed declaration runs through the library (read from the folder's tables)
// and through the batch command as a separate process; both must give the same lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "declaration/read_only_load.h"
#include "tax/annual.h"
#include "program_run.h"
#include "tax_cases.h"
#include "util/csv.h"

namespace {

using tax_test::TaxCase;

using tax_test::ProgramRun;
using tax_test::run_program;

// The folder is built once for the suite from every hand-computed case and shared by all tests;
// each test only reads it.
class HandComputed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<tax_test::DataFolder>();
    for (const TaxCase& c : tax_test::hand_computed_cases()) folder_->add(c.taxpayer);
  }
  static void TearDownTestSuite() { folder_.reset(); }
  static std::unique_ptr<tax_test::DataFolder> folder_;
};
std::unique_ptr<tax_test::DataFolder> HandComputed::folder_;

TEST_F(HandComputed, LibraryGivesTheHandComputedLines) {
  decl::SharedTableRows tables(folder_->path(), "23");
  for (const TaxCase& c : tax_test::hand_computed_cases()) {
    SCOPED_TRACE(c.what);
    decl::Declaration d;
    ASSERT_TRUE(decl::read_only_load(d, tables, c.taxpayer.cpf));
    // The batch runs below get the same date through --today, so both paths compute for the same
    // day.
    tax::whole_computation(d, tables, {"20230401"});
    // Values are compared as text with two decimals, the form the cases store.
    for (const auto& [name, value] : c.expected) EXPECT_EQ(d.vars.number(name).fixed(2), value) << name;
    if (!c.model.empty()) {
      EXPECT_EQ(d.vars.text("USAPADRAO"), c.model);
    }
  }
}

TEST_F(HandComputed, BatchCsvGivesTheSameLines) {
  // The batch reads the same folder as a separate process; a non-zero status prints its output.
  ProgramRun r = run_program("--recompute=" + folder_->path() + " --today=20230401");
  ASSERT_EQ(r.status, 0) << r.out;
  util::CsvResult csv = util::parse_csv(r.out);
  ASSERT_TRUE(csv.ok) << csv.error;
  ASSERT_GE(csv.records.size(), 2u);
  const std::vector<std::string>& header = csv.records[0].fields;
  auto column = [&](const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
    return -1;
  };
  std::map<std::string, const std::vector<std::string>*> by_cpf;
  // Records are keyed by their first column, the CPF, and the header row is skipped. A repeated
  // CPF keeps its last record and makes the count check below fail.
  for (std::size_t i = 1; i < csv.records.size(); ++i) by_cpf[csv.records[i].fields.at(0)] = &csv.records[i].fields;
  auto cases = tax_test::hand_computed_cases();
  EXPECT_EQ(by_cpf.size(), cases.size());
  for (const TaxCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(by_cpf.count(c.taxpayer.cpf));
    const auto& fields = *by_cpf[c.taxpayer.cpf];
    EXPECT_EQ(fields.at(1), c.taxpayer.name);
    if (!c.model.empty()) {
      EXPECT_EQ(fields.at(2), c.model == "S" ? "simplificado" : "completo");
    }
    for (const auto& [name, value] : c.expected) {
      // The CSV prints the quota count without decimals, so an expected "8.00" is compared as "8".
      std::string printed = name == "QTD_QUOTA" ? value.substr(0, value.find('.')) : value;
      int col = column(name);
      if (col < 0) continue;  // a working total the record does not print
      EXPECT_EQ(fields.at(static_cast<std::size_t>(col)), printed) << name;
    }
  }
}

TEST_F(HandComputed, BatchJsonForOneTaxpayer) {
  // The JSON output is filtered to one CPF and must hold exactly one object.
  const TaxCase c = tax_test::hand_computed_cases().at(5);  // simplified at its limit
  ProgramRun r = run_program("--recompute=" + folder_->path() + " --cpf=" + c.taxpayer.cpf + " --json");
  ASSERT_EQ(r.status, 0) << r.out;
  nlohmann::json all = nlohmann::json::parse(r.out);
  ASSERT_EQ(all.size(), 1u);
  const nlohmann::json& j = all[0];
  EXPECT_EQ(j["CPF"], c.taxpayer.cpf);
  EXPECT_EQ(j["MODELO"], "simplificado");
  EXPECT_EQ(j["QTD_QUOTA"], 8);
  // Comparing dumped text checks how the number is printed, not only its value.
  EXPECT_EQ(j["VALOR_QUOTA"].dump(), "57.52");
  EXPECT_EQ(j["DESPADRAO"].dump(), "16754.34");
  EXPECT_EQ(j["I13_21"].dump(), "12460.23");
  EXPECT_EQ(j["IMPPGRE"].dump(), "460.23");
}

TEST_F(HandComputed, UnknownCpfIsReportedWithoutOutput) {
  ProgramRun r = run_program("--recompute=" + folder_->path() + " --cpf=99999999999");
  // An unknown CPF gives status 2 and writes nothing to standard output.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

}  // namespace
