/*
 * Draws the summary screen's simulators. simplified_simulation answers in place from VALSIMUL.
 * complete_simulator opens window 4, zeroes the four SIM variables, writes its labels and reads a
 * two-field form until Esc or TECLAMUDA. Every field check passes the typed amount to the tax
 * layer and writes the answer at the value column. show_answer serves both models: it stores an
 * accepted income in SIMRENDA, or shows the refusal in a box and returns false.
 */
#include "entry/screens/simulator_window.h"

#include "declaration/row_source.h"
#include "entry/form.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "tax/simulator.h"
#include "util/codepage.h"
#include "util/picture.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

// SIMDEDUCAO and SIMSALDO are the window's typed fields; SIMIMPOSTO and SIMRENDA hold the answers
// computed from them.
const decl::Number kVALSIMUL{"VALSIMUL"};
const decl::Number kSIMDEDUCAO{"SIMDEDUCAO"};
const decl::Number kSIMSALDO{"SIMSALDO"};
const decl::Number kSIMIMPOSTO{"SIMIMPOSTO"};
const decl::Number kSIMRENDA{"SIMRENDA"};

// One picture for the typed fields and every answer, so entered and computed amounts have the same
// width.
constexpr const char* kAmount = "@E 99,999,999.99";
constexpr int kWindow = 4;
constexpr int kTop = 7, kLeft = 16, kBottom = 16, kRight = 63;
// Values go 26 columns in from the frame's left edge (16 + 26 = column 42), beside labels written
// at kLeft + 2.
constexpr int kValueCol = kLeft + 26;

void show_amount(int row, int col, util::Decimal value) {
  shell::console().screen().write(row, col, util::TRANSFORM(value, kAmount),
                                  shell::attribute_of(shell::G().COR_SAY));
}

// The answer of a search: the income (kept in SIMRENDA and shown), or the refusal told in
// a box.
bool show_answer(EntryContext& context, const tax::SimulationAnswer& answer, int row, int col) {
  // On refusal nothing is stored: SIMRENDA keeps its earlier value and no amount is written.
  if (answer.refused) {
    shell::AVISOSN(answer.message, 8);
    return false;
  }
  context.vars().set(kSIMRENDA, answer.value);
  show_amount(row, col, answer.value);
  return true;
}

}  // namespace

bool simplified_simulation(EntryContext& context, int row, int col) {
  const auto& vars = context.declaration.vars;
  // The balance read from VALSIMUL is passed with all variables; the answer goes to the caller's
  // (row, col).
  return show_answer(context, tax::simplified_income_for_balance(vars, vars[kVALSIMUL]), row, col);
}

void complete_simulator(EntryContext& context) {
  const auto& g = shell::G();
  auto& vars = context.vars();
  // The four variables are zeroed on each opening, so the typed fields start at zero and no
  // earlier answer is carried over.
  vars.set(kSIMDEDUCAO, util::Decimal());
  vars.set(kSIMSALDO, util::Decimal());
  vars.set(kSIMIMPOSTO, util::Decimal());
  vars.set(kSIMRENDA, util::Decimal());
  // Window 4 is defined before ABREJAN opens it; FECHAJAN at the end closes the same number.
  shell::REDEFJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop, kLeft, kBottom, kRight, 2);
  shell::ABREJAN(kWindow);
  auto& screen = shell::console().screen();
  const std::uint8_t label = shell::attribute_of(g.COR_1_CLI);
  // Clears the inside of the frame, one cell in from each edge, before the labels are written.
  screen.fill(platform::Rect{kTop + 1, kLeft + 1, kBottom - 1, kRight - 1}, ' ', label);
  screen.write(kTop, kLeft + 18, " Simulador ", shell::attribute_of(g.COR_2_CLI));
  screen.write(kTop + 2, kLeft + 2, "Usando desconto de", label);
  screen.write(kTop + 3, kLeft + 2, u8"o imposto será"_cp, label);
  screen.write(kTop + 5, kLeft + 2, u8"Cálculo inverso"_cp, label);
  screen.write(kTop + 6, kLeft + 2, "Para um imposto de", label);
  screen.write(kTop + 7, kLeft + 2, "A receita deve ser", label);

  // Positions count from the screen's top left corner (no screen origin).
  const FormDesc form{
      .screen = -1,
      .fields = {
          {.variable = "SIMDEDUCAO", .row = kTop + 2, .col = kValueCol, .picture = kAmount,
           .check =
               [](EntryContext& c) {
                 // Each check builds its own work rows to read the payments. The balance is stored
                 // in SIMIMPOSTO and shown one row under the field, at kTop + 3.
                 decl::WorkCopyRows rows;
                 util::Decimal balance = tax::complete_balance_with_deduction(
                     c.declaration.vars, tax::read_payments(rows), c.declaration.vars[kSIMDEDUCAO]);
                 c.vars().set(kSIMIMPOSTO, balance);
                 show_amount(kTop + 3, kValueCol, balance);
                 return true;
               }},
          {.variable = "SIMSALDO", .row = kTop + 6, .col = kValueCol, .picture = kAmount,
           .check =
               [](EntryContext& c) {
                 const auto& v = c.declaration.vars;
                 // The income needed for the typed balance goes to kTop + 7, under this field. A
                 // refusal returns false.
                 return show_answer(c, tax::complete_income_for_balance(v, v[kSIMSALDO]), kTop + 7, kValueCol);
               }},
      }};
  draw_form(context, form);
  while (!context.leaving()) {
    int key = run_form(context, form);
    // Other keys that end run_form just read the form again.
    if (key == k::kEsc || context.nav().TECLAMUDA) break;
  }
  shell::FECHAJAN(kWindow);
}

}  // namespace entry::screens
