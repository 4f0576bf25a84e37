// Computations of the register without drawing: corrected tax, the SELIC accumulation,
// age and birthday, transmitted-declaration files, counts and shares.
#include <gtest/gtest.h>

#include "register/birthday.h"
#include "register/corrected_tax.h"
#include "register/receipts.h"
#include "util/codepage.h"
#include "util/docnum.h"

namespace {

using util::Date;
using util::Decimal;
using namespace util;  // _dec literals
using registry::MonthRate;

// Five cases cover a refund, tax split into quotas, no quotas, rounding of cents and zero tax; the
// rate is a percentage added once to a single quota's value, or to the refund.
TEST(CorrectedTax, RefundAndQuotasGrowByTheRate) {
  struct Case {
    Decimal imppgre;
    int quotas;
    Decimal rate;
    Decimal imposto, restitu, corrigi;
  } cases[] = {
      {Decimal(-1000), 0, 2.5_dec, Decimal(0), Decimal(1000), 1025.00_dec},  // the refund example
      {3000.00_dec, 3, 2.5_dec, 1000.00_dec, Decimal(0), 1025.00_dec},
      {500.00_dec, 0, 1.0_dec, 500.00_dec, Decimal(0), 505.00_dec},           // no quotas: one
      {100.01_dec, 3, 0.0_dec, 33.34_dec, Decimal(0), 33.34_dec},             // cents rounded
      {Decimal(0), 1, 5.0_dec, Decimal(0), Decimal(0), Decimal(0)},
  };
  for (const auto& c : cases) {
    // Second case traced: 3000.00 over 3 quotas gives an imposto of 1000.00, and 2.5 percent on it
    // gives a corrigi of 1025.00; the refund case gets 1000 from the negative imppgre and grows
    // the same way.
    auto r = registry::correct_tax(c.imppgre, c.quotas, c.rate);
    EXPECT_EQ(r.imposto, c.imposto) << c.imppgre;
    EXPECT_EQ(r.restitu, c.restitu) << c.imppgre;
    EXPECT_EQ(r.corrigi, c.corrigi) << c.imppgre;
  }
}

TEST(CorrectedTax, SelicAddsTheMonthsAfterTheDeadlineUpToTodaysMonth) {
  std::vector<MonthRate> months{{"202304", 0.92_dec}, {"202305", 1.12_dec}, {"202306", 1.07_dec},
                                {"202307", 1.07_dec}, {"202308", 1.14_dec}, {"202309", 0.97_dec}};
  Date due = Date::from_ymd(2023, 5, 31);
  // Deadline in May, paid 15 August: 1 plus the rates of June, July and August; May's own 1.12 is
  // not added.
  EXPECT_EQ(registry::accumulated_selic(months, due, Date::from_ymd(2023, 8, 15)), 1 + 1.07_dec + 1.07_dec + 1.14_dec);
  // Paid 2 June: 1 plus June's 1.07 gives 2.07.
  EXPECT_EQ(registry::accumulated_selic(months, due, Date::from_ymd(2023, 6, 2)), 2.07_dec);
  // Paid within the deadline's month: no interest.
  EXPECT_EQ(registry::accumulated_selic(months, due, Date::from_ymd(2023, 5, 20)), Decimal(0));
  // The table ends before today's month: what is there.
  EXPECT_EQ(registry::accumulated_selic(months, due, Date::from_ymd(2023, 12, 1)),
            1 + 1.07_dec + 1.07_dec + 1.14_dec + 0.97_dec);
  // The deadline's month missing: nothing added.
  EXPECT_EQ(registry::accumulated_selic({{"202306", 1.0_dec}}, due, Date::from_ymd(2023, 8, 1)), Decimal(1));
  // The month required is the one before the date's month, crossing the year when the date is in
  // January.
  EXPECT_EQ(registry::required_selic_month(Date::from_ymd(2024, 1, 10)), "202312");
  EXPECT_EQ(registry::required_selic_month(Date::from_ymd(2023, 7, 31)), "202306");
}

TEST(Birthday, NoticeAndAge) {
  // Age and notice come from three inputs: birth date, today, and the base year 2022.
  Date today = Date::from_ymd(2023, 6, 10);  // a Saturday
  struct Case {
    Date birth;
    bool shown;
    // The expected years and months match the age on the last day of the base year: born 11
    // February 1975 gives 47 years and 10 months at the end of 2022.
    int years, months;
    // Each expected notice is padded with spaces to 22 characters, and it is empty when the
    // birthday is past or more than a week ahead.
    const char8_t* notice;
  } cases[] = {
      {Date::from_ymd(1980, 6, 10), true, 42, 6, u8"Faz Aniversário Hoje  "},
      {Date::from_ymd(1980, 6, 11), true, 42, 6, u8"Faz Aniversário Amanha"},
      {Date::from_ymd(1990, 6, 13), true, 32, 6, u8"Aniversário na Terça  "},
      {Date::from_ymd(1990, 6, 15), true, 32, 6, u8"Aniversário na Quinta "},
      {Date::from_ymd(1990, 6, 18), true, 32, 6, u8""},  // 8 days ahead
      {Date::from_ymd(1975, 6, 9), true, 47, 6, u8""},   // yesterday
      {Date::from_ymd(1975, 2, 11), true, 47, 10, u8""},
      {Date::from_ymd(2023, 1, 5), false, 0, 0, u8""},   // born after the base year
      {Date(), false, 0, 0, u8""},
  };
  for (const auto& c : cases) {
    // Dates are in UTF-8 here; the notice comes back in code page 850 and is converted before
    // comparing.
    auto a = registry::age_and_birthday(c.birth, today, 2022);
    EXPECT_EQ(a.shown, c.shown) << util::DTOC(c.birth);
    EXPECT_EQ(a.years, c.years) << util::DTOC(c.birth);
    EXPECT_EQ(a.months, c.months) << util::DTOC(c.birth);
    EXPECT_EQ(util::cp850_to_utf8(a.notice), reinterpret_cast<const char*>(c.notice)) << util::DTOC(c.birth);
  }
  // Sunday's article is "o".
  EXPECT_EQ(util::cp850_to_utf8(registry::age_and_birthday(Date::from_ymd(1990, 6, 12), Date::from_ymd(2023, 6, 9), 2022).notice),
            "Aniversário na Segunda");
  // With today 8 June 2023, a Thursday, a birthday on 11 June falls three days ahead on a Sunday.
  EXPECT_EQ(util::cp850_to_utf8(registry::age_and_birthday(Date::from_ymd(1990, 6, 11), Date::from_ymd(2023, 6, 8), 2022).notice),
            "Aniversário no Domingo");
}

// A first line of a ".DEC" with the given characters at their 1-based places.
std::string dec_line(char rectifying, const std::string& rectified, const std::string& current, const std::string& last) {
  // Offsets are zero-based, one less than the places: index 20 is character 21, the rectifying
  // flag, and the three receipts start at characters 124, 165 and 204.
  std::string line(240, '0');
  line[20] = rectifying;
  line.replace(123, 10, rectified);
  line.replace(164, 10, current);
  line.replace(203, 10, last);
  // Characters 102 to 111 are read back as reciboate only when parse_dec_line is given 2.
  line.replace(101, 10, "4444444444");
  return line;
}

TEST(Receipts, DecLineGivesTheThreeReceiptsWithCheckDigits) {
  auto r = registry::parse_dec_line(dec_line('0', "1111111111", "2222222222", "3333333333"), 1);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->rectifying);
  EXPECT_EQ(r->nrorecibo, std::string(12, ' '));  // character 21 "0": not rectifying
  EXPECT_EQ(r->reciboatu.substr(0, 10), "2222222222");
  EXPECT_EQ(r->reciboant.substr(0, 10), "3333333333");
  r = registry::parse_dec_line(dec_line('1', "1111111111", "2222222222", "3333333333"), 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nrorecibo.substr(0, 10), "1111111111");
  // The two digits are those the receipt check accepts (and no others).
  for (std::string number : {r->nrorecibo, r->reciboatu, r->reciboant}) {
    // Each receipt is returned as its 10 digits followed by 2 check digits.
    ASSERT_EQ(number.size(), 12u);
    EXPECT_TRUE(util::VENROREC(number).ok) << number;
    std::string wrong = number;
    // The last check digit is moved by one, wrapping 9 to 0, so the number always differs from the
    // accepted one.
    wrong[11] = wrong[11] == '9' ? '0' : static_cast<char>(wrong[11] + 1);
    EXPECT_FALSE(util::VENROREC(wrong).ok) << wrong;
  }
  auto before = registry::parse_dec_line(dec_line('0', "1", "2", "3"), 2);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->reciboate, "4444444444");
  // A line too short to hold the fields gives no result instead of partial receipts.
  EXPECT_FALSE(registry::parse_dec_line("too short", 1));
}

TEST(Receipts, RecLinesGiveDateFinesPendingYearsAndMessages) {
  // An NC line holding a fine, with its fields placed at the 1-based columns noted beside each
  // replacement.
  std::string nc(160, '0');
  nc.replace(0, 5, "NC001");
  nc.replace(129, 4, "2023");  // year 130-133
  nc.replace(133, 2, "07");    // month 134-135
  nc.replace(135, 2, "15");    // day 136-137
  nc.replace(137, 2, "02");    // months late 138-139
  // Fourteen digits with two implied decimals: 16542 becomes 165.42, shown as "R$ 165,42".
  nc.replace(139, 14, "00000000016542");  // 165.42
  std::string vc = "VC10100002110062023100000";
  //                1234567890123456789012345
  std::string mc = u8"MCSua declaração está em processamento."_cp + std::string(14, 'x');
  // The TC line ends the reading, so the MC line after it adds no observation.
  std::vector<std::string> lines{"HC52998224725", "RC000000000000001506202300", nc, vc, mc, "TC", "MCnot read" + std::string(14, 'x')};
  auto rc = registry::parse_rec_lines(lines, 2023);
  EXPECT_EQ(rc.cpf, "52998224725");
  EXPECT_EQ(rc.delivered, Date::from_ymd(2023, 6, 15));
  ASSERT_TRUE(rc.has_vc);
  EXPECT_EQ(rc.nretif, 2);
  EXPECT_EQ(rc.retifica, "S");
  std::vector<std::string> expected{
      "Existe multa de R$ 165,42 datado de 15/07/2023 com 02 meses de atraso",
      "Existe pendencia na declaracao de       2022",
      "Existe pendencia na declaracao de       2020",
      "Existe debito Pendente em 10/06/2023",
      "Existe Saldo de Restituicao na Receita nao resgatado em 10/06/2023",
      "Sua declaracao esta em processamento.",
  };
  // Six observations come back in a fixed order: the fine, the two pending years, the debt, the
  // refund balance, then the message text.
  ASSERT_EQ(rc.observations.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rc.observations[i], expected[i]) << i;
}

TEST(Receipts, TransmittedFolderOfEachKind) {
  // An official folder ending in aplicacao/dados, as the first two expectations use it.
  const std::string official = "/home/escritorio/ProgramasRFB/IRPF2023/aplicacao/dados";
  // Kind 1 keeps the folder's own IRPF2023 and ignores the year passed.
  EXPECT_EQ(registry::transmitted_declarations_folder(official, 1, "2021"),
            "/home/escritorio/ProgramasRFB/IRPF2023/TRANSMITIDAS");
  // Kind 2 puts the year passed in place of the folder's year.
  EXPECT_EQ(registry::transmitted_declarations_folder(official, 2, "2021"),
            "/home/escritorio/ProgramasRFB/IRPF2021/TRANSMITIDAS");
  // A folder with no IRPF year in its name gives no folder for kind 2.
  EXPECT_FALSE(registry::transmitted_declarations_folder("/opt/IRPF/aplicacao", 2, "2021"));
  // Without the aplicacao part, kind 1 adds TRANSMITIDAS to the folder as given.
  EXPECT_EQ(registry::transmitted_declarations_folder("/opt/IRPF", 1, "2021"), "/opt/IRPF/TRANSMITIDAS");
}

}  // namespace
