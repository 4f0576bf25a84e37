// The monthly-values window of a money column of the income lists and of the payments
// list: twelve months in reais and in dollars (or the employer's share of a domestic
// employee's social security), a totals row, and the estate's partilha month as the last
// month whose values count.
#include <algorithm>

#include "entry/dollar_converter.h"
#include "entry/grid.h"
#include "entry/screens/income_screen.h"
#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/date.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

constexpr int kWindow = 7;
constexpr int kTop = 3, kLeft = 6, kBottom = 21, kRight = 75;  // wide enough for the title
const char* const kReais = "@Ez 999,999,999.99";
const char* const kDollars = "@Ez 99,999,999.99";
constexpr int kAltL = k::alt_letter('L');

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string money_cell(Decimal value, const char* picture) {
  return shown_value(EditValue{'N', "", value, false, 15, 2}, picture);
}

// Value divided by the month's rate, taken to four decimals and then cut to two.
Decimal in_dollars(Decimal reais, int month) {
  Decimal rate = dollar_rate(month);
  return rate.is_zero() ? Decimal() : (reais / rate).round(4).trunc(2);
}

// The employer's share of a domestic employee's social security paid with the e-Social
// slip: the value times 0.314286, cut to two decimals the same way.
Decimal employer_share(Decimal reais) { return (reais * Decimal::from_field("0.314286")).round(4).trunc(2); }

struct MonthlyState {
  int limit = 12;
  bool dollars_free = false;  // Alt-L: the dollar column takes edits
};

void fill_totals(GridCells& cells) {
  Decimal reais, dollars;
  for (int m = 0; m < 12; ++m) {
    reais += grid_number(cells[static_cast<std::size_t>(m)][1]);
    dollars += grid_number(cells[static_cast<std::size_t>(m)][2]);
  }
  cells[12][1] = money_cell(reais, kReais);
  cells[12][2] = money_cell(dollars, kDollars);
}

}  // namespace

int limit_month(const decl::Variables& vars) {
  if (vars.text("DECFINAL") != "S") return 12;
  // The sobrepartilha's date when there is one, else the partilha's: the court decision for
  // a judicial one, the deed otherwise.
  std::string date;
  if (vars.text("INDSOBRE") == "S")
    date = vars.text("DECJUDI2") == "S" ? vars.date("DATADECIS2") : vars.date("DATALAVRA2");
  if (date.empty()) date = vars.text("DECJUDI") == "S" ? vars.date("DATADECIS") : vars.date("DATALAVRA");
  util::Date d = util::STOD(date);
  if (d.empty() || d.year() != 2022) return 12;
  return d.month();
}

std::vector<std::string> estate_limit_warning(int month) {
  return {u8"Em declaração Final de Espólio o limite de recebimentos"_cp,
          u8"ou pagamentos é o mês "_cp + util::two_digits(month) + " - " + trimmed(util::TRAZ_MES(month)),
          u8"Valores lançados após esse mês não serão aceitos"_cp,
          u8"na Receita e o resultado dos cálculos pode ficar"_cp,
          u8"diferente do apresentado no Vexa"_cp};
}

void monthly_values_window(Browse& browse, const std::string& field, MonthlyBeside beside) {
  EntryContext& context = browse.context();
  const bool shares = beside == MonthlyBeside::kEmployerShare;
  auto beside_value = [shares](Decimal reais, int month) {
    return shares ? employer_share(reais) : in_dollars(reais, month);
  };
  store::Table& t = browse.table();
  const std::uint32_t recno = browse.current_recno();
  if (recno == 0) return;
  MonthlyState state;
  state.limit = limit_month(context.vars());
  if (context.vars().text("DECFINAL") == "S" && state.limit < 12) shell::AVISOSN(estate_limit_warning(state.limit), 0);

  t.go_to(recno);
  GridCells cells(13, std::vector<std::string>(3));
  for (int m = 1; m <= 12; ++m) {
    auto& row = cells[static_cast<std::size_t>(m - 1)];
    Decimal value = m > state.limit ? Decimal() : Decimal::from_field(t.get_decimal(field + util::two_digits(m)));
    row[0] = util::TRAZ_MES(m).substr(0, 9);
    row[1] = money_cell(value, kReais);
    row[2] = money_cell(beside_value(value, m), kDollars);
  }
  cells[12][0] = "Totais";
  fill_totals(cells);

  GridDesc grid{
      .number = 40,
      .TAB_DESC = shares ? std::vector<std::string>{u8" Mês "_cp, "  E-Social  ", " Patronal"}
                         : std::vector<std::string>{u8" Mês"_cp, "     Reais     ", u8"    Dólar     "_cp},
      .TAB_MASC = {"@!", kReais, kDollars},
      .N_CAM = 3,
      .editable = [&state, shares](Grid&, int row, int col) {
        return row < state.limit && (col == 1 || (col == 2 && state.dollars_free && !shares));
      },
      .after_edit = [&beside_value](Grid& g, int row, int col) {
        auto& cells = g.cells();
        auto& r = cells[static_cast<std::size_t>(row)];
        if (col == 1) r[2] = money_cell(beside_value(grid_number(r[1]), row + 1), kDollars);
        else r[1] = money_cell(dollars_to_reais(grid_number(r[2]), row + 1), kReais);
        fill_totals(cells);
      },
      .keys = [&state](Grid&, int key) {
        if (key != kAltL) return false;
        state.dollars_free = !state.dollars_free;
        return true;
      },
  };
  const auto& g = shell::G();
  shell::DEFINEJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop, kLeft, kBottom, kRight, 2);
  shell::ABREJAN(kWindow);
  shell::ESCRLCOL(kWindow, 1, 2, "Valores Mensais - Alt B busca valor - Alt L Libera a Coluna Dolar");
  const decl::NavigationState before = context.nav();
  MBROWSE(context, grid, cells, kTop + 1, kLeft + 1, kBottom - 1, kRight - 1);
  shell::FECHAJAN(kWindow);
  // The grid ended with its key; the list goes on.
  if (!context.leaving()) {
    context.nav().TECLAMUDA = before.TECLAMUDA;
    context.nav().ULTTECLA = before.ULTTECLA;
  }

  // The twelve months into the monthly fields and their sum into the column.
  t.go_to(recno);
  const int slot = browse.description().table;
  store::select(slot);
  if (!store::REC_LOCK(5)) return;
  Decimal sum;
  for (int m = 1; m <= 12; ++m) {
    Decimal value = grid_number(cells[static_cast<std::size_t>(m - 1)][1]);
    t.put_decimal(field + util::two_digits(m), value.fixed(2));
    sum += value;
  }
  t.put_decimal(field, sum.fixed(2));
  t.put_text("CPF", context.declaration.cpf());
  t.commit();
  t.unlock_record(recno);
  if (slot == kIncomeCopy) refresh_income_totals(context, true);
  else if (browse.description().after_change) browse.description().after_change(browse);
}

}  // namespace entry::screens
