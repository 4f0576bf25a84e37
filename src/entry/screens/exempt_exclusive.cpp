#include "entry/screens/exempt_exclusive.h"

#include "declaration/row_source.h"
#include "entry/footer.h"
#include "entry/screens/capital_gains_window.h"
#include "entry/screen_cycle.h"
#include "entry/screen_keys.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "tax/annual.h"
#include "tax/income_totals.h"
#include "util/codepage.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

// Index into the navigation origin arrays ALJ/ACJ, and the screen number of both forms.
constexpr int kScreen = 3;
constexpr int kValueCol = 65;
// Money picture shared by every line and by both footer totals.
const char* const kMoney = "@Ez 999,999,999.99";

// A typed line: the totals follow at once (line 04 rebuilt from its parts first).
bool recompute_totals(EntryContext& context) {
  // The capital-gains line is rebuilt before the sum, so SOMA_TRIBENAO adds its current value.
  tax::capital_gains_exempt_line(context.vars());
  tax::SOMA_TRIBENAO(context.vars());
  draw_form(context, exempt_income_form());
  // The footer total is I13_44, shown through the same money picture, 15 wide with 2 decimals.
  MRODA2(u8"Itens com * lançar na tela F1 ** o programa lança.   Total... "_cp +
         shown_value(EditValue{'N', "", context.vars().number("I13_44"), false, 15, 2}, kMoney));
  // Always true: a typed line is never refused, only followed by fresh totals.
  return true;
}

// Enable hook of the lines filled elsewhere; returning false keeps the cursor off them.
bool never(EntryContext&) { return false; }

// Line 04 is typed through its window, opened as the cursor comes to the line; the line
// itself only shows the total.
bool open_capital_gains(EntryContext& context) {
  capital_gains_window(context);
  recompute_totals(context);
  // Returning false keeps the cursor off the line once the window closes, so its value only ever
  // comes from the window.
  return false;
}

// Places a line at column 65 unless `col` says otherwise. A typed line gets the recomputing check
// and any other line gets the refusing enable hook, never both.
FormField line(int row, const char* variable, const std::string& label, bool typed, int col = kValueCol) {
  FormField f{.variable = variable, .row = row, .col = col, .picture = kMoney, .label = label};
  if (typed) f.check = recompute_totals;
  else f.enable = never;
  return f;
}

FormField capital_gains_line() {
  FormField f = line(4, "I3_04", u8"05/08 Ganho de capital isento                          "_cp, false);
  // Replaces the refusing hook, so reaching this line opens the window instead of skipping it
  // silently.
  f.enable = open_capital_gains;
  return f;
}

// Everything the rows total, and the lines typed on other screens.
void totals_of_the_rows(EntryContext& context) {
  // The row totals come first, then the capital-gains line, then the sum: the same order
  // recompute_totals keeps for the last two.
  decl::WorkCopyRows rows;
  tax::FI1_T(context.declaration, rows);
  tax::capital_gains_exempt_line(context.vars());
  tax::SOMA_TRIBENAO(context.vars());
}

}  // namespace

// Built on the first call and shared afterwards. recompute_totals draws this same object, so rows,
// columns and labels are defined only here.
const FormDesc& exempt_income_form() {
  // Row 22 holds three short-labelled lines side by side, at columns 5, 27 and 49, instead of one
  // line at column 65.
  static const FormDesc form{
      .screen = kScreen,
      .fields = {
          line(0, "I3_01", u8"01*Bolsas de estudo e de pesquisa                     "_cp, false),
          line(1, "I3_15", u8"02*Bolsas de estudo de médico residente                "_cp, false),
          line(2, "I3_02", u8"03 Capital de seguro de vida por morte ou invalidez    "_cp, true),
          line(3, "I3_03", u8"04*Indenizações por rescisão de contrato de trabalho   "_cp, false),
          capital_gains_line(),
          line(5, "I3_05", u8"09*Lucros e dividendos recebidos                       "_cp, false),
          line(6, "I3_06", u8"10*Aposentadoria de maior de 65 anos                   "_cp, false),
          line(7, "I3_07", u8"11*Aposentadoria por moléstia grave (e seu 13º)        "_cp, false),
          line(8, "I3_08", u8"12*Rendimento de caderneta de poupança                 "_cp, false),
          line(9, "I3_09", u8"13*Rendimento de sócio de ME ou EPP                    "_cp, false),
          line(10, "I3_10", u8"14*Doações e heranças                                  "_cp, false),
          line(11, "I3_11", u8"15**Parcela isenta da atividade rural                  "_cp, false),
          line(12, "I3_12", u8"16*Imposto de anos anteriores compensado judicialmente "_cp, false),
          line(13, "I3_13", u8"17*75% da remuneração recebida no exterior             "_cp, false),
          line(14, "I3_14", u8"18*Reservas capitalizadas e bonificações em ações      "_cp, false),
          line(15, "I3_17", u8"19*Transferências na separação ou divórcio             "_cp, false),
          line(16, "I3_18", u8"20*Ganho em ações até 20 mil reais no mês              "_cp, false),
          line(17, "I3_19", u8"21*Ganho com ouro ativo financeiro até 20 mil no mês   "_cp, false),
          line(18, "I3_20", u8"22**Recuperação de prejuízos em renda variável         "_cp, false),
          line(19, "I3_21", u8"23 Transporte de carga (até 90% do rendimento)         "_cp, true),
          line(20, "I3_22", u8"24 Transporte de passageiros (até 40% do rendimento)   "_cp, true),
          line(21, "I3_23", u8"25 Restituição de anos anteriores                      "_cp, true),
          line(22, "I3_25", "27*", false, 5),
          line(22, "I3_26", "28*", false, 27),
          line(22, "I3_24", "99*", false, 49),
      }};
  return form;
}

// Every line is untyped, so this form only displays values; run_exempt_exclusive draws it and
// never runs it.
const FormDesc& exclusive_income_form() {
  static const FormDesc form{
      .screen = kScreen,
      .fields = {
          line(0, "I4_01", u8"01*13º salário                                        "_cp, false),
          line(1, "I4_02", u8"02**Ganhos de capital                                 "_cp, false),
          line(2, "I4_11", u8"03**Ganhos de capital em bens adquiridos em moeda estr"_cp, false),
          line(3, "I4_12", u8"04**Ganhos de capital na alienação de moeda estrangeir"_cp, false),
          line(4, "I4_03", u8"05**Ganhos líquidos em renda variável                 "_cp, false),
          line(5, "I4_04", u8"06*Aplicações financeiras                             "_cp, false),
          line(6, "I4_05", u8"07*Rendimentos recebidos acumuladamente               "_cp, false),
          line(7, "I4_06", u8"08*13º salário recebido pelos dependentes             "_cp, false),
          line(8, "I4_07", u8"09*Rend. recebidos acumuladamente pelos dependentes   "_cp, false),
          line(9, "I4_08", u8"10*Juros sobre capital próprio                        "_cp, false),
          line(10, "I4_09", u8"11*Participação nos lucros ou resultados              "_cp, false),
          line(11, "I4_10", u8"12*Outros                                             "_cp, false),
      }};
  return form;
}

void draw_exempt_exclusive(EntryContext& context) {
  auto& nav = context.nav();
  const bool exclusive = nav.OPCIR_1 == 32;
  // The row origin is 2 for the exclusive form and 1 for the exempt one; both start at column 0.
  nav.ALJ[kScreen] = exclusive ? 2 : 1;
  nav.ACJ[kScreen] = 0;
  const auto& g = shell::G();
  // Text window 3 spans rows 0 to 23 and columns 0 to 79.
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 0, 0, 23, 79, 2);
  shell::ABREJAN(3);
  std::string title = exclusive ? u8" Rendimentos Sujeitos à Tributação Exclusiva/Definitiva "_cp
                                : u8" Rendimentos Isentos e Não Tributáveis "_cp;
  // The title is centred in 80 columns; a 40-character title starts at (80 - 40) / 2 = 20. It is
  // in the single-byte code page, so its size equals its width.
  shell::console().screen().write(0, (80 - static_cast<int>(title.size())) / 2, title,
                                  shell::attribute_of(g.COR_2_CLI));
}

void run_exempt_exclusive(EntryContext& context) {
  auto& nav = context.nav();
  // Runs on every entry, so the lines reflect changes made on the income rows since the last
  // visit.
  totals_of_the_rows(context);
  if (nav.OPCIR_1 != 32) {
    // Any value other than 32 is normalised to 31, the exempt form.
    nav.OPCIR_1 = 31;
    // Draws the form with fresh totals and its footer before the cursor enters it.
    recompute_totals(context);
    run_form(context, exempt_income_form());
    return;
  }
  // Read-only: waits for a key (Alt-W saves and waits again; Tab, Shift-Tab or Esc leave).
  draw_form(context, exclusive_income_form());
  // The exclusive footer shows I13_45 with the same picture and width as the exempt one.
  MRODA2("Total... " + shown_value(EditValue{'N', "", context.vars().number("I13_45"), false, 15, 2}, kMoney));
  wait_for_screen_key(context);
}

}  // namespace entry::screens
