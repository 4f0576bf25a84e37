#pragma once
// The detail window of an asset (`VEJA_IMOV`): the asset number, then the details its
// code asks for — the address and registrations of a property, the RENAVAM of a vehicle,
// the registration of an aircraft or a boat, the bank account, the CNPJ of a share or a
// fund, the debtor of a credit — and the completeness mark `JA_FEZ` they give.
#include <cstdint>
#include <string>

#include "entry/entry_context.h"
#include "store/table.h"

namespace entry::screens {

constexpr int kAssetsSlot = 24;  // work copy of the assets table

// What `CONFIR_IMO` looks at in a property row.
struct PropertyDetails {
  std::string code;  // the asset code within group 01 ("14", "16", "17" ...)
  bool abroad = false;
  std::string street, number, district, municipality, unit, book, date;
  bool has_area = false;
  bool registered = false;
  std::string registry_office, registration, municipal_number, rural_number;
};
PropertyDetails property_details(const store::Table& asset);
// `CONFIR_IMO`: "S" when the property's details are complete, else "P".
std::string CONFIR_IMO(const PropertyDetails& p);

// One more than the highest asset number in use.
int next_asset_number();

// `VEJA_IMOV`: the detail window of asset row `recno`.
void VEJA_IMOV(EntryContext& context, std::uint32_t recno);

// Alt-Q: the details of the property on row `recno` shown, not edited; false when the row
// is not a property.
bool show_property(EntryContext& context, std::uint32_t recno);

}  // namespace entry::screens
