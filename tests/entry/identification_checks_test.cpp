// The identification rules that are plain computation, as tables of cases.
#include "entry/screens/identification_checks.h"

#include <gtest/gtest.h>

#include "util/codepage.h"

namespace {

using entry::screens::AccountShape;
using util::Date;
using util::Decimal;

// Arguments are given day, month, year and handed to from_ymd in year-month-day order.
Date d(int day, int month, int year) { return Date::from_ymd(year, month, day); }
// The functions under test return CP850 text; it is converted so the cases can be written in
// UTF-8.
std::string utf8(const std::string& cp850) { return util::cp850_to_utf8(cp850); }

// Age is counted to 31/12 of the base year in whole years and months. 15/07/1960 gives 62 years 5
// months, and 01/01/2000 gives 22 years 11 months, since the last month is not complete. An empty
// date or a birth after the base year gives no age.
TEST(IdentificationChecks, AgeByTheEndOfTheBaseYear) {
  struct Case {
    Date birth;
    bool shown;
    int years, months;
  } cases[] = {
      {d(15, 7, 1960), true, 62, 5},
      {d(1, 1, 2000), true, 22, 11},
      {d(31, 12, 2022), true, 0, 0},
      {d(1, 1, 2023), false, 0, 0},  // after the base year: nothing shown
      {Date(), false, 0, 0},
  };
  for (const auto& c : cases) {
    auto age = entry::screens::age_in_base_year(c.birth, 2022);
    // ASSERT stops the loop at the first case whose presence differs, printing its birth date.
    ASSERT_EQ(age.has_value(), c.shown) << util::DTOC(c.birth);
    if (age) {
      EXPECT_EQ(age->years, c.years) << util::DTOC(c.birth);
      EXPECT_EQ(age->months, c.months) << util::DTOC(c.birth);
    }
  }
}

// A note appears from today up to five days ahead within the same month. Every note is padded to
// 22 characters.
TEST(IdentificationChecks, BirthdayNoteInTheSameMonth) {
  // 12/06/2023 is a Monday.
  const Date today = d(12, 6, 2023);
  struct Case {
    Date birth;
    const char* note;
  } cases[] = {
      {d(12, 6, 1970), "Faz Aniversário Hoje  "},
      {d(13, 6, 1970), "Faz Aniversário Amanha"},
      {d(14, 6, 1970), "Aniversário na Quarta "},
      {d(17, 6, 1970), "Aniversário no Sábado "},
      {d(18, 6, 1970), ""},  // six days ahead
      {d(11, 6, 1970), ""},  // yesterday
      {d(12, 7, 1970), ""},  // another month
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8(entry::screens::birthday_note(c.birth, today)), c.note) << util::DTOC(c.birth);
  // From Wednesday 14/06, 18/06 is four days ahead, so it is named.
  EXPECT_EQ(utf8(entry::screens::birthday_note(d(18, 6, 1970), d(14, 6, 2023))), "Aniversário no Domingo");
}

// A refusal always carries one notice, whose lines list the kinds offered. In these cases the list
// has four kinds for a negative balance and three otherwise.
TEST(IdentificationChecks, AccountKindAgainstTheTaxBalance) {
  struct Case {
    int kind;
    Decimal balance;
    bool ok;
    std::size_t listed;  // kinds listed by the refusal
  } cases[] = {
      {1, Decimal(100), true, 0},  {3, Decimal(-50), true, 0}, {4, Decimal(-50), true, 0},
      {4, Decimal(0), true, 0},    {4, Decimal(100), false, 3},  // PIX with tax to pay
      {0, Decimal(-50), false, 4}, {5, Decimal(100), false, 3},  // PIX listed only for a refund
  };
  for (const auto& c : cases) {
    util::Check check = entry::screens::account_kind_check(c.kind, c.balance);
    EXPECT_EQ(check.ok, c.ok) << c.kind << " " << c.balance.fixed(2);
    if (!c.ok) {
      ASSERT_EQ(check.notices.size(), 1u);
      EXPECT_EQ(check.notices[0].lines.size(), c.listed) << c.kind;
    }
  }
}

// For bank 104 the split picture goes with the 12- and 14-character accounts beginning 013 or 001.
// The plain picture goes with 13 characters and with an empty account. Bank 237 keeps all 14
// characters under its own picture.
TEST(IdentificationChecks, AccountPictureOfTheBank) {
  struct Case {
    const char* bank;
    const char* account;
    const char* picture;
    const char* kept;
  } cases[] = {
      {"104", "01300000123456", "@r !!!--!!!!!!!!-!", "013000123456"},  // typed whole: 4th and 5th go
      {"104", "013000123456", "@r !!!--!!!!!!!!-!", "013000123456"},
      {"104", "00100000123456", "@r !!!--!!!!!!!!-!", "001000123456"},
      {"104", "0009866543210", "@r !!!!!!!!!!!!-!", "0009866543210"},
      {"104", "1289866543210", "@r !!!!!!!!!!!!-!", "1289866543210"},
      {"104", "", "@r !!!!!!!!!!!!-!", ""},
      {"237", "01300000123456", "@r !!!!!!!!!!!!!-!!", "01300000123456"},
  };
  for (const auto& c : cases) {
    AccountShape shape = entry::screens::account_shape(c.bank, c.account);
    EXPECT_EQ(shape.picture, c.picture) << c.bank << " " << c.account;
    EXPECT_EQ(shape.account, c.kept) << c.bank << " " << c.account;
  }
}

// With more than one quota the debit stays enabled after the last day. With one quota after
// 10/05/2023 it stays enabled while the answer is already "N" or the delivery came by that day.
// Otherwise it is disabled, forced to no, and one message naming the last day is given.
TEST(IdentificationChecks, AutomaticDebitOfASingleQuotaEndsOnItsLastDay) {
  const Date last = d(10, 5, 2023);
  struct Case {
    int quotas;
    Date today, delivery;
    const char* answer;
    bool enabled, forced;
  } cases[] = {
      {0, d(1, 4, 2023), Date(), "S", false, false},
      {3, d(1, 6, 2023), Date(), "S", true, false},
      {1, d(10, 5, 2023), Date(), "S", true, false},
      {1, d(11, 5, 2023), Date(), "N", true, false},
      {1, d(11, 5, 2023), d(9, 5, 2023), "S", true, false},
      {1, d(11, 5, 2023), d(11, 5, 2023), "S", false, true},
      {1, d(11, 5, 2023), Date(), " ", false, true},
  };
  for (const auto& c : cases) {
    auto rule = entry::screens::automatic_debit_rule(c.quotas, c.today, c.delivery, c.answer, last);
    EXPECT_EQ(rule.enabled, c.enabled) << c.quotas << " " << util::DTOC(c.today) << " " << c.answer;
    EXPECT_EQ(rule.force_no, c.forced) << c.quotas << " " << util::DTOC(c.today) << " " << c.answer;
    if (c.forced) {
      ASSERT_EQ(rule.message.size(), 1u);
      EXPECT_EQ(utf8(rule.message[0]), "Não é permitido débito automático com uma quota após 10/05/2023");
    }
  }
}

// The expected 905 matches 1000 - 150 + 20 + 30 + 5.
TEST(IdentificationChecks, StateListAndSpouseResult) {
  EXPECT_EQ(entry::screens::state_codes().size(), 27u);
  EXPECT_EQ(entry::screens::spouse_result(Decimal(1000), Decimal(150), Decimal(20), Decimal(30), Decimal(5)),
            Decimal(905));
}

// Kind 1 accepts an empty date. A date must fall in the base year, and for kinds 1 and 3 it must
// not precede the earlier date. The second notice line tells which rule failed.
TEST(IdentificationChecks, EstateAndDepartureDates) {
  struct Case {
    int kind;
    Date date, earlier;
    bool ok;
    const char* second_line;
  } estate[] = {
      {1, Date(), d(1, 3, 2022), true, ""},
      {1, d(1, 4, 2022), d(1, 3, 2022), true, ""},
      {1, d(1, 2, 2022), d(1, 3, 2022), false, "ser superior a data da partilha."},
      {1, d(1, 2, 2023), d(1, 3, 2022), false, "ser no ano da declaração 2022"},
      {2, d(1, 2, 2021), Date(), false, "ser no ano da declaração 2022"},
      {3, d(1, 2, 2022), d(1, 3, 2022), false, "ser superior a data da sobrepartilha."},
      {4, d(5, 5, 2022), Date(), true, ""},
  };
  for (const auto& c : estate) {
    util::Check check = entry::screens::estate_date_check(c.kind, c.date, c.earlier, 2022);
    EXPECT_EQ(check.ok, c.ok) << c.kind << " " << util::DTOC(c.date);
    if (!c.ok) {
      // at() throws when a notice has fewer lines, which fails the case instead of reading past
      // the end.
      EXPECT_EQ(utf8(check.notices.at(0).lines.at(1)), c.second_line);
    }
  }
  EXPECT_TRUE(entry::screens::departure_date_check(1, d(30, 6, 2022), Date(), 2022).ok);
  util::Check outside = entry::screens::departure_date_check(1, d(30, 6, 2021), Date(), 2022);
  ASSERT_FALSE(outside.ok);
  EXPECT_EQ(utf8(outside.notices[0].lines[0]), "O programa destina-se apenas a saída Definitiva ocorrida em 2022");
  // For kind 2 the date must come before the other date given: 01/07/2022 against 30/06/2022 is
  // refused.
  util::Check later = entry::screens::departure_date_check(2, d(1, 7, 2022), d(30, 6, 2022), 2022);
  ASSERT_FALSE(later.ok);
  EXPECT_EQ(utf8(later.notices[0].lines[0]), "A data de residente deve ser anterior a de saída");
}

}  // namespace
