#include "entry/screens/tax_summary.h"

#include <vector>

#include "declaration/row_source.h"
#include "entry/footer.h"
#include "entry/form.h"
#include "entry/screens/simulator_window.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "tax/calc.h"
#include "tax/progressive_tax.h"
#include "tax/quotas.h"
#include "util/codepage.h"
#include "util/picture.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

// Screen 7 opens full-screen in draw_tax_summary, with origin 0,0, so every position below is a
// screen position.
constexpr int kScreen = 7;
constexpr const char* kMoney = "@EZ 9999,999,999.99";
constexpr int kMoneyWidth = 15;

const decl::Text kUSAPADRAO{"USAPADRAO"};
const decl::Text kMUDAMODELO{"MUDAMODELO"};
const decl::Text kSIMULA{"SIMULA"};
const decl::Number kQTD_QUOTA{"QTD_QUOTA"};
const decl::Number kI13_49{"I13_49"};
const decl::Number kI13_50{"I13_50"};
const decl::Number kI13_36{"I13_36"};

// One value of the summary: the sum of its variables at a place of the screen.
struct SummaryValue {
  int row = 0, col = 0;
  std::string label;  // written at label_col, or just before the value (one blank apart)
  std::vector<const char*> variables;
  // A negative label_col makes the label end one blank before the value. For example, label "36"
  // with col 44 goes to column 44 - 2 - 1 = 41.
  int label_col = -1;
};

// Simplified model: line n at row n, values at column 49; the right-hand column holds the
// simulation box and the notices.
const std::vector<SummaryValue>& simplified_values() {
  static const std::vector<SummaryValue> values = {
      {1, 49, u8"01 Rend.tributáveis de PJ - titular"_cp, {"I13_01"}, 2},
      {2, 49, u8"02 Rend.tributáveis de PJ - dependentes"_cp, {"I13_02"}, 2},
      {3, 49, u8"03 Rend. de PF/exterior - titular"_cp, {"I13_03", "I13_49"}, 2},
      {4, 49, u8"04 Rend. de PF/exterior - dependentes"_cp, {"I13_04", "I13_50"}, 2},
      {5, 49, u8"05 Rend.acumulados(RRA) - titular"_cp, {"I13_05"}, 2},
      {6, 49, u8"06 Rend.acumulados(RRA) - dependentes"_cp, {"I13_06"}, 2},
      {7, 49, u8"07 Resultado tributável ativ. rural"_cp, {"I13_07"}, 2},
      {8, 49, u8"08 Total dos rendimentos tributáveis"_cp, {"I13_08"}, 2},
      {9, 49, u8"09 Desconto Simplificado"_cp, {"DESPADRAO"}, 2},
      {10, 49, u8"10 Base de cálculo do imposto"_cp, {"I13_20"}, 2},
      {11, 49, u8"11 Imposto devido"_cp, {"I13_23"}, 2},
      {12, 49, u8"12 Imposto devido RRA"_cp, {"I13_25"}, 2},
      {13, 49, u8"13 Total do imposto devido"_cp, {"I13_26"}, 2},
      {14, 49, u8"14 Imposto retido na fonte"_cp, {"I13_27", "I13_28"}, 2},
      {15, 49, u8"15 Carnê-Leão"_cp, {"I13_29", "I13_30"}, 2},
      {17, 49, "", {"I13_32"}},
      {19, 49, u8"19 Imposto retido RRA"_cp, {"I13_34"}, 2},
      {20, 49, u8"20 Total do imposto pago"_cp, {"I13_35"}, 2},
  };
  return values;
}

// Complete model: four columns of line number and value.
const std::vector<SummaryValue>& complete_values() {
  static const std::vector<SummaryValue> values = [] {
    std::vector<SummaryValue> v;
    auto column = [&v](int col, int first_row, std::vector<std::pair<const char*, std::vector<const char*>>> lines) {
      int row = first_row;
      for (auto& [label, names] : lines) v.push_back({row++, col + 3, label, std::move(names)});
    };
    column(1, 9,
           {{"01", {"I13_01"}}, {"02", {"I13_02"}}, {"03", {"I13_03", "I13_49"}}, {"04", {"I13_04", "I13_50"}},
            {"05", {"I13_05"}}, {"06", {"I13_06"}}, {"07", {"I13_07"}}, {"08", {"I13_08"}}});
    column(21, 9,
           {{"09", {"I13_09"}}, {"10", {"I13_10"}}, {"11", {"I13_11"}}, {"12", {"I13_12"}}, {"13", {"I13_13"}},
            {"14", {"I13_14"}}, {"15", {"I13_15"}}, {"16", {"I13_16"}}, {"17", {"I13_17"}}, {"18", {"I13_18"}},
            {"19", {"I13_19"}}});
    column(41, 9,
           {{"20", {"I13_20"}}, {"21", {"I13_21"}}, {"22", {"I13_22"}}, {"23", {"I13_23"}}, {"24", {"I13_25"}},
            {"25", {"I13_24"}}, {"26", {"I13_26"}}});
    column(61, 9,
           {{"27", {"I13_27"}}, {"28", {"I13_28"}}, {"29", {"I13_29"}}, {"30", {"I13_30"}}, {"31", {}},
            {"32", {"I13_32"}}, {"33", {}}, {"34", {"I13_34"}}, {"35", {"I13_35"}}});
    v.push_back({17, 44, "36", {"I13_36"}});
    v.push_back({20, 44, "37", {"I13_37"}});
    v.push_back({19, 64, "38", {"I13_38"}});
    return v;
  }();
  return values;
}

// Any USAPADRAO other than S, including blank, gives the complete model.
bool simplified(const EntryContext& c) { return c.declaration.vars[kUSAPADRAO] == "S"; }
bool final_or_departure(const EntryContext& c) {
  return tax::is_final(c.declaration.vars) || tax::is_departure(c.declaration.vars);
}
bool has_foreign_income(const EntryContext& c) {
  const auto& v = c.declaration.vars;
  // Only a positive total of I13_49 and I13_50 adds the tax-paid-abroad field.
  return (v[kI13_49] + v[kI13_50]).sign() > 0;
}

std::uint8_t label_colour() { return shell::attribute_of(shell::G().COR_1_CLI); }
std::uint8_t value_colour() { return shell::attribute_of(shell::G().COR_SAY); }
std::uint8_t alert_colour() { return static_cast<std::uint8_t>(shell::G().COR_FERID); }

void write(int row, int col, const std::string& text, std::uint8_t attr) {
  shell::console().screen().write(row, col, text, attr);
}
void write_label(int row, int col, const std::string& text) { write(row, col, text, label_colour()); }

void draw_values(const EntryContext& c, const std::vector<SummaryValue>& values) {
  const auto& vars = c.declaration.vars;
  for (const SummaryValue& s : values) {
    if (!s.label.empty())
      write_label(s.row, s.label_col >= 0 ? s.label_col : s.col - static_cast<int>(s.label.size()) - 1, s.label);
    if (s.variables.empty()) continue;
    Decimal sum;
    for (const char* name : s.variables) sum += vars.number(name);
    write(s.row, s.col, util::TRANSFORM(sum, kMoney), value_colour());
  }
}

// Returns the first notice of the kind, or null when the last computation gave none.
const tax::Notice* find_notice(const tax::Notices& notices, tax::NoticeKind kind) {
  for (const tax::Notice& n : notices)
    if (n.kind == kind) return &n;
  return nullptr;
}

void clear_area(int top, int left, int bottom, int right) {
  shell::console().screen().fill(platform::Rect{top, left, bottom, right}, ' ', label_colour());
}

// The effective rate and the balance label (`TEM_RESTI` and the rate of the computation).
void draw_effective_rate(const EntryContext& c, int row, int col, bool complete) {
  tax::EffectiveRate rate = tax::effective_rate(c.declaration.vars);
  // "Zero" is shown only in the complete model when the rate is none. The simplified model always
  // shows a percentage.
  std::string shown = rate.none && complete ? "Zero" : util::TRANSFORM(rate.percent, "@E 999.99") + " %";
  write_label(row, col, complete ? "A.Efetiva " : "Aliquota Efetiva ");
  // The value starts right after the label: 10 columns for "A.Efetiva " and 17 for "Aliquota
  // Efetiva ".
  write(row, col + (complete ? 10 : 17), shown, value_colour());
}

void draw_simplified(EntryContext& c, const tax::AnnualResult& result) {
  // The whole inside of the frame is cleared before each draw, so nothing of the other model's
  // layout remains.
  clear_area(1, 1, 23, 78);
  draw_values(c, simplified_values());
  write_label(16, 2, u8"16 Imposto complementar"_cp);
  write_label(17, 2, "17 Imp.pago exterior");
  write_label(18, 2, u8"18 Imp.retido Lei 11.033"_cp);
  tax::EffectiveRate rate = tax::effective_rate(c.declaration.vars);
  const auto& vars = c.declaration.vars;
  const bool refund = vars.number("I13_38").sign() > 0;
  write_label(21, 2, "21 " + rate.balance_label);
  write(21, 49, util::TRANSFORM(refund ? vars.number("I13_38") : vars.number("I13_36"), kMoney), value_colour());
  write_label(22, 6, u8"22 quotas (até 8)"_cp);
  write_label(22, 26, "no valor de");
  write(22, 49, util::TRANSFORM(vars.number("I13_37"), kMoney), value_colour());
  draw_effective_rate(c, 23, 2, false);
  // The simulation box.
  write_label(1, 65, "Para pagar");
  write_label(2, 65, "um imposto de");
  write_label(4, 65, "A renda deve");
  write_label(5, 65, "ser de");
  write_label(20, 65, "Mudar para o");
  write_label(21, 65, "completo");
  // The cash-problem notice is a fixed three-row banner at rows 9-11. The better-complete notice
  // shows at most its first four lines, at rows 13-16.
  if (find_notice(result.notices, tax::NoticeKind::kCashProblem) != nullptr) {
    for (int i = 0; i < 3; ++i)
      write(9 + i, 65, i == 0 ? u8"  ATENÇAO!!  "_cp : i == 1 ? " PROBLEMAS   " : "  NO CAIXA   ", alert_colour());
  }
  if (const tax::Notice* n = find_notice(result.notices, tax::NoticeKind::kBetterComplete)) {
    for (std::size_t i = 0; i < n->lines.size() && i < 4; ++i)
      write(13 + static_cast<int>(i), 65, n->lines[i], alert_colour());
  }
}

void draw_complete(EntryContext& c, const tax::AnnualResult& result) {
  clear_area(1, 1, 23, 78);
  const auto& vars = c.declaration.vars;
  write_label(2, 2, u8"Rendimentos isentos e não tributáveis"_cp);
  write(2, 40, util::TRANSFORM(vars.number("I13_44"), kMoney), value_colour());
  write_label(3, 2, u8"Rendimentos sujeitos à tributação exclusiva"_cp);
  write(3, 46, util::TRANSFORM(vars.number("I13_45"), kMoney), value_colour());
  write_label(5, 2, "Imposto no modelo completo");
  // The tax in both models, from the last computation, is shown side by side.
  write(5, 29, util::TRANSFORM(result.complete_tax, kMoney), value_colour());
  write_label(5, 46, "no simplificado");
  write(5, 62, util::TRANSFORM(result.simplified_tax, kMoney), value_colour());
  write_label(7, 1, u8"RENDIME.TRIBUTÁVEIS"_cp);
  write_label(7, 21, u8"DEDUÇÕES"_cp);
  write_label(7, 41, "IMPOSTO DEVIDO");
  write_label(7, 61, "IMPOSTO PAGO");
  write_label(8, 1, std::string(78, '\xC4'));
  draw_values(c, complete_values());
  tax::EffectiveRate rate = tax::effective_rate(vars);
  write_label(18, 41, "Quotas");
  // The balance label is padded to 20 columns.
  write_label(18, 59, util::pad_right(rate.balance_label, 20));
  draw_effective_rate(c, 20, 61, true);
  if (find_notice(result.notices, tax::NoticeKind::kCashProblem) != nullptr)
    write(22, 37, "PROBLEMA NO CAIXA!", alert_colour());
  if (const tax::Notice* n = find_notice(result.notices, tax::NoticeKind::kBetterSimplified)) {
    std::string text = n->lines.empty() ? "" : n->lines.front();
    // Only the notice's first line is shown. It is in the alert colour only when it begins with
    // ATENÇÃO.
    const bool attention = text.rfind(u8"ATENÇÃO"_cp, 0) == 0;
    write(23, 28, text, attention ? alert_colour() : label_colour());
  }
}

// The model's name in the top line of the frame, over the name of the other model.
void draw_title(const std::string& title) {
  auto& screen = shell::console().screen();
  // Reads the border cell at (0,1) and repaints a 27-wide stretch of the top line with it,
  // starting at column (80 - 27) / 2 = 26. This removes the other model's title before the new one
  // is centred.
  const platform::Cell border = screen.cell(0, 1);
  constexpr int kWidth = 27, kCol = (80 - kWidth) / 2;
  screen.write(0, kCol, std::string(kWidth, static_cast<char>(border.ch)), border.attr);
  screen.write(0, kCol + (kWidth - static_cast<int>(title.size())) / 2, title,
               shell::attribute_of(shell::G().COR_2_CLI));
}

// What the screen keeps between its fields: the last computation and the notices still to
// be told.
struct SummaryState {
  // context is set before any use. form is non-null only while run_form reads it, so a check's
  // redraw also redraws the fields.
  EntryContext* context = nullptr;
  tax::AnnualResult result;
  bool switch_model = false;
  const FormDesc* form = nullptr;  // the fields being read, drawn again with the lines
};

void draw(SummaryState& s) {
  if (simplified(*s.context)) draw_simplified(*s.context, s.result);
  else draw_complete(*s.context, s.result);
  if (s.form != nullptr) draw_form(*s.context, *s.form);
}

void recompute(SummaryState& s) {
  s.result = summary_computation(*s.context);
  draw(s);
}

// `MUDA`: the model switch, refused for final and departure declarations.
bool switch_model(SummaryState& s) {
  auto& vars = s.context->vars();
  // The answer is reset to N as soon as it is read, so a later pass never sees the old yes. An
  // answer of N, or a refused switch, leaves the model unchanged.
  const bool asked = vars[kMUDAMODELO] == "S";
  vars.set(kMUDAMODELO, "N");
  if (!asked) return true;
  std::string why;
  // MUDA_allowed fills in why; the reason is shown in a box and the check still returns true.
  if (!tax::MUDA_allowed(vars, &why)) {
    shell::AVISOSN(why, 8);
    return true;
  }
  vars.set(kUSAPADRAO, simplified(*s.context) ? "N" : "S");
  // The switch is the form's last field: the form ends and the screen comes back in the
  // other model.
  s.switch_model = true;
  return true;
}

bool yes_or_no(EntryContext& c, const decl::Text& answer) {
  std::string a = c.vars()[answer];
  if (a == "S" || a == "N") return true;
  shell::AVISOSN(u8"Informe com 'S'(Sim) ou 'N'(Não) "_cp, 8);
  return false;
}

bool tax_paid_abroad_changed(SummaryState& s) {
  // The limit notice is told before the redraw. quotas_changed redraws first and tells its notice
  // afterwards.
  s.result = summary_computation(*s.context);
  if (const tax::Notice* n = find_notice(s.result.notices, tax::NoticeKind::kForeignTaxLimit))
    shell::AVISOSN(n->lines, 0);
  draw(s);
  return true;
}

bool quotas_changed(SummaryState& s) {
  recompute(s);
  if (const tax::Notice* n = find_notice(s.result.notices, tax::NoticeKind::kSingleQuota)) shell::AVISOSN(n->lines, 0);
  return true;
}

// Quotas are asked only when I13_36 is positive, and never for final or departure declarations,
// where the switch is also disabled.
bool quotas_enabled(EntryContext& c) { return c.vars()[kI13_36].sign() > 0 && !final_or_departure(c); }
bool model_switch_enabled(EntryContext& c) { return !final_or_departure(c); }

// The tax paid abroad is asked only with income from abroad; it goes after `after` fields.
void add_tax_paid_abroad(FormDesc& form, SummaryState& s, std::size_t after, int row, int col, std::string label) {
  if (!has_foreign_income(*s.context)) return;
  FormField field{.variable = "IR_EXTER", .row = row, .col = col, .picture = "@EZ 99,999,999.99",
                  .label = std::move(label),
                  .check = [&s](EntryContext&) { return tax_paid_abroad_changed(s); }};
  form.fields.insert(form.fields.begin() + static_cast<std::ptrdiff_t>(after), std::move(field));
}

// Lines 31 and 33 and the number of quotas, at the places of the model shown.
std::vector<FormField> typed_lines(SummaryState& s, int row31, int row33, int col, int quota_row, int quota_col) {
  // The checks capture the state by reference. The state lives in run_tax_summary for as long as
  // any form built from it.
  auto recompute_check = [&s](EntryContext&) {
    recompute(s);
    return true;
  };
  return {
      {.variable = "I13_31", .row = row31, .col = col, .picture = kMoney, .check = recompute_check},
      {.variable = "I13_33", .row = row33, .col = col, .picture = kMoney, .check = recompute_check},
      {.variable = "QTD_QUOTA", .row = quota_row, .col = quota_col, .picture = "@Z 9",
       .check = [&s](EntryContext&) { return quotas_changed(s); }, .enable = quotas_enabled},
  };
}

// The switch to the other model, the form's last field.
FormField model_switch(SummaryState& s, int row, int col, std::string label) {
  return {.variable = "MUDAMODELO", .row = row, .col = col, .picture = "!", .label = std::move(label),
          .check = [&s](EntryContext& c) { return yes_or_no(c, kMUDAMODELO) && switch_model(s); },
          .enable = model_switch_enabled};
}

FormDesc simplified_form(SummaryState& s) {
  FormDesc form{.screen = kScreen, .fields = typed_lines(s, 16, 18, 49, 22, 24)};
  // The box answers at (6,65), under the "A renda deve / ser de" labels.
  form.fields.push_back({.variable = "VALSIMUL", .row = 3, .col = 65, .picture = "@E 99,999,999.99",
                         .check = [](EntryContext& c) { return simplified_simulation(c, 6, 65); }});
  form.fields.push_back(model_switch(s, 21, 75, ""));
  add_tax_paid_abroad(form, s, 1, 17, 27, "");
  return form;
}

FormDesc complete_form(SummaryState& s) {
  FormDesc form{.screen = kScreen, .fields = typed_lines(s, 13, 15, 64, 19, 44)};
  // SIMULA is an S/N trigger. S is reset to N and opens the simulator window, and the summary is
  // redrawn over the window's place once it closes.
  form.fields.push_back({.variable = "SIMULA", .row = 22, .col = 11, .picture = "!", .label = "Simulador",
                         .check = [&s](EntryContext& c) {
                           if (!yes_or_no(c, kSIMULA)) return false;
                           if (c.vars()[kSIMULA] == "S") {
                             c.vars().set(kSIMULA, "N");
                             complete_simulator(c);
                             draw(s);
                           }
                           return true;
                         }});
  form.fields.push_back(model_switch(s, 22, 76, "Mudar para Simples"));
  add_tax_paid_abroad(form, s, 3, 23, 13, "Imp.Exter.");
  return form;
}

}  // namespace

// CALC runs with 1, 2 and then 7 over one set of work rows; only the last call's result is
// returned.
tax::AnnualResult summary_computation(EntryContext& context) {
  decl::WorkCopyRows rows;
  tax::CALC(context.declaration, rows, 1);
  tax::CALC(context.declaration, rows, 2);
  return tax::CALC(context.declaration, rows, 7);
}

void draw_tax_summary(EntryContext& context) {
  const auto& g = shell::G();
  // The origin is set to 0,0, and window 3 covers rows 0-24 and columns 0-79, the whole console.
  context.nav().ALJ[kScreen] = 0;
  context.nav().ACJ[kScreen] = 0;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 0, 0, 24, 79, 2);
  shell::ABREJAN(3);
}

void run_tax_summary(EntryContext& context) {
  SummaryState s;
  s.context = &context;
  auto& vars = context.vars();
  // Both S/N triggers start at N, so neither fires before it is typed.
  vars.set(kMUDAMODELO, "N");
  vars.set(kSIMULA, "N");
  while (!context.leaving()) {
    s.switch_model = false;
    recompute(s);
    const bool simple = simplified(context);
    draw_title(simple ? u8" Declaração Simplificada "_cp : u8" Declaração Completa "_cp);
    MRODAPE(7, simple);
    FormDesc form = simple ? simplified_form(s) : complete_form(s);
    // The form lives for one pass of the loop, and s.form is cleared before the form is destroyed.
    s.form = &form;
    draw_form(context, form);
    int key = run_form(context, form);
    s.form = nullptr;
    // Leaving, Esc and TECLAMUDA end the screen, and so do PgDn and PgUp unless a switch was made.
    // A switch rebuilds the screen in the other model. Any other key starts a new pass with a
    // fresh computation.
    if (context.leaving() || key == k::kEsc || context.nav().TECLAMUDA) return;
    if (s.switch_model) continue;
    if (key == k::kPgDn || key == k::kPgUp) return;
  }
}

}  // namespace entry::screens
