/*
 * Draws and runs the patrimony screens: the combined screen browses the assets in the upper part
 * and the debts in the lower part, switching on Tab, while the zoom shows one list over the whole
 * frame. Totals are recomputed before and after the combined browse and after the zoom.
 */
#include "entry/screens/patrimony_screen.h"

#include "declaration/row_source.h"
#include "entry/browse.h"
#include "entry/screens/asset_list.h"
#include "platform/keys.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "tax/patrimony.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;

constexpr int kTop = 1, kMiddle = 11, kBottom = 22, kLeft = 1, kRight = 78;

void open_frame(EntryContext& context, int screen) {
  const auto& g = shell::G();
  // The window origin is recorded in the navigation state, then window 3 is defined one cell
  // outside the list area on each side and opened.
  context.nav().ALJ[screen] = kTop;
  context.nav().ACJ[screen] = kLeft;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop - 1, kLeft - 1, kBottom + 1, kRight + 1, 2);
  shell::ABREJAN(3);
}

// Tab moved between the two lists of this screen: the cycle does not see it.
bool tab_inside(EntryContext& context, int key, int screen) {
  auto& nav = context.nav();
  // Only Tab or Shift-Tab while this screen is still current and not being left counts; any other
  // key ends the loop.
  if ((key != k::kTab && key != k::kShiftTab) || nav.TELA != screen || context.leaving()) return false;
  nav.TECLAMUDA = false;
  return true;
}

}  // namespace

void recompute_patrimony(EntryContext& context) {
  decl::WorkCopyRows rows;
  tax::patrimony_totals(context.vars(), rows);
}

void draw_patrimony_screen(EntryContext& context) { open_frame(context, 5); }
void draw_patrimony_zoom(EntryContext& context) { open_frame(context, context.nav().TELA); }

void run_patrimony_screen(EntryContext& context) {
  auto& nav = context.nav();
  const BrowseDesc assets = assets_list(context.vars());
  const BrowseDesc debts = debts_list(context.vars());
  recompute_patrimony(context);
  // The debts are drawn first, without interaction.
  const int shown = nav.SO_MOS;
  // SO_MOS is zeroed only for this first debts browse and then restored, so the loop's browses use
  // the caller's setting.
  nav.SO_MOS = 0;
  CL5BROWSE(context, debts, kMiddle + 1, kLeft, kBottom, kRight);
  nav.SO_MOS = shown;
  bool on_debts = false;
  while (!context.leaving()) {
    const int key = on_debts ? CL5BROWSE(context, debts, kMiddle + 1, kLeft, kBottom, kRight)
                             : CL5BROWSE(context, assets, kTop, kLeft, kMiddle, kRight);
    if (!tab_inside(context, key, 5)) break;
    on_debts = !on_debts;
  }
  recompute_patrimony(context);
}

void run_patrimony_zoom(EntryContext& context) {
  auto& nav = context.nav();
  // OPCIR_1 equal to 53 or 55 selects the debts; any other value shows the assets.
  const bool debts_page = nav.OPCIR_1 == 53 || nav.OPCIR_1 == 55;
  context.zoom_debts_shown = debts_page;
  const BrowseDesc list = debts_page ? debts_list(context.vars()) : assets_list(context.vars());
  CL5BROWSE(context, list, kTop, kLeft, kBottom, kRight);
  recompute_patrimony(context);
}

}  // namespace entry::screens
