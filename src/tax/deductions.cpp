/*
 * Turns the payment rows into deduction totals and applies the legal limits of constants.h.
 * classify_payments sorts each payment by its code, FDE_TUDO writes those totals into the
 * declaration's variables and then sets JA_CALC, and the FI13_ functions cap private pension,
 * dependants, education and the incentive deductions. The Room helper carries one limit across the
 * payments in table order, so earlier rows use it first, and it lists the rows whose
 * non-deductible part must change. The other functions serve a single typed payment or person: the
 * messages for typed values, the room left for a donation and the exempt pension limits from age
 * 65.
 */
#include "tax/deductions.h"

#include <map>

#include "tax/constants.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"
#include "util/date.h"

namespace tax {
namespace {

const decl::Number kI13_13T{"I13_13T"};
const decl::Number kI13_14{"I13_14"};
const decl::Number kI13_14D{"I13_14D"};
const decl::Number kI13_15{"I13_15"};
const decl::Number kI13_16{"I13_16"};
const decl::Number kI13_11T{"I13_11T"};
const decl::Number kI13_22C{"I13_22C"};
const decl::Number kI13_22T{"I13_22T"};
const decl::Number kI13_22P{"I13_22P"};
const decl::Number kDESPDECLA{"DESPDECLA"};
const decl::Number kDESPSIMP{"DESPSIMP"};
const decl::Logical kJA_CALC{"JA_CALC"};

bool between(int code, int low, int high) { return code >= low && code <= high; }

std::string row_text(const Payment& p) {
  return "Pagamento de codigo " + std::to_string(p.code) + " (registro " + std::to_string(p.recno) + ")";
}

// Walks payments with one room: a payment not above the room is wholly deductible and uses
// it; a larger one is deductible up to the room and the rest becomes non-deductible.
struct Room {
  Decimal left;
  // A negative paid amount counts as 0, and a change is listed only when the new non-deductible
  // part differs from the stored one. Example: with 300 left, a payment of 500 gets 200
  // non-deductible, leaves 0 and returns 300.
  Decimal take(const Payment& p, std::vector<RowChange>& changes) {
    Decimal paid = p.paid.sign() < 0 ? Decimal() : p.paid;
    Decimal non_deductible;
    if (paid <= left) {
      left -= paid;
    } else {
      non_deductible = paid - left;
      left = 0;
    }
    if (non_deductible != p.non_deductible) changes.push_back({p.recno, non_deductible});
    return paid - non_deductible;
  }
};

}  // namespace

Decimal net_of(const Payment& p) {
  // A non-deductible part above the paid amount, or below zero, is ignored, so the whole payment
  // counts.
  if (p.non_deductible > p.paid || p.non_deductible.sign() < 0) return p.paid;
  return p.paid - p.non_deductible;
}

PaymentTotals classify_payments(const std::vector<Payment>& payments, Notices* notices) {
  PaymentTotals t;
  for (const Payment& p : payments) {
    int c = p.code;
    // After this notice, net_of takes the whole paid amount, so reimbursed gains nothing for this
    // row.
    if (p.non_deductible > p.paid && between(c, 8, 26))
      tell(notices, NoticeKind::kBadRow,
           {row_text(p), u8"O valor não dedutível ou reembolsado"_cp, u8"não pode ser maior que o valor pago "_cp});
    Decimal net = net_of(p);
    if (c == 1 || c == 2) t.education_paid += p.paid;
    else if (between(c, 8, 26)) {
      t.medical += net;
      t.reimbursed += p.paid - net;
    } else if (c == 30 || c == 31) t.alimony_court += p.paid;
    else if (c == 33 || c == 34) t.alimony_deed += p.paid;
    else if (c == 36) t.private_pension_paid += net;
    else if (c == 37) {
      // The participant's contribution up to the public sponsor's counts as official social
      // security; what goes beyond it is private pension.
      Decimal sponsor = p.non_deductible.sign() < 0 ? Decimal() : p.non_deductible;
      // Example: paid 1000 with a sponsor part of 400 gives 400 servant pension and 600 private
      // pension; paid 300 gives 300 servant pension and nothing private.
      if (p.paid > sponsor) {
        t.servant_pension += sponsor;
        t.private_pension_paid += p.paid - sponsor;
      } else if (p.paid.sign() > 0) {
        t.servant_pension += p.paid;
      }
    } else if (c == 38) t.private_pension_paid += p.paid;
    else if (c == 39) t.children_fund_direct += p.paid;
    else if (between(c, 40, 44)) t.incentive_year += p.paid;
    else if (c == 45 || c == 46) t.health_projects += p.paid;

    // Codes 91 to 97 stay out of both expense totals but still feed the deduction totals above.
    if (between(c, 91, 97)) continue;
    // Medical codes count net of reimbursement and every other code at the full paid amount; code
    // 72 enters both expense totals as a subtraction.
    Decimal spent = between(c, 8, 26) ? net : p.paid;
    if (c == 72) spent = -spent;  // brokerage already counted elsewhere
    t.expenses += spent;
    if (between(c, 51, 99)) t.non_deductible_expenses += spent;
  }
  return t;
}

// Reads table 6 afresh; each total goes to its variable through lines, and JA_CALC is set only
// after all of them.
Lines FDE_TUDO(decl::Declaration& d, decl::RowSource& rows, Notices* notices) {
  PaymentTotals t = classify_payments(read_payments(rows), notices);
  Lines lines;
  decl::Variables& v = d.vars;
  lines.set(v, kI13_13T, t.education_paid);
  lines.set(v, kI13_14, t.medical);
  lines.set(v, kI13_14D, t.reimbursed);
  lines.set(v, kI13_15, t.alimony_court);
  lines.set(v, kI13_16, t.alimony_deed);
  lines.set(v, kI13_11T, t.private_pension_paid);
  lines.set(v, kI13_22C, t.children_fund_direct);
  lines.set(v, kI13_22T, t.incentive_year);
  lines.set(v, kI13_22P, t.health_projects);
  lines.set(v, kDESPDECLA, t.expenses);
  lines.set(v, kDESPSIMP, t.non_deductible_expenses);
  v.set(kJA_CALC, true);
  return lines;
}

Decimal FI13_11(Decimal private_pension_paid, Decimal taxable_income) {
  // Example: taxable income of 100000 gives a limit of 12000, so 15000 paid returns 12000; a
  // negative income gives a limit of 0.
  Decimal limit = cut_cents(taxable_income * kPrivatePensionShare);
  if (limit.sign() < 0) limit = 0;
  return private_pension_paid < limit ? private_pension_paid : limit;
}

Decimal FI13_12(const std::vector<Person>& people) {
  Decimal total;
  for (const Person& p : people)
    if (is_dependant(p)) total += NVALDEPANO;
  return total;
}

Decimal FI13_13(const std::vector<Payment>& payments, const std::vector<Person>& people, Notices* notices) {
  // Only the holder (0), dependants and alimony beneficiaries get a cap, so a payment for anyone
  // else, heirs included, is reported as unknown; a repeated person number shares one entry.
  std::map<int, Decimal> per_person;  // 0 the holder
  per_person[0] = 0;
  for (const Person& p : people)
    if (is_dependant(p) || is_alimony_beneficiary(p)) per_person[p.number] = 0;
  for (const Payment& p : payments) {
    if (p.code != 1 && p.code != 2) continue;
    auto it = per_person.find(p.person);
    if (it == per_person.end()) {
      tell(notices, NoticeKind::kBadRow,
           {row_text(p), u8"refere-se à pessoa número "_cp + std::to_string(p.person) + u8", que não existe"_cp});
      continue;
    }
    it->second += p.paid;
    // The cap applies to the running sum: 2000 and then 2000 for one person give 3561.50, not
    // 4000.
    if (it->second > NVALESCOL) it->second = NVALESCOL;
  }
  Decimal total;
  for (const auto& [number, amount] : per_person) total += amount;
  return total;
}

IncentiveDeduction FI13_22(Decimal tax_on_base, const std::vector<Payment>& payments) {
  IncentiveDeduction out;
  // A tax at or below zero leaves every room at 0, so each incentive payment becomes wholly
  // non-deductible.
  if (tax_on_base.sign() <= 0) tax_on_base = 0;
  Decimal total;
  Room six{(tax_on_base * kIncentiveShare).round(2)};
  for (const Payment& p : payments)
    if (between(p.code, 40, 44)) total += six.take(p, out.changes);
  // Direct donations: each fund within its own 3 % and all within what is left of the 6 %.
  Decimal three = (tax_on_base * kDirectDonationShare).round(2);
  std::map<int, Room> fund{{39, Room{three}}, {49, Room{three}}};
  for (const Payment& p : payments) {
    if (p.code != 39 && p.code != 49) continue;
    Room& own = fund[p.code];
    // A direct donation may use the smaller of its fund's 3 % and what is left of the 6 %, and its
    // deductible part comes off both. Example: a tax of 10000 gives 600 and 300; year donations of
    // 450 leave 150, so a code 39 payment of 200 deducts 150 and gets 50 non-deductible.
    Room shared{own.left < six.left ? own.left : six.left};
    Decimal deductible = shared.take(p, out.changes);
    own.left -= deductible;
    six.left -= deductible;
    total += deductible;
  }
  for (int code : {45, 46}) {
    // Codes 45 and 46 each get a fresh 1 % room, outside the 6 %.
    Room own{(tax_on_base * kHealthProjectShare).round(2)};
    for (const Payment& p : payments)
      if (p.code == code) total += own.take(p, out.changes);
  }
  out.total = total < tax_on_base ? total : tax_on_base;
  return out;
}

Decimal LIMDOA(int kind, Decimal tax_on_base, const std::vector<Payment>& payments) {
  // Unlike FI13_22, the shares are cut to cents rather than rounded, and each payment counts net
  // of its non-deductible part.
  Decimal six = cut_cents(tax_on_base * kIncentiveShare);
  Decimal three = cut_cents(tax_on_base * kDirectDonationShare);
  Decimal year, children, elderly;
  for (const Payment& p : payments) {
    if (between(p.code, 40, 44)) year += net_of(p);
    else if (p.code == 39) children += net_of(p);
    else if (p.code == 49) elderly += net_of(p);
  }
  Decimal left_of_six = six - year - children - elderly;
  // Kind 1 uses the children's fund (39) and any other kind the elderly fund (49). Example: a tax
  // of 10000 with year donations of 400 and 100 to the children's fund leaves 100 of the 6 % and
  // 200 of the 3 %, so kind 1 returns 100; donations already above the 6 % give a result below
  // zero.
  Decimal own = three - (kind == 1 ? children : elderly);
  if (own.sign() < 0) own = 0;
  return own < left_of_six ? own : left_of_six;
}

bool VELIMD(Decimal value, Decimal room) { return value <= room.round(2); }

Decimal FI7_13(int code, Decimal paid, Decimal current_non_deductible) {
  // Example: an education payment of 5000 gets 1438.50 non-deductible.
  if (!between(code, 1, 6)) return current_non_deductible;
  return paid > NVALESCOL ? paid - NVALESCOL : Decimal();
}

Decimal FCONFNDEDU(int code, Decimal paid, Decimal typed, std::vector<std::string>* message) {
  auto say = [&](std::vector<std::string> lines) {
    if (message != nullptr) *message = std::move(lines);
  };
  if (between(code, 8, 26)) {
    if (typed > paid) {
      say({u8"O valor não dedutível ou reembolsado"_cp, u8"não pode ser maior que o valor pago "_cp});
      return 0;
    }
    return typed;
  }
  if (code == 36 || code == 37) {
    say({u8"Lance nesse campo o valor não dedutivel"_cp});
    return typed;
  }
  // Codes above 34, other than 36 and 37, reset the part to 0 with a message; codes up to 34
  // outside 8 to 26 keep the typed value and leave message untouched.
  if (code > 34) {
    say({u8"Valores não dedutíveis só deve ser preenchido para convênios"_cp,
         u8"hospitalares ou médicos quando o declarante é reembolsado."_cp,
         u8"Esse campo será preenchido pelo programa nas situações"_cp,
         "onde os valores ultrapassam o limite permitido"});
    return 0;
  }
  return typed;
}

std::vector<std::string> FDOAPAG(int code, Decimal official_social_security) {
  // Code 36 without official social security gets the longer warning; otherwise codes 36 and 37
  // get the instructions for the sponsor's column.
  if (code == 36 && official_social_security.is_zero())
    return {u8"Atenção! As contribuições de previdência complementar cujo "_cp,
            u8"o ônus seja do próprio contribuinte  fica  condicionado a  "_cp,
            u8"a ter contribuição para a previdência oficial, exceto se já"_cp,
            "for aposentado.                                           ",
            u8"Previdência de dependentes menores de 16 anos só poderá"_cp,
            u8"ser deduzida se o titular contribuir Previdencia Oficial."_cp,
            u8"Se maior de 16 anos ele mesmo deve recolher a Previdência."_cp,
            "Lei 10.887 de 18/06/04 artigo 13.   "};
  if (code == 36)
    return {"Lance nessa Coluna o pago pelo contribuinte.   ", u8"na Coluna Não Dedutível a Contribuição feita   "_cp,
            u8"do entidade público patrocinador, mesmo sendo igual."_cp};
  if (code == 37)
    return {"Lance nessa Coluna o pago pelo contribuinte.   ", u8"na Coluna Não Dedutível a Contribuição feita   "_cp,
            u8"do ente público patrocinador, mesmo sendo igual."_cp};
  return {};
}

ExemptPensionLimit exempt_pension_limit(const std::string& birth_dtos) {
  ExemptPensionLimit out;
  util::Date birth = util::STOD(birth_dtos);
  // A blank or unreadable date leaves the result not eligible.
  if (birth.empty()) return out;
  util::Date year_end = util::Date::from_ymd(kBaseYear, 12, 31);
  // Age on 31 December of the base year, in years of 365.25 days.
  Decimal age = Decimal(year_end - birth) / 365.25_dec;
  if (age < 65) return out;
  out.eligible = true;
  // Someone turning 65 during the base year gets the monthly limit for each month from the birth
  // month on: born in June gives 7 × 1903.98 = 13327.86, with a 13th limit of 13327.86 / 13 =
  // 1025.22.
  if (birth.year() == kBaseYear - 65) {
    out.turned_65_month = birth.month();
    out.limit = NVALAPOSE * (13 - birth.month());
    out.limit_13th = cut_cents(out.limit / 13);
  } else {
    out.limit = NVALAPOSA;
    out.limit_13th = NVALAPOSE;
  }
  return out;
}

bool LIM_13ROISEN(Decimal value) { return value <= NVALAPOSE; }

}  // namespace tax
