/*
 * Draws and runs screen 10, the balance of receipts and expenses. draw_balance_sheet fixes the
 * screen's origin and opens window 3 around it. run_balance_sheet binds Alt-F1 to Alt-F9 to detail
 * windows for its whole run, recomputes and draws the figures through MOS_BALAN, then loops over
 * the form of balance_fields and the check choice that follows its last field. Every field but the
 * value to charge recomputes and redraws the whole screen when it changes. The check choice is
 * kept in the shared CCONFERE setting, which also decides whether the check runs as soon as the
 * screen opens.
 */
#include "entry/screens/balance_sheet.h"

#include "declaration/row_source.h"
#include "entry/consistency_check.h"
#include "entry/field_edit.h"
#include "entry/footer.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "store/catalog.h"
#include "store/table.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "tax/annual.h"
#include "tax/balance.h"
#include "tax/balance_details.h"
#include "util/clock_time.h"
#include "util/codepage.h"
#include "util/picture.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

// Every row and column below is an offset from the screen's origin, which draw_balance_sheet sets
// to row kTop, column kLeft, so offset row 14 lands on screen row 15.
constexpr int kScreen = 10;
constexpr int kTop = 1, kLeft = 1, kBottom = 22, kRight = 78;
// Offsets from the screen's origin: the receipts' values at column 24 and the expenses'
// at column 64 of the screen, the balance on row 15.
constexpr int kLeftLabel = 0, kLeftValue = 23, kRightLabel = 39, kRightValue = 63;
// kTotalRow holds the deferred gain under the 13 receipt lines (rows 0 to 12), kBalanceRow holds
// the receipts' total on the left and the balance on the right, and the expenses' total sits on
// row 12 after their 11 lines.
constexpr int kTotalRow = 13, kBalanceRow = 14, kAverageRow = 16, kTimeRow = 19;
// The check choice's letter sits at offset row 18, column 76, which is screen row 19, column 77,
// and is edited by run_balance_sheet after the last field.
constexpr int kChoiceRow = 18, kChoiceCol = 76;
const char* const kMoney = "@E 999,999,999.99";

std::uint8_t label_colour() { return shell::attribute_of(shell::G().COR_1_CLI); }
std::uint8_t value_colour() { return shell::attribute_of(shell::G().COR_SAY); }
std::uint8_t alert_colour() { return shell::list_attribute(shell::G().CORATEN); }

// Writes at the screen origin plus the offsets; the origin comes from nav, so draw_balance_sheet
// must have set it first.
void put(EntryContext& c, int row, int col, const std::string& text, std::uint8_t attr) {
  shell::console().screen().write(c.nav().ALJ[kScreen] + row, c.nav().ACJ[kScreen] + col, text, attr);
}
// An attr of 0 means the normal value colour, so callers pass a colour only for the alert case.
void money(EntryContext& c, int row, int col, Decimal value, std::uint8_t attr = 0) {
  put(c, row, col, util::TRANSFORM(value, kMoney), attr ? attr : value_colour());
}

// Recomputes everything the screen shows after a field changed.
bool recompute_balance(EntryContext& c) {
  MOS_BALAN(c);
  // Always true, so the form accepts every typed value; the check only recomputes and redraws.
  return true;
}

// SOMAG can be edited only while VALFUTUR is above zero.
bool has_deferred_gain(EntryContext& c) { return c.vars().number("VALFUTUR").sign() > 0; }
bool simplified(EntryContext& c) { return tax::uses_simplified(c.vars()); }

// Adds this session's time to the stored TEM_USO unless SEMHORA is set or no clock is given; e.g.
// TEM_USO 3600 with 120 seconds since INI_DECLA gives 3720, while a negative interval adds
// nothing.
std::int64_t seconds_spent(EntryContext& c) {
  std::int64_t spent = c.vars().number("TEM_USO").to_int();
  if (!c.session().SEMHORA && c.seconds_now) {
    std::int64_t since = c.seconds_now() - c.session().INI_DECLA;
    if (since > 0) spent += since;
  }
  return spent;
}

// Row 20: the time spent, the space used and the fee.
void draw_time_and_fee(EntryContext& c) {
  const auto& g = shell::G();
  const std::int64_t seconds = seconds_spent(c);
  // TAM_USO is divided by 1024 and rounded to whole kilobytes, so 51,200 gives 50; the fee gets
  // whole minutes by integer division, so 3720 seconds count as 62.
  const Decimal kilobytes = (c.vars().number("TAM_USO") / 1024).round(0);
  const Decimal fee = tax::declaration_fee(kilobytes, Decimal(seconds / 60), Decimal::from_double(g.VAL_BYTE),
                                           Decimal::from_double(g.VAL_SEG), Decimal::from_double(g.VAL_MIN));
  put(c, kTimeRow, kLeftLabel, "Tempo gasto ", label_colour());
  put(c, kTimeRow, kLeftLabel + 12, util::SEG_HORA(seconds), value_colour());
  put(c, kTimeRow, 22, "Tamanho ", label_colour());
  put(c, kTimeRow, 30, util::TRANSFORM(kilobytes, "@E 99,999") + " KB", value_colour());
  put(c, kTimeRow, kRightLabel, u8"Honorário calculado"_cp, label_colour());
  money(c, kTimeRow, kRightValue, fee);
}

// The payment code's name in the office's payment-code table.
std::string payment_code_name(int code) {
  constexpr int kPaymentCodes = 49;
  // The table is opened only when no slot holds it yet, and closed at the end only in that case,
  // so a table the caller already had open stays open.
  bool opened_here = store::slot(kPaymentCodes) == nullptr;
  if (opened_here && !store::ABERTURA(kPaymentCodes)) return "";
  store::Table& t = store::area(kPaymentCodes);
  std::string name;
  // Scans records in order and stops at the first non-deleted one whose CODDES matches; an unknown
  // code, or a table that fails to open, gives an empty name.
  for (std::uint32_t n = 1; n <= t.record_count() && name.empty(); ++n) {
    t.go_to(n);
    if (!t.deleted() && t.get_number("CODDES") == code) name = t.get_text("DESCRICAO");
  }
  if (opened_here) store::close_slot(kPaymentCodes);
  // Trailing blanks are cut (an all-blank or empty name stays empty, since npos + 1 wraps to 0)
  // and at most 34 characters are kept.
  name.erase(name.find_last_not_of(' ') + 1);
  return name.substr(0, 34);
}

// Cuts or pads with blanks to exactly width characters, so the detail lines' columns line up.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Seven blanks when the whole is zero, which avoids dividing by zero and keeps the width of the
// seven-character percentage; e.g. 2,500 of 10,000 shows 25 percent.
std::string percent(Decimal part, Decimal whole) {
  return whole.is_zero() ? std::string(7, ' ') : util::TRANSFORM((part / whole * 100).round(2), "@E 999.99") + "%";
}

// Alt-F1 … Alt-F9: what a line of the balance is made of, in a window over the screen.
void show_detail(EntryContext& c, int n) {
  decl::WorkCopyRows rows;
  const tax::BalanceDetail d = tax::balance_detail(n, c.vars(), rows, payment_code_name);
  std::vector<std::string> lines;
  if (d.with_shares)
    lines.push_back(padded(u8"Discriminação"_cp, 30) + "        VALOR  % DESP  % REC.");
  for (const tax::DetailLine& line : d.lines) {
    std::string text = padded(line.label, 30) + util::TRANSFORM(line.value, "@E 99,999,999.99");
    if (d.with_shares)
      text += " " + percent(line.value, c.vars().number("DESPESA")) + " " + percent(line.value, c.vars().number("RECEITA"));
    lines.push_back(text);
  }
  // An empty detail still opens the window, with a single line saying nothing was declared.
  if (d.lines.empty()) lines.push_back("Nada declarado");
  shell::MensOptions options;
  options.title = d.title;
  options.placement = 'C';
  options.row = 3;
  shell::MENS(1, lines, options);
}

// The drill-down keys while screen 10 runs (Alt-F1, Alt-F2, Alt-F3 and Alt-F7 select other
// screens elsewhere); the earlier bindings come back when it ends.
class DetailKeys {
 public:
  // Each set returns the binding it replaces, kept in earlier_ so the destructor can put it back;
  // the lambdas hold c by reference, so the context must outlive this object.
  explicit DetailKeys(EntryContext& c) {
    for (int n = 1; n <= 9; ++n) {
      const int key = k::alt_function_key(n);
      earlier_.emplace_back(key, shell::key_bindings().set(key, [&c, n] { show_detail(c, n); }));
    }
  }
  ~DetailKeys() {
    for (auto& [key, action] : earlier_) shell::key_bindings().set(key, std::move(action));
  }
  DetailKeys(const DetailKeys&) = delete;
  DetailKeys& operator=(const DetailKeys&) = delete;

 private:
  std::vector<std::pair<int, shell::KeyAction>> earlier_;
};

}  // namespace

// Built once on the first call, with offsets from the screen origin. Every field except VALOREC
// recomputes the balance when it changes, and run_balance_sheet relies on VALOREC being the last
// field.
const FormDesc& balance_fields() {
  static const FormDesc form{
      .screen = kScreen,
      .fields = {
          {.variable = "IMPOANTER", .row = 1, .col = kRightValue, .picture = kMoney,
           .check = recompute_balance,
           .hint = "Impostos pagos p/ Receita em 20" + std::to_string(2022 % 100) + " como IRPF, G.Capital atrasado, etc"},
          {.variable = "DESPNAO", .row = 4, .col = kRightValue, .picture = kMoney,
           .check = recompute_balance,
           .hint = u8"Tecle Ctrl Enter para editar as despesas para a manutenção dos bens."_cp},
          {.variable = "PREJVEN1", .row = 5, .col = kRightValue, .picture = kMoney,
           .check = recompute_balance,
           .hint = u8"Informe os prejuízos na vendas bens de pequeno valor que não tenha feito Ganho de Capital."_cp},
          {.variable = "OUTRDES", .row = 10, .col = kRightValue, .picture = kMoney,
           .check = recompute_balance, .hint = u8"Informe valor de gastos usuais para sua manutenção."_cp},
          {.variable = "OUTREC", .row = 12, .col = kLeftValue, .picture = kMoney,
           .check = recompute_balance,
           .hint = u8"Informe receitas não previstas ou valor p/compensar despesas."_cp},
          {.variable = "SOMAG", .row = 13, .col = 19, .picture = "!",
           .check = recompute_balance, .enable = has_deferred_gain,
           .hint = u8"Informe com S (sim) ou N (não) deseja a soma desse valor como receita."_cp},
          {.variable = "INDALERTA", .row = 17, .col = 14, .picture = "@z 99",
           .check = recompute_balance, .hint = "Informe o percentual para o alerta."},
          {.variable = "SO_SIMPLES", .row = 17, .col = 38, .picture = "!",
           .check = recompute_balance, .enable = simplified,
           .hint = u8"Se S o BALANÇO usa como despesa só desconto padrão. Se N usa todas lançadas"_cp},
          {.variable = "VALOREC", .row = 18, .col = 16, .picture = kMoney,
           .hint = "Informe o valor a ser cobrado por essa declaração."},
      }};
  return form;
}

// Fixes screen 10's origin at row 1, column 1 and redefines window 3 one cell larger on each side,
// rows 0 to 23 and columns 0 to 79, as the screen's frame.
void draw_balance_sheet(EntryContext& context) {
  const auto& g = shell::G();
  context.nav().ALJ[kScreen] = kTop;
  context.nav().ACJ[kScreen] = kLeft;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop - 1, kLeft - 1, kBottom + 1, kRight + 1, 2);
  shell::ABREJAN(3);
}

// Recomputes first, the patrimonial variation and then VE_SALDO, so balance_parts, RECEITA,
// DESPESA, SALDO and INDGAS are read fresh; then every label and figure is redrawn, the form's
// fields last so their values sit over the labels.
void MOS_BALAN(EntryContext& c) {
  decl::WorkCopyRows rows;
  auto& v = c.vars();
  tax::patrimonial_variation(v, rows);
  tax::VE_SALDO(v);
  const tax::BalanceParts p = tax::balance_parts(v);
  const std::uint8_t l = label_colour();
  struct Line {
    std::string label;
    Decimal value;
  };
  const Line receipts[] = {
      {u8"Rend. tributável AltF1"_cp, p.taxable},
      {u8"Rend. isento     AltF2"_cp, p.exempt},
      {u8"Rend.Tribu.fonte AltF3"_cp, p.exclusive},
      {u8"Renda Variável   AltF4"_cp, p.variable_income},
      {u8"Rend. cônjuge    AltF5"_cp, p.spouse},
      {u8"Sobra do cônjuge"_cp, p.spouse_surplus},
      {u8"Empréstimos      AltF7"_cp, p.loans},
      {u8"Empréstimos rurais"_cp, p.rural_loans},
      {u8"Entrada GCapital AltF6"_cp, p.gains_inflow},
      {u8"Abat.Isen./Trib. AltF6"_cp, p.exempt_reduction},
      {u8"Patrimonio menor AltF7"_cp, p.smaller_assets},
      {u8"Exigibilidade suspensa"_cp, p.suspended},
      {u8"Outras receitas"_cp, p.other_receipts},
  };
  // The receipt lines fill rows 0 to 12 in order, one per row.
  int row = 0;
  for (const Line& line : receipts) {
    put(c, row, kLeftLabel, line.label, l);
    money(c, row++, kLeftValue, line.value);
  }
  // The deferred gain: a receipt when added, otherwise only shown as a value to come.
  put(c, kTotalRow, kLeftLabel, p.deferred_added ? "Ganho Cap. Diferido " : "Valor a receber futuro", l);
  money(c, kTotalRow, kLeftValue, p.deferred_gain);
  put(c, kBalanceRow, kLeftLabel, "Total das receitas", l);
  money(c, kBalanceRow, kLeftValue, v.number("RECEITA"));

  const Line expenses[] = {
      {u8"Impostos no ano   AltF8"_cp, p.taxes_of_year},
      {u8"Impostos de outros anos"_cp, p.earlier_taxes},
      {u8"Despesas lançadas AltF9"_cp, p.declared_expenses},
      {u8"Prejuízo renda variável"_cp, p.variable_loss},
      {u8"Custo p/manter os bens"_cp, p.keeping_assets},
      {u8"Prejuízo venda pequena"_cp, p.small_sales_loss},
      {u8"Prejuízo rural"_cp, p.rural_loss},
      {u8"Amortização rural"_cp, p.rural_amortisation},
      {u8"Custo dos bens    AltF6"_cp, p.cost_of_assets},
      {u8"Patrimonio maior  AltF7"_cp, p.larger_assets},
      {u8"Outras despesas"_cp, p.other_expenses},
  };
  row = 0;
  for (const Line& line : expenses) {
    put(c, row, kRightLabel, line.label, l);
    money(c, row++, kRightValue, line.value);
  }
  put(c, 12, kRightLabel, "Total das despesas", l);
  money(c, 12, kRightValue, v.number("DESPESA"));

  // The balance: its percentage at column 55 and its value at column 64 of row 15.
  const Decimal balance = v.number("SALDO");
  const bool alert = tax::balance_alert(v);
  // Blanks the 22-character label first, since the surplus and deficit labels differ.
  put(c, kBalanceRow, kRightLabel, std::string(22, ' '), l);
  // A positive balance shows its INDGAS percentage, in the alert colour only when balance_alert
  // says so; a zero or negative balance is labelled a deficit, with the label always in the alert
  // colour.
  if (balance.sign() > 0) {
    put(c, kBalanceRow, kRightLabel, "   Saldo de ", l);
    put(c, kBalanceRow, 54, util::TRANSFORM(v.number("INDGAS"), "@E 999.99") + "%", alert ? alert_colour() : value_colour());
  } else {
    put(c, kBalanceRow, kRightLabel, u8"Déficit de  "_cp, alert_colour());
  }
  money(c, kBalanceRow, kRightValue, balance, alert ? alert_colour() : value_colour());

  put(c, kAverageRow, kLeftLabel, u8"Renda média mensal"_cp, l);
  money(c, kAverageRow, kLeftValue, (v.number("RECEITA") / 12).round(2));
  put(c, kAverageRow, kRightLabel, u8"Saldo mensal médio"_cp, l);
  money(c, kAverageRow, kRightValue, (balance / 12).round(2));
  put(c, 17, kLeftLabel, "% p/ alerta", l);
  // Shown only when the declaration uses the simplified discount, the same condition that enables
  // the SO_SIMPLES field beside it.
  if (simplified(c)) put(c, 17, 24, u8"Só desc.padrão"_cp, l);
  put(c, 18, kLeftLabel, "Valor a cobrar", l);
  put(c, kChoiceRow, 50, "Conferir (S/N/A)", l);
  // Only the first letter of CCONFERE is shown.
  put(c, kChoiceRow, kChoiceCol, shell::G().CCONFERE.substr(0, 1), value_colour());
  draw_time_and_fee(c);
  draw_form(c, balance_fields());
}

void run_balance_sheet(EntryContext& context) {
  auto& nav = context.nav();
  // The drill-down keys stay bound until this function returns, on any path.
  DetailKeys detail_keys(context);
  // recompute is optional; when it is given it runs with 4 before the first draw.
  if (context.recompute) context.recompute(4);
  MOS_BALAN(context);
  // With automatic checking the check runs in mode 3 on every opening, and the figures are redrawn
  // after it.
  if (shell::G().CCONFERE == "A") {
    CONFERE(context.declaration, 3);
    MOS_BALAN(context);
  }
  std::size_t start = 0;
  while (!context.leaving()) {
    int key = run_form(context, balance_fields(), start);
    // Only leaving the last field with Enter or Down reaches the check choice; any other key, a
    // screen change or leaving the entry ends the screen.
    if (nav.TECLAMUDA || context.leaving() || (key != k::kEnter && key != k::kDown)) return;
    // Past the last field: the check choice.
    MRODA2("Digite S para conferir, N para Não ou A para conferência automática.");
    EditValue choice{.type = 'C', .text = shell::G().CCONFERE.substr(0, 1), .length = 1};
    EditOptions options;
    options.row = nav.ALJ[kScreen] + kChoiceRow;
    options.col = nav.ACJ[kScreen] + kChoiceCol;
    options.picture = "!";
    EditResult r = edit_value(choice, options);
    if (r.by_screen_key || context.leaving()) return;
    if (r.key == k::kEsc) return;
    // From here the form restarts on the last field, VALOREC, so Up returns to it and each letter,
    // accepted or not, leaves the cursor there.
    start = balance_fields().fields.size() - 1;
    if (r.key == k::kUp) continue;
    const std::string letter = choice.text.substr(0, 1);
    // S runs the check now in mode 2 and redraws, A only records the choice for later openings, N
    // records it, and any other letter warns and asks again.
    if (letter == "S") {
      shell::G().CCONFERE = "S";
      CONFERE(context.declaration, 2);
      MOS_BALAN(context);
    } else if (letter == "A") {
      shell::G().CCONFERE = "A";
      shell::AVISOSN(u8"A declaração passa ser conferida automaticamente ao passar nessa tela"_cp, 0);
    } else if (letter == "N") {
      shell::G().CCONFERE = "N";
    } else {
      shell::AVISOSN({u8"Informe com 'S'(Sim) ou 'N'(Não) ou 'A'(Automático)"_cp,
                      u8"para verificar pendências e conferir a declaração.   "_cp},
                     0);
    }
  }
}

}  // namespace entry::screens
