#pragma once
// Screen 11, the office's data about the client: status, company, phones, the dates of
// the last refund and the last change, the access data of the tax portal, the social
// security benefit numbers and the government portal password. Ctrl-Enter on the mobile
// phone opens the messaging service's send page for that number; on the portal password
// it opens the tax authority's portal for the taxpayer.
#include <string>

#include "entry/entry_context.h"

namespace entry::screens {

// Rows of the form from the screen's origin; the notes lists start below it.
inline constexpr int kOfficeDataRows = 7;

void draw_office_data(EntryContext& context);
// Reads the form; returns the key that ended it.
int run_office_data(EntryContext& context);

// The messaging service's send page for a phone: the configured address (RENDAX_MESSAGING_URL,
// else the service's public one) with the area code and number as the "phone" value.
std::string messaging_address(const std::string& area_code, const std::string& number);

}  // namespace entry::screens
