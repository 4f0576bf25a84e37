#pragma once
// The identification screen's codes checked against the reference tables: a code or
// name found in its table is completed from it; one that is not there opens the table's
// pick list instead of being refused. Each returns the field check's outcome.
#include <optional>
#include <string>

#include "entry/entry_context.h"

namespace entry::screens {

// Reference tables by number.
inline constexpr int kBanksTable = 55, kOccupationsTable = 58, kNaturesTable = 59, kCountriesTable = 60,
                     kEmbassiesTable = 61, kMunicipalitiesTable = 64, kStreetTypesTable = 65, kStatusTable = 66;

// VESIGLA with the list of states: a state that is not one opens the list.
bool state_or_pick(EntryContext& c, const char* uf_variable, bool abroad = false);
// VEESTADO target 1: the taxpayer's state and municipality (MUNICIPIO, CODMUNI).
bool VEESTADO(EntryContext& c);
// The municipality part of VEESTADO for any target: `typed` among the municipalities of
// state `uf` (name in the table's spelling and number), or the one picked from the
// state's list when it is not one of them; nothing when none was picked.
struct Municipality {
  std::string name, number;
};
std::optional<Municipality> municipality_of_state(const std::string& uf, const std::string& typed);
// NAT_OCU on the code (CODAT) or on the description (DESCRAT).
bool NAT_OCU(EntryContext& c, bool by_description);
// VERPROF on the code (CDPRO) or on the description (OCUPACAO).
bool VERPROF(EntryContext& c, bool by_description);
// VE_PAIS kind 1 on the country (CODPAIS) and on the embassy (CODEMB).
bool country_check(EntryContext& c);
bool embassy_check(EntryContext& c);
std::string country_name(const std::string& code);
// "city, country, representation" of the embassy; "" when not in the table.
std::string embassy_description(const std::string& code);
// VELOGRA: the street type in the table's spelling.
bool VELOGRA(EntryContext& c);
// QUALBAN kind 1: the bank of the refund or of the automatic debit.
bool QUALBAN(EntryContext& c);
// The description of a declaration status, "" when not in the table.
std::string status_description(int code);
// The status list; the code chosen, or nothing.
bool status_check(EntryContext& c);

}  // namespace entry::screens
