/*
 * Runs screen 2, a 13-row grid of monthly income and tax, for the holder or for a dependant chosen
 * in sub-screen 22. The grid's cells mirror REC_MENSAL rows 1 to 13 and columns 2 to 8 of the
 * declaration. Every edit writes into REC_MENSAL, after which refresh() rebuilds the cells. In the
 * totals modes, month cells are typed directly. In the other modes, Enter opens a detail list over
 * the income work copy, and recompute() rebuilds the grid from those rows. One LeaoScreen holds
 * the shared state; RENDPF owns it, and the grid's rules reach it through a raw pointer while
 * MBROWSE runs.
 */
#include "entry/screens/self_employed.h"

#include <algorithm>
#include <memory>

#include "declaration/row_source.h"
#include "entry/field_edit.h"
#include "entry/footer.h"
#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "tax/income_letters.h"
#include "tax/income_totals.h"
#include "tax/self_employed.h"
#include "util/codepage.h"
#include "util/date.h"
#include "util/docnum.h"
#include "util/picture.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

// Work-copy areas are numbered as a table number plus 20, like the 12 + 20 used in pick_dependant.
constexpr int kIncomeCopy = 2 + 20;
constexpr int kPeopleCopy = 3 + 20;
constexpr int kGridTop = 5, kGridLeft = 0, kGridBottom = 19, kGridRight = 79;
constexpr const char* kMonthNames[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                       "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

const decl::Number kCAL_AUTO{"CAL_AUTO"};
const decl::Logical kSO_REC{"SO_REC"};
const decl::Text kTIPO_PF{"TIPO_PF"};
const decl::Text kI1_11{"I1_11"};
const decl::Text kCPFDEPEN{"CPFDEPEN"};

// Screen texts are written into text window 3 (rows 1-24, columns 0-79) by screen position.
void at(int row, int col, const std::string& text) { shell::ESCRLCOL(3, row, col + 1, text); }

std::string amount(Decimal value) { return util::TRANSFORM(value, tax::kLeaoPicture); }

// Only trailing spaces are removed; leading spaces stay.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Asks in AVISOSN mode 2 and takes only an answer of "S" as yes.
bool yes(const std::vector<std::string>& question) { return shell::AVISOSN(question, 2) == "S"; }

// An empty message list shows no box.
void show(const std::vector<std::string>& lines, int mode) {
  if (!lines.empty()) shell::AVISOSN(lines, mode);
}

// The whole state of one run of screen 2; the grid's rules reach it through a pointer.
struct LeaoScreen {
  explicit LeaoScreen(EntryContext& c) : context(c) {}
  EntryContext& context;
  // The holder flag and the CPF of the person whose grid is open; it is set by pick_dependant for
  // a dependant.
  tax::LeaoPerson person;
  int dependants = 0;
  GridDesc grid;
  GridCells cells;
  // The text of the cell last copied with Alt-M, pasted by Alt-C.
  std::string copied;
  decl::WorkCopyRows rows;

  decl::Declaration& d() { return context.declaration; }
  // Read from the variables on every call, so a mode set by choose_mode takes effect at once.
  int mode() { return tax::leao_mode(d().vars); }
  bool totals_mode() { return mode() == tax::kTotalsOnly || mode() == tax::kInverse; }
  // Cells are rebuilt from REC_MENSAL; any write to REC_MENSAL needs this before the grid shows
  // it.
  void refresh() { cells = leao_grid_cells(d()); }
};

// A dependant always gets the social-security heading. The holder gets "Depen+Previ" in the totals
// modes when there are dependants, and "Dep+Pre+Pen" in the other modes.
std::string column_five_heading(LeaoScreen& s) {
  if (!s.person.holder) return u8"Previdência"_cp;
  if (s.totals_mode()) return s.dependants > 0 ? "Depen+Previ" : "Previdencia";
  return "Dep+Pre+Pen";
}

void set_headings(LeaoScreen& s) {
  // The asterisk goes on the paid heading when SO_REC is set and on the due heading otherwise.
  const bool only_paid = s.d().vars[kSO_REC];
  s.grid.TAB_DESC = {u8"Mês "_cp,         u8"Pes.Física"_cp, "Exterior",
                     "Livro Caixa",       column_five_heading(s),
                     only_paid ? "LEAO PAGO *" : "Leao pago  ",
                     only_paid ? "L. devido  " : "L. DEVIDO *",
                     "Corrigido"};
}

// Rows 22 to 24: the totals under the grid, the work/rent/other line and TIPO_PF.
void draw_totals(LeaoScreen& s) {
  const auto& v = s.d().vars;
  // The holder's social-security total comes from CARNEINSS and a dependant's from CARNEDEPEN.
  at(22, 13, amount(v.number(s.person.holder ? "CARNEINSS" : "CARNEDEPEN")));
  if (s.person.holder) {
    if (!s.totals_mode()) at(22, 32, amount(v.number("PENSAOM")));
    at(22, 56, amount(v.number("NTOTDEP")));
  }
  tax::WorkRentOther line;
  if (s.totals_mode()) {
    line = tax::MOS_RESPF(v);
  } else {
    // For a dependant, the line reads TOTTRABD, TOTALUGD and TOTOUTRD; for the holder, the names
    // end in T.
    const char* suffix = s.person.holder ? "T" : "D";
    line = {v.number(std::string("TOTTRAB") + suffix), v.number(std::string("TOTALUG") + suffix),
            v.number(std::string("TOTOUTR") + suffix)};
  }
  at(23, 9, amount(line.work));
  at(23, 29, amount(line.rent));
  at(23, 48, amount(line.other));
  if (s.person.holder && s.totals_mode()) at(24, 5, v.text("TIPO_PF").substr(0, 1));
}

// CALC kind 1 as the screen runs it: every row of the grid rebuilt, and drawn.
void recompute(LeaoScreen& s) {
  tax::FDE_LEAO(s.d(), s.rows, 1);
  s.refresh();
  draw_totals(s);
}

void write_mode_title(LeaoScreen& s) { at(4, 66, tax::leao_mode_title(s.mode())); }

// Only the inverse mode rebuilds the grid at once; the other modes just redraw titles, headings
// and totals.
void choose_mode(LeaoScreen& s, int mode, bool explain) {
  s.d().vars.set(kCAL_AUTO, mode);
  write_mode_title(s);
  set_headings(s);
  if (explain)
    shell::AVISOSN(tax::leao_mode_explanation(mode), 1, {}, "PRENCHIMENTO ATUAL (" + tax::leao_mode_title(mode));
  if (mode == tax::kInverse) recompute(s);
  draw_totals(s);
}

void switch_paid_or_due(LeaoScreen& s) {
  // The recomputation comes before the box, with the choice already switched.
  std::vector<std::string> box = tax::MUDA_LEAO(s.d().vars);
  recompute(s);
  shell::AVISOSN(box, 1, {}, "Modo de preenchimento");
  set_headings(s);
  MRODAPE(12, false, s.d().vars[kSO_REC]);
}

// Only rows 0 to 11 (the months, not Totais) and grid columns 1 to 5 are editable, and only in the
// totals modes. A dependant cannot type in column 4, which is REC_MENSAL column 5.
bool editable(LeaoScreen& s, int row, int col) {
  return s.totals_mode() && row < 12 && col >= 1 && col <= 5 && (s.person.holder || col != 4);
}

// The monthly-values window of a detail row: the twelve months and their sum as I1_4.
void edit_row_months(EntryContext& context, store::Table& t, const std::string& picture) {
  GridCells months;
  // The months come from fields I1_401 to I1_412; row 12 of the window holds their total.
  for (int m = 1; m <= 12; ++m)
    months.push_back({util::STRZERO(m, 2) + "-" + kMonthNames[m - 1],
                      util::TRANSFORM(Decimal::from_field(t.get_decimal("I1_4" + util::STRZERO(m, 2))), picture)});
  months.push_back({"Total ", ""});
  // Recomputes the total row after every edit. For example, twelve months of 100.00 show 1,200.00
  // there.
  auto sum = [picture](Grid& g, int, int) {
    Decimal total;
    for (int m = 0; m < 12; ++m) total += grid_number(g.cells()[static_cast<std::size_t>(m)][1]);
    g.cells()[12][1] = util::TRANSFORM(total, picture);
  };
  const GridDesc window{.number = 40,
                        .TAB_DESC = {u8"Mês   "_cp, "Valor"},
                        .TAB_MASC = {"@!", picture},
                        .N_CAM = 2,
                        .editable = [](Grid&, int row, int col) { return row < 12 && col == 1; }};
  GridDesc with_sum = window;
  with_sum.after_edit = sum;
  Grid grid(context, with_sum, months, 5, 50, 20, 72);
  // Called once before the run so the total row is filled from the start.
  sum(grid, 0, 0);
  grid.run();
  context.nav().TECLAMUDA = false;
  Decimal total;
  // Each month is stored rounded to 2 decimals, and their sum is stored as I1_4. That sum is what
  // the list's value column shows in mode 1.
  for (int m = 1; m <= 12; ++m) {
    Decimal value = grid_number(months[static_cast<std::size_t>(m - 1)][1]);
    total += value;
    t.put_decimal("I1_4" + util::STRZERO(m, 2), value.fixed(2));
  }
  t.put_decimal("I1_4", total.fixed(2));
  t.commit();
  // The income totals follow; a social-security row's sum is also the person's monthly
  // social security (CARNEINSS or CARNEDEPEN).
  decl::WorkCopyRows rows;
  tax::FI1_T(context.declaration, rows);
}

bool is_person_row(const tax::LeaoPerson& p, const store::Table& t) {
  // A row whose I1_11 is "N" belongs to a dependant. The holder gets every other row, while a
  // dependant's row must also carry that dependant's CPF in I1_8.
  bool dependant_row = trimmed(t.get_text("I1_11")) == "N";
  if (p.holder) return !dependant_row;
  return dependant_row && trimmed(t.get_text("I1_8")) == p.cpf;
}

// A CPF column of a payer row: validated; refused in mode 1, kept with the message in mode 3.
std::function<bool(CellEdit&)> cpf_check(bool refuse) {
  return [refuse](CellEdit& e) {
    // A blank CPF is accepted without any check.
    if (e.value.text.find_first_not_of(' ') == std::string::npos) return true;
    util::Check check = util::CPFCGC(e.value.text, false);
    for (const util::Notice& n : check.notices) show(n.lines, n.mode);
    return check.ok || !refuse;
  };
}

bool letter_check(CellEdit& e) {
  store::Table& t = e.browse.table();
  // A row being added has no payer or beneficiary yet, so the letter is checked against empty
  // ones.
  std::string payer = e.on_new_row ? "" : t.get_text("I1_3");
  std::string beneficiary = e.on_new_row ? "" : t.get_text("I1_40");
  tax::LetterCheck r = tax::CHECK_LETRA(e.value.text, 0, e.browse.context().vars(), payer, beneficiary);
  show(r.message, r.box_mode);
  return r.ok;
}

// A date typed without its year reads 1900: it is that day and month of the base year.
bool base_year_date(CellEdit& e) {
  // Only an 8-character date whose first four characters are 1900 is changed; the month and day
  // (the last four characters) are kept.
  if (e.value.text.size() == 8 && e.value.text.substr(0, 4) == "1900") e.value.text = "2022" + e.value.text.substr(4);
  return true;
}

// Runs one detail list over the grid and rebuilds the grid after it.
void run_detail_list(LeaoScreen& s, int grid_column, int month) {
  BrowseDesc list = leao_detail_list(s.context, s.mode(), grid_column);
  // Columns from kDeductions on hold one row per person instead of a list of payers.
  const bool one_row = grid_column >= tax::kDeductions;
  if (one_row) {
    // The person's one row of social security or tax paid, created when the list is empty.
    store::Table& t = store::area(kIncomeCopy);
    bool found = false;
    // Looks for a row that is not deleted and that the list would show.
    for (t.go_top(); !t.eof() && !found; t.skip())
      found = !t.deleted() && list.in_view(t);
    if (!found) {
      store::select(kIncomeCopy);
      // The new row gets the declaration's CPF and the list's kind and person marks. It is
      // committed and unlocked before the browse opens on it.
      if (store::ADD_REC(5)) {
        t.put_text("CPF", s.d().cpf());
        list.new_row(s.context, t);
        t.commit();
        t.unlock_all();
      }
    }
    CL5BROWSE(s.context, list, 8, 20, 14, 55);
  } else {
    // Mode 3 opens on the first entry dated in the grid's month (the last entry when none);
    // mode 1 on the value column of the first payer.
    store::Table& t = store::area(kIncomeCopy);
    // A record number of 0 stands for none found.
    std::uint32_t first_in_month = 0, last = 0, first = 0;
    for (t.go_top(); !t.eof(); t.skip()) {
      if (t.deleted() || !list.in_view(t)) continue;
      if (first == 0) first = t.recno();
      last = t.recno();
      if (first_in_month == 0 && util::STOD(t.get_date("DT_LC")).month() == month) first_in_month = t.recno();
    }
    if (s.mode() == tax::kCashBookMode) {
      s.context.jump_record = first_in_month != 0 ? first_in_month : last;
    } else {
      s.context.jump_record = first;
      s.context.jump_column = 2;
    }
    // The list is 78 columns wide for individuals or in mode 3 and 55 otherwise. The abroad list
    // in mode 3 is 65 wide.
    const int right = grid_column == tax::kIndividuals || s.mode() == tax::kCashBookMode ? 78 : 55;
    CL5BROWSE(s.context, list, 8, 1, 21, grid_column == tax::kAbroad && s.mode() == tax::kCashBookMode ? 65 : right);
  }
  s.context.nav().TECLAMUDA = false;
  // The detail rows may have changed, so the whole grid is rebuilt after the list closes.
  recompute(s);
  MRODAPE(12, false, s.d().vars[kSO_REC]);
}

// Returns true when it handled Enter and false to let the grid edit the cell. Enter on row 2,
// column 1 in the non-totals modes opens the list for REC_MENSAL column 2 and month 3.
bool on_enter(LeaoScreen& s, int row, int col) {
  if (row >= 12 || col < 1 || col > 5) return false;
  if (s.totals_mode()) {
    if (!s.person.holder && col == 4) {
      shell::AVISOSN({u8"Se deseja lançar a previdência de dependentes"_cp,
                      u8"use a opção de preenchimento no modo Individual"_cp},
                     8);
      return true;
    }
    return false;  // the grid edits the cell
  }
  run_detail_list(s, col + 1, row + 1);
  return true;
}

void after_edit(LeaoScreen& s, int row, int col) {
  const int month = row + 1, column = col + 1;
  decl::Declaration& d = s.d();
  // Grid cell [row][col] is REC_MENSAL[row + 1][col + 1].
  d.arrays.REC_MENSAL[month][column] = s.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  if (column == tax::kDeductions) {
    // The deductions column is confirmed with CONF_CARNE, which is given `yes` to ask its
    // questions.
    tax::CONF_CARNE(d, month, tax::leao_cell(d, month, column), s.dependants, yes);
  }
  // The edited month is checked with VE_LEAO, then the column is totalled again with FX_RT before
  // the grid is redrawn.
  tax::VE_LEAO(d, month, true, column);
  tax::FX_RT(d, column);
  s.refresh();
  draw_totals(s);
}

// Alt-S: the calculator's result into the cell when it fits; the month is not recomputed.
void calculator_into_cell(LeaoScreen& s, Grid& g) {
  // Nothing happens outside an editable cell or when no calculator is set.
  if (!editable(s, g.row(), g.column()) || !s.context.calculator) return;
  auto result = s.context.calculator();
  if (!result) return;
  auto text = tax::leao_cell_text(result->value);
  // The value is refused when it is negative or has no cell text that fits.
  if (!text || result->value.sign() < 0) {
    shell::AVISOSN({"O valor " + result->value.format_br(2) + u8" não cabe nessa coluna"_cp}, 8);
    return;
  }
  s.d().arrays.REC_MENSAL[g.row() + 1][g.column() + 1] = *text;
  tax::FX_RT(s.d(), g.column() + 1);
  s.refresh();
}

// A click on a mode's name on row 3, or on the heading that carries the asterisk.
bool on_click(LeaoScreen& s, Grid& g) {
  const auto& mouse = shell::last_mouse();
  // A click anywhere on row 3 is taken as handled, even outside the four mode names.
  if (mouse.row == 3) {
    // "(1)Fonte INDIVIDUAL", "(2)Só TOTAIS", "(3)Livro Caixa", "(4)Cálculo Inverso"
    static const int starts[] = {12, 32, 45, 60};
    static const int ends[] = {30, 43, 58, 77};
    for (int m = 0; m < 4; ++m)
      if (mouse.col >= starts[m] && mouse.col <= ends[m]) {
        choose_mode(s, m + 1, false);
        return true;
      }
    return true;
  }
  // Columns 55 to 78 of the grid's top row hold the paid and due headings.
  if (mouse.row == kGridTop && mouse.col >= 55 && mouse.col <= 78) {
    (void)g;
    switch_paid_or_due(s);
    return true;
  }
  return false;
}

bool own_keys(LeaoScreen& s, Grid& g, int key) {
  if (key == k::kAltA) {
    // The modes cycle 1, 2, 3, 4 and back: from mode 4, 4 % 4 + 1 gives 1.
    choose_mode(s, s.mode() % 4 + 1, true);
    return true;
  }
  if (key == k::alt_letter('N')) {
    switch_paid_or_due(s);
    return true;
  }
  if (key == k::kAltS) {
    calculator_into_cell(s, g);
    return true;
  }
  if (key == k::alt_letter('M')) {
    // Any cell can be copied, but Alt-C pastes only into an editable cell, and then the column is
    // totalled again.
    s.copied = s.cells[static_cast<std::size_t>(g.row())][static_cast<std::size_t>(g.column())];
    return true;
  }
  if (key == k::kAltC) {
    if (editable(s, g.row(), g.column())) {
      s.d().arrays.REC_MENSAL[g.row() + 1][g.column() + 1] = s.copied;
      tax::FX_RT(s.d(), g.column() + 1);
      s.refresh();
    }
    return true;
  }
  // Returning true swallows End in columns 5 and up, so the grid does not move.
  if (key == k::kEnd) return g.column() >= 5;  // End leaves the last columns where they are
  if (key == k::kMouseLeftDown) return on_click(s, g);
  return false;
}

// Sub-screen 22: the dependant whose grid is shown, from the people with codes below 98.
bool pick_dependant(LeaoScreen& s) {
  struct Choice {
    std::string cpf, name;
  };
  std::vector<Choice> people;
  store::Table& t = store::area(kPeopleCopy);
  // Only people whose CODIDEPEN is below 98 are offered, listed by CPF.
  for (t.go_top(); !t.eof(); t.skip())
    if (!t.deleted() && t.get_number("CODIDEPEN") < 98)
      people.push_back({trimmed(t.get_text("CPFDEPEN")), trimmed(t.get_text("NOMEDEPEN"))});
  if (people.empty()) return false;
  auto& g = shell::G();
  g.POSVER = 1;
  // The cursor starts on the first person who already has a row in area 12 + 20, or on the first
  // person when none has.
  for (std::size_t i = 0; i < people.size(); ++i)
    if (store::slot(12 + 20) != nullptr) {
      bool has_record = false;
      store::Table& monthly = store::area(12 + 20);
      for (monthly.go_top(); !monthly.eof() && !has_record; monthly.skip())
        has_record = !monthly.deleted() && trimmed(monthly.get_text("CPFDEPEN")) == people[i].cpf;
      if (has_record) {
        g.POSVER = static_cast<int>(i) + 1;
        break;
      }
    }
  const int items = static_cast<int>(people.size());
  // Window 4 spans columns 16 to 46 and rows 3 to 7 + items: one line of 29 characters per person.
  shell::REDEFJAN(4, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 3, 16, 3 + items + 4, 16 + 30, 2);
  shell::ABREJAN(4);
  std::string text;
  for (const Choice& c : people) {
    std::string line = " " + util::TRANSFORM(c.cpf, "@R 999.999.999-99");
    line.resize(29, ' ');
    text += line;
  }
  shell::ESCRJAN(4, text);
  int chosen = shell::ESC_OPCAO(4, items, 1, 29, 0, true, false);
  shell::FECHAJAN(4);
  // A choice below 1 means the list was left without choosing.
  if (chosen < 1) return false;
  const Choice& c = people[static_cast<std::size_t>(chosen - 1)];
  s.person = {false, c.cpf};
  // The frame is redrawn before row 2 is overwritten with the CPF and the first 48 characters of
  // the name.
  JANPFIS(s.context);
  at(2, 16, util::TRANSFORM(c.cpf, "@R 999.999.999-99"));
  at(2, 31, c.name.substr(0, 48));
  return true;
}

// Holder in modes 2 and 4: TIPO_PF at row 24, column 5, until its letter is right.
void edit_income_kind(LeaoScreen& s) {
  auto& v = s.d().vars;
  // Repeats until Esc or until CHECK_LETRA accepts the letter. Only an accepted letter is stored,
  // followed by a kind 0 rebuild.
  while (!s.context.leaving()) {
    EditValue value{.type = 'C', .text = v[kTIPO_PF].substr(0, 1), .length = 1};
    EditOptions options{.row = 24, .col = 5, .picture = "@!"};
    EditResult r = edit_value(value, options);
    if (r.key == k::kEsc) return;
    tax::LetterCheck check = tax::CHECK_LETRA(value.text, 1, v);
    show(check.message, check.box_mode);
    if (check.ok) {
      v.set(kTIPO_PF, value.text);
      tax::FDE_LEAO(s.d(), s.rows, 0);
      draw_totals(s);
      return;
    }
  }
}

}  // namespace

// Builds 13 rows, the twelve months then "Totais", each with a label followed by REC_MENSAL
// columns 2 to 8.
GridCells leao_grid_cells(const decl::Declaration& d) {
  GridCells cells;
  for (int m = 1; m <= 13; ++m) {
    std::vector<std::string> row{m == 13 ? "Totais" : util::STRZERO(m, 2) + "-" + kMonthNames[m - 1]};
    for (int c = 2; c <= 8; ++c) row.push_back(d.arrays.REC_MENSAL[m][c]);
    cells.push_back(std::move(row));
  }
  return cells;
}

// Stops at the number of cells given; the label column is never written back.
void store_leao_grid_cells(decl::Declaration& d, const GridCells& cells) {
  for (int m = 1; m <= 13 && m <= static_cast<int>(cells.size()); ++m)
    for (int c = 2; c <= 8; ++c) d.arrays.REC_MENSAL[m][c] = cells[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(c - 1)];
}

BrowseDesc leao_detail_list(EntryContext& context, int mode, int grid_column) {
  const tax::LeaoPerson person = tax::current_leao_person(context.vars());
  const bool dated = mode == tax::kCashBookMode;
  const char* kind = grid_column == tax::kIndividuals ? "F"
                     : grid_column == tax::kAbroad    ? "E"
                     : grid_column == tax::kCashBook  ? "L"
                     : grid_column == tax::kDeductions ? "P"
                                                       : "I";
  const std::string kind_text = kind;
  BrowseDesc list;
  // The list number is 24 for the one-row lists, 18 in mode 3 and 17 otherwise.
  list.number = grid_column >= tax::kDeductions ? 24 : dated ? 18 : 17;
  list.table = kIncomeCopy;
  const bool holder = person.holder;
  const std::string cpf = person.cpf;
  list.in_view = [kind_text, person](const store::Table& t) {
    return trimmed(t.get_text("I1_1")) == kind_text && is_person_row(person, t);
  };
  list.new_row = [kind_text, holder, cpf, dated](EntryContext&, store::Table& t) {
    t.put_text("I1_1", kind_text);
    t.put_text("I1_11", holder ? "S" : "N");
    if (!holder) t.put_text("I1_8", cpf);
    // In mode 3, new F, E and L rows also get TIPOCR: D for the cash book and C for the others.
    if (dated && kind_text != "P" && kind_text != "I") t.put_text("TIPOCR", kind_text == "L" ? "D" : "C");
  };
  const std::string value_picture = grid_column >= tax::kDeductions ? "@Ez 999,999,999.99" : tax::kLeaoPicture;
  auto months_window = [value_picture](Browse& b) {
    // A record number of 0 means no row is under the cursor, so there is no months window to open.
    if (b.current_recno() == 0) return;
    edit_row_months(b.context(), b.table(), value_picture);
  };
  // The one-row lists show only name and total, both read-only; rows cannot be appended or
  // inserted, and Enter opens the months.
  if (grid_column >= tax::kDeductions) {
    const bool security = grid_column == tax::kDeductions;
    list.columns = {{.heading = "Nome", .field = "I1_2", .picture = "@S15", .read_only = true},
                    {.heading = security ? "Total INSS" : "Total Leao", .field = "I1_4", .picture = value_picture,
                     .read_only = true}};
    list.can_append = false;
    list.insert = InsertRule::kNone;
    list.footer_hint = security ? 15 : 0;
    list.keys = [months_window](Browse& b, int key) {
      if (key != k::kEnter) return false;
      months_window(b);
      return true;
    };
    return list;
  }
  std::vector<Column> columns;
  // Only mode 3 has a date column, and it uses base_year_date.
  if (dated) columns.push_back({.heading = "Data", .field = "DT_LC", .picture = "@D", .check = base_year_date});
  const std::string name_heading = grid_column == tax::kIndividuals ? "Nome da fonte pagadora"
                                   : grid_column == tax::kAbroad    ? (dated ? "Nome da fonte pagadora" : "Nome fonte no exterior")
                                   : dated                          ? u8"Descrição das despesas"_cp
                                                                    : u8"Descrição da despesa"_cp;
  const int name_width = dated ? (grid_column == tax::kCashBook ? 34 : 22) : 28;
  columns.push_back({.heading = name_heading, .field = "I1_2", .picture = grid_column == tax::kCashBook && dated ? "@S44" : "@s40",
                     .width = name_width});
  const std::string value_heading = grid_column == tax::kIndividuals || dated
                                        ? (grid_column == tax::kCashBook ? "Valor " : " Valor   ")
                                        : grid_column == tax::kAbroad ? "Total R$  " : "Total R$ ";
  // Mode 1: the value is the sum of the row's months (Enter opens them); mode 3: typed.
  columns.push_back({.heading = value_heading, .field = "I1_4", .picture = tax::kLeaoPicture, .read_only = !dated});
  // In mode 1 a bad CPF is refused; in mode 3 it is kept with its message.
  if (grid_column == tax::kIndividuals) {
    columns.push_back({.heading = "CPF Pagador", .field = "I1_3", .picture = "@R 999.999.999-99", .check = cpf_check(!dated)});
    columns.push_back({.heading = "Beneficiario", .field = "I1_40", .picture = "@R 999.999.999-99", .check = cpf_check(!dated)});
    columns.push_back({.heading = "Tipo", .field = "I1_41", .picture = "@!", .check = letter_check});
  } else if (grid_column == tax::kCashBook && dated) {
    columns.push_back({.heading = "CPF ou CNPJ", .field = "I1_3", .picture = "@S18", .check = cpf_check(false)});
  }
  list.columns = columns;
  // In mode 1, Enter on the value column (index 1, after the name) opens the months window; in
  // mode 3 the value is typed.
  if (!dated) {
    const int value_column = 1;
    list.keys = [months_window, value_column](Browse& b, int key) {
      if (key != k::kEnter || b.column() != value_column) return false;
      months_window(b);
      return true;
    };
  }
  return list;
}

void JANPFIS(EntryContext& context) {
  const auto& g = shell::G();
  auto& nav = context.nav();
  nav.ALJ[2] = 1;
  nav.ACJ[2] = 0;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 1, 0, 24, 79, 0);
  shell::ABREJAN(3);
  // Sub-screen 22 shows the dependant heading; pick_dependant then writes the CPF and name after
  // it.
  const bool dependant = nav.OPCIR_1 == 22;
  at(1, 0, u8"(3)Rend. Tribut.Recebido de P.Físicas e apuração do recolhimento mensal"_cp);
  at(2, 0, dependant ? "Dependente CPF" : "Rendimento do Titular");
  at(3, 0, u8"ALT A Troca (1)Fonte INDIVIDUAL (2)Só TOTAIS (3)Livro Caixa (4)Cálculo Inverso"_cp);
  at(4, 0, "PREENCHIMENTO ATUAL:");
  at(4, 66, tax::leao_mode_title(tax::leao_mode(context.vars())));
  at(20, 0, std::string(80, '\xC4'));
  // Marks where the grid's column borders meet the line under the grid.
  for (int x : {6, 18, 30, 42, 54, 66, 78}) at(20, x, "\xC1");
  at(22, 0, u8"Totais: INSS             Pensão             Dependentes"_cp);
  at(23, 0, "Trabalho:            Aluguel:            Outros:");
  at(24, 0, "Tipo   T=T.Autonomo  O=Outros ou A=Aluguel");
}

void RENDPF(EntryContext& context) {
  auto s = std::make_unique<LeaoScreen>(context);
  auto& nav = context.nav();
  auto& v = context.vars();
  decl::Declaration& d = context.declaration;
  s->dependants = tax::dependant_count(s->rows);
  // When the dependant choice is left, the screen ends as if Esc had been pressed.
  if (nav.OPCIR_1 == 22) {
    if (!pick_dependant(*s)) {
      nav.ULTTECLA = k::kEsc;
      nav.TECLAMUDA = true;
      return;
    }
  }
  // The person's holder mark and CPF are stored in the variables before the monthly record is
  // found or added and its grid loaded.
  v.set(kI1_11, s->person.holder ? "S" : "N");
  v.set(kCPFDEPEN, s->person.cpf);
  tax::find_or_add_monthly_record(d.cpf(), s->person);
  tax::load_monthly_grid(d, s->person);
  // The frame of the holder in modes 2 and 4 redoes the column-5 split.
  if (s->person.holder && s->totals_mode()) tax::APREVID(d, s->dependants);
  recompute(*s);
  // An empty TIPO_PF starts as "O".
  if (trimmed(v[kTIPO_PF]).empty()) v.set(kTIPO_PF, "O");
  draw_totals(*s);

  // The pointer stays valid because `s` lives until RENDPF returns, and the grid's rules run only
  // inside MBROWSE.
  LeaoScreen* state = s.get();
  s->grid = GridDesc{.number = 16,
                     .TAB_MASC = {"@!", tax::kLeaoPicture, tax::kLeaoPicture, tax::kLeaoPicture, tax::kLeaoPicture,
                                  tax::kLeaoPicture, tax::kLeaoPicture, tax::kLeaoPicture},
                     .N_CAM = 8,
                     .editable = [state](Grid&, int row, int col) { return editable(*state, row, col); },
                     .after_edit = [state](Grid&, int row, int col) { after_edit(*state, row, col); },
                     .enter = [state](Grid&, int row, int col) { return on_enter(*state, row, col); },
                     .keys = [state](Grid& g, int key) { return own_keys(*state, g, key); }};
  set_headings(*s);
  MRODAPE(12, false, v[kSO_REC]);
  int key = MBROWSE(context, s->grid, s->cells, kGridTop, kGridLeft, kGridBottom, kGridRight);
  // Leaving the program skips storing the cells and the monthly grid.
  if (context.leaving()) return;
  store_leao_grid_cells(d, s->cells);
  // In the holder's totals modes, Tab out of the grid goes to the TIPO_PF letter and passes Tab on
  // as the last key.
  if (s->person.holder && s->totals_mode() && key == k::kTab) {
    edit_income_kind(*s);
    nav.ULTTECLA = key;
    nav.TECLAMUDA = true;
  }
  // The cells are written back to REC_MENSAL before the monthly grid is stored, and the grid is
  // rebuilt once more afterwards.
  tax::store_monthly_grid(d, s->person);
  recompute(*s);
}

}  // namespace entry::screens
