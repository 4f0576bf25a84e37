// Screen 4 over an open declaration: the dependants' checks, the removal of a person with
// its cascade over the payments and the person's other records, the alimony beneficiaries,
// the payments' checks, the heirs.
#include <gtest/gtest.h>

#include "entry/screens/people_lists.h"
#include "people_fixture.h"

namespace {

constexpr int kPeople = 23, kAssets = 24, kPayments = 26, kIncome = 22;

class PeopleScreen : public PeopleTest {
 protected:
  std::uint32_t person(int number, int code, const std::string& name, const std::string& cpf = "") {
    return add_row(kPeople, {{"CPF", kCpf}, {"NRODEPEN", std::to_string(number)}, {"CODIDEPEN", std::to_string(code)},
                             {"NOMEDEPEN", name}, {"CPFDEPEN", cpf}});
  }
  std::uint32_t payment(int code, int to, const std::string& name) {
    return add_row(kPayments, {{"CPF", kCpf}, {"I6_3", std::to_string(code)}, {"I6_6", std::to_string(to)},
                               {"I6_1", name}, {"I6_4", "100.00"}});
  }
  // (number, name) of the people left, in record order.
  std::vector<std::pair<int, std::string>> people() {
    std::vector<std::pair<int, std::string>> out;
    store::Table& t = work_copy(kPeople);
    for (std::uint32_t r : live(kPeople)) {
      t.go_to(r);
      out.emplace_back(static_cast<int>(t.get_number("NRODEPEN")), t.get_text("NOMEDEPEN").substr(0, 5));
    }
    return out;
  }
  // (person number, name) of the payments left.
  std::vector<std::pair<int, std::string>> payments() {
    std::vector<std::pair<int, std::string>> out;
    store::Table& t = work_copy(kPayments);
    for (std::uint32_t r : live(kPayments)) {
      t.go_to(r);
      out.emplace_back(static_cast<int>(t.get_number("I6_6")), t.get_text("I6_1").substr(0, 5));
    }
    return out;
  }
};

TEST_F(PeopleScreen, RemovingTheSecondOfThreeDependantsRemovesItsPaymentsAndMovesTheThirdsDown) {
  person(1, 21, "ANA");
  person(2, 21, "BETO");
  person(3, 21, "CAIO");
  payment(10, 1, "MED A");
  payment(10, 2, "MED B");
  payment(1, 2, "ESC B");
  payment(10, 3, "MED C");
  payment(10, 0, "MED T");
  console.add_keys("DOWN, DEL, ESC");
  console.add_answers("YES");
  run_screen(4, 41);
  EXPECT_TRUE(box_shown("Confirma a retirada do Dependentes"));
  EXPECT_TRUE(box_shown("Retirado da relação dos Dependentes"));
  EXPECT_EQ(people(), (std::vector<std::pair<int, std::string>>{{1, "ANA  "}, {2, "CAIO "}}));
  EXPECT_EQ(payments(), (std::vector<std::pair<int, std::string>>{{1, "MED A"}, {2, "MED C"}, {0, "MED T"}}));
  EXPECT_EQ(context.menu.QTD_DEP, 2);
}

TEST_F(PeopleScreen, ARemovalNotConfirmedChangesNothing) {
  person(1, 21, "ANA");
  person(2, 21, "BETO");
  payment(10, 2, "MED B");
  console.add_keys("DOWN, DEL, ESC");
  console.add_answers("NO");
  run_screen(4, 41);
  EXPECT_EQ(people(), (std::vector<std::pair<int, std::string>>{{1, "ANA  "}, {2, "BETO "}}));
  EXPECT_EQ(payments(), (std::vector<std::pair<int, std::string>>{{2, "MED B"}}));
}

// A dependant whose CPF owns an asset and has income: the assets may go while the person
// stays when the other records are kept.
TEST_F(PeopleScreen, ADependantWithRecordsKeptStaysButItsAssetsMayGo) {
  const std::string cpf = "52998224725";
  person(1, 21, "ANA", cpf);
  add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "10"}, {"CPFDEP", cpf}, {"I7_2", "CARRO"}});
  add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "20"}, {"I7_2", "CASA DO TITULAR"}});
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_8", cpf}, {"I1_4", "5000.00"}});
  console.add_keys("DEL, ESC");
  console.add_answers("YES, NO");
  run_screen(4, 41);
  EXPECT_TRUE(box_shown("Esse dependente tem Rend. P.Juridica, que também devem retirados."));
  EXPECT_TRUE(box_shown("Não foi excluido, mas os bens em seu nome sim."));
  EXPECT_EQ(people().size(), 1u);
  EXPECT_EQ(live(kAssets).size(), 1u);
  EXPECT_EQ(live(kIncome).size(), 1u);
}

TEST_F(PeopleScreen, ADependantWhoseRecordsGoIsRemovedWithThem) {
  const std::string cpf = "52998224725";
  person(1, 21, "ANA", cpf);
  person(2, 11, "BIA");
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_8", cpf}, {"I1_4", "5000.00"}});
  add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_4", "900.00"}});
  payment(10, 2, "MED B");
  console.add_keys("DEL, ESC");
  console.add_answers("YES");
  run_screen(4, 41);
  EXPECT_EQ(people(), (std::vector<std::pair<int, std::string>>{{1, "BIA  "}}));
  EXPECT_EQ(live(kIncome).size(), 1u);
  EXPECT_EQ(payments(), (std::vector<std::pair<int, std::string>>{{1, "MED B"}}));
}

// The base year is 2022: codes 22 and 25 reach 24 years of age, 21 and 24 reach 21.
struct AgeCase {
  int code;
  const char* birth;   // as typed
  const char* warning; // part of the box, "" for none
};

TEST_F(PeopleScreen, TheBirthDateIsCheckedAgainstTheAgeTheCodeAllowsAndAlwaysStored) {
  const AgeCase cases[] = {
      {22, "01011997", ""},                                    // born in B - 25: accepted
      {22, "31121996", "Utrapassou a idade de ser dependente"}, // a year earlier
      {25, "01012005", "universitário ou escola técnica deve ser  21"},
      {21, "15062000", ""},                                    // born in B - 22
      {21, "15061999", "Ou o código está  errado"},
      {11, "01011950", ""},
  };
  for (const AgeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.birth);
    for (std::uint32_t r : live(kPeople)) {
      store::Table& t = work_copy(kPeople);
      t.go_to(r);
      t.delete_record();
      t.commit();
    }
    const std::uint32_t row = person(1, c.code, "FILHO");
    const std::size_t shown = console.messages().size();
    // A date typed to its last digit ends the edit.
    console.add_keys(std::string("RIGHT, RIGHT, TEXT:") + c.birth + ", ESC");
    run_screen(4, 41);
    std::string warnings;
    for (std::size_t i = shown; i < console.messages().size(); ++i) warnings += util::cp1252_to_utf8(console.messages()[i].text);
    if (*c.warning == 0) EXPECT_EQ(warnings, "");
    else EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    const std::string typed = c.birth;
    EXPECT_EQ(field_of(kPeople, row, "DATADEPEN"), typed.substr(4, 4) + typed.substr(2, 2) + typed.substr(0, 2));
  }
}

TEST_F(PeopleScreen, TheDependantsChecksKeepTheCursorOnABadCpfAndFixTheLivingTogetherMark) {
  const std::uint32_t row = person(1, 21, "FILHO");
  // CPF with a wrong check digit: refused, the cursor stays, Esc leaves it as it was.
  console.add_keys("RIGHT, RIGHT, RIGHT, TEXT:52998224724, ESC, RIGHT, TEXT:X, ESC");
  run_screen(4, 41);
  EXPECT_EQ(field_of(kPeople, row, "CPFDEPEN"), "           ");
  EXPECT_TRUE(box_shown("está incorreto"));
  EXPECT_TRUE(box_shown("Coloque S(Sim) ou N(não) se o dependente mora com o titular!"));
  EXPECT_EQ(field_of(kPeople, row, "MORAJUNT"), "S");
}

TEST_F(PeopleScreen, AnUnknownDependantCodeOpensTheListAndTheCodePickedIsStored) {
  const std::uint32_t row = person(1, 21, "FILHO");
  // Code 5 is not in the table: the list opens on its first row (11), Down, Enter picks 21.
  console.add_keys("RIGHT, TEXT:5, ENTER, DOWN, ENTER, ESC");
  run_screen(4, 41);
  EXPECT_EQ(field_of(kPeople, row, "CODIDEPEN"), " 21");
  // Esc in the list leaves the typed value.
  console.add_keys("RIGHT, TEXT:5, ENTER, ESC, ESC");
  run_screen(4, 41);
  EXPECT_EQ(field_of(kPeople, row, "CODIDEPEN"), "  5");
}

TEST_F(PeopleScreen, AlimonyBeneficiariesGetCode99AndTheHolderAsPayerUnlessTold) {
  console.add_keys("TEXT:PENSIONISTA, ENTER, RIGHT, TEXT:7, ENTER, RIGHT, RIGHT, RIGHT, TEXT:X, ESC");
  run_screen(4, 42);
  ASSERT_EQ(live(kPeople).size(), 1u);
  const std::uint32_t row = live(kPeople)[0];
  EXPECT_TRUE(box_shown("Informe com 99 se alimentando no Brasil"));
  EXPECT_EQ(field_of(kPeople, row, "CODIDEPEN"), " 99");
  EXPECT_EQ(field_of(kPeople, row, "TIT_DEPE"), "T");
  EXPECT_EQ(field_of(kPeople, row, "NRODEPEN"), " 1");
}

TEST_F(PeopleScreen, APaymentToABeneficiaryTakesItsNameAndCpfAndAWrongNumberIsRefused) {
  person(1, 21, "FILHO");
  add_row(kPeople, {{"CPF", kCpf}, {"NRODEPEN", "2"}, {"CODIDEPEN", "99"}, {"NOMEDEPEN", "PENSIONISTA"},
                    {"CPFDEPEN", "52998224725"}});
  const std::uint32_t row = payment(30, 0, "");
  // Number 1 is a dependant, not a beneficiary in Brazil: refused; 2 is taken.
  console.add_keys("RIGHT, RIGHT, TEXT:1, ENTER, TEXT:2, ENTER, ESC");
  run_screen(4, 43);
  EXPECT_TRUE(box_shown("Não existe alimentando no Brasil com esse número."));
  EXPECT_EQ(field_of(kPayments, row, "I6_6"), " 2");
  EXPECT_EQ(field_of(kPayments, row, "I6_1").substr(0, 11), "PENSIONISTA");
  EXPECT_EQ(field_of(kPayments, row, "I6_2"), "529.982.247-25    ");
}

TEST_F(PeopleScreen, APaymentAbroadTakesNoCpfAndAnAlimonyCodeNeedsABeneficiary) {
  const std::uint32_t row = payment(2, 0, "ESCOLA");
  console.add_keys("RIGHT, RIGHT, RIGHT, TEXT:12345678909, ENTER, LEFT, LEFT, TEXT:30, ENTER, ESC");
  run_screen(4, 43);
  EXPECT_TRUE(box_shown("Nao colocar CPF ou CNPJ em despesa no exterior"));
  EXPECT_EQ(field_of(kPayments, row, "I6_2"), std::string(18, ' '));
  EXPECT_TRUE(box_shown("Para lançar a pensão precisa antes cadastrar o alimentando"));
  EXPECT_EQ(field_of(kPayments, row, "I6_3"), " 0");
}

TEST_F(PeopleScreen, HeirsOnlyInAFinalDeclarationAndTheirSharesGoToEveryAsset) {
  run_screen(4, 45);
  EXPECT_TRUE(box_shown("Preenchimento de Herdeiros só em declaracao Final"));

  declaration.vars.set_text("DECFINAL", "S");
  person(1, 21, "ANA", "52998224725");
  add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "10"}, {"I7_6", "1"}, {"I7_3", "1000.00"}, {"I7_2", "CASA"}});
  add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "20"}, {"I7_6", "2"}, {"I7_3", "50.00"}, {"I7_2", "CONTA"}});
  // The dependant becomes an heir; 50 % typed; the shares go to both assets.
  console.add_keys("RIGHT, RIGHT, TEXT:50, ENTER, ESC");
  console.add_answers("YES, YES");
  run_screen(4, 45);
  const std::uint32_t heir = live(kPeople)[0];
  EXPECT_EQ(field_of(kPeople, heir, "CODIDEPEN"), "100");
  EXPECT_EQ(field_of(kPeople, heir, "CPFHERDE"), "529.982.247-25    ");
  EXPECT_TRUE(box_shown("Transferido o percentual para 2 itens"));
  store::Table& shares = work_copy(40);
  ASSERT_EQ(live(40).size(), 2u);
  shares.go_to(live(40)[0]);
  EXPECT_EQ(shares.get_decimal("PERCENT"), "50.00");
  EXPECT_EQ(shares.get_decimal("VALORBEM"), "1000.00");
  EXPECT_EQ(shares.get_text("CPFHERDE"), "529.982.247-25    ");
}

// A program warning points at the code of the second dependant: Ctrl-Enter on it opens the
// dependants on that record and column.
TEST_F(PeopleScreen, CtrlEnterOnAWarningOpensItsListOnTheRecordAndColumnItPointsAt) {
  person(1, 21, "ANA");
  const std::uint32_t second = person(2, 21, "BETO");
  add_row(31, {{"CPF", kCpf}, {"CODERR", "7"}, {"OBSERV", "Codigo do dependente 2"}, {"PAGINA", "4"}, {"OPCIR", "41"},
               {"REGIS", std::to_string(second)}, {"COLUN", "3"}});
  declaration.nav.TELA = 11;
  declaration.nav.OPCIR_1 = 62;
  // Tab leaves the office data of screen 11 for the warnings.
  console.add_keys("TAB, KEY:10, TEXT:22, ENTER, ESC");
  EXPECT_FALSE(entry::GIRO(context));
  EXPECT_EQ(field_of(kPeople, second, "CODIDEPEN"), " 22");
  EXPECT_EQ(field_of(kPeople, 1, "CODIDEPEN"), " 21");
}

TEST(DependantAge, TheLimitYearItselfIsAccepted) {
  EXPECT_TRUE(entry::screens::dependant_age_warning(22, 1997, 2022).empty());
  EXPECT_FALSE(entry::screens::dependant_age_warning(22, 1996, 2022).empty());
  EXPECT_TRUE(entry::screens::dependant_age_warning(24, 2000, 2022).empty());
  EXPECT_FALSE(entry::screens::dependant_age_warning(24, 1999, 2022).empty());
}

}  // namespace
