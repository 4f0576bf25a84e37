// The direct donation form: the room left, the fund level, the state and city looked up in
// the fund table, the value checked against the room, and the payment row it adds.
#include "entry/screens/direct_donation_form.h"

#include "entry/screen_keys.h"
#include "entry_fixture.h"
#include "store/layouts.h"
#include "util/text.h"

namespace {

using util::Decimal;

constexpr int kPayments = 26;  // work copy of the payments

struct PaymentSeen {
  std::string name, cnpj, code, paid;
  bool operator==(const PaymentSeen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PaymentSeen& p) {
  return os << p.name << "|" << p.cnpj << "|" << p.code << "|" << p.paid;
}

class DirectDonationForm : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // A tax on the base of 10,000.00 leaves 600.00 for incentives; 400.00 went to code 41
    // in the year, so 200.00 are left for a direct donation.
    declaration.vars.set_text("USAPADRAO", "N");
    declaration.vars.set_number("I13_21", Decimal(10000));
    add_row(kPayments, {{"CPF", kCpf}, {"I6_1", "PRONAS"}, {"I6_3", "41"}, {"I6_4", "400.00"}});
  }
  void run(int sub_screen, const std::string& keys) {
    console.add_keys(keys);
    entry::EntryScope scope(context);
    entry::ScreenKeys screen_keys;
    declaration.nav.OPCIR_1 = sub_screen;
    entry::screens::run_direct_donation(context);
  }
  // The fund table of a kind with rows (name, state, CNPJ), in the base folder.
  void funds(int sub_screen, const std::vector<std::array<const char*, 3>>& rows) {
    auto& s = store::catalog_settings();
    std::string path = store::table_path(store::catalog_entry(75, s.year, s.terminal, sub_screen));
    store::CRIA(75, path);
    store::Table t(path, store::OpenMode::kExclusive);
    for (const auto& [name, state, cnpj] : rows) {
      ASSERT_TRUE(t.append());
      t.put_text("NOME", name);
      t.put_text("UF", state);
      t.put_text("CNPJ", cnpj);
      t.commit();
    }
  }
  std::vector<PaymentSeen> donations() {
    std::vector<PaymentSeen> out;
    store::Table& t = work_copy(kPayments);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      int code = static_cast<int>(t.get_number("I6_3"));
      if (code != 39 && code != 49) continue;
      out.push_back({std::string(util::rtrim(t.get_text("I6_1"))), t.get_text("I6_2"), std::to_string(code),
                     t.get_decimal("I6_4")});
    }
    return out;
  }
  std::vector<std::string> message_texts() {
    std::vector<std::string> out;
    for (const auto& m : console.messages()) out.push_back(util::cp1252_to_utf8(m.text));
    return out;
  }
};

TEST_F(DirectDonationForm, NationalFundTakesTheRoomProposedOrAValueWithinIt) {
  EXPECT_EQ(entry::screens::direct_donation_room(context, tax::DonationFund::kChildren), Decimal(200));
  // 250.00 is above the room: refused, the cursor stays; 150.00 goes.
  console.add_answers("OK, YES");
  run(44, "TEXT:n, TEXT:250, ENTER, TEXT:150, ENTER");
  EXPECT_EQ(message_texts(), (std::vector<std::string>{"Valor acima do limite da doação! Confira.", "Confirma a doação"}));
  EXPECT_EQ(donations(), (std::vector<PaymentSeen>{{"ECA Nacional", "19.091.798/0001-52", "39", "150.00"}}));
  // The room left shrinks by the donation: 50.00.
  EXPECT_EQ(entry::screens::direct_donation_room(context, tax::DonationFund::kChildren), Decimal(50));
}

TEST_F(DirectDonationForm, StateFundMustBeInTheFundTable) {
  funds(46, {{"ESTADUAL", "PR", "76.416.866/0001-40"}, {"CURITIBA", "PR", "11.111.111/0001-91"}});
  // São Paulo has no state elderly fund in the table; Paraná has; the proposed room is taken.
  console.add_answers("OK, YES");
  run(46, "TEXT:e, TEXT:SP, TEXT:PR, ENTER");
  EXPECT_EQ(message_texts(), (std::vector<std::string>{"O estado SP não tem Doação Estadual", "Confirma a doação"}));
  EXPECT_EQ(donations(), (std::vector<PaymentSeen>{{"Idoso Estadual - PR", "76.416.866/0001-40", "49", "200.00"}}));
}

TEST_F(DirectDonationForm, CityNotFoundOpensThePickListOfTheState) {
  funds(44, {{"CAMPINAS", "SP", "22.222.222/0001-00"},
             {"SANTOS", "SP", "33.333.333/0001-00"},
             {"SAO PAULO", "SP", "44.444.444/0001-00"},
             {"SANTA MARIA", "RS", "55.555.555/0001-00"}});
  // "SA" is no city: the list holds the cities of São Paulo starting with it; the second
  // is chosen.
  console.add_answers("YES");
  run(44, "TEXT:m, TEXT:SP, TEXT:SA, ENTER, DOWN, ENTER, ENTER");
  EXPECT_EQ(donations(), (std::vector<PaymentSeen>{{"ECA SAO PAULO - SP", "44.444.444/0001-00", "39", "200.00"}}));
  EXPECT_EQ(declaration.vars.text("CNPJDOA"), "44.444.444/0001-00");
}

TEST_F(DirectDonationForm, AbandonedOrUnconfirmedDonationsAddNothing) {
  // "N" to the confirmation goes back to the level choice; Esc there leaves; Esc in the
  // form leaves too.
  console.add_answers("NO");
  run(44, "TEXT:n, ENTER, ESC");
  run(44, "TEXT:e, ESC");
  EXPECT_TRUE(donations().empty());
}

TEST_F(DirectDonationForm, NoModelOrNoRoomIsToldAndNothingOpens) {
  declaration.vars.set_text("USAPADRAO", " ");
  run(44, "");
  declaration.vars.set_text("USAPADRAO", "N");
  declaration.vars.set_number("I13_21", Decimal(6000));  // 360.00 of incentives, 400.00 used
  run(46, "");
  EXPECT_EQ(message_texts(), (std::vector<std::string>{"Marque o tipo de declaração na tela F7",
                                                      "Não há valor disponível para a doação direta na declaração"}));
  EXPECT_TRUE(donations().empty());
}

}  // namespace
