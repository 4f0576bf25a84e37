// The payments list (sub-screen 43): the number of the person a payment refers to — the box
// of valid numbers by code, the numbers refused, the column passed over or closed — and the
// summary of the payments under the list after an edit, and the monthly amounts paid.
#include <gtest/gtest.h>

#include "people_fixture.h"
#include "recording_console.h"

namespace {

constexpr int kPeople = 23, kPayments = 26;

class PaymentsScreen : public PeopleTest {
 protected:
  void person(int number, int code, const std::string& name, const std::string& cpf = "") {
    add_row(kPeople, {{"CPF", kCpf}, {"NRODEPEN", std::to_string(number)}, {"CODIDEPEN", std::to_string(code)},
                      {"NOMEDEPEN", name}, {"CPFDEPEN", cpf}});
  }
  std::uint32_t payment(int code, const std::string& name, const std::string& paid = "100.00") {
    return add_row(kPayments,
                   {{"CPF", kCpf}, {"I6_3", std::to_string(code)}, {"I6_6", "0"}, {"I6_1", name}, {"I6_4", paid}});
  }
  void remove(int slot, std::uint32_t recno) {
    store::Table& t = work_copy(slot);
    t.go_to(recno);
    t.delete_record();
    t.commit();
  }
  // The boxes shown from box `from` on, one text.
  std::string boxes_since(std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < console.messages().size(); ++i)
      text += util::cp1252_to_utf8(console.messages()[i].text) + "\n";
    return text;
  }
  // A dependant, a beneficiary in Brazil and one abroad.
  void three_people() {
    person(1, 21, "FILHO");
    person(2, 99, "PENSIONISTA BR", "52998224725");
    person(3, 98, "PENSIONISTA EX");
  }
};

struct BoxCase {
  int code;
  std::vector<const char*> shown;
  std::vector<const char*> left_out;
};

TEST_F(PaymentsScreen, EnteringANumberOfZeroShowsTheNumbersTheCodeAdmits) {
  three_people();
  const char* alimony = "Informe o número do Alimentando conforme a relação.";
  const char* anybody = "Informe o número do Dependente ou Alimentando conforme a relação.";
  const BoxCase cases[] = {
      {30, {alimony, " 2 - PENSIONISTA BR"}, {"FILHO", "PENSIONISTA EX", "Titular"}},
      {33, {alimony, " 2 - PENSIONISTA BR"}, {"FILHO", "PENSIONISTA EX", "Titular"}},
      {31, {alimony, " 3 - PENSIONISTA EX"}, {"FILHO", "PENSIONISTA BR", "Titular"}},
      {34, {alimony, " 3 - PENSIONISTA EX"}, {"FILHO", "PENSIONISTA BR", "Titular"}},
      {10, {anybody, " 0 - Titular ", " 1 - FILHO", " 2 - PENSIONISTA BR", " 3 - PENSIONISTA EX"}, {alimony}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.code);
    const std::uint32_t row = payment(c.code, "PAGAMENTO");
    const std::size_t from = console.messages().size();
    console.add_keys("RIGHT, RIGHT, ENTER, ESC, ESC");  // Enter on the number, then leave it as it was
    run_screen(4, 43);
    const std::string text = boxes_since(from);
    for (const char* part : c.shown) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    for (const char* part : c.left_out) EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    remove(kPayments, row);
  }
}

// The box comes again when the number is left at 0 with Enter; Esc leaves without it.
TEST_F(PaymentsScreen, LeavingANumberOfZeroWithEnterShowsTheNumbersAgain) {
  three_people();
  const std::string anybody = "Informe o número do Dependente ou Alimentando conforme a relação.";
  const std::pair<const char*, std::size_t> cases[] = {{"ENTER, ENTER, ESC", 2}, {"ENTER, ESC, ESC", 1}};
  for (const auto& [keys, boxes] : cases) {
    SCOPED_TRACE(keys);
    const std::uint32_t row = payment(10, "PAGAMENTO");
    const std::size_t from = console.messages().size();
    console.add_keys(std::string("RIGHT, RIGHT, ") + keys);
    run_screen(4, 43);
    const std::string text = boxes_since(from);
    std::size_t count = 0;
    for (std::size_t at = text.find(anybody); at != std::string::npos; at = text.find(anybody, at + 1)) ++count;
    EXPECT_EQ(count, boxes) << text;
    EXPECT_EQ(field_of(kPayments, row, "I6_6"), " 0");
    remove(kPayments, row);
  }
}

struct NumberCase {
  int code;
  const char* keys;   // on the number column
  const char* box;    // part of a box shown ("" none)
  const char* stored;
};

TEST_F(PaymentsScreen, ANumberMustBeAPersonOfTheRightKindAndABeneficiaryGivesItsNameAndCpf) {
  three_people();
  const NumberCase cases[] = {
      {30, "TEXT:3, ENTER, ESC, ESC", "Não existe alimentando no Brasil com esse número.", " 0"},
      {30, "TEXT:1, ENTER, ESC, ESC", "ou o código 30 não está correto!", " 0"},
      {34, "TEXT:2, ENTER, ESC, ESC", "Não existe alimentando no exterior com esse número.", " 0"},
      {10, "TEXT:7, ENTER, ESC, ESC", "Não existe dependente ou alimentando com esse número.", " 0"},
      {10, "TEXT:1, ENTER, ESC", "", " 1"},
      {33, "TEXT:2, ENTER, ESC", "", " 2"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.keys);
    const std::uint32_t row = payment(c.code, "PAGAMENTO");
    const std::size_t from = console.messages().size();
    console.add_keys(std::string("RIGHT, RIGHT, ") + c.keys);
    run_screen(4, 43);
    if (*c.box != '\0') {
      EXPECT_NE(boxes_since(from).find(c.box), std::string::npos) << boxes_since(from);
    }
    EXPECT_EQ(field_of(kPayments, row, "I6_6"), c.stored);
    if (c.code == 33) {  // the beneficiary's name and CPF go into the payment
      EXPECT_EQ(field_of(kPayments, row, "I6_1").substr(0, 14), "PENSIONISTA BR");
      EXPECT_EQ(field_of(kPayments, row, "I6_2"), "529.982.247-25    ");
    } else {
      EXPECT_EQ(field_of(kPayments, row, "I6_1").substr(0, 9), "PAGAMENTO");
    }
    remove(kPayments, row);
  }
}

TEST_F(PaymentsScreen, CodesWithoutAPersonPassOverTheNumberAndWithoutPeopleItCannotBeEntered) {
  person(1, 21, "FILHO");
  // Code 70 (rent): Right on the code goes to the CPF.
  const std::uint32_t rent = payment(70, "ALUGUEL");
  console.add_keys("RIGHT, RIGHT, TEXT:52998224725, ENTER, ESC");
  run_screen(4, 43);
  EXPECT_EQ(field_of(kPayments, rent, "I6_2"), "529.982.247-25    ");
  EXPECT_EQ(field_of(kPayments, rent, "I6_6"), " 0");
  remove(kPayments, rent);
  // Without dependants or beneficiaries the number column takes no key.
  remove(kPeople, live(kPeople)[0]);
  const std::uint32_t medical = payment(10, "MEDICO");
  const std::size_t from = console.messages().size();
  console.add_keys("RIGHT, RIGHT, TEXT:1, ENTER, ESC");
  run_screen(4, 43);
  EXPECT_EQ(field_of(kPayments, medical, "I6_6"), " 0");
  EXPECT_EQ(boxes_since(from), "");
}

TEST_F(PaymentsScreen, TheSummaryUnderTheListFollowsAnEdit) {
  declaration.vars.set_number("I13_31", util::Decimal::from_field("12.34"));
  declaration.vars.set_number("I13_32", util::Decimal::from_field("5.00"));
  declaration.vars.set_number("I13_47", util::Decimal::from_field("7.50"));
  payment(37, "FUNPRESP", "1000.00");  // the sponsor's part counts as official social security
  payment(10, "MEDICO", "500.00");     // the part not deductible is a reimbursement
  // The part not deductible (sixth column, the last one edited: Enter goes back to the first).
  console.add_keys("RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, TEXT:300, ENTER, "
                   "DOWN, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, TEXT:200, ENTER, ESC");
  run_screen(4, 43);
  EXPECT_EQ(declaration.vars.number("I13_09"), util::Decimal::from_field("300.00"));
  EXPECT_EQ(declaration.vars.number("I13_14D"), util::Decimal::from_field("200.00"));
  // Rows 20 and 21 of the frame: labels, then the values 12 wide.
  EXPECT_EQ(text_at(20, 1, 12), "Prev.oficial");
  EXPECT_EQ(text_at(20, 13, 12), "      300,00");
  EXPECT_EQ(text_at(20, 40, 12), "       12,34");
  EXPECT_EQ(text_at(20, 67, 12), "        5,00");
  EXPECT_EQ(text_at(21, 13, 12), "        7,50");
  EXPECT_EQ(text_at(21, 67, 12), "      200,00");
}

// Alt-U on a payment opens the monthly window over "Total Pago": the months typed there make
// the total; a domestic employee's payment (code 50) shows the employer's share beside them.
class PaymentsWindows : public PaymentsScreen {
 protected:
  void SetUp() override {
    PaymentsScreen::SetUp();
    use_recording_console(recording);
  }
  RecordingConsole recording;
};

TEST_F(PaymentsWindows, TheMonthlyWindowMakesTheTotalPaidAndShowsTheEmployersShareForCode50) {
  const std::uint32_t domestic = payment(50, "EMPREGADA", "0.00");
  const std::uint32_t doctor = payment(10, "MEDICO", "0.00");
  // March on the first row, then Enter on the second row's "Total Pago" and May there.
  recording.add_keys("ALT+U, DOWN, DOWN, TEXT:1000, ENTER, ESC, "
                     "DOWN, RIGHT, RIGHT, RIGHT, RIGHT, ENTER, DOWN, DOWN, DOWN, DOWN, TEXT:250, ENTER, ESC, ESC");
  run_screen(4, 43);
  auto paid = [&](std::uint32_t row, const char* field) {
    return util::Decimal::from_field(field_of(kPayments, row, field));
  };
  EXPECT_EQ(paid(domestic, "I6_403"), util::Decimal(1000));
  EXPECT_EQ(paid(domestic, "I6_4"), util::Decimal(1000));
  EXPECT_EQ(paid(doctor, "I6_405"), util::Decimal(250));
  EXPECT_EQ(paid(doctor, "I6_4"), util::Decimal(250));
  auto shown = [&](const std::string& text) {
    for (int r = 0; r < 25; ++r)
      if (recording.showed_in_row(r, text)) return true;
    return false;
  };
  EXPECT_TRUE(shown(" Patronal"));
  EXPECT_TRUE(shown("314,28"));  // 1,000.00 × 0.314286, cut to two decimals
  EXPECT_TRUE(shown("Dólar"));
}

}  // namespace
