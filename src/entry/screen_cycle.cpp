/*
 * Runs the screen cycle of an open declaration. GIRO loops: it clears the screen, recomputes
 * TELAMAX from TEMRURAL, admits TELA, draws the screen (MTELA) and runs it (GTELA), then autosaves
 * and lets next_screen pick the following TELA from the facts the screen left behind. Screens come
 * from a table that is built on first use. A screen without a run function only waits for an
 * ending key. The loop stops when TELA is 0, when admission refuses the screen, or when LSAI is
 * set.
 */
#include "entry/screen_cycle.h"

#include "entry/navigation.h"
#include "entry/screen_keys.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"

namespace entry {
namespace {

namespace k = platform::keys;

const decl::Text kTEMRURAL{"TEMRURAL"};
const decl::Text kCATVATUAL{"CATVATUAL"};

void clear_screen() {
  auto& screen = shell::console().screen();
  screen.fill(platform::Rect{0, 0, platform::kRows - 1, platform::kCols - 1}, ' ',
              shell::attribute_of(shell::G().COR_ENCH_C));
}

}  // namespace

// Bound keys (the screen keys, save, leave) run their action and the wait goes on, so the loop
// ends either here on Esc, Enter, PgDn or PgUp, recorded in ULTTECLA, or when an action sets
// TECLAMUDA or LSAI. A key of 0 is skipped.
void wait_for_screen_key(EntryContext& context) {
  while (!screen_ended(context)) {
    int key = shell::read_key(-1);
    if (key == 0) continue;
    context.last_key = key;
    if (auto action = shell::key_bindings().get(key)) {
      action();
      continue;
    }
    if (key == k::kEsc || key == k::kEnter || key == k::kPgDn || key == k::kPgUp) {
      context.nav().ULTTECLA = key;
      return;
    }
  }
}

const ScreenTable& entry_screens() {
  static const ScreenTable table = [] {
    ScreenTable t;
    register_entry_screens(t);
    return t;
  }();
  return table;
}

void MTELA(EntryContext& context, int n, const ScreenTable& screens) {
  if (const ScreenEntry* entry = screens.find(n); entry != nullptr && entry->draw) entry->draw(context);
}

void GTELA(EntryContext& context, int n, const ScreenTable& screens) {
  auto& nav = context.nav();
  nav.ULTTECLA = 0;
  context.last_key = 0;
  nav.SO_MOS = 1;
  shell::LDialog::lsMouseEvents = true;
  const ScreenEntry* entry = screens.find(n);
  if (entry == nullptr || !entry->run) {
    wait_for_screen_key(context);
    return;
  }
  entry->run(context);
  // After Esc, or once the declaration is being left, the screen's CALC kind is not run; only a
  // normal ending recomputes.
  if (context.leaving() || nav.ULTTECLA == k::kEsc || context.last_key == k::kEsc) return;
  if (entry->recompute != 0 && context.recompute) context.recompute(entry->recompute);
}

bool GIRO(EntryContext& context, const ScreenTable& screens) {
  EntryScope scope(context);
  ScreenKeys keys;
  auto& nav = context.nav();
  auto& session = context.session();
  int previous = 0;
  while (true) {
    if (session.LSAI) return false;
    clear_screen();
    const bool rural = context.vars()[kTEMRURAL] == "S";
    nav.TELAMAX = TELAMAX(rural);
    if (nav.TELA == 0) return false;
    bool rural_refused = false;
    if (!admit_screen(nav, rural_refused)) {
      if (rural_refused)
        shell::AVISOSN(u8"Esse contribuinte não esta selecionado que tenha necessidade da Atividade Rural. Se "
                       u8"for o caso vá na tela de identificação e marque essa condição."_cp,
                       8);
      return false;
    }
    MTELA(context, nav.TELA, screens);
    // TELANT is set to the screen run before this one, except on screen 10, which leaves TELANT as
    // it was.
    if (nav.TELA != 10) nav.TELANT = previous;
    previous = nav.TELA;
    // Cleared before the screen runs, so that only a screen key pressed inside this screen counts
    // as a screen change.
    nav.TECLAMUDA = false;
    context.browse_number = 0;
    GTELA(context, nav.TELA, screens);
    shell::FECHAJAN(3);
    shell::MENS(0);
    if (session.LSAI) return false;
    autosave(context);

    CycleFacts facts;
    facts.rural = rural;
    facts.rural_abroad = context.vars()[kCATVATUAL] == "N";
    facts.zoom_debts_shown = context.zoom_debts_shown;
    facts.browse_number = context.browse_number;
    facts.last_key = context.last_key;
    next_screen(nav, session, facts);
  }
}

}  // namespace entry
