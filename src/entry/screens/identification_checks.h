#pragma once
// The rules of the identification screen and its forms that are plain computation: the
// age shown beside the birth date, the birthday note, states, the account kinds and the
// account picture of a bank, the automatic-debit rule, the spouse result and the date
// rules of the estate and departure forms. No drawing and no tables here; the screens
// call these and show what they return.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/date.h"
#include "util/decimal.h"
#include "util/notice.h"

namespace entry::screens {

// DIZANOS: the age by the end of the base year. Nothing is shown for an empty birth date
// or one after 31 December of the base year.
struct AgeShown {
  int years = 0;   // base year - birth year
  int months = 0;  // 12 - birth month
};
std::optional<AgeShown> age_in_base_year(util::Date birth, int base_year);
// The birthday note of row 1 (CP850): "Faz Aniversário Hoje  ", "Faz Aniversário Amanha" or,
// 2 to 5 days ahead in the same month, "Aniversário n" + the weekday phrase; "" otherwise.
std::string birthday_note(util::Date birth, util::Date today);

// The 27 states, for the list a wrong state opens.
const std::vector<std::string>& state_codes();

// TIPOREL: the five relationship kinds as listed to the user ("1 - Comunhão ...").
const std::vector<std::string>& relationship_kinds();

// TIPOCONTA kinds.
inline constexpr int kCheckingAccount = 1, kSavingsAccount = 2, kPaymentAccount = 3, kPix = 4;
// VE_TIPBAN: the account kind against the tax balance (tax due minus tax paid; below zero
// a refund, above zero tax to pay). Refusals carry the list of the kinds allowed.
util::Check account_kind_check(int kind, util::Decimal balance);

// PICBANCO: the picture of the account of `bank`, and the account as it is kept under it
// (a 14-character Caixa account with an operation code loses characters 4 and 5).
struct AccountShape {
  std::string picture;
  std::string account;
};
AccountShape account_shape(std::string_view bank, std::string_view account);
// VE_CONTACC: the two ways of typing an account of bank 104 (CP850 lines).
const std::vector<std::string>& caixa_account_explanation();

// VE_DEBIT: whether the automatic-debit answer may be given, and what it becomes.
struct DebitRule {
  bool enabled = false;
  bool force_no = false;                // the answer becomes "N"
  std::vector<std::string> message;     // shown when forced
};
// `today` and `delivery` as dates; `last_day` the last day of automatic debit of a
// single quota.
DebitRule automatic_debit_rule(int quotas, util::Date today, util::Date delivery, std::string_view answer,
                               util::Date last_day);

// I9_2 of the spouse form: base + exempt + exclusive + suspended - tax paid.
util::Decimal spouse_result(util::Decimal base, util::Decimal tax_paid, util::Decimal exempt, util::Decimal exclusive,
                            util::Decimal suspended);

// VAL_DATDEC(kind) of the estate form: kind 1 the final decision of the partilha (after the
// partilha decision, in the base year; empty accepted), 2 the deed of the partilha, 3 and
// 4 the same for the sobrepartilha. `earlier` is the decision date the final one follows.
util::Check estate_date_check(int kind, util::Date date, util::Date earlier, int base_year);
// ANO_CERTO(kind) of the departure form: the date in the base year; kind 2 (becoming
// non-resident) not after the departure date.
util::Check departure_date_check(int kind, util::Date date, util::Date departure, int base_year);

}  // namespace entry::screens
