/*
 * Screen 4 opens a framed window and runs one list at a time, chosen by nav.OPCIR_1. The list can
 * be alimony (42), payments (43), direct donation (44 or 46), heirs (45) or, in any other case,
 * dependants. draw_people_screen stores the window's top and left in nav.ALJ/ACJ at index kScreen,
 * and run_people_screen reads them back, so drawing has to happen first. After the dependants'
 * list, after_dependants prunes the self-employed work table. When the dependant count has
 * changed, context.recompute(1) is called.
 */
#include "entry/screens/people_screen.h"

#include <set>

#include "entry/browse.h"
#include "entry/screens/direct_donation_form.h"
#include "entry/screens/heirs.h"
#include "entry/screens/list_rows.h"
#include "entry/screens/payments.h"
#include "entry/screens/people_lists.h"
#include "shell/screen/globals.h"
#include "shell/screen/text_windows.h"
#include "store/catalog.h"

namespace entry::screens {
namespace {

constexpr int kScreen = 4;
// With kTop 1 and kLeft 0, run_people_screen computes top 1, left 1, bottom 1 + 21 = 22 and right
// 78, which is the inside of the frame.
constexpr int kTop = 1, kLeft = 0, kBottom = 22, kRight = 79;
constexpr int kSelfEmployedSlot = 32;  // work copy of the monthly self-employed table
const decl::Text kDECSAIDA{"DECSAIDA"};

}  // namespace

// The people table's CPFs are gathered first. A self-employed row is deleted only when its CPF is
// non-empty and absent from that set, so rows with no CPF always stay. If the people slot is not
// open, the set is empty and every self-employed row with a CPF goes. The dependant count it
// returns is the one read before any deletion.
int after_dependants(EntryContext& context) {
  const int dependants = NRODP(context);
  std::set<std::string> cpfs;
  store::Table* people = store::slot(kPeopleSlot);
  if (people != nullptr)
    for (std::uint32_t r : live_rows(kPeopleSlot)) {
      people->go_to(r);
      const std::string cpf = trimmed(people->get_text("CPFDEPEN"));
      if (!cpf.empty()) cpfs.insert(cpf);
    }
  for (std::uint32_t r : live_rows(kSelfEmployedSlot, [&](const store::Table& t) {
         const std::string cpf = trimmed(t.get_text("CPFDEPEN"));
         return !cpf.empty() && cpfs.count(cpf) == 0;
       }))
    delete_row(kSelfEmployedSlot, r);
  return dependants;
}

void draw_people_screen(EntryContext& context) {
  const auto& g = shell::G();
  context.nav().ALJ[kScreen] = kTop;
  context.nav().ACJ[kScreen] = kLeft;
  shell::REDEFJAN(3, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, kTop - 1, kLeft, kBottom + 1, kRight, 2);
  shell::ABREJAN(3);
}

void run_people_screen(EntryContext& context) {
  auto& nav = context.nav();
  const int top = nav.ALJ[kScreen], left = nav.ACJ[kScreen] + 1;
  const int bottom = top + (kBottom - kTop), right = kRight - 1;
  switch (nav.OPCIR_1) {
    case 42: CL5BROWSE(context, alimony_list(), top, left, bottom, right); break;
    case 43: run_payments(context, top, left, bottom, right); break;
    case 44:
    case 46: run_direct_donation(context); break;
    case 45: run_heirs(context, top, left, bottom, right); break;
    default: {
      const int before = NRODP(context);
      // DECSAIDA equal to "S" makes dependants_list build its exit-declaration variant.
      CL5BROWSE(context, dependants_list(context.vars()[kDECSAIDA] == "S"), top, left, bottom, right);
      // The monthly self-employed tax depends on the number of dependants.
      if (after_dependants(context) != before && context.recompute) context.recompute(1);
      break;
    }
  }
}

}  // namespace entry::screens
