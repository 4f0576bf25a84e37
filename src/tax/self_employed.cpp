/*
 * Maintains the monthly self-employed income grid REC_MENSAL, with rows 1 to 12 for months and row
 * 13 for totals. The grid moves between declaration variables, the work copy of monthly records
 * and the income rows. FDE_LEAO stores the grid, rebuilds its columns from income and alimony rows
 * in modes 1 and 3, and sets each month's due tax through VE_LEAO. It then sets the year totals
 * and the work/rent/other split. leao_year_totals and CALC_LEAOTOTAL add up every person's stored
 * record, using the live grid for the current person. All cell writes pass through leao_cell_text,
 * which rejects amounts too wide for a cell.
 */
#include "tax/self_employed.h"

#include <array>

#include "store/catalog.h"
#include "store/table.h"
#include "tax/constants.h"
#include "tax/declaration_rows.h"
#include "tax/income_totals.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"
#include "util/date.h"
#include "util/picture.h"
#include "util/text.h"

namespace tax {
namespace {

constexpr int kMonthlyCopySlot = 12 + 20;

const decl::Number kCAL_AUTO{"CAL_AUTO"};
const decl::Logical kSO_REC{"SO_REC"};
const decl::Text kTIPO_PF{"TIPO_PF"};
const decl::Text kI1_11{"I1_11"};
const decl::Text kCPFDEPEN{"CPFDEPEN"};
const decl::Number kCARNEINSS{"CARNEINSS"};
const decl::Number kCARNEDEPEN{"CARNEDEPEN"};
const decl::Number kNTOTDEP{"NTOTDEP"};
const decl::Number kPENSAOM{"PENSAOM"};
const decl::Number kI13_03{"I13_03"};
const decl::Number kI13_04{"I13_04"};
const decl::Number kI13_18{"I13_18"};
const decl::Number kI13_29{"I13_29"};
const decl::Number kI13_30{"I13_30"};
const decl::Number kI13_49{"I13_49"};
const decl::Number kI13_50{"I13_50"};
const decl::Number kTOTTRABT{"TOTTRABT"};
const decl::Number kTOTALUGT{"TOTALUGT"};
const decl::Number kTOTOUTRT{"TOTOUTRT"};
const decl::Number kTOTTRABD{"TOTTRABD"};
const decl::Number kTOTALUGD{"TOTALUGD"};
const decl::Number kTOTOUTRD{"TOTOUTRD"};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

std::string field_name(int column, int month) {
  // Example: column 3 and month 5 give "I2_205".
  return "I2_" + std::to_string(column - 1) + util::STRZERO(month, 2);
}

Decimal number(const store::Table& t, const std::string& field) { return Decimal::from_field(t.get_decimal(field)); }

Decimal larger(Decimal a, Decimal b) { return a < b ? b : a; }

// The holder's kind of income in modes 2 and 4 (blank is "O").
char income_kind(const decl::Variables& vars) {
  std::string kind = trimmed(vars[kTIPO_PF]);
  return kind.empty() ? 'O' : kind[0];
}

void add_by_kind(WorkRentOther& out, char kind, Decimal amount) {
  // 'A' goes to rent and 'O' to other; any other letter goes to work, including the 'T' that
  // FDE_LEAO assigns.
  if (kind == 'A') out.rent += amount;
  else if (kind == 'O') out.other += amount;
  else out.work += amount;
}

// Holder and dependant totals go to separate variables, chosen by the holder flag.
void set_work_rent_other(Lines& lines, decl::Variables& vars, bool holder, const WorkRentOther& w) {
  lines.set(vars, holder ? kTOTTRABT : kTOTTRABD, w.work);
  lines.set(vars, holder ? kTOTALUGT : kTOTALUGD, w.rent);
  lines.set(vars, holder ? kTOTOUTRT : kTOTOUTRD, w.other);
}

bool same_person(const store::Table& t, const LeaoPerson& p) {
  // Compares the trimmed CPFDEPEN field, so a blank field matches the holder, whose CPF is empty.
  return trimmed(t.get_text("CPFDEPEN")) == p.cpf;
}

// Whether an income row belongs to the grid's person.
bool row_of_person(const store::Table& t, const LeaoPerson& p) {
  // A row whose I1_11 is "N" belongs to a dependant. The holder takes every other row; a dependant
  // takes only rows whose I1_8 is its CPF.
  bool dependant_row = trimmed(t.get_text("I1_11")) == "N";
  if (p.holder) return !dependant_row;
  return dependant_row && trimmed(t.get_text("I1_8")) == p.cpf;
}

// The stored monthly records, the current person's replaced by the grid: calls `visit`
// with the record's owner and a reader of (column, month).
void for_each_monthly_record(decl::Declaration& d, decl::RowSource& rows,
                             const std::function<void(bool holder, const std::function<Decimal(int, int)>&)>& visit) {
  const LeaoPerson current = current_leao_person(d.vars);
  bool holder_seen = false, current_seen = false;
  rows.for_each_row(12, [&](const store::Table& t) {
    bool holder = trimmed(t.get_text("CPFDEPEN")).empty();
    // Any later record with a blank CPFDEPEN is skipped entirely.
    if (holder && holder_seen) return;  // the holder has one record: the first
    if (holder) holder_seen = true;
    // Only the first record matching the current person is replaced by the live grid; any further
    // match is read from storage.
    bool is_current = !current_seen && holder == current.holder && same_person(t, current);
    if (is_current) {
      current_seen = true;
      // The reader receives (column, month) but leao_cell takes row before column, so the lambda
      // swaps them.
      visit(holder, [&](int column, int month) { return leao_cell(d, month, column); });
    } else {
      visit(holder, [&](int column, int month) { return number(t, field_name(column, month)); });
    }
  });
}

}  // namespace

std::optional<std::string> leao_cell_text(Decimal value) {
  // A value whose two-decimal magnitude exceeds kLeaoCellLimit gives no text. A value that rounds
  // to zero shows as 11 spaces.
  if (value.round(2).abs() > kLeaoCellLimit) return std::nullopt;
  if (value.round(2).is_zero()) return std::string(11, ' ');
  return util::TRANSFORM(value, kLeaoPicture);
}

void put_leao_cell(decl::Declaration& d, int row, int column, Decimal value) {
  // A value too wide for a cell leaves that cell's old text in place.
  if (auto text = leao_cell_text(value)) d.arrays.REC_MENSAL[row][column] = *text;
}

Decimal leao_cell(const decl::Declaration& d, int row, int column) {
  // The grid holds only text; every read parses the shown amount.
  return util::shown_amount(d.arrays.REC_MENSAL[row][column]);
}

void FX_RT(decl::Declaration& d, int column) {
  Decimal total;
  // Row 13 is the sum of months 1 to 12. A total too wide is not written, so the old total stays.
  for (int m = 1; m <= 12; ++m) total += leao_cell(d, m, column);
  put_leao_cell(d, 13, column, total);
}

int leao_mode(const decl::Variables& vars) {
  int mode = static_cast<int>(vars[kCAL_AUTO].to_int());
  // Any CAL_AUTO outside 1 to 4 falls back to kIndividual.
  return mode >= 1 && mode <= 4 ? mode : kIndividual;
}

bool leao_holder(const decl::Variables& vars) { return current_leao_person(vars).holder; }

LeaoPerson current_leao_person(const decl::Variables& vars) {
  // The dependant's CPF travels with the grid (it is a field of the monthly record the grid
  // was loaded from), so it tells whose grid this is.
  LeaoPerson p;
  p.cpf = trimmed(vars[kCPFDEPEN]);
  p.holder = p.cpf.empty();
  return p;
}

int dependant_count(decl::RowSource& rows) {
  int count = 0;
  for (const Person& p : read_people(rows))
    if (is_dependant(p)) ++count;
  return count;
}

InverseMonth inverse_month(Decimal paid, Decimal deductions) {
  InverseMonth found;
  // Walks the monthly brackets from the highest down to index 1, never trying index 0. Each step
  // solves paid = (gross - deductions) * rate - deduction for gross. With a rate of 10% and a
  // deduction of 100, paid 50 and deductions 200 give (50 + 100 + 20) / 0.1 = 1700. The first
  // bracket whose recomputed tax agrees with paid to the unit returns that gross with paid
  // unchanged.
  for (std::size_t b = kMonthlyTable.size() - 1; b >= 1; --b) {
    const Bracket& bracket = kMonthlyTable[b];
    Decimal gross = (paid + bracket.deduction + deductions * bracket.rate) / bracket.rate;
    Decimal tax = monthly_tax(gross - deductions);
    found = {gross, tax};
    if (tax.round(0) == paid.round(0)) return {gross, paid};
  }
  return found;  // none agreed: the 7.5 % bracket and its tax
}

void VE_LEAO(decl::Declaration& d, int month, bool totals, int changed_column) {
  // Months outside 1 to 12 are ignored, so this function never recomputes the total row directly.
  if (month < 1 || month > 12) return;
  // In inverse mode, a change in any column from kCashBook through kPaid derives the income from
  // the tax paid. The paid cell is rewritten only when the found bracket gives a different tax.
  if (leao_mode(d.vars) == kInverse && changed_column >= kCashBook && changed_column <= kPaid) {
    Decimal paid = leao_cell(d, month, kPaid);
    InverseMonth inverse = inverse_month(paid, leao_cell(d, month, kCashBook) + leao_cell(d, month, kDeductions));
    if (inverse.paid != paid) {
      put_leao_cell(d, month, kPaid, inverse.paid);
      FX_RT(d, kPaid);
    }
    // Income from individuals is the gross less the abroad column, rounded to cents, and never
    // negative.
    Decimal income = inverse.gross - leao_cell(d, month, kAbroad);
    put_leao_cell(d, month, kIndividuals, income.sign() < 0 ? Decimal() : income.round(2));
    FX_RT(d, kIndividuals);
  }
  // The due tax is monthly_tax of individuals plus abroad, less the cash book and the deductions.
  Decimal base = leao_cell(d, month, kIndividuals) + leao_cell(d, month, kAbroad) - leao_cell(d, month, kCashBook) -
                 leao_cell(d, month, kDeductions);
  put_leao_cell(d, month, kDue, monthly_tax(base));
  // Only a caller that asks for totals refreshes the due column's total row.
  if (totals) FX_RT(d, kDue);
}

DeductionSplit split_deductions(Decimal value, Decimal dependants) {
  // When the value reaches the dependants amount, that amount is split off and the excess forms
  // the other part. A smaller value stays whole in the first part with no dependants share. For
  // example, 500 against 300 gives 200 and 300, and 200 against 300 gives 200 and 0.
  if (value == dependants) return {Decimal(), dependants};
  if (value > dependants) return {value - dependants, dependants};
  return {value, Decimal()};
}

// NVALDEPEN counts once per dependant for each month.
Decimal split_dependants_amount(int dependants) { return NVALDEPEN * dependants; }

Lines APREVID(decl::Declaration& d, int dependants) {
  Decimal per_month = split_dependants_amount(dependants), social_security, deduction;
  for (int m = 1; m <= 12; ++m) {
    // Each month's deductions cell is split on its own, and the parts are summed into CARNEINSS
    // and NTOTDEP.
    DeductionSplit s = split_deductions(leao_cell(d, m, kDeductions), per_month);
    social_security += s.social_security;
    deduction += s.dependants;
  }
  Lines lines;
  lines.set(d.vars, kCARNEINSS, social_security);
  lines.set(d.vars, kNTOTDEP, deduction);
  return lines;
}

std::vector<std::string> social_security_question(Decimal amount) {
  return {"O valor " + util::TRANSFORM(amount, kLeaoPicture) + u8" deve ser considerado como  Previdência?"_cp};
}

Decimal CONF_CARNE(decl::Declaration& d, int month, Decimal typed, int dependants,
                   const std::function<bool(const std::vector<std::string>&)>& ask, Lines* lines) {
  Decimal per_month = split_dependants_amount(dependants), kept = typed;
  // Above the dependants amount, the excess is offered as social security, and refusing keeps only
  // the dependants amount. Below it, a positive value is offered whole, and refusing stores 0. A
  // value equal to the dependants amount is kept without asking.
  if (typed > per_month) {
    if (!ask(social_security_question(typed - per_month))) kept = per_month;
  } else if (typed < per_month) {
    if (typed.sign() > 0 && !ask(social_security_question(typed))) kept = 0;
  }
  put_leao_cell(d, month, kDeductions, kept);
  // The year sums are recomputed after the cell is stored, so they include this month's kept
  // value.
  Lines summed = APREVID(d, dependants);
  if (lines != nullptr) lines->merge(summed);
  return kept;
}

std::uint32_t find_or_add_monthly_record(const std::string& taxpayer_cpf, const LeaoPerson& person) {
  store::Table* copy = store::slot(kMonthlyCopySlot);
  if (copy == nullptr) return 0;
  // Scans the copy in record order 0 and then restores its order; a found record is returned with
  // the copy standing on it.
  int order = copy->order();
  copy->set_order(0);
  for (copy->go_top(); !copy->eof(); copy->skip())
    if (!copy->deleted() && same_person(*copy, person)) {
      std::uint32_t found = copy->recno();
      copy->set_order(order);
      copy->go_to(found);
      return found;
    }
  copy->set_order(order);
  // When no record matches, a new one is appended with both CPFs. A return of 0 means no copy is
  // open or the append failed.
  if (!copy->append()) return 0;
  copy->put_text("CPF", taxpayer_cpf);
  copy->put_text("CPFDEPEN", person.cpf);
  std::uint32_t added = copy->recno();
  copy->commit();
  copy->unlock_all();
  return added;
}

namespace {

// The person's record in the open copy, the copy standing on it; nullptr when none.
store::Table* monthly_record_of(const LeaoPerson& person) {
  store::Table* copy = store::slot(kMonthlyCopySlot);
  if (copy == nullptr) return nullptr;
  int order = copy->order();
  copy->set_order(0);
  std::uint32_t found = 0;
  // The scan stops at the first non-deleted record of the person.
  for (copy->go_top(); !copy->eof() && found == 0; copy->skip())
    if (!copy->deleted() && same_person(*copy, person)) found = copy->recno();
  copy->set_order(order);
  if (found == 0) return nullptr;
  copy->go_to(found);
  return copy;
}

}  // namespace

bool load_monthly_grid(decl::Declaration& d, const LeaoPerson& person) {
  store::Table* copy = monthly_record_of(person);
  if (copy == nullptr) return false;
  // Loads all 13 rows, the total row included; a stored value too wide for a cell becomes a blank
  // cell.
  for (int month = 1; month <= 13; ++month)
    for (int column = kIndividuals; column <= kCorrected; ++column) {
      Decimal value = number(*copy, field_name(column, month));
      d.arrays.REC_MENSAL[month][column] = leao_cell_text(value).value_or(std::string(11, ' '));
    }
  return true;
}

void load_leao_grid_from_variables(decl::Declaration& d) {
  for (int month = 1; month <= 13; ++month)
    for (int column = kIndividuals; column <= kCorrected; ++column)
      d.arrays.REC_MENSAL[month][column] =
          leao_cell_text(d.vars.number(field_name(column, month))).value_or(std::string(11, ' '));
}

bool store_monthly_grid(const decl::Declaration& d, const LeaoPerson& person) {
  store::Table* copy = monthly_record_of(person);
  if (copy == nullptr) return false;
  for (int month = 1; month <= 13; ++month)
    for (int column = kIndividuals; column <= kCorrected; ++column)
      copy->put_decimal(field_name(column, month), leao_cell(d, month, column).fixed(2));
  copy->commit();
  return true;
}

namespace {

// Mode 3: each dated receipt or expense of the person is its month's value in the open
// work copy of the income rows (the other months zero), so that the row's months add up
// to its amount wherever they are read.
void place_dated_entries(const LeaoPerson& person) {
  store::Table* copy = store::slot(2 + 20);
  if (copy == nullptr) return;
  // The current position is restored afterwards, provided it is still a valid record number.
  std::uint32_t kept = copy->recno();
  bool changed = false;
  for (copy->go_top(); !copy->eof(); copy->skip()) {
    if (copy->deleted() || !row_of_person(*copy, person)) continue;
    std::string kind = trimmed(copy->get_text("I1_1"));
    // Only kinds F, E and L are dated entries; a row without a valid month in DT_LC is left as it
    // is.
    if (kind != "F" && kind != "E" && kind != "L") continue;
    int month = util::STOD(copy->get_date("DT_LC")).month();
    if (month < 1 || month > 12) continue;
    std::string amount = copy->get_decimal("I1_4");
    for (int m = 1; m <= 12; ++m) {
      std::string field = "I1_4" + util::STRZERO(m, 2);
      std::string value = m == month ? amount : Decimal().fixed(2);
      // Fields are compared as decimals and written only when they differ, so the commit runs only
      // when something changed.
      if (Decimal::from_field(copy->get_decimal(field)) != Decimal::from_field(value)) {
        copy->put_decimal(field, value);
        changed = true;
      }
    }
  }
  if (changed) copy->commit();
  if (kept >= 1 && kept <= copy->record_count()) copy->go_to(kept);
}

}  // namespace

Lines FDE_LEAO(decl::Declaration& d, decl::RowSource& rows, int show) {
  Lines lines;
  decl::Variables& v = d.vars;
  const LeaoPerson person = current_leao_person(v);
  // The grid is stored before show 1 overwrites its cells.
  store_monthly_grid(d, person);
  const int mode = leao_mode(v);
  const char holder_kind = income_kind(v);
  WorkRentOther by_kind;

  // In mode 3 the work copy's month fields are aligned with the dated entries before the rows are
  // read.
  if (mode == kCashBookMode) place_dated_entries(person);
  if (mode == kIndividual || mode == kCashBookMode) {
    // Month by month (index 1..12) for columns 2..6, and the alimony of the holder.
    std::array<std::array<Decimal, 13>, 7> column{};
    std::array<Decimal, 13> alimony{};
    rows.for_each_row(2, [&](const store::Table& t) {
      std::string kind = trimmed(t.get_text("I1_1"));
      if (!row_of_person(t, person)) return;
      int target = kind == "F" ? kIndividuals : kind == "E" ? kAbroad : kind == "L" ? kCashBook
                   : kind == "P" ? kDeductions : kind == "I" ? kPaid : 0;
      if (target == 0) return;
      std::array<Decimal, 13> amounts{};
      if (mode == kIndividual || kind == "P" || kind == "I") {
        for (int m = 1; m <= 12; ++m) amounts[m] = number(t, "I1_4" + util::STRZERO(m, 2));
      } else {
        int month = util::STOD(t.get_date("DT_LC")).month();
        if (month < 1 || month > 12) return;  // an entry without a date counts in no month
        amounts[month] = number(t, "I1_4");
      }
      Decimal row_total;
      for (int m = 1; m <= 12; ++m) {
        column[target][m] += amounts[m];
        row_total += amounts[m];
      }
      if (target == kIndividuals) {
        std::string letter = trimmed(t.get_text("I1_41"));
        // Individual income is classed by the first letter of I1_41. Without one, it is 'T' when
        // I1_3 is filled, and otherwise the holder's TIPO_PF kind.
        char kind_letter = !letter.empty()                ? letter[0]
                           : !trimmed(t.get_text("I1_3")).empty() ? 'T'
                                                                  : holder_kind;
        add_by_kind(by_kind, kind_letter, row_total);
      }
    });
    Decimal alimony_total;
    if (person.holder) {
      rows.for_each_row(6, [&](const store::Table& t) {
        int code = static_cast<int>(number(t, "I6_3").to_int());
        // Only table 6 rows with an I6_3 code from 30 to 34 add alimony.
        if (code < 30 || code > 34) return;
        for (int m = 1; m <= 12; ++m) alimony[m] += number(t, "I6_4" + util::STRZERO(m, 2));
      });
      for (int m = 1; m <= 12; ++m) alimony_total += alimony[m];
      lines.set(v, kPENSAOM, alimony_total);
    }
    const Decimal per_month = person.holder ? split_dependants_amount(dependant_count(rows)) : Decimal();
    Decimal dependants_total;
    std::array<Decimal, 14> deductions{};
    for (int m = 1; m <= 12; ++m) {
      // A month gets the dependants deduction only when its individuals plus abroad income reaches
      // the per-month amount. A dependant's grid has a zero amount, so it gets none.
      Decimal dependants = column[kIndividuals][m] + column[kAbroad][m] >= per_month ? per_month : Decimal();
      dependants_total += dependants;
      // Each month's deductions combine the P column, that month's alimony and the dependants
      // share; index 13 accumulates the year.
      deductions[m] = column[kDeductions][m] + alimony[m] + dependants;
      deductions[13] += deductions[m];
    }
    lines.set(v, kNTOTDEP, dependants_total);
    // Show 1 writes every month and the totals; show 2 writes only the totals row; any other value
    // leaves the grid as it is.
    if (show == 1 || show == 2) {
      for (int c = kIndividuals; c <= kPaid; ++c) {
        Decimal total;
        for (int m = 1; m <= 12; ++m) {
          Decimal value = c == kDeductions ? deductions[m] : column[c][m];
          total += value;
          if (show == 1) put_leao_cell(d, m, c, value);
        }
        put_leao_cell(d, 13, c, total);
      }
    }
    // Each month's due tax is set without totals, then month 12 is run again with totals, so the
    // due column's total row is refreshed once.
    for (int m = 1; m <= 12; ++m) VE_LEAO(d, m, false);
    VE_LEAO(d, 12, true);
    lines.merge(social_security_payments(v, rows));
  } else {
    // Modes 2 and 4 take the individuals column as typed and class all of it under the holder's
    // kind.
    Decimal total;
    for (int m = 1; m <= 12; ++m) total += leao_cell(d, m, kIndividuals);
    add_by_kind(by_kind, holder_kind, total);
    // Due tax is recomputed here only when SO_REC is off and the mode is not inverse.
    if (!v[kSO_REC] && mode != kInverse)
      for (int m = 1; m <= 12; ++m) VE_LEAO(d, m, false);
  }
  set_work_rent_other(lines, v, person.holder, by_kind);
  lines.merge(leao_year_totals(d, rows));
  return lines;
}

Lines leao_year_totals(decl::Declaration& d, decl::RowSource& rows) {
  decl::Variables& v = d.vars;
  Decimal individuals[2], abroad[2], cash_book;  // [0] holder, [1] dependants
  for_each_monthly_record(d, rows, [&](bool holder, const std::function<Decimal(int, int)>& value) {
    int who = holder ? 0 : 1;
    for (int m = 1; m <= 12; ++m) {
      individuals[who] += value(kIndividuals, m);
      abroad[who] += value(kAbroad, m);
      // The cash book is one total for the holder and the dependants together.
      cash_book += value(kCashBook, m);
    }
  });
  Lines lines;
  lines.set(v, kI13_03, individuals[0]);
  lines.set(v, kI13_04, individuals[1]);
  lines.set(v, kI13_49, abroad[0]);
  lines.set(v, kI13_50, abroad[1]);
  lines.set(v, kI13_18, cash_book);
  // The tax paid is summed month by month (a total row too wide to be written never counts).
  lines.merge(CALC_LEAOTOTAL(d, rows));
  return lines;
}

Lines CALC_LEAOTOTAL(decl::Declaration& d, decl::RowSource& rows) {
  decl::Variables& v = d.vars;
  const bool only_paid = v[kSO_REC];
  Decimal paid[2];
  for_each_monthly_record(d, rows, [&](bool holder, const std::function<Decimal(int, int)>& value) {
    for (int m = 1; m <= 12; ++m)
      paid[holder ? 0 : 1] += only_paid ? value(kPaid, m) : larger(value(kPaid, m), value(kDue, m));
  });
  Lines lines;
  lines.set(v, kI13_29, paid[0]);
  lines.set(v, kI13_30, paid[1]);
  return lines;
}

std::vector<std::string> MUDA_LEAO(decl::Variables& vars) {
  // Toggles SO_REC and returns the message for the new setting.
  const bool now_only_paid = !vars[kSO_REC];
  vars.set(kSO_REC, now_only_paid);
  if (!now_only_paid)
    return {u8" ATENÇÃO! O valor total do Carnê Leão a ser transportado   "_cp,
            u8"para a tela 7 será  a SOMA DOS MAIORES VALORES encontrados  "_cp,
            u8"entre o valor informado como pago e o valor devido.        "_cp,
            u8"Uma diferença para menor deve ser emitido DARF desse valor"_cp};
  return {u8"  ATENÇÂO! O valor total do Carnê Leão a ser transportado "_cp,
          u8"para a tela 7 será  apenas o VALOR INFORMADO COMO PAGO.    "_cp,
          u8"Um valor para menor será detectado pela Receita que poderá "_cp,
          u8"emitir a cobrança posterior da diferença com juros e correções.  "_cp};
}

std::string leao_mode_title(int mode) {
  switch (mode) {
    case kTotalsOnly: return "2)SO OS TOTAIS";
    case kCashBookMode: return "3)LIVRO CAIXA ";
    case kInverse: return "4)CALC.INVERSO";
    default: return "1)INDIVIDUAL  ";
  }
}

std::vector<std::string> leao_mode_explanation(int mode) {
  switch (mode) {
    case kTotalsOnly:
      return {u8"Esse modo deve ser usado para um cálculo rápido do Carnê Leão. "_cp,
              u8"Na coluna Depen+Previ deverá ser informado a soma dos valores "_cp,
              u8"O programa separa havendo dependentes o valor da  previdência."_cp,
              u8"Caso tenha pensão a ser somada NÃO utilize esse modo. Use o modo 1"_cp,
              u8"O valor da pensão deve ser informada mês a mês na Tela F6."_cp};
    case kCashBookMode:
      return {u8"Essa é a opção ideal para o preenchimento de declarações de "_cp,
              u8"profisionais liberais. Deve ser usada principalmente quando "_cp,
              u8"houver a necessidade de fazer um livro caixa completo.   "_cp};
    case kInverse:
      return {u8"Essa opção faz a conta ao inverso. Informado o valor do imposto "_cp,
              u8"Dependentes+Previdencia e/ou livro caixa é calculado o valor   "_cp,
              u8"do rendimento. Uma vêz calculado recomenda-se mudar a opção.    "_cp};
    default:
      return {u8"Essa é a opção ideal para o preenchimento da    "_cp,
              u8"declaração. Deve ser usada principalmente quando "_cp,
              u8"houver mais de uma pessoa física como pagadora.  "_cp};
  }
}

WorkRentOther MOS_RESPF(const decl::Variables& vars) {
  // The whole individual income of the grid's person is placed under the TIPO_PF kind.
  Decimal whole = leao_holder(vars) ? vars[kI13_03] : vars[kI13_04];
  WorkRentOther out;
  add_by_kind(out, income_kind(vars), whole);
  return out;
}

}  // namespace tax
