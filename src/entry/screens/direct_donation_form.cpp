/*
 * Runs the direct-donation dialog. run_direct_donation first checks that a declaration model is
 * marked and that direct_donation_room gives a positive room. DonationForm then asks for the fund
 * level, reads state, city and value with a form, and on confirmation appends one row to the
 * payments work copy. The chosen level is kept in level_, and the fund rows are read once at
 * construction into funds_. The field checks write UFDOA, CIDDOA, CNPJDOA and VALDOA through
 * c_.vars(), and add_payment reads them back from c_.declaration.vars. The window is opened once
 * before the loop and closed by FECHAJAN after it, however the loop ends.
 */
#include "entry/screens/direct_donation_form.h"

#include <vector>

#include "declaration/row_source.h"
#include "entry/form.h"
#include "entry/screens/pick_list.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"
#include "store/table.h"
#include "tax/declaration_rows.h"
#include "tax/deductions.h"
#include "tax/donation_funds.h"
#include "util/codepage.h"
#include "util/picture.h"
#include "util/states.h"
#include "util/text.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

// Typed handles to declaration variables, used with vars()[...] and vars.set.
const decl::Text kUSAPADRAO{"USAPADRAO"};
const decl::Number kI13_21{"I13_21"};
const decl::Text kUFDOA{"UFDOA"};
const decl::Text kCIDDOA{"CIDDOA"};
const decl::Text kCNPJDOA{"CNPJDOA"};
const decl::Number kVALDOA{"VALDOA"};

constexpr int kWindow = 4;
constexpr int kTop = 6, kLeft = 6, kBottom = 15, kRight = 73;
// Values start 32 columns right of the window's left edge, which leaves labels written from kLeft
// + 2 with 30 columns.
constexpr int kValueCol = kLeft + 32;
constexpr int kPaymentsCopy = 6 + 20;  // work copy of the payments table

std::uint8_t label_colour() { return shell::attribute_of(shell::G().COR_1_CLI); }
void write_label(int row, int col, const std::string& text) {
  shell::console().screen().write(row, col, text, label_colour());
}
void show_cnpj(const std::string& cnpj) {
  write_label(kTop + 5, kLeft + 2, "CNPJ do fundo");
  // Pads the CNPJ to 18 columns so that a shorter one overwrites whatever was shown before. A CNPJ
  // of 18 or more characters gets no padding.
  shell::console().screen().write(kTop + 5, kValueCol, cnpj + std::string(18 - std::min<std::size_t>(18, cnpj.size()), ' '),
                                  shell::attribute_of(shell::G().COR_SAY));
}

// Local trim that returns an owning copy of util::trim's result.
std::string trimmed(const std::string& s) { return std::string(util::trim(s)); }

// The list of the state's municipal funds, on the first whose name starts with what was
// typed; the fund chosen, or nothing.
std::optional<tax::DonationFundRow> pick_city(const std::vector<tax::DonationFundRow>& funds, const std::string& state,
                                              const std::string& typed) {
  // Only the funds of the given state are offered; an empty result means a warning and no choice.
  std::vector<tax::DonationFundRow> cities = tax::municipal_funds(funds, state);
  if (cities.empty()) {
    shell::AVISOSN(u8"Não há fundo municipal nesse estado"_cp, 8);
    return std::nullopt;
  }
  // The typed text and each city name both pass through comparable, so the prefix test follows
  // whatever normalisation that applies.
  const std::string prefix = comparable(typed);
  std::vector<std::string> rows;
  std::optional<std::size_t> start;
  for (std::size_t i = 0; i < cities.size(); ++i) {
    // Each row is the name cut to 34 characters and padded to 36, followed by the CNPJ, so the
    // CNPJ starts at position 36 in every row.
    std::string name = cities[i].name.substr(0, 34);
    name.resize(36, ' ');
    rows.push_back(name + cities[i].cnpj);
    // start keeps only the first match. An empty prefix never matches, and the list then opens on
    // row 0.
    if (!start && !prefix.empty() && comparable(cities[i].name).rfind(prefix, 0) == 0) start = i;
  }
  std::optional<std::size_t> chosen = pick_from_list(u8"Nome dos municípios                 CNPJ"_cp, rows, start.value_or(0));
  if (!chosen) return std::nullopt;
  // The chosen index maps straight back into cities because rows was built in the same order.
  return cities[*chosen];
}

class DonationForm {
 public:
  // funds_ is read once for the given fund and reused by every state and city check.
  DonationForm(EntryContext& context, tax::DonationFund fund, Decimal room)
      : c_(context), fund_(fund), room_(room), funds_(tax::read_donation_funds(fund)) {}

  void run() {
    open_window();
    while (!c_.leaving()) {
      // The answer is the option's number as text; anything other than "1" to "3" ends the loop.
      std::string choice =
          shell::AVISOSN({"Para Fundo Nacional ", "Para Fundo Estadual ", "Para Fundo Municipal", " "}, 6,
                         {"Nacional", "Estadual", "Municipal"}, u8"Doação direta para o "_cp + word());
      if (choice != "1" && choice != "2" && choice != "3") break;
      // Maps "1".."3" to FundLevel values 0..2, in the order the options are listed.
      level_ = static_cast<tax::FundLevel>(std::stoi(choice) - 1);
      if (!read_values()) break;
      // A zero or negative value asks for the level again instead of asking for confirmation.
      if (c_.vars()[kVALDOA].sign() <= 0) continue;
      // Only "S" adds the payment and ends the loop; any other answer goes back to the level
      // choice.
      if (shell::AVISOSN(u8"Confirma a doação"_cp, 2) == "S") {
        add_payment();
        break;
      }
    }
    shell::FECHAJAN(kWindow);
  }

 private:
  bool children() const { return fund_ == tax::DonationFund::kChildren; }
  std::string word() const { return children() ? "ECA " : "Idoso "; }

  void open_window() {
    const auto& g = shell::G();
    shell::REDEFJAN(kWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop, kLeft, kBottom, kRight, 2);
    shell::ABREJAN(kWindow);
    // Clears the inside of the window before the title and the room are drawn.
    shell::console().screen().fill(platform::Rect{kTop + 1, kLeft + 1, kBottom - 1, kRight - 1}, ' ', label_colour());
    std::string title = children() ? u8" DADOS DA DOAÇÃO - ESTATUTO DA CRIANÇA E ADOLESCENTE "_cp
                                   : u8" DOAÇÃO AOS FUNDOS CONTROLADOS PELOS CONSELHOS DO IDOSO "_cp;
    // Centres the title in the 68-column window (73 - 6 + 1): a 50-character title starts at
    // column 6 + 9 = 15.
    shell::console().screen().write(kTop, kLeft + (kRight - kLeft + 1 - static_cast<int>(title.size())) / 2, title,
                                    shell::attribute_of(g.COR_2_CLI));
    write_label(kTop + 2, kLeft + 2, u8"Valor Disponivel para doação"_cp);
    shell::console().screen().write(kTop + 2, kValueCol, util::TRANSFORM(room_, "@E 99,999,999.99"),
                                    shell::attribute_of(g.COR_SAY));
  }

  // The fields of the level chosen; false when the user gave up (Esc, Tab, Shift-Tab, a
  // screen key).
  bool read_values() {
    auto& vars = c_.vars();
    // Every call starts from an empty state and city and from the full room as the value, so
    // answers given for another level do not carry over.
    vars.set(kUFDOA, "");
    vars.set(kCIDDOA, "");
    // The national fund's CNPJ does not depend on state or city, so it is taken from
    // direct_donation_row built with empty texts and a zero value. The other levels get their CNPJ
    // from check_state or check_city.
    vars.set(kCNPJDOA, level_ == tax::FundLevel::kNational
                           ? tax::direct_donation_row(fund_, level_, "", "", "", Decimal()).cnpj
                           : std::string());
    vars.set(kVALDOA, room_);
    // Clears only from row kTop + 3 down, which keeps the room shown at kTop + 2.
    shell::console().screen().fill(platform::Rect{kTop + 3, kLeft + 1, kBottom - 1, kRight - 1}, ' ', label_colour());
    show_cnpj(vars[kCNPJDOA]);

    FormDesc form{.screen = -1};
    // The fields depend on the level: national asks only for the value, state adds Estado, and
    // municipal adds Estado and Município.
    if (level_ != tax::FundLevel::kNational)
      form.fields.push_back({.variable = "UFDOA", .row = kTop + 3, .col = kValueCol, .picture = "@!",
                             .label = "Estado", .check = [this](EntryContext&) { return check_state(); }});
    if (level_ == tax::FundLevel::kMunicipal)
      form.fields.push_back({.variable = "CIDDOA", .row = kTop + 4, .col = kValueCol, .picture = "@!S30",
                             .label = u8"Município"_cp, .check = [this](EntryContext&) { return check_city(); }});
    form.fields.push_back({.variable = "VALDOA", .row = kTop + 7, .col = kValueCol, .picture = "@E 99,999,999.99",
                           .label = u8"Valor da doação"_cp, .check = [this](EntryContext&) { return check_value(); }});
    draw_form(c_, form);
    int key = run_form(c_, form);
    // Any other ending key means the fields were accepted, and run() goes on to the value test and
    // the confirmation.
    return !(key == k::kEsc || key == k::kTab || key == k::kShiftTab || c_.nav().TECLAMUDA || c_.leaving());
  }

  bool check_state() {
    auto& vars = c_.vars();
    std::string state = trimmed(vars[kUFDOA]);
    // The state abbreviation is validated for every level that asks for it; only the state level
    // also needs a state fund.
    if (!util::VESIGLA(state)) {
      shell::AVISOSN(u8"Sigla do estado inválida"_cp, 8);
      return false;
    }
    if (level_ != tax::FundLevel::kState) return true;
    std::optional<tax::DonationFundRow> fund = tax::state_fund(funds_, state);
    if (!fund) {
      shell::AVISOSN(u8"O estado "_cp + state + u8" não tem Doação Estadual"_cp, 8);
      return false;
    }
    // The state fund's CNPJ replaces the one shown, so the confirmed payment carries it.
    vars.set(kCNPJDOA, fund->cnpj);
    show_cnpj(fund->cnpj);
    return true;
  }

  bool check_city() {
    auto& vars = c_.vars();
    std::string state = trimmed(vars[kUFDOA]);
    // An exact municipal fund for the typed name is tried first; otherwise the list opens on the
    // first city that starts with what was typed.
    std::optional<tax::DonationFundRow> fund = tax::municipal_fund(funds_, state, vars[kCIDDOA]);
    if (!fund) fund = pick_city(funds_, state, vars[kCIDDOA]);
    if (!fund) return false;
    // The typed name is replaced by the fund row's own spelling, so the stored city and CNPJ come
    // from the same row.
    vars.set(kCIDDOA, fund->name);
    vars.set(kCNPJDOA, fund->cnpj);
    // Redraws the city field with the replaced name.
    shell::console().screen().write(kTop + 4, kValueCol, util::TRANSFORM(vars[kCIDDOA], "@!S30"),
                                    shell::attribute_of(shell::G().COR_SAY));
    show_cnpj(fund->cnpj);
    return true;
  }

  bool check_value() {
    // VELIMD compares the value with room_; a false return refuses the value after the warning.
    if (tax::VELIMD(c_.vars()[kVALDOA], room_)) return true;
    shell::AVISOSN(u8"Valor acima do limite da doação! Confira."_cp, 8);
    return false;
  }

  void add_payment() {
    const auto& vars = c_.declaration.vars;
    tax::DonationRow row = tax::direct_donation_row(fund_, level_, trimmed(vars[kUFDOA]), trimmed(vars[kCIDDOA]),
                                                    vars[kCNPJDOA], vars[kVALDOA]);
    // Opens the payments work copy only if it is not open yet; if it cannot be opened, nothing is
    // added.
    if (store::slot(kPaymentsCopy) == nullptr && !store::ABERTURA(kPaymentsCopy)) return;
    store::Table& t = store::area(kPaymentsCopy);
    store::select(kPaymentsCopy);
    // If ADD_REC fails, no fields are written.
    if (!store::ADD_REC(5)) return;
    t.put_text("CPF", c_.declaration.cpf());
    t.put_text("I6_1", row.name);
    t.put_text("I6_2", row.cnpj);
    t.put_number("I6_3", row.code);
    // The paid value is fixed to two decimals before it is stored.
    t.put_decimal("I6_4", row.paid.fixed(2));
    t.put_number("I6_6", 0);
    // The record number is taken before the commit so that the same record is unlocked afterwards.
    std::uint32_t recno = t.recno();
    t.commit();
    t.unlock_record(recno);
  }

  EntryContext& c_;
  tax::DonationFund fund_;
  Decimal room_;
  std::vector<tax::DonationFundRow> funds_;
  tax::FundLevel level_ = tax::FundLevel::kNational;
};

}  // namespace

Decimal direct_donation_room(EntryContext& context, tax::DonationFund fund) {
  decl::WorkCopyRows rows;
  // LIMDOA receives the fund as its integer value, the declaration's I13_21 value, and the
  // payments read through a WorkCopyRows source.
  return tax::LIMDOA(static_cast<int>(fund), context.declaration.vars[kI13_21], tax::read_payments(rows));
}

void run_direct_donation(EntryContext& context) {
  // Sub-screen 44 selects the children's fund; any other value, 46 included, selects the elderly
  // fund.
  const tax::DonationFund fund = context.nav().OPCIR_1 == 44 ? tax::DonationFund::kChildren : tax::DonationFund::kElderly;
  std::string model = trimmed(context.vars()[kUSAPADRAO]);
  // An unmarked model (USAPADRAO blank) stops here, before any room is computed.
  if (model.empty()) {
    shell::AVISOSN(u8"Marque o tipo de declaração na tela F7"_cp, 0);
    return;
  }
  Decimal room = direct_donation_room(context, fund);
  // A zero or negative room means no form is opened.
  if (room.sign() <= 0) {
    shell::AVISOSN(u8"Não há valor disponível para a doação direta na declaração"_cp, 0);
    return;
  }
  DonationForm(context, fund, room).run();
}

}  // namespace entry::screens
