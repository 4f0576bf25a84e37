// Screen 7 over declarations opened from a real data folder: the lines it shows under each
// model, the fields that recompute, the model switch, the quotas, the tax paid abroad and
// the simulator.
#include "entry/screens/tax_summary.h"

#include <map>
#include <memory>

#include "declaration/loading.h"
#include "declaration/row_source.h"
#include "declaration/start_values.h"
#include "entry/screen_keys.h"
#include "shell/shell_fixture.h"
#include "tax/calc.h"
#include "tax_cases.h"
#include "util/picture.h"

namespace {

using tax_test::TaxCase;
using tax_test::Taxpayer;
using util::Decimal;

// Where each model shows a line's value (row, column of its first cell).
const std::map<std::string, std::pair<int, int>>& complete_places() {
  static const std::map<std::string, std::pair<int, int>> places = {
      {"I13_08", {16, 4}},  {"I13_09", {9, 24}},  {"I13_11", {11, 24}}, {"I13_12", {12, 24}},
      {"I13_13", {13, 24}}, {"I13_19", {19, 24}}, {"I13_20", {9, 44}},  {"I13_21", {10, 44}},
      {"I13_22", {11, 44}}, {"I13_23", {12, 44}}, {"I13_26", {15, 44}}, {"I13_35", {17, 64}},
      {"I13_36", {17, 44}}, {"I13_37", {20, 44}}, {"I13_38", {19, 64}}, {"I13_32", {14, 64}},
  };
  return places;
}
const std::map<std::string, std::pair<int, int>>& simplified_places() {
  static const std::map<std::string, std::pair<int, int>> places = {
      {"I13_08", {8, 49}},  {"DESPADRAO", {9, 49}}, {"I13_20", {10, 49}}, {"I13_23", {11, 49}},
      {"I13_26", {13, 49}}, {"I13_35", {20, 49}},   {"I13_36", {21, 49}}, {"I13_37", {22, 49}},
  };
  return places;
}

class TaxSummaryScreen : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    folder = std::make_unique<tax_test::DataFolder>();
    auto& s = store::catalog_settings();
    s.terminal = "00";
    s.year = "23";
  }
  void TearDown() override {
    folder.reset();
    ShellTest::TearDown();
  }

  // Writes the taxpayer into the folder's tables and opens the declaration as the register
  // does: work copies loaded, totals and tax computed.
  void open(const Taxpayer& taxpayer) {
    for (int n = 1; n <= 21; ++n)
      if (store::slot(n) == nullptr) {
        ASSERT_TRUE(store::ABERTURA(n));
      }
    folder->add(taxpayer);
    folder->release();  // the opening takes the tables as the program does
    decl::SessionContext c;
    c.terminal = "00";
    c.user = "TESTE";
    c.today = [] { return std::string("20230401"); };
    c.recompute = [](decl::Declaration& d) {
      decl::WorkCopyRows rows;
      for (int kind : {5, 3, 4, 7}) tax::CALC(d, rows, kind, {"20230401"});
    };
    declaration = decl::Declaration();
    decl::give_start_values(declaration, {"20230401", "10:00:00", ""});
    declaration.vars.set_text("CPF", taxpayer.cpf);
    ASSERT_TRUE(decl::INIC_VAR(declaration, c, 1));
    c.recompute(declaration);
  }
  // Screen 7 drawn and read with the keys given.
  void run_screen(const std::string& keys) {
    console.add_keys(keys);
    entry::EntryScope scope(context);
    entry::ScreenKeys screen_keys;
    declaration.nav.TELA = 7;
    entry::screens::draw_tax_summary(context);
    entry::screens::run_tax_summary(context);
  }
  std::string money(const std::string& value) {
    return util::cp850_to_utf8(util::TRANSFORM(Decimal::from_field(value), "@EZ 9999,999,999.99"));
  }
  std::string number(const char* name) { return declaration.vars.number(name).fixed(2); }

  std::unique_ptr<tax_test::DataFolder> folder;
  decl::Declaration declaration;
  entry::EntryContext context{declaration};
};

TEST_F(TaxSummaryScreen, ShowsTheHandComputedLinesUnderEachModel) {
  for (const TaxCase& c : tax_test::hand_computed_cases()) {
    SCOPED_TRACE(c.what);
    open(c.taxpayer);
    run_screen("ESC");
    const bool simplified = declaration.vars.text("USAPADRAO") == "S";
    EXPECT_EQ(text_at(0, 30, 25).find(simplified ? "Simplificada" : "Completa") != std::string::npos, true);
    const auto& places = simplified ? simplified_places() : complete_places();
    for (const auto& [name, value] : c.expected) {
      if (name == "QTD_QUOTA") {
        EXPECT_EQ(number("QTD_QUOTA"), value);
        continue;
      }
      EXPECT_EQ(number(name.c_str()), value) << name;
      auto place = places.find(name);
      if (place != places.end()) {
        EXPECT_EQ(text_at(place->second.first, place->second.second, 15), money(value)) << name;
      }
    }
    store::close_all_slots();
  }
}

TEST_F(TaxSummaryScreen, TypedLinesRecomputeTheBalanceAndTheQuotas) {
  // 60,000.00 under the complete model: 6,067.68 due.
  open({"30000000001", "COMPLEMENTAR", {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}}});
  // Line 31: 1,000.00; line 33: 67.56; then three quotas asked.
  run_screen("TEXT:1000, ENTER, TEXT:67\\,56, ENTER, TEXT:3, ENTER, ESC");
  EXPECT_EQ(number("I13_31"), "1000.00");
  EXPECT_EQ(number("I13_35"), "1067.56");
  EXPECT_EQ(number("I13_36"), "5000.12");
  EXPECT_EQ(number("QTD_QUOTA"), "3.00");
  EXPECT_EQ(number("I13_37"), "1666.70");
  EXPECT_EQ(text_at(17, 44, 15), money("5000.12"));
  EXPECT_EQ(text_at(20, 44, 15), money("1666.70"));
}

TEST_F(TaxSummaryScreen, MoreQuotasThanTheTaxAllowsBecomeTheMaximum) {
  // 120.00 to pay allows two quotas of 60.00.
  open({"30000000002", "QUOTAS", {{"USAPADRAO", "N"}, {"I13_01", "22847.76"}, {"I13_25", "120.00"}}});
  run_screen("ENTER, ENTER, TEXT:5, ENTER, ESC");
  EXPECT_EQ(number("I13_36"), "120.00");
  EXPECT_EQ(number("QTD_QUOTA"), "2.00");
  EXPECT_EQ(number("I13_37"), "60.00");
}

TEST_F(TaxSummaryScreen, TheModelSwitchRedrawsTheOtherModel) {
  open({"30000000003", "TROCA", {{"USAPADRAO", "S"}, {"I13_01", "50000.00"}}});
  // Simplified fields: 31, 33, quotas, the simulation, then "Mudar para o completo".
  run_screen("ENTER, ENTER, ENTER, ENTER, TEXT:S, ESC");
  EXPECT_EQ(declaration.vars.text("USAPADRAO"), "N");
  EXPECT_NE(text_at(0, 30, 25).find("Completa"), std::string::npos);
  EXPECT_EQ(text_at(7, 61, 12), "IMPOSTO PAGO");
  // 50,000.00 without deductions: 50,000 x 22.5 % - 7,633.51 = 3,616.49.
  EXPECT_EQ(number("I13_21"), "3616.49");
  EXPECT_EQ(text_at(10, 44, 15), money("3616.49"));
  // The simplified model pays less: the complete summary says so in the alert colour.
  EXPECT_EQ(text_at(23, 28, 51), "ATENÇÃO! É mais vantajoso usar o formulário simples");
  EXPECT_EQ(attr_at(23, 28), static_cast<std::uint8_t>(shell::G().COR_FERID));
}

TEST_F(TaxSummaryScreen, FinalDeclarationsStayCompleteWithoutTheModelSwitch) {
  open({"30000000004", "ESPOLIO",
        {{"USAPADRAO", "S"}, {"DECFINAL", "S"}, {"DATADECIS", "20220315"}, {"I13_01", "50000.00"}}});
  // Fields: 31, 33 (quotas are not offered); nothing else to go to.
  run_screen("ENTER, ENTER, ENTER, ESC");
  EXPECT_EQ(declaration.vars.text("USAPADRAO"), "N");
  EXPECT_EQ(declaration.vars.text("MUDAMODELO"), "N");
  EXPECT_NE(text_at(0, 30, 25).find("Completa"), std::string::npos);
  EXPECT_EQ(text_at(23, 28, 48), "Na declaração Final somente uma quota e completa");
}

TEST_F(TaxSummaryScreen, TaxPaidAbroadAboveTheLimitIsExplainedAndCut) {
  // 60,000.00 from abroad only: with it 6,067.68 is due, without it nothing.
  open({"30000000005", "EXTERIOR", {{"USAPADRAO", "N"}, {"CAL_AUTO", "2"}, {"SO_REC", "T"}, {"I2_201", "60000.00"}}});
  run_screen("ENTER, ENTER, ENTER, TEXT:7000, ENTER, ESC");
  ASSERT_FALSE(console.messages().empty());
  std::string box = util::cp1252_to_utf8(console.messages().back().text);
  EXPECT_NE(box.find("não pode execeder"), std::string::npos) << box;
  EXPECT_NE(box.find("O limite Legal assumido é de.....:6.067,68"), std::string::npos) << box;
  EXPECT_EQ(number("I13_32"), "6067.68");
  EXPECT_EQ(number("I13_36"), "0.00");
  EXPECT_EQ(text_at(14, 64, 15), money("6067.68"));
}

TEST_F(TaxSummaryScreen, SimplifiedSimulationShowsTheIncomeOrRefusesTooLargeARefund) {
  // 50,000.00 simplified: 1,742.43 due, 1,000.00 withheld.
  open({"30000000006", "SIMULA", {{"USAPADRAO", "S"}, {"I13_01", "50000.00"}, {"I13_27", "1000.00"}}});
  // A refund of 2,000.00 is more than was paid: refused, the cursor stays; then a balance
  // of 742.43 to pay is the tax as it stands: 50,000.00 of income.
  run_screen("ENTER, ENTER, ENTER, TEXT:-2000, ENTER, TEXT:742\\,43, ENTER, ESC");
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(last_message_text(), "O valor máximo de restituição de imposto é R$ 1.000,00");
  EXPECT_EQ(number("SIMRENDA"), "50000.00");
  EXPECT_EQ(text_at(6, 65, 13), "    50.000,00");
}

TEST_F(TaxSummaryScreen, CompleteSimulatorGivesTheBalanceOfAnExtraDeduction) {
  open({"30000000007", "SIMULADOR", {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}}});
  // 31, 33, quotas, then "S" on the simulator; 10,000.00 more of deductions: the tax of
  // 50,000.00 is 3,616.49.
  // A balance of 3,616.49 asks for that income back.
  run_screen("ENTER, ENTER, ENTER, TEXT:S, TEXT:10000, ENTER, TEXT:3616\\,49, ENTER, ESC, ESC");
  EXPECT_EQ(number("SIMIMPOSTO"), "3616.49");
  EXPECT_EQ(number("SIMRENDA"), "50000.00");
  // The summary itself is unchanged by a simulation.
  EXPECT_EQ(number("I13_36"), "6067.68");
}

}  // namespace
