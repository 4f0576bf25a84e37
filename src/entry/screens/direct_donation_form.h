#pragma once
// Screen 4, sub-screens 44 and 46: a direct donation made in the declaration to a
// children's fund (44) or to an elderly fund (46). The room left for it is `LIMDOA`; the
// user picks the fund's level (national, state, municipal), the state or city, and the
// value, and a confirmed donation becomes a payment row (code 39 or 49).
#include "entry/entry_context.h"
#include "tax/direct_donation.h"
#include "util/decimal.h"

namespace entry::screens {

// `LIMDOA(fund)` of the open declaration: the room left for a direct donation, from the
// tax on the base and the payments' work copy.
util::Decimal direct_donation_room(EntryContext& context, tax::DonationFund fund);

// Runs the donation form of sub-screen nav.OPCIR_1 (44 or 46).
void run_direct_donation(EntryContext& context);

}  // namespace entry::screens
