/*
 * Describes the payments list: each column's check validates or rewrites the edited value, and key
 * handlers steer the cursor around the person-number column and open the monthly amounts. The
 * number column is checked against the people table, read afresh on each check, and for alimony
 * codes the beneficiary's name and CPF are copied into the payment. After every change the income
 * and deduction totals are recomputed and the summary under the list redrawn; run_payments does
 * the same once before browsing.
 */
#include "entry/screens/payments.h"

#include "declaration/row_source.h"
#include "entry/screens/auxiliary_registers.h"
#include "entry/screens/code_lookup.h"
#include "entry/screens/income_screen.h"
#include "entry/screens/list_rows.h"
#include "entry/screens/people_lists.h"
#include "entry/screens/summary_pen.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "tax/deductions.h"
#include "tax/income_totals.h"
#include "util/codepage.h"
#include "util/docnum.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

const decl::Number kI13_09{"I13_09"};
constexpr int kScreen = 4;
// Zero-based positions in the columns of payments_list: 0 is the name, 4 the amount paid.
constexpr int kCodeColumn = 1, kNumberColumn = 2, kDocumentColumn = 3;  // columns of the list

bool between(int x, int a, int b) { return x >= a && x <= b; }
bool alimony_code(int code) { return between(code, 30, 34); }
bool abroad_expense(int code) { return code == 2 || between(code, 15, 20) || code == 22; }
// Codes 39 to 97 never refer to a person, so their number is forced to 0 and the cursor skips that
// column.
bool without_person(int code) { return between(code, 39, 97); }

// Reads the code of whatever row the table is positioned on; callers must have positioned it.
int row_code(const store::Table& t) { return static_cast<int>(t.get_number("I6_3")); }

struct PersonRow {
  int number, code;
  std::string name, cpf;
};

std::vector<PersonRow> people() {
  std::vector<PersonRow> out;
  store::Table* t = store::slot(kPeopleSlot);
  // The people table is opened on demand; if that fails the list is empty and every person-based
  // check sees nobody.
  if (t == nullptr && store::ABERTURA(kPeopleSlot)) t = store::slot(kPeopleSlot);
  if (t == nullptr) return out;
  for (std::uint32_t r : live_rows(kPeopleSlot)) {
    t->go_to(r);
    out.push_back({static_cast<int>(t->get_number("NRODEPEN")), static_cast<int>(t->get_number("CODIDEPEN")),
                   trimmed(t->get_text("NOMEDEPEN")), trimmed(t->get_text("CPFDEPEN"))});
  }
  return out;
}

bool is_alimony(const PersonRow& p) { return p.code == kAlimonyAbroad || p.code == kAlimonyBrazil; }
// The beneficiaries a code admits: 30 and 33 in Brazil, 31 and 34 abroad, 32 either.
bool right_place(const PersonRow& p, int code) {
  if (code == 30 || code == 33) return p.code == kAlimonyBrazil;
  if (code == 31 || code == 34) return p.code == kAlimonyAbroad;
  return is_alimony(p);
}

// Pads one-digit numbers with a leading space, so 7 gives " 7" and 12 gives "12", aligning the
// box.
std::string two_digits(int n) { return (n < 10 ? " " : "") + std::to_string(n); }

// The box that lists the valid numbers while the number is 0: the beneficiaries in Brazil
// for codes 30 and 33, those abroad for 31 and 34, the holder and every person otherwise.
void show_valid_numbers(int code) {
  std::vector<std::string> lines;
  if (code == 30 || code == 33 || code == 31 || code == 34) {
    lines.push_back(u8"Informe o número do Alimentando conforme a relação."_cp);
    for (const PersonRow& p : people())
      if (right_place(p, code)) lines.push_back(two_digits(p.number) + " - " + p.name);
  } else {
    lines.push_back(u8"Informe o número do Dependente ou Alimentando conforme a relação."_cp);
    lines.push_back(" 0 - Titular ");
    // Heirs are never offered, since payments cannot refer to them.
    for (const PersonRow& p : people())
      if (p.code != kHeir) lines.push_back(two_digits(p.number) + " - " + p.name);
  }
  shell::AVISOSN(lines, 0);
}

bool check_code(CellEdit& edit) {
  int code = static_cast<int>(edit.value.number.to_int());
  // Codes 30 to 34 need at least one alimony beneficiary; without one the code is cleared to 0 and
  // still accepted.
  if (alimony_code(code)) {
    bool any = false;
    for (const PersonRow& p : people()) any = any || is_alimony(p);
    if (!any) {
      shell::AVISOSN(u8"Para lançar a pensão precisa antes cadastrar o alimentando"_cp, 0);
      edit.value.number = Decimal();
      return true;
    }
  }
  // Every other value is looked up in the payments code list; this check always accepts.
  TES_COD(edit.browse.context(), CodeList::kPayments, edit.value);
  return true;
}

// Whether anybody but the holder can be referred to: dependants or beneficiaries.
bool anybody(const std::vector<PersonRow>& all) {
  for (const PersonRow& p : all)
    if (p.code != kHeir) return true;
  return false;
}

bool check_number(CellEdit& edit) {
  // The code comes from the stored row, not from an edit in progress; on the append row it is 0.
  const int code = edit.on_new_row ? 0 : row_code(edit.browse.table());
  const std::vector<PersonRow> all = people();
  if (!anybody(all) || without_person(code)) {  // nothing to refer to
    edit.value.number = Decimal();
    return true;
  }
  const int number = static_cast<int>(edit.value.number.to_int());
  // A zero number is accepted as the holder, after the valid numbers are listed.
  if (number == 0) {
    show_valid_numbers(code);
    return true;
  }
  if (alimony_code(code)) {
    for (const PersonRow& p : all) {
      // Example: code 31 with number 2 where person 2 has code 99 fails right_place, so the loop
      // ends, the "no exterior" error is shown and the value is refused.
      if (p.number != number || !right_place(p, code)) continue;
      // The beneficiary's name and CPF go into the payment.
      const std::uint32_t recno = edit.browse.current_recno();
      change_row(kPaymentsSlot, recno, [&](store::Table& t) {
        t.put_text("I6_1", p.name);
        // The CPF is copied punctuated and only when present, so an empty CPF leaves the payment's
        // document as it was.
        if (!p.cpf.empty()) t.put_text("I6_2", util::CONTAPONTO(p.cpf).text);
      });
      return true;
    }
    const bool abroad = code == 31 || code == 34;
    shell::AVISOSN(std::vector<std::string>{std::string(u8"Não existe alimentando "_cp) + (abroad ? "no exterior" : "no Brasil") + u8" com esse número."_cp,
                    u8"ou o código "_cp + std::to_string(code) + u8" não está correto!"_cp},
                   8);
    return false;
  }
  // Other codes accept any non-heir person with that number; an heir's number or an unused one is
  // refused.
  for (const PersonRow& p : all)
    if (p.number == number && p.code != kHeir) return true;
  shell::AVISOSN(u8"Não existe dependente ou alimentando com esse número."_cp, 8);
  return false;
}

bool check_document(CellEdit& edit) {
  const int code = edit.on_new_row ? 0 : row_code(edit.browse.table());
  // Abroad expenses take no document: any text is blanked with spaces of the same length, with a
  // notice if it was not empty.
  if (abroad_expense(code)) {
    if (!trimmed(edit.value.text).empty()) shell::AVISOSN("Nao colocar CPF ou CNPJ em despesa no exterior", 0);
    edit.value.text.assign(edit.value.text.size(), ' ');
    return true;
  }
  if (trimmed(edit.value.text).empty()) return true;
  // The document is punctuated according to the code before validation; the punctuated text is
  // stored and the CPFCGC result decides acceptance.
  util::TextNotice punctuated = util::POEPONTO(trimmed(edit.value.text), 1, code);
  show_notices(punctuated.notices);
  edit.value.text = punctuated.text;
  return show_check(util::CPFCGC(punctuated.text, false));
}

bool check_paid(CellEdit& edit) {
  const int code = edit.on_new_row ? 0 : row_code(edit.browse.table());
  // FDOAPAG only supplies notices from the code and I13_09; the amount is always accepted as
  // entered.
  std::vector<std::string> told = tax::FDOAPAG(code, edit.browse.context().vars()[kI13_09]);
  if (!told.empty()) shell::AVISOSN(told, 0);
  return true;
}

bool check_non_deductible(CellEdit& edit) {
  const store::Table& t = edit.browse.table();
  const int code = edit.on_new_row ? 0 : row_code(t);
  // FCONFNDEDU may replace the entered non-deductible part, judged against the stored amount paid,
  // which is 0 on the append row.
  const Decimal paid = edit.on_new_row ? Decimal() : Decimal::from_field(t.get_decimal("I6_4"));
  std::vector<std::string> told;
  edit.value.number = tax::FCONFNDEDU(code, paid, edit.value.number, &told);
  if (!told.empty()) shell::AVISOSN(told, 0);
  return true;
}

// The code and number of the row the list stands on (0 on the append row).
int current_code(Browse& browse) {
  if (browse.on_phantom()) return 0;
  // The table is moved to the list's current record before reading, so the answer follows the
  // cursor rather than the last row read.
  browse.table().go_to(browse.current_recno());
  return row_code(browse.table());
}
int current_number(Browse& browse) {
  if (browse.on_phantom()) return 0;
  browse.table().go_to(browse.current_recno());
  return static_cast<int>(browse.table().get_number("I6_6"));
}

// The number column cannot be entered when it can refer to nobody.
bool number_closed(Browse& browse) { return !anybody(people()) || without_person(current_code(browse)); }

// The number column's keys: codes 39 to 97 pass over it; it cannot be entered when closed;
// entering it while the number is 0 shows the valid numbers first.
bool number_keys(Browse& browse, int key) {
  const int column = browse.column();
  // Moving right from the code or left from the document jumps over the number column for codes 39
  // to 97; returning true consumes the key.
  if (key == k::kRight && column == kCodeColumn && without_person(current_code(browse))) {
    browse.set_column(kDocumentColumn);
    return true;
  }
  if (key == k::kLeft && column == kDocumentColumn && without_person(current_code(browse))) {
    browse.set_column(kCodeColumn);
    return true;
  }
  const bool starts_edit = key == k::kEnter || (key >= 32 && key < 256 && key != 127);
  if (column != kNumberColumn || !starts_edit) return false;
  // A closed number column swallows Enter or the printable key, so no edit starts.
  if (number_closed(browse)) return true;
  // After the list is shown the key passes on and the edit proceeds.
  if (current_number(browse) == 0) show_valid_numbers(current_code(browse));
  return false;
}

// Alt-U, or Enter on "Total Pago": the monthly amounts paid (code 50 with the employer's share).
bool monthly_keys(Browse& browse, int key) {
  constexpr int kPaidColumn = 4;
  if (key != k::alt_letter('U') && !(key == k::kEnter && browse.column() == kPaidColumn)) return false;
  // On the append row Alt-U is swallowed while Enter is passed on to the list.
  if (browse.on_phantom()) return key != k::kEnter;
  // Code 50 shows the employer's share beside each month; every other code shows dollars.
  const bool domestic = current_code(browse) == 50;
  monthly_values_window(browse, "I6_4", domestic ? MonthlyBeside::kEmployerShare : MonthlyBeside::kDollars);
  return true;
}

bool payments_keys(Browse& browse, int key) {
  // The handlers are tried in this order and the first that consumes the key stops the rest.
  return payee_register_keys(browse, key) || number_keys(browse, key) || monthly_keys(browse, key);
}

void after_payment_change(Browse& browse) { refresh_payments_summary(browse.context()); }

}  // namespace

void refresh_payments_summary(EntryContext& context) {
  decl::WorkCopyRows rows;
  // FI1_T and FDE_TUDO run in this order over the same work rows before the summary is drawn from
  // the updated variables.
  tax::FI1_T(context.declaration, rows);
  tax::FDE_TUDO(context.declaration, rows, nullptr);
  draw_payments_summary(context);
}

// Rows 20 and 21 of the frame, under the list: official social security, complementary tax,
// tax paid abroad, tax on variable income, and the reimbursements at row 21, column 67.
void draw_payments_summary(const EntryContext& context) {
  const auto& v = context.declaration.vars;
  const SummaryPen pen(context, kScreen);
  struct Item {
    int row, col;
    std::string label;
    Decimal value;
  };
  const Item items[] = {
      {20, 1, u8"Prev.oficial"_cp, v.number("I13_09")}, {20, 28, u8"Imp.complem."_cp, v.number("I13_31")},
      {20, 55, u8"Imp.exterior"_cp, v.number("I13_32")}, {21, 1, u8"Imp.R.Variáv"_cp, v.number("I13_47")},
      {21, 55, u8"Reembolsos"_cp, v.number("I13_14D")}};
  for (const Item& i : items) {
    pen.label(i.row, i.col, i.label);
    // Each amount starts twelve columns after its label.
    pen.amount(i.row, i.col + 12, i.value);
  }
}

int run_payments(EntryContext& context, int top, int left, int bottom, int right) {
  refresh_payments_summary(context);
  // The list stops three rows above the given bottom, leaving room for the summary.
  return CL5BROWSE(context, payments_list(), top, left, bottom - 3, right);
}

const BrowseDesc& payments_list() {
  // Built once on first call; the amount and non-deductible columns carry footings with their
  // column totals, and every change refreshes the summary.
  static const BrowseDesc description{
      .number = 4,
      .table = kPaymentsSlot,
      .columns = {{.heading = u8"Nome do beneficiário"_cp, .field = "I6_1", .picture = "@S50", .width = 26},
                  {.heading = "Cod", .field = "I6_3", .picture = "@99", .check = check_code},
                  {.heading = "Nr", .field = "I6_6", .picture = "@99", .check = check_number, .check_unchanged = true},
                  {.heading = " CPF/CNPJ/NIT", .field = "I6_2", .picture = "@S18", .check = check_document},
                  {.heading = "Total Pago", .field = "I6_4", .picture = "@Ez 99,999,999.99", .check = check_paid,
                   .footing = [](Browse& b) { return column_total(b, "I6_4"); }},
                  {.heading = u8"N.Dedutível"_cp, .field = "I6_5", .picture = "@Ez 9999,999.99",
                   .check = check_non_deductible, .footing = [](Browse& b) { return column_total(b, "I6_5"); }},
                  {.heading = "Descricao", .field = "I6_9", .picture = "@S50", .width = 50}},
      .last_editable = 6,
      .insert = InsertRule::kNone,
      .footer_hint = 1,
      .keys = payments_keys,
      .after_change = after_payment_change,
  };
  return description;
}

}  // namespace entry::screens
