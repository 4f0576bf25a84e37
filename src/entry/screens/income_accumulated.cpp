// EDITA(20): the lists of income received accumulatedly (holder and dependants). Every
// column that changes the row's tax computes it again (CALC_RAA), the 65-or-more part and
// the option go through their own checks (VER_APOSRAA, VERAA), and the computed tax cannot
// be typed.
#include <algorithm>

#include "declaration/row_source.h"
#include "entry/screens/income_columns.h"
#include "entry/screens/income_screen.h"
#include "platform/keys.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "tax/accumulated_income.h"
#include "tax/constants.h"
#include "util/codepage.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

// A check with an empty message shows nothing; otherwise the message appears in the box mode the
// check chose.
void show(const tax::RowCheck& check) {
  if (!check.message.empty()) shell::AVISOSN(check.message, check.box_mode);
}

// The row as the computation reads it.
tax::AccumulatedRow row_of(const store::Table& t) {
  // Money columns are read as decimals, while the month and the option are trimmed of blanks
  // before the computation compares them.
  return {.income = row_number(t, "I1_4"),
          .contribution = row_number(t, "I1_6"),
          .alimony = row_number(t, "I1_12"),
          .exempt65 = row_number(t, "I1_17"),
          .months = row_number(t, "I1_21"),
          .month = trimmed(t.get_text("I1_36")),
          .option = trimmed(t.get_text("TIPOCR")),
          .tax = row_number(t, "I1_20"),
          .taxable = row_number(t, "I1_25")};
}

// The edited column's new value in the row.
void put(tax::AccumulatedRow& row, const std::string& field, const EditValue& value) {
  // Only these seven columns feed the computation. Any other field, such as the tax at source or
  // the source's CNPJ, leaves the row exactly as it was read.
  if (field == "I1_4") row.income = value.number;
  else if (field == "I1_6") row.contribution = value.number;
  else if (field == "I1_12") row.alimony = value.number;
  else if (field == "I1_17") row.exempt65 = value.number;
  else if (field == "I1_21") row.months = value.number;
  else if (field == "I1_36") row.month = trimmed(value.text);
  else if (field == "TIPOCR") row.option = trimmed(value.text);
}

// What the computation may have changed, written into the row under its lock.
void store_row(store::Table& t, std::uint32_t recno, const tax::AccumulatedRow& row) {
  // Only the values a computation may change are written here: income, exempt part, option, tax
  // and taxable total. If the lock fails within its attempts, nothing is written and the caller is
  // not told.
  t.go_to(recno);
  store::select(kIncomeCopy);
  if (!store::REC_LOCK(5)) return;
  t.put_decimal("I1_4", row.income.fixed(2));
  t.put_decimal("I1_17", row.exempt65.fixed(2));
  t.put_text("TIPOCR", row.option);
  t.put_decimal("I1_20", row.tax.fixed(2));
  t.put_decimal("I1_25", row.taxable.fixed(2));
  t.commit();
  t.unlock_record(recno);
}

// The dependants' list opens with the dependant's CPF column (I1_8), so any other first column
// means the holder's list.
bool holder_list(Browse& browse) { return browse.description().columns.front().field != "I1_8"; }

// The row computed again with the new value of `field`; false (the cell stays) when the
// computation refuses it.
bool recompute_with(CellEdit& edit, const std::string& field) {
  // On the empty row after the last there is no record yet. Recno 0 then means the row starts
  // empty and its holder flag comes from the list; otherwise the flag comes from I1_11, where
  // anything but "N" counts as the holder.
  store::Table& t = edit.browse.table();
  const std::uint32_t recno = edit.on_new_row ? 0 : t.recno();
  tax::AccumulatedRow row = recno == 0 ? tax::AccumulatedRow{} : row_of(t);
  const bool holder = recno == 0 ? holder_list(edit.browse) : t.get_text("I1_11") != "N";
  put(row, field, edit.value);
  tax::RowCheck check;
  // The exempt part and the option need the other rows of the work copy and may ask yes/no
  // questions; yes is an "S" answer to a mode-2 notice.
  if (field == "I1_17" || field == "TIPOCR") {
    decl::WorkCopyRows rows;
    tax::ExemptPartContext context = tax::exempt_part_context(rows, recno, holder, trimmed(row.option));
    context.ask = [](const std::vector<std::string>& lines) { return shell::AVISOSN(lines, 2) == "S"; };
    context.tell = [](const std::vector<std::string>& lines, int mode) { shell::AVISOSN(lines, mode); };
    check = field == "I1_17" ? tax::VER_APOSRAA(row, edit.value.number, context)
                             : tax::VERAA(row, trimmed(edit.value.text), context);
  } else {
    // The computation is told when the number of months was the edited column.
    check = tax::CALC_RAA(row, field == "I1_21");
  }
  show(check);
  // The table is put back on the row before the outcome is used, because the row is written by its
  // record number.
  if (recno != 0) t.go_to(recno);
  if (!check.ok) return false;
  // The cell keeps what the checks left of it.
  if (field == "I1_17") edit.value.number = row.exempt65;
  if (field == "TIPOCR") {
    edit.value.text = row.option;
    // The option is padded with blanks to the field length, at least 1; "A" in a 2-wide field
    // becomes "A ".
    edit.value.text.resize(static_cast<std::size_t>(std::max(edit.value.length, 1)), ' ');
  }
  // A new row is not stored here, since it has no record to write into yet.
  if (recno != 0) {
    store_row(t, recno, row);
    t.go_to(recno);
  }
  return true;
}

// The exemption of 65 or more applies only under the annual adjustment.
bool check_pension_65(CellEdit& edit) {
  // This notice is shown before every edit of the column, whatever the value typed.
  shell::AVISOSN({u8"A insenção dos proventos de aponsentadoria com 65 anos ou"_cp,
                  u8" mais, até o limite de "_cp + tax::NVALAPOSE.format_br(2) + ", aplica-se apenas se o  ",
                  u8"contribuinte optar pela tributação Anual. Na tributação  "_cp,
                  u8"Exclusiva o valor será somado ao Rendimento tributável"_cp},
                 0);
  return recompute_with(edit, "I1_17");
}

bool check_interest(CellEdit& edit) {
  // A new row has no record for the description, so the value passes unchanged.
  if (edit.on_new_row) return true;
  store::Table& t = edit.browse.table();
  const std::uint32_t recno = t.recno();
  store::select(kIncomeCopy);
  // A failed lock still accepts the value; only the description is left as it was.
  if (!store::REC_LOCK(5)) return true;
  // The "other" description follows the interest: it is set while the interest is non-zero and
  // cleared when the interest is zero.
  t.put_text("I1_35", edit.value.number.is_zero() ? "" : "Juros Recebidos");
  t.commit();
  t.unlock_record(recno);
  return true;
}

// The month of receipt: given and 01 to 12; otherwise, after the message, it becomes "01".
bool check_month(CellEdit& edit) {
  std::string month = trimmed(edit.value.text);
  const bool digits = std::all_of(month.begin(), month.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Any non-digit makes n zero. "7" gives "07"; "13" or "1a" shows the range message and becomes
  // "01"; an empty month shows its own message and also becomes "01".
  const int n = !month.empty() && digits ? std::stoi(month) : 0;
  if (month.empty()) shell::AVISOSN(u8"Deve ser informado o mês do recebimento!"_cp, 8);
  else if (n < 1 || n > 12) shell::AVISOSN("O mes deve ser de 01 ate 12", 8);
  edit.value.text = n >= 1 && n <= 12 ? util::two_digits(n) : "01";
  return recompute_with(edit, "I1_36");
}

std::function<bool(CellEdit&)> recomputes(const char* field) {
  // The field name is captured so that each column recomputes the row under its own name.
  return [field](CellEdit& e) { return recompute_with(e, field); };
}

int index_of(const Browse& browse, const char* field) {
  const auto& columns = browse.description().columns;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return static_cast<int>(i);
  // A column that is not in the list gives -1.
  return -1;
}

}  // namespace

std::vector<Column> accumulated_columns(bool holder) {
  std::vector<Column> c;
  // The dependants' list gains the dependant's CPF as its first column, which moves every later
  // column one place right.
  if (!holder) {
    c.push_back(Column{.heading = "CPF Dependente", .field = "I1_8", .picture = "@R 999.999.999-99",
                       .check = [](CellEdit& e) { return check_person_cpf(e, false); }});
  }
  c.push_back(cut_text_column("Fonte pagadora", "I1_2", 32, "@S40"));
  Column income = money_column("Rendimentos", "I1_4");
  income.check = recomputes("I1_4");
  c.push_back(income);
  Column contribution = money_column(u8"Previdência"_cp, "I1_6");
  contribution.check = recomputes("I1_6");
  c.push_back(contribution);
  c.push_back(money_column("Imposto Fonte =>", "I1_5"));
  Column pension = money_column("Isento 65 anos", "I1_17");
  pension.check = check_pension_65;
  c.push_back(pension);
  Column interest = money_column("Juros Recebido", "I1_42");
  interest.check = check_interest;
  c.push_back(interest);
  c.push_back(Column{.heading = "CNPJ/CPF Fonte", .field = "I1_3", .picture = "@S18", .check = check_source});
  Column alimony = money_column("Pensao Jud.", "I1_12");
  alimony.check = recomputes("I1_12");
  c.push_back(alimony);
  c.push_back(Column{.heading = "CPF Aliment.", .field = "I1_22", .picture = "@R 999.999.999-99",
                     .check = [](CellEdit& e) { return check_person_cpf(e, true); }});
  c.push_back(Column{.heading = "Mes ", .field = "I1_36", .picture = "99", .check = check_month});
  c.push_back(Column{.heading = "AA/EF", .field = "TIPOCR", .picture = "@!", .check = recomputes("TIPOCR")});
  c.push_back(Column{.heading = "Qtd. meses", .field = "I1_21", .picture = "@z999.9", .check = recomputes("I1_21")});
  Column tax = money_column("IR Devido", "I1_20");
  // The tax is computed, so this column is shown but can't be edited; accumulated_list_keys also
  // refuses typing on it.
  tax.read_only = true;
  c.push_back(tax);
  c.push_back(money_column("Total Tributavel", "I1_25"));
  number_footings(c, holder);
  return c;
}

bool accumulated_list_keys(Browse& browse, int key) {
  const Column& column = browse.description().columns[static_cast<std::size_t>(browse.column())];
  // Typing means Enter or any byte from 32 to 255 except 127.
  const bool typing = key == k::kEnter || (key >= 32 && key < 256 && key != 127);
  if (column.field == "I1_20" && typing) {
    shell::AVISOSN(u8"O imposto calculado não pode ser modificado!"_cp, 8);
    return true;
  }
  // Without alimony the beneficiary's CPF is passed over.
  if (browse.on_phantom() || (key != k::kRight && key != k::kLeft)) return false;
  store::Table& t = browse.table();
  t.go_to(browse.current_recno());
  // When the row has alimony, the beneficiary's CPF is reachable as usual.
  if (!row_number(t, "I1_12").is_zero()) return false;
  const int alimony = index_of(browse, "I1_12"), beneficiary = index_of(browse, "I1_22");
  if (key == k::kRight && browse.column() == alimony) {
    // In the holder's list alimony is column 7 and the beneficiary is column 8, so Right from 7
    // lands on 9. Left from 9 goes back to 7.
    browse.set_column(beneficiary + 1);
    return true;
  }
  if (key == k::kLeft && browse.column() == beneficiary + 1) {
    browse.set_column(alimony);
    return true;
  }
  return false;
}

bool recompute_accumulated_row(store::Table& t, std::uint32_t recno) {
  t.go_to(recno);
  // Only accumulated-income rows (kind "A") are recomputed; any other row returns false untouched.
  if (trimmed(t.get_text("I1_1")) != "A") return false;
  tax::AccumulatedRow row = row_of(t);
  const Decimal tax = row.tax, taxable = row.taxable;
  tax::CALC_RAA(row, false);
  // When the recomputed tax and taxable total equal the stored ones, nothing is written.
  if (row.tax == tax && row.taxable == taxable) return false;
  store_row(t, recno, row);
  t.go_to(recno);
  return true;
}

}  // namespace entry::screens
