/*
 * Screen keys and the declaration save that stay in force while a declaration is open. A screen
 * key goes through MUDATEL, which asks screen_key_target for a destination and, when there is one,
 * rewrites TELA/OPCIR_1, sets TECLAMUDA and ends the current read. Tab only sets TECLAMUDA.
 * SAL_DEC saves through context.save, stamps SEM_SALV, and autosave compares that stamp with
 * TEMP_SAL. ScreenKeys swaps these bindings and the timer action in, and puts the earlier ones
 * back when it is destroyed.
 */
#include "entry/screen_keys.h"

#include <exception>

#include "entry/navigation.h"
#include "platform/keys.h"
#include "shell/screen/get_field.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/clock_time.h"
#include "util/codepage.h"

namespace entry {
namespace {

namespace k = platform::keys;

const decl::Number kESTATUS{"ESTATUS"};
const decl::Text kTEMRURAL{"TEMRURAL"};
const decl::Text kSEM_SALV{"SEM_SALV"};  // "hh:mm:ss" of the last save

// The selected table and its record, put back after a save.
class KeepPosition {
 public:
  // Remembers the selected slot and, when its table is open, the current record, so that the
  // destructor can reselect the slot and reposition after the save.
  KeepPosition() : slot_(store::selected()) {
    if (store::Table* t = store::slot(slot_); t != nullptr && t->is_open()) recno_ = t->recno();
  }
  // Record 0 means that no position was taken. A record past the table's current count is not
  // sought.
  ~KeepPosition() {
    store::select(slot_);
    store::Table* t = store::slot(slot_);
    if (t == nullptr || !t->is_open() || recno_ == 0) return;
    try {
      if (recno_ <= t->record_count()) t->go_to(recno_);
    } catch (const std::exception&) {
      // The table changed under the save; the browse repositions itself.
    }
  }

 private:
  int slot_;
  std::uint32_t recno_ = 0;
};

}  // namespace

void MUDATEL(int key) {
  EntryContext* context = current_entry();
  if (context == nullptr) return;
  auto& nav = context->nav();
  CycleFacts facts;
  facts.rural = context->vars()[kTEMRURAL] == "S";
  facts.browse_number = context->browse_number;
  // Only the rural flag and the browse number are filled in; the other facts keep their defaults.
  auto target = screen_key_target(key, facts);
  if (!target) return;
  nav.ULTTECLA = key;
  nav.TELVEL = nav.TELA;
  nav.TELA = target->screen;
  nav.OPCIR_1 = target->sub;
  nav.TECLAMUDA = true;
  context->last_key = key;
  shell::end_current_read(false);  // a prompt read inside the screen ends too
}

void MUDATAB(int key) {
  EntryContext* context = current_entry();
  if (context == nullptr) return;
  context->nav().ULTTECLA = key;
  context->nav().TECLAMUDA = true;
  context->last_key = key;
  shell::end_current_read(false);
}

void SAL_DEC(EntryContext& context) {
  // A save that is already running (for example, when the timer tick reaches here during it) and a
  // TEMP_SAL of 98 or more both skip the save.
  if (context.saving || shell::G().TEMP_SAL >= 98) return;
  auto& vars = context.vars();
  int protection = shell::G().STATRAVA;
  // When STATRAVA is positive and equals ESTATUS, the save goes on only if the user answers S,
  // which first moves ESTATUS to 2.
  if (protection > 0 && vars[kESTATUS] == util::Decimal(protection)) {
    std::string answer = shell::AVISOSN(
        {u8"Declaração com Status de proteção contra alteração."_cp,
         u8"Configurado para não salvar qualquer modificação!"_cp, "Se desejar salvar mude o Status na tela F11",
         "Deseja alterar agora esse Status?"},
        2);
    if (answer != "S") return;
    vars.set(kESTATUS, 2);
  }
  if (!context.save) return;
  // Declared before the save, so the table position comes back on both the success path and the
  // error path.
  KeepPosition keep;
  context.saving = true;
  try {
    context.save(2);
  } catch (const std::exception& e) {
    // The saving flag is cleared before the message, so later saves are not blocked. SEM_SALV is
    // not stamped, so the autosave stays due.
    context.saving = false;
    shell::AVISOSN(e.what(), 8);
    return;
  }
  context.saving = false;
  context.vars().set(kSEM_SALV, util::SEG_HORA(context.seconds_now()));
}

bool autosave_due(const EntryContext& context) {
  int minutes = shell::G().TEMP_SAL;
  if (minutes <= 0 || minutes >= 98) return false;
  // Whole minutes since the last save (past midnight counts on).
  std::int64_t elapsed =
      util::TEMPO_PAS(context.declaration.vars[kSEM_SALV], util::SEG_HORA(context.seconds_now()));
  // Example: with TEMP_SAL 5, 299 seconds since the stamp give 4 whole minutes and no save; 300
  // seconds give 5 and the save runs.
  return elapsed / 60 >= minutes;
}

void autosave(EntryContext& context) {
  if (autosave_due(context)) SAL_DEC(context);
}

// ---------------------------------------------------------------- CHAMA_SET

void ScreenKeys::bind(int key, shell::KeyAction action) {
  // Keeps the binding that set replaced, so the destructor can put it back.
  earlier_.emplace_back(key, shell::key_bindings().set(key, std::move(action)));
}

ScreenKeys::ScreenKeys() {
  for (int key : {k::kTab, k::kShiftTab}) bind(key, [key] { MUDATAB(key); });
  for (int n = 1; n <= 12; ++n) {
    int key = k::function_key(n);
    bind(key, [key] { MUDATEL(key); });
  }
  for (int key : {k::alt_function_key(1), k::alt_function_key(2), k::alt_function_key(3), k::alt_function_key(7),
                  k::alt_letter('Z'), k::alt_letter('X')})
    bind(key, [key] { MUDATEL(key); });
  bind(k::kAltW, [] {
    if (EntryContext* c = current_entry()) SAL_DEC(*c);
  });
  bind(k::kAltT, [] {
    EntryContext* c = current_entry();
    if (c == nullptr) return;
    c->last_key = k::kAltT;
    if (c->leave) c->leave();
    shell::end_current_read(false);
  });
  bind(k::alt_letter('K'), [] {
    if (EntryContext* c = current_entry(); c && c->system_calculator) c->system_calculator();
  });
  bind(k::alt_letter('H'), [] {
    if (EntryContext* c = current_entry()) c->session().SEMHORA = !c->session().SEMHORA;
  });
  earlier_tick_ = shell::set_timer_action([] {
    if (EntryContext* c = current_entry()) autosave(*c);
  });
}

ScreenKeys::~ScreenKeys() {
  // Restores in reverse order, so if a key was bound twice, the binding that existed before
  // construction is the one left.
  for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) shell::key_bindings().set(it->first, it->second);
  shell::set_timer_action(earlier_tick_);
}

}  // namespace entry
