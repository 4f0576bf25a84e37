// The consistency check and the balance of receipts and expenses, on declarations written
// into a real data folder and read back as the batch commands read them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "declaration/read_only_load.h"
#include "tax/annual.h"
#include "tax/balance.h"
#include "tax/balance_details.h"
#include "tax/checks.h"
#include "tax/error_list.h"
#include "tax/pending_list.h"
#include "program_run.h"
#include "tax_fixture.h"
#include "util/codepage.h"
#include "util/csv.h"

namespace {

using tax_test::Fields;
using tax_test::Taxpayer;
using util::Decimal;

constexpr const char* kToday = "20230401";  // before the end of the direct donations
constexpr const char* kLater = "20230601";

// Registration data that gives no warning: address, voter title, municipality code, last
// receipt, in Brazil, a bank for the refund or the debit, other expenses for the balance.
Fields complete_registration(Fields extra) {
  Fields f{{"ENDERECO", "RUA DAS FLORES"}, {"CEP", "01001-000"},   {"MUNICIPIO", "SAO PAULO"}, {"UF", "SP"},
           {"CODMUNI", "7107"},            {"TITULO", "123456789012"}, {"RECIBOANT", "123456789012"},
           {"EBRASIL", "S"},               {"EXTERIOR", "N"},         {"BANCO", "001"},          {"AGENCIA", "1234"},
           {"CONTACO", "12345-6"},         {"TIPOCONTA", "1"},        {"DEBITAUT", "N"},         {"OUTRDES", "12000"}};
  f.insert(f.end(), extra.begin(), extra.end());
  return f;
}

const std::string kCnpj = "11.222.333/0001-81";

struct Declared {
  Taxpayer taxpayer;
  std::vector<std::pair<int, Fields>> rows;  // table, fields
  // The taxpayer as written: a declaration with income rows of its own does not also get
  // the rows the fixture makes from the income totals.
  Taxpayer written() const {
    Taxpayer t = taxpayer;
    for (const auto& row : rows)
      if (row.first == 2) t.rows_from_totals = false;
    return t;
  }
};

// A simplified declaration with one well-filled company and nothing to remark.
Declared clean() {
  return {{"20000000001", "CLIENTE EM ORDEM", complete_registration({{"USAPADRAO", "S"}, {"I13_01", "50000.00"}})},
          {{2, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA BOA LTDA"}, {"I1_3", kCnpj}, {"I1_4", "50000.00"}}}}};
}

class Checks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = std::make_unique<tax_test::DataFolder>(); }
  static void TearDownTestSuite() { folder_.reset(); }

  // Writes the declaration, reads it back read-only, computes it and checks it.
  tax::CheckResult check(const Declared& c, const std::string& today = kToday) {
    folder_->add(c.written());
    for (const auto& [table, fields] : c.rows) folder_->add_row(table, c.taxpayer.cpf, fields);
    decl::SharedTableRows tables(folder_->path(), "23");
    d_ = decl::Declaration();
    EXPECT_TRUE(decl::read_only_load(d_, tables, c.taxpayer.cpf));
    tax::whole_computation(d_, tables, {today});
    return tax::check_declaration(d_, tables, {today, nullptr});
  }

  static std::unique_ptr<tax_test::DataFolder> folder_;
  decl::Declaration d_;
};
std::unique_ptr<tax_test::DataFolder> Checks::folder_;

tax::ErrorList shipped_list() {
  std::string problem;
  auto list = tax::ErrorList::from_csv_file(std::string(RENDAX_SOURCE_DATA_DIR) + "/LISERRO.csv", &problem);
  EXPECT_TRUE(list) << problem;
  return list ? *list : tax::ErrorList();
}

std::string codes_of(const std::vector<tax::Warning>& warnings) {
  std::string out;
  for (const auto& w : warnings) out += (out.empty() ? "" : " ") + std::to_string(w.code);
  return out;
}

TEST_F(Checks, CleanDeclarationHasNoWarningAndIsReady) {
  tax::CheckResult r = check(clean());
  EXPECT_EQ(codes_of(r.warnings), "");
  EXPECT_TRUE(r.removed_payments.empty());
  tax::WarningCounts counts = tax::count_warnings(r.warnings, shipped_list());
  EXPECT_EQ(tax::check_result_message(counts, 2), std::vector<std::string>{u8"Declaração OK e pronta para transferir"_cp});
  EXPECT_TRUE(tax::check_result_message(counts, 3).empty());
}

// The direct-donation suggestion is a warning like the others: the declaration is not "OK".
TEST_F(Checks, DonationSuggestionAloneIsNotOk) {
  Declared c = clean();
  c.taxpayer.cpf = "20000000002";
  for (auto& [name, value] : c.taxpayer.main)
    if (name == "USAPADRAO") value = "N";
  tax::CheckResult r = check(c);
  ASSERT_EQ(codes_of(r.warnings), "99 99");
  EXPECT_EQ(r.warnings[0].suffix.rfind("Pode-se fazer doacao direta para o ECA ate R$ ", 0), 0u) << r.warnings[0].suffix;
  EXPECT_EQ(r.warnings[1].suffix.rfind("Pode-se fazer doacao direta para o Idoso ate R$ ", 0), 0u);
  EXPECT_EQ((std::array{r.warnings[0].screen, r.warnings[0].sub_screen, r.warnings[0].column}), (std::array{4, 44, 1}));
  tax::WarningCounts counts = tax::count_warnings(r.warnings, shipped_list());
  EXPECT_EQ(counts.total(), 2);
  EXPECT_NE(tax::check_result_message(counts, 2).front(), u8"Declaração OK e pronta para transferir"_cp);
  // After 31/05/2023 there is no suggestion any more.
  EXPECT_EQ(codes_of(check({{"20000000012", "DEPOIS DO PRAZO", c.taxpayer.main}, c.rows}, kLater).warnings), "");
}

TEST_F(Checks, CompanyWithNameAndCnpjButNoValueIsADanger) {
  Declared c = clean();
  c.taxpayer.cpf = "20000000003";
  c.rows.push_back({2, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA VAZIA"}, {"I1_3", kCnpj}}});
  tax::CheckResult r = check(c);
  ASSERT_EQ(codes_of(r.warnings), "26");
  const tax::Warning& w = r.warnings[0];
  EXPECT_EQ(w.suffix, " (Tit.) - EMPRESA VAZIA");
  EXPECT_EQ(w.grade, tax::kGradeDanger);
  EXPECT_EQ((std::array{w.screen, w.sub_screen, w.column}), (std::array{1, 11, 1}));
  store::Table& income = store::area(2);  // the record is the row's in the folder's table
  income.go_to(w.record);
  EXPECT_EQ(income.get_text("I1_2").substr(0, 13), "EMPRESA VAZIA");
  tax::ErrorList list = shipped_list();
  EXPECT_EQ(list.text_of(w), "Fonte pagadora com nome e sem nenhum valor (Tit.) - EMPRESA VAZIA");
  tax::WarningCounts counts = tax::count_warnings(r.warnings, list);
  EXPECT_EQ(counts.dangers, 1);
  EXPECT_EQ(tax::check_result_message(counts, 2).front(),
            u8"Atenção! Declaração com problemas embora passe no programa da"_cp);
}

TEST_F(Checks, PaymentWithCode50IsRemoved) {
  Declared c = clean();
  c.taxpayer.cpf = "20000000004";
  c.rows.push_back({6, {{"I6_1", "MARIA DOMESTICA"}, {"I6_2", "123.456.789-09"}, {"I6_3", "50"}, {"I6_4", "1200"}}});
  c.rows.push_back({6, {{"I6_1", "CLINICA"}, {"I6_2", kCnpj}, {"I6_3", "21"}, {"I6_4", "300"}}});
  tax::CheckResult r = check(c);
  EXPECT_EQ(codes_of(r.warnings), "");
  ASSERT_EQ(r.removed_payments.size(), 1u);
  // The code-50 row is the first payment row written in the folder.
  store::Table& payments = store::area(6);
  payments.go_to(r.removed_payments[0]);
  EXPECT_EQ(payments.get_number("I6_3"), 50);
  EXPECT_EQ(payments.get_text("CPF"), c.taxpayer.cpf);
}

// One declaration with many faults: the warnings, in the order of the check, with their
// grades as the shipped list gives them.
TEST_F(Checks, ManyFaultsAtOnce) {
  Declared c{{"20000000005",
              "CLIENTE COM PROBLEMAS",
              {{"USAPADRAO", "S"}, {"EBRASIL", "S"}, {"EXTERIOR", "N"}, {"DEBITAUT", "N"},
               {"TELCELU", "999998888"}}},
             {// The holder's employer, in order.
              {2, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA BOA LTDA"}, {"I1_3", kCnpj}, {"I1_4", "30000.00"}}},
              // A company row: 0.01 as income, no name: 83 and 81; the CNPJ is there.
              // (its tax withheld is above the income: 14; a negative profit share makes
              // exempt line 05 negative: 2; a donation or inheritance of 40,000.00: 79, 87)
              {2, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_3", kCnpj}, {"I1_4", "0.01"}, {"I1_5", "5"},
                   {"I1_15", "-10"}, {"I1_23", "40000"}}},
              // A dependant with nothing but its code 0: 83 (lives with), 15, 16, 17, 46.
              {3, {{"NRODEPEN", "1"}}},
              // A son of 23 with the code of up to 21: 57.
              {3, {{"NRODEPEN", "2"}, {"NOMEDEPEN", "FILHO"}, {"CODIDEPEN", "21"}, {"DATADEPEN", "19990101"},
                   {"CPFDEPEN", "12345678909"}, {"MORAJUNT", "S"}}},
              // A payment without name, document or code and no value: 18, 19, 31, 27.
              {6, {{"I6_6", "0"}}},
              // Code 99 without description and a person beyond the list: 47, 77, 99.
              {6, {{"I6_1", "OUTRO"}, {"I6_2", kCnpj}, {"I6_3", "99"}, {"I6_4", "10"}, {"I6_6", "7"}}},
              // A debt without code whose balance fell with nothing paid: 83, 83; its previous
              // balance differs from last year's: 41.
              {5, {{"I8_1", "1"}, {"I8_3", "1000"}, {"I8_4", "500"}}},
              // A car without RENAVAM: 99; its previous value differs from last year's: 40.
              {4, {{"I7_0", "1"}, {"GRPO", "02"}, {"CODB", "01"}, {"I7_2", "CARRO"}, {"I7_3", "30000"},
                   {"I7_4", "30000"}}}}};
  tax::CheckResult r = check(c, kLater);
  struct Expected {
    int code;
    int grade;
    std::string suffix;
  };
  const std::vector<Expected> expected{
      {2, 1, ""},
      {83, 1, " (Tit.) o Rend. Tributado - "},
      {81, 2, " Pagadora Pessoa Juridica  (Tit.)"},
      {81, 2, " ou nome do doador/Espolio (Tit.)"},
      {14, 1, " (Tit.)"},
      {83, 1, " se o dependente mora junto com titular"},
      {15, 1, ""},
      {16, 1, ""},
      {17, 1, ""},
      {46, 1, " qualquer idade"},
      {57, 1, ""},
      {99, 2, "Obrigatorio colocar o nro do RENAVAM!"},
      {83, 1, " codigo da divida no Item 1"},
      {83, 1, " a divida total paga no ano - Item 1"},
      {24, 3, ""},
      {18, 1, ""},
      {19, 1, ""},
      {31, 1, ""},
      {27, 1, " cod. 0"},
      {47, 1, ""},
      {77, 1, ""},
      {99, 1, "O Codigo 99 exige na coluna observacao a descricao da despesa"},
      {79, 3, ""},
      {87, 3, ""},
      {40, 2, ""},
      {41, 2, ""},
      {21, 1, ""},
      {8, 1, ""},
      {34, 1, ""},
      {54, 1, " 2022"},
      {99, 1, "Falta colocar o DDD do celular"},
  };
  tax::ErrorList list = shipped_list();
  ASSERT_EQ(r.warnings.size(), expected.size()) << codes_of(r.warnings);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.warnings[i].code, expected[i].code);
    EXPECT_EQ(list.grade_of(r.warnings[i]), expected[i].grade);
    EXPECT_EQ(r.warnings[i].suffix, expected[i].suffix);
    // Every numbered warning has its description in the shipped list.
    if (r.warnings[i].code != tax::kFreeText) {
      EXPECT_NE(list.find(r.warnings[i].code), nullptr);
    }
  }
  tax::WarningCounts counts = tax::count_warnings(r.warnings, list);
  EXPECT_EQ(tax::check_result_message(counts, 2).front(), u8"Atenção! O programa localizou erros que devem "_cp);
}

using tax_test::ProgramRun;
using tax_test::run_program;

// The batch command over a folder of three taxpayers: one in order, one with an empty
// company, one with a payment without its code.
TEST(CheckCommand, ListsThePendingItemsOfAFolder) {
  tax_test::DataFolder folder;
  Declared in_order = clean();
  Declared empty_company = clean();
  empty_company.taxpayer = {"30000000002", "EMPRESA SEM VALOR", empty_company.taxpayer.main};
  empty_company.rows.push_back({2, {{"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA VAZIA"}, {"I1_3", kCnpj}}});
  Declared no_code = clean();
  no_code.taxpayer = {"30000000003", "PAGAMENTO SEM CODIGO", no_code.taxpayer.main};
  no_code.rows.push_back({6, {{"I6_1", "DENTISTA"}, {"I6_2", "123.456.789-09"}, {"I6_4", "500"}}});
  for (const Declared* c : {&in_order, &empty_company, &no_code}) {
    folder.add(c->written());
    for (const auto& [table, fields] : c->rows) folder.add_row(table, c->taxpayer.cpf, fields);
  }
  folder.release();
  const std::string err_file = folder.path() + "/stderr.txt";

  ProgramRun r = run_program("--check=" + folder.path() + " --today=" + kLater, err_file);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  util::CsvResult csv = util::parse_csv(r.out);
  ASSERT_TRUE(csv.ok) << csv.error;
  ASSERT_EQ(csv.records.size(), 3u) << r.out;
  EXPECT_EQ(csv.records[0].fields, (std::vector<std::string>{"CPF", "NOMECONTR", "CODIGO", "GRAU", "TEXTO", "LOCAL"}));
  const auto& company = csv.records[1].fields;
  EXPECT_EQ(company.at(0), "30000000002");
  EXPECT_EQ(company.at(1), "EMPRESA SEM VALOR");
  EXPECT_EQ(company.at(2), "26");
  EXPECT_EQ(company.at(3), "perigo");
  EXPECT_EQ(company.at(4), "Fonte pagadora com nome e sem nenhum valor (Tit.) - EMPRESA VAZIA");
  EXPECT_EQ(company.at(5).rfind("tela 1/11 registro ", 0), 0u) << company.at(5);
  const auto& payment = csv.records[2].fields;
  EXPECT_EQ(payment.at(0), "30000000003");
  EXPECT_EQ(payment.at(2), "31");
  EXPECT_EQ(payment.at(3), "erro");
  EXPECT_EQ(payment.at(4), "Pagamento sem o código");
  EXPECT_NE(r.err.find("3 de 3 declaracoes conferidas, 2 pendencias"), std::string::npos) << r.err;

  ProgramRun one = run_program("--check=" + folder.path() + " --cpf=30000000002 --json --today=" + kLater, err_file);
  ASSERT_EQ(one.status, 0) << one.err;
  nlohmann::json all = nlohmann::json::parse(one.out);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["CODIGO"], 26);
  EXPECT_EQ(all[0]["GRAU"], "perigo");
  EXPECT_EQ(all[0]["TELA"], 1);
  EXPECT_EQ(all[0]["SUBTELA"], 11);
  EXPECT_EQ(all[0]["COLUNA"], 1);

  EXPECT_EQ(run_program("--check=" + folder.path() + " --cpf=99999999999", err_file).status, 2);
  EXPECT_EQ(run_program("--check=" + folder.path() + "/none", err_file).status, 2);
}

// The balance: receipts against expenses, its percentage and the alert colour.
TEST(Balance, ReceiptsExpensesAndAlert) {
  struct Case {
    const char* what;
    Fields values;
    const char* receipts;
    const char* expenses;
    const char* balance;
    const char* indgas;
    bool alert;
  };
  const std::vector<Case> cases{
      // 10 % left with the alert at 20 %: alert colour.
      {"ten percent under an alert of twenty",
       {{"INDALERTA", "20"}, {"I13_08", "100000"}, {"USAPADRAO", "N"}, {"OUTRDES", "90000"}},
       "100000.00", "90000.00", "10000.00", "10.00", true},
      {"ten percent over an alert of five",
       {{"INDALERTA", "5"}, {"I13_08", "100000"}, {"USAPADRAO", "N"}, {"OUTRDES", "90000"}},
       "100000.00", "90000.00", "10000.00", "10.00", false},
      // Deferred gain added unless SOMAG is "N"; simplified with SO_SIMPLES "S": the discount.
      {"simplified discount and a deferred gain",
       {{"INDALERTA", "10"}, {"I13_08", "50000"}, {"USAPADRAO", "S"}, {"SO_SIMPLES", "S"}, {"DESPADRAO", "10000"},
        {"DESPDECLA", "99999"}, {"VALFUTUR", "5000"}, {"I13_35", "2000"}},
       "55000.00", "12000.00", "43000.00", "78.18", false},
      {"deferred gain left out, loans and the fall of the assets",
       {{"I13_08", "10000"}, {"USAPADRAO", "N"}, {"SOMAG", "N"}, {"VALFUTUR", "5000"}, {"EMPREST", "1000"},
        {"I10_2", "2000"}, {"I10_1", "20000"}, {"DESPDECLA", "1000"}, {"I13_09", "500"}, {"I13_12", "300"}},
       "13000.00", "21800.00", "-8800.00", "-67.69", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    decl::Variables v;
    for (const auto& [name, value] : c.values) {
      if (v.type_of(name) == decl::VarType::Number) v.set_number(name, Decimal::from_field(value));
      else v.set_text(name, value);
    }
    tax::VE_SALDO(v);
    EXPECT_EQ(v.number("RECEITA").fixed(2), c.receipts);
    EXPECT_EQ(v.number("DESPESA").fixed(2), c.expenses);
    EXPECT_EQ(v.number("SALDO").fixed(2), c.balance);
    EXPECT_EQ(v.number("INDGAS").fixed(2), c.indgas);
    EXPECT_EQ(tax::balance_alert(v), c.alert);
  }
}

// A rural property half owned without the other owners, and a sale in instalments with a
// month received without its day.
TEST_F(Checks, RuralPropertyAndInstalmentSale) {
  Declared c = clean();
  c.taxpayer.cpf = "20000000007";
  c.taxpayer.main.push_back({"TEMRURAL", "S"});
  c.rows.push_back({16, {{"ATV_BRASIL", "S"}, {"I2R_00", "1"}, {"I2R_01", "SITIO BOA VISTA"}, {"I2R_04", "50"}}});
  c.rows.push_back({7, {{"BEM_NRO", "1"}, {"TIPO_BEM", "2"}, {"VEN_PRAZO", "S"}, {"REC_MES03", "1000"}}});
  tax::CheckResult r = check(c, kLater);
  std::vector<std::pair<int, std::string>> got;
  for (const auto& w : r.warnings) got.emplace_back(w.code, w.suffix);
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                     {83, " o valor da venda no GCAP 1"},
                     {99, "No GCAP 1 falta o dia de recebimento no(s) mes(es) 03"},
                     {66, ""},
                     {68, ""},
                     {70, ""},
                     {71, ""},
                     {72, ""},
                     {99, "Necessario colocar pelo menos um cpf e nome do participante"},
                 }));
  EXPECT_EQ((std::array{r.warnings[2].screen, r.warnings[2].sub_screen, r.warnings[2].column}), (std::array{12, 121, 1}));
}

// The drill-down of the expenses (payments by code, net of the non-deductible part) and of
// the assets and debts of both years.
TEST_F(Checks, DrillDownsOfExpensesAndAssets) {
  Declared c = clean();
  c.taxpayer.cpf = "20000000006";
  for (auto& [name, value] : c.taxpayer.main)
    if (name == "USAPADRAO") value = "N";
  c.rows.push_back({6, {{"I6_1", "CLINICA"}, {"I6_2", kCnpj}, {"I6_3", "21"}, {"I6_4", "300"}, {"I6_5", "100"}}});
  c.rows.push_back({6, {{"I6_1", "HOSPITAL"}, {"I6_2", kCnpj}, {"I6_3", "21"}, {"I6_4", "50"}}});
  c.rows.push_back({6, {{"I6_1", "ESCOLA"}, {"I6_2", kCnpj}, {"I6_3", "1"}, {"I6_4", "1000"}}});
  c.rows.push_back({4, {{"I7_0", "1"}, {"I7_3", "1000"}, {"I7_4", "3000"}}});
  c.rows.push_back({5, {{"I8_1", "1"}, {"I8_3", "500"}, {"I8_4", "1500"}, {"I8_7", "200"}}});
  check(c);
  decl::SharedTableRows tables(folder_->path(), "23");
  tables.set_cpf(c.taxpayer.cpf);
  auto names = [](int code) { return code == 21 ? std::string("Hospitais") : std::string(); };
  tax::BalanceDetail expenses = tax::balance_detail(9, d_.vars, tables, names);
  EXPECT_TRUE(expenses.with_shares);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& line : expenses.lines) got.emplace_back(line.label, line.value.fixed(2));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"01 Pagamento", "1000.00"}, {"21 Hospitais", "250.00"}}));

  tax::BalanceDetail assets = tax::balance_detail(7, d_.vars, tables);
  std::vector<std::string> values;
  for (const auto& line : assets.lines) values.push_back(line.value.fixed(2));
  // (3000 + 500) − (1000 + 1500) − 200 paid = 800.
  EXPECT_EQ(values, (std::vector<std::string>{"1000.00", "3000.00", "500.00", "1500.00", "200.00", "800.00"}));
  // The growth of the assets bought with the new debt: 2000 − 1000 of loans.
  EXPECT_EQ(d_.vars.number("I10_1").fixed(2), "1000.00");
  EXPECT_EQ(d_.vars.number("EMPREST").fixed(2), "0.00");
}

}  // namespace
