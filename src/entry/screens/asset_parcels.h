#pragma once
// The parcels of a sold property (`EDITA(27)`): rows of the heirs' shares table that name
// no heir, tied to the asset by its number, with the date, value, remark and "Ok" mark (the
// parcel already carried to the capital-gain operation).
#include <cstdint>

#include "entry/browse.h"
#include "entry/entry_context.h"

namespace entry::screens {

// The parcels list of the asset numbered `asset_number`.
BrowseDesc parcels_list(int asset_number);

// Alt-P on asset row `recno`: on a property, "Deseja lançar parcelas nesse imóvel?" and,
// with "S", its parcels list in a window. False when the row is not a property.
bool asset_parcels(EntryContext& context, std::uint32_t recno);

}  // namespace entry::screens
