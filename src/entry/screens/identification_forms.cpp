/*
 * Runs the spouse, estate or departure form picked by the navigation's OPCIR_1, and tells the
 * caller whether a form ran.
 */
#include "entry/screens/identification_forms.h"

#include "entry/screens/estate_form.h"
#include "entry/screens/spouse_form.h"

namespace entry::screens {

bool run_identification_form(EntryContext& context) {
  switch (context.nav().OPCIR_1) {
    case 56: run_spouse_form(context); return true;
    case 57: run_estate_form(context); return true;
    case 58: run_departure_form(context); return true;
    default: return false;
  }
}

}  // namespace entry::screens
