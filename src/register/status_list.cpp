/*
 * Reads the status codes and their descriptions from the status table into a process-wide cache on
 * first use, and answers lookups and checks from that cache. VE_STAT_TEXT pads a description to 13
 * columns, blank for an unknown code. VE_STAT empties the cache before every check so the table is
 * read again, and falls back to the status list GERAL2 when the code is not found.
 */
#include "register/status_list.h"

#include <map>

#include "register/lookup_lists.h"
#include "register/register_table.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/text.h"

namespace registry {
namespace {

struct StatusNames {
  bool loaded = false;
  std::map<int, std::string> names;
};
StatusNames g_status;

// The descriptions, read once from the status table.
const std::map<int, std::string>& status_names() {
  if (g_status.loaded) return g_status.names;
  // A closed slot is opened here and closed after the read; an open one gets its record pointer
  // back, and the selected area is restored in both cases.
  bool opened_here = store::slot(kStatusSlot) == nullptr;
  int previous = store::selected();
  // A failed open returns the empty map without setting loaded, so the next call tries again.
  if (opened_here && !store::ABERTURA(kStatusSlot)) return g_status.names;
  store::Table& t = store::area(kStatusSlot);
  std::uint32_t here = t.recno();
  for (t.go_top(); !t.eof(); t.skip())
    if (!t.deleted()) g_status.names[static_cast<int>(t.get_number("COD"))] = t.get_text("DESCRICAO");
  if (opened_here) store::close_slot(kStatusSlot);
  else t.go_to(here);
  store::select(previous);
  g_status.loaded = true;
  return g_status.names;
}

}  // namespace

void forget_status_names() { g_status = StatusNames{}; }

std::string VE_STAT_TEXT(int code) {
  const auto& names = status_names();
  auto it = names.find(code);
  return util::pad_right(it == names.end() ? std::string() : it->second, 13);
}

bool VE_STAT(int& code, int mode) {
  forget_status_names();  // a check reads the table as it is now
  const auto& names = status_names();
  bool known = names.count(code) > 0;
  if (mode == 2) {
    if (known) shell::MENS(0, VE_STAT_TEXT(code));
    return known;
  }
  if (!known) {
    int chosen = GERAL2();
    // A negative result from the list means nothing was chosen; the code stays as entered and the
    // check fails.
    if (chosen < 0) return false;
    code = chosen;
  }
  if (mode == 7) shell::MENS(0, VE_STAT_TEXT(code));
  return true;
}

}  // namespace registry
