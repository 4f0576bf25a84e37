#pragma once
// Screen 5, sub-screen 57: the estate data of a deceased taxpayer's final declaration
// (partilha, sobrepartilha, the inventory administrator, the judicial process or the public
// deed), and sub-screen 58: a definitive departure from the country. Both forms show the
// fields their answers call for and insist on the date the computation needs.
#include "entry/entry_context.h"

namespace entry::screens {

void run_estate_form(EntryContext& context);
void run_departure_form(EntryContext& context);

// Every estate and departure field back to blank (cancelling a final declaration).
void clear_estate_and_departure(EntryContext& context);

}  // namespace entry::screens
