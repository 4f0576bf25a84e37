/*
 * Fills the age fields against the base year. Only when the birth month is today's month does it
 * add a CP850 notice: a birthday today, tomorrow, or two to five days ahead, the last case naming
 * the weekday it falls on this year.
 */
#include "register/birthday.h"

#include "util/codepage.h"

namespace registry {

AgeNotice age_and_birthday(util::Date birth, util::Date today, int base_year) {
  AgeNotice a;
  if (birth.empty() || birth > util::Date::from_ymd(base_year, 12, 31)) return a;
  a.shown = true;
  a.years = base_year - birth.year();
  a.months = 12 - birth.month();
  if (birth.month() != today.month()) return a;
  // Negative once the birthday has passed this month, which gives no notice; today day 7 and birth
  // day 10 give 3, a weekday notice.
  int ahead = birth.day() - today.day();
  if (ahead == 0) {
    a.notice = u8"Faz Aniversário Hoje  "_cp;
  } else if (ahead == 1) {
    a.notice = u8"Faz Aniversário Amanha"_cp;
  } else if (ahead >= 2 && ahead <= 5) {
    static const char8_t* const kWeekdays[] = {u8"o Domingo", u8"a Segunda", u8"a Terça  ", u8"a Quarta ",
                                               u8"a Quinta ", u8"a Sexta  ", u8"o Sábado "};
    util::Date this_year = util::Date::from_ymd(today.year(), birth.month(), birth.day());
    int dow = this_year.dow();  // 1 Sunday .. 7 Saturday
    const char8_t* day = kWeekdays[dow - 1];
    a.notice = u8"Aniversário n"_cp + util::utf8_to_cp850(reinterpret_cast<const char*>(day));
  }
  return a;
}

}  // namespace registry
