/*
 * Runs the declaration menu on this context, installing the calculators first when the context has
 * no system calculator, and points the menu's donation-limit and consistency-check services back
 * at this context.
 */
#include "entry/run_declaration_menu.h"

#include "entry/calculators.h"
#include "entry/consistency_check.h"
#include "entry/declaration_menu.h"
#include "entry/screens/direct_donation_form.h"

namespace entry {

void run_declaration_menu(EntryContext& context) {
  if (!context.system_calculator) install_calculators(context);
  DeclarationMenu menu(context);
  menu.services.donation_limit = [&context](int fund) {
    return screens::direct_donation_room(context, static_cast<tax::DonationFund>(fund));
  };
  menu.services.consistency_check = [&context] { CONFERE(context.declaration, 3); };
  menu.run();
}

}  // namespace entry
