#pragma once
// What the entry engine works with: the open declaration and the few services the
// engine calls but does not own (saving, leaving, the calculator, the recomputation).
// GIRO installs the context; the screen keys, forms, browses and grids find it through
// current_entry().
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "declaration/declaration.h"
#include "util/date.h"
#include "util/decimal.h"

namespace entry {

// Seconds since midnight by the machine's clock.
std::int64_t local_seconds_now();

// A result confirmed in the calculator, and the mask its display ended with (a text field
// receives the result through that mask).
struct CalculatorResult {
  util::Decimal value;
  std::string mask;
};
// The pop-up calculator at the terminal's last position (LCAL, CCAL); the confirmed result.
std::optional<CalculatorResult> open_calculator();
// The desktop's default browser on `url`.
bool open_in_browser(const std::string& url);

struct EntryContext {
  explicit EntryContext(decl::Declaration& d) : declaration(d) {}

  decl::Declaration& declaration;

  // SALVATUDO(mode) of the open declaration (mode 2: an intermediate save).
  std::function<void(int mode)> save;
  // Alt-T: leave the open declaration (sets LSAI through the open-declaration routine).
  std::function<void()> leave;
  // SAI_DA_DEC(code): the declaration menu's exits 17 (ask), 111 (save and leave) and 112
  // (leave without saving).
  std::function<void(int code)> leave_declaration;
  // Alt-S on a field or grid cell: the calculator window; a confirmed result, or nothing.
  std::function<std::optional<CalculatorResult>()> calculator = open_calculator;
  // Alt-K: the system calculator.
  std::function<void()> system_calculator;
  // CALC(kind, show): the recomputation a screen runs when it ends.
  std::function<void(int kind)> recompute;
  // The clock of the automatic saving: seconds since midnight (replaced by the tests).
  std::function<std::int64_t()> seconds_now = local_seconds_now;
  // Today's date by the machine's clock (replaced by the tests).
  std::function<util::Date()> today = util::Date::today;
  // Opens a web address in the system's browser; false when it could not be opened.
  std::function<bool(const std::string& url)> open_address = open_in_browser;
  // The tax authority's portal for the open declaration's taxpayer (empty: not available).
  std::function<void()> tax_portal;
  // The receipts and delivery date of the taxpayer's transmitted declarations put into the
  // empty receipt and delivery-date variables (empty: not available).
  std::function<void()> find_receipts;

  // What the declaration menu chose for the screen it opens.
  struct MenuChoice {
    int QTD_DEP = 0;             // dependants, recounted on every dispatch
    std::string I1_1 = "J";      // screen 1: "J" income from companies, "A" accumulated income
    util::Decimal VALLIMDOA{};   // value still available for the direct donation chosen
    bool ZOOM_BEM = false, ZOOM_DIV = false;    // screen 22
    bool ZOOM_BEM2 = false, ZOOM_DIV2 = false;  // screen 23
  } menu;

  int browse_number = 0;  // the browse running now (EDITA k), 0 outside browses
  bool zoom_debts_shown = false;
  // After a jump from the list of pending problems: the record and column (1-based) the
  // next browse opens on; cleared once used.
  std::uint32_t jump_record = 0;
  int jump_column = 0;  // screens 22/23: the debts page is the one shown
  int last_key = 0;       // the last key an entry field or browse read
  bool saving = false;    // a save is running (a timer tick does not start another)

  decl::NavigationState& nav() { return declaration.nav; }
  decl::SessionState& session() { return declaration.session; }
  decl::Variables& vars() { return declaration.vars; }
  bool leaving() const { return declaration.session.LSAI; }
};

// The context of the running screen cycle; nullptr outside it.
EntryContext* current_entry();
// Installs `context` while this object lives (the earlier one comes back after it).
class EntryScope {
 public:
  explicit EntryScope(EntryContext& context);
  ~EntryScope();
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;

 private:
  EntryContext* earlier_;
};

}  // namespace entry
