/*
 * Pure rules behind the identification screen: each function takes dates, codes, answers or
 * decimals and returns a value, CP850 text lines, or a util::Check that either accepts or rejects
 * with the lines to show. The fixed lists are function-local statics built on first use and handed
 * out by reference. No state passes between the functions, so they may be called in any order.
 */
#include "entry/screens/identification_checks.h"

#include <algorithm>

#include "util/codepage.h"
#include "util/text.h"

namespace entry::screens {
namespace {

std::string year_text(int base_year) { return std::to_string(base_year); }

const std::vector<std::string>& account_kinds() {
  // The order matters: account_kind_check lists kinds by slicing the front of this vector, so
  // kinds 1 to 4 must stay at indexes 0 to 3, with PIX last.
  static const std::vector<std::string> kKinds{"1 - Conta corrente", u8"2 - Conta Poupança"_cp,
                                               "3 - Conta pagamento", "4 - PIX"};
  return kKinds;
}

bool in_year(util::Date d, int year) { return d.year() == year; }

}  // namespace

// Months ignore the day: a birth on 10 May 1980 with base year 2023 gives {43, 7}.
std::optional<AgeShown> age_in_base_year(util::Date birth, int base_year) {
  if (birth.empty() || birth > util::Date::from_ymd(base_year, 12, 31)) return std::nullopt;
  return AgeShown{base_year - birth.year(), 12 - birth.month()};
}

std::string birthday_note(util::Date birth, util::Date today) {
  // A birthday early next month never gets a note, because only the same month is compared.
  if (birth.empty() || today.empty() || birth.month() != today.month()) return "";
  // A birthday already past this month gives a negative count, which the range test below turns
  // into "".
  int ahead = birth.day() - today.day();
  if (ahead == 0) return u8"Faz Aniversário Hoje  "_cp;
  if (ahead == 1) return u8"Faz Aniversário Amanha"_cp;
  if (ahead < 2 || ahead > 5) return "";
  // Each phrase is nine characters, so every note is 22 characters, like the two fixed notes. The
  // table is read with dow() - 1, starting from Sunday.
  static const std::string kWeekday[] = {"o Domingo",   "a Segunda", u8"a Terça  "_cp, "a Quarta ",
                                         "a Quinta ",   "a Sexta  ", u8"o Sábado "_cp};
  // Example: birthday on the 20th, today the 17th, so ahead is 3, and the weekday of the 20th is
  // looked up.
  util::Date day = today + ahead;
  return u8"Aniversário n"_cp + kWeekday[day.dow() - 1];
}

const std::vector<std::string>& state_codes() {
  static const std::vector<std::string> kStates{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                                "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                                "RN", "RS", "RJ", "RO", "RR", "SC", "SP", "SE", "TO"};
  return kStates;
}

const std::vector<std::string>& relationship_kinds() {
  static const std::vector<std::string> kKinds{u8"1 - Comunhão Universal de Bens"_cp,
                                               u8"2 - Comunhão Parcial de Bens"_cp,
                                               u8"3 - Separação de Bens"_cp, u8"4 - União Estável"_cp,
                                               "5 - Parti. Final nos Aquestos"};
  return kKinds;
}

// A zero balance counts as neither refund nor tax to pay: it lists only kinds 1 to 3 on a bad kind
// and allows PIX. Example: kind 5 with balance -100 rejects with all four kinds.
util::Check account_kind_check(int kind, util::Decimal balance) {
  const auto& kinds = account_kinds();
  const bool refund = balance.sign() < 0, to_pay = balance.sign() > 0;
  if (kind < 1 || kind > 4) {
    std::vector<std::string> lines(kinds.begin(), kinds.begin() + (refund ? 4 : 3));
    return util::Check::reject(lines);
  }
  if (kind == kPix && to_pay) return util::Check::reject({kinds[0], kinds[1], kinds[2]});
  return util::Check::accept();
}

// Only bank 104 gets a shaped account, and the bank and the operation code are compared after
// trimming.
AccountShape account_shape(std::string_view bank, std::string_view account) {
  std::string number(util::trim(account));
  // Other banks keep the account exactly as typed, untrimmed.
  if (util::trim(bank) != "104") return {"@r !!!!!!!!!!!!!-!!", std::string(account)};
  // On an account shorter than three characters, substr just returns what there is.
  const std::string operation = number.substr(0, 3);
  if (operation == "001" || operation == "013") {
    // Typed whole, with the two characters between the operation and the account.
    if (number.size() == 14) number = number.substr(0, 3) + number.substr(5);
    return {"@r !!!--!!!!!!!!-!", number};
  }
  return {"@r !!!!!!!!!!!!-!", std::string(account)};
}

const std::vector<std::string>& caixa_account_explanation() {
  static const std::vector<std::string> kLines{"A conta da caixa pode ser preenchida de 2 modos:",
                                               u8"Com o código da operação nos 3 primeiros dígitos, seguidos"_cp,
                                               u8"dos 8 dígitos da conta e do dígito verificador:"_cp,
                                               u8" '013--00012345-6' - conta com cod. de operação "_cp,
                                               u8"Ou sem o código da operação, com os 12 dígitos da conta"_cp,
                                               u8"e o dígito verificador:"_cp,
                                               u8" '0009866543210'   - conta sem cod. de operação "_cp,
                                               u8"Confira no cartão ou no extrato da conta."_cp};
  return kLines;
}

DebitRule automatic_debit_rule(int quotas, util::Date today, util::Date delivery, std::string_view answer,
                               util::Date last_day) {
  DebitRule r;
  // With no quotas, neither flag is set: the answer is neither allowed nor forced.
  if (quotas <= 0) return r;
  // Several quotas, or a single quota on or before the last day, always allow the answer.
  if (quotas > 1 || today <= last_day) {
    r.enabled = true;
    return r;
  }
  // Trimming and upper-casing make " s" count as "S".
  std::string given = util::upper_cp850(util::trim(answer));
  // Late with one quota, "N" stands. "S" stands only if a delivery date exists and is not after
  // the last day. Anything else is forced to "N".
  if (given == "N" || (given == "S" && !delivery.empty() && delivery <= last_day)) {
    r.enabled = true;
    return r;
  }
  r.force_no = true;
  r.message = {u8"Não é permitido débito automático com uma quota após "_cp + util::DTOC(last_day)};
  return r;
}

util::Decimal spouse_result(util::Decimal base, util::Decimal tax_paid, util::Decimal exempt, util::Decimal exclusive,
                            util::Decimal suspended) {
  return base + exempt + exclusive + suspended - tax_paid;
}

util::Check estate_date_check(int kind, util::Date date, util::Date earlier, int base_year) {
  if (date.empty()) return util::Check::accept();
  // Kind 1 is the partilha decision, kind 3 the sobrepartilha decision, and kind 4 the
  // sobrepartilha deed. Only kinds 1 and 3 are compared against `earlier`.
  const bool decision = kind == 1 || kind == 3;
  const bool sobrepartilha = kind == 3 || kind == 4;
  const std::string subject = decision ? u8"A data da decisão em julgado deve"_cp
                              : sobrepartilha ? "A data da lavratura da sobrepartilha deve"
                                              : "A data da lavratura da partilha deve";
  // A date equal to `earlier` passes. This test runs before the year test, so a date that is both
  // early and out of year reports the order.
  if (decision && !earlier.empty() && date < earlier)
    return util::Check::reject(
        {subject, sobrepartilha ? "ser superior a data da sobrepartilha." : "ser superior a data da partilha."});
  if (!in_year(date, base_year))
    return util::Check::reject({subject, u8"ser no ano da declaração "_cp + year_text(base_year)});
  return util::Check::accept();
}

util::Check departure_date_check(int kind, util::Date date, util::Date departure, int base_year) {
  // An empty date is accepted. The year test comes first, so kind 2 is compared with the departure
  // only for a date in the base year.
  if (date.empty()) return util::Check::accept();
  if (!in_year(date, base_year))
    return util::Check::reject(
        {u8"O programa destina-se apenas a saída Definitiva ocorrida em "_cp + year_text(base_year)});
  // The same day as the departure passes; only a later date is refused.
  if (kind == 2 && !departure.empty() && date > departure)
    return util::Check::reject({u8"A data de residente deve ser anterior a de saída"_cp});
  return util::Check::accept();
}

}  // namespace entry::screens
