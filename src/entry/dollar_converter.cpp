/*
 * A one-month currency converter form. ATUAVAL sends mode 1 to MUDATEL13, which opens a small
 * window with three fields: reais, dollars and the month. Each field is edited through edit_value.
 * Whichever field was confirmed drives the other amount at that month's rate from kRates. Esc
 * closes the window and returns the reais amount as it stood after the last confirmed field.
 */
#include "entry/dollar_converter.h"

#include <array>

#include "entry/field_edit.h"
#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/unavailable.h"
#include "util/codepage.h"
#include "util/date.h"

namespace entry {
namespace {

namespace k = platform::keys;
using util::operator""_dec;

// Reais per dollar, January to December of the base year.
constexpr std::array<util::Decimal, 12> kRates = {5.5343_dec, 5.1875_dec, 5.1308_dec, 4.7152_dec,
                                                  5.1069_dec, 5.1113_dec, 5.4008_dec, 5.0919_dec,
                                                  5.2205_dec, 5.2818_dec, 5.3007_dec, 5.3132_dec};

// The form's window number and its screen corners, as passed to DEFINEJAN; the field rows and
// columns below are derived from kTop and kLeft.
constexpr int kWindow = 7;
constexpr int kTop = 8, kLeft = 20, kBottom = 14, kRight = 59;
const char* const kAmountPicture = "@Ez 999,999,999.99";

}  // namespace

// Months outside 1..12 get a zero rate, which reais_to_dollars turns into a zero result instead of
// a division.
util::Decimal dollar_rate(int month) {
  return month >= 1 && month <= 12 ? kRates[static_cast<std::size_t>(month - 1)] : util::Decimal{};
}

// For example, 100 reais in month 1 gives 100 / 5.5343 = 18.0691…, rounded to 18.07.
util::Decimal reais_to_dollars(util::Decimal reais, int month) {
  util::Decimal rate = dollar_rate(month);
  return rate.is_zero() ? util::Decimal{} : (reais / rate).round(2);
}

util::Decimal dollars_to_reais(util::Decimal dollars, int month) { return (dollars * dollar_rate(month)).round(2); }

util::Decimal MUDATEL13(int month, util::Decimal value) {
  // Month 0 is treated as January, while a negative month or one above 12 returns the value
  // untouched without opening the window.
  if (month == 0) month = 1;
  if (month > 12 || month < 0) return value;
  auto& g = shell::G();
  shell::DEFINEJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop, kLeft, kBottom, kRight, 2);
  shell::ABREJAN(kWindow);
  shell::clear_window_inside(kWindow);
  util::Decimal reais = value, dollars = reais_to_dollars(value, month);
  auto draw = [&] {
    std::string title = " " + util::TRAZ_MES(month) + " ";
    // Pads the title with the fill character, or cuts it, to 59 - 20 - 2 = 37 columns.
    title.resize(static_cast<std::size_t>(kRight - kLeft - 2), '\xC4');
    shell::ESCRLCOL(kWindow, 1, 2, title);
    shell::ESCRLCOL(kWindow, 2, 3, "R$   " + shown_value(EditValue{'N', "", reais, false, 12, 2}, kAmountPicture));
    shell::ESCRLCOL(kWindow, 3, 3, "US$  " + shown_value(EditValue{'N', "", dollars, false, 12, 2}, kAmountPicture));
    shell::ESCRLCOL(kWindow, 4, 3, u8"Mês  "_cp + shown_value(EditValue{'N', "", util::Decimal(month), false, 2, 0}, "@ 99"));
  };
  // 0 is the reais field, 1 the dollars field and 2 the month field; the loop cycles through them.
  int field = 0;
  while (true) {
    draw();
    EditValue v{'N', "", field == 0 ? reais : field == 1 ? dollars : util::Decimal(month), false,
                field == 2 ? 2 : 12, field == 2 ? 0 : 2};
    EditOptions options;
    options.row = kTop + 1 + field;
    options.col = kLeft + 2 + 5;
    options.picture = field == 2 ? "@ 99" : kAmountPicture;
    EditResult r = edit_value(v, options);
    // Esc leaves before anything is taken from `v`, so the field being edited keeps its earlier
    // value.
    if (r.key == k::kEsc) break;
    if (field == 0) {
      reais = v.number;
      dollars = reais_to_dollars(reais, month);
    } else if (field == 1) {
      dollars = v.number;
      reais = dollars_to_reais(dollars, month);
    } else {
      const auto typed = v.number.to_int();
      if (typed < 1 || typed > 12) {
        shell::BEEP_ERRO();
        continue;  // a month outside the year is refused
      }
      month = static_cast<int>(typed);
      dollars = reais_to_dollars(reais, month);
    }
    // Up moves to the previous field ((0 + 2) % 3 = 2 wraps to the month); any other ending key
    // moves to the next one.
    field = r.key == k::kUp ? (field + 2) % 3 : (field + 1) % 3;
  }
  shell::FECHAJAN(kWindow);
  // Drops keys typed ahead while the form was open, so they do not reach the caller's screen.
  shell::console().clear_typeahead();
  return reais;
}

// Above 12 is checked here as well, because modes other than 1 never reach MUDATEL13's range
// check.
util::Decimal ATUAVAL(int mode, util::Decimal value, int month) {
  if (month > 12) return value;
  if (mode == 1) return MUDATEL13(month, value);
  // The monthly-values window is not part of this version.
  shell::show_not_available();
  return value;
}

}  // namespace entry
