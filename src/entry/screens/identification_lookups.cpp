/*
 * Field checks of the identification screen that go through reference tables. Each reads a
 * variable through the context, brings a typed code to the table's form, and looks it up with
 * comparable() on both sides. When nothing matches, a pick list opens, and the choice is written
 * back with set_text, replacing what was typed. Lists are read fresh from reference_rows on each
 * call. NAT_OCU must run before VERPROF, because a nature of "81" clears the occupation that
 * VERPROF reads next.
 */
#include "entry/screens/identification_lookups.h"

#include <algorithm>
#include <iterator>

#include "entry/screen_keys.h"
#include "entry/screens/form_helpers.h"
#include "entry/screens/identification_checks.h"
#include "entry/screens/pick_list.h"
#include "shell/screen/messages.h"
#include "util/codepage.h"
#include "util/decimal.h"
#include "util/states.h"
#include "util/text.h"

namespace entry::screens {
namespace {

// A typed code in the table's form: digits with leading zeros to the width.
std::string code_of(const std::string& typed, std::size_t width) {
  // Example: "7" with width 3 becomes "007". Empty text, text at or past the width, or text with
  // any non-digit comes back only trimmed.
  std::string t(util::trim(typed));
  if (t.empty() || t.size() >= width || t.find_first_not_of("0123456789") != std::string::npos) return t;
  return std::string(width - t.size(), '0') + t;
}

// A positive width cuts and pads the column to that size, and zero leaves it whole. Columns are
// joined by one space, and columns beyond the widths are dropped.
std::string row_text(const ReferenceRow& row, const std::vector<int>& widths) {
  std::string s;
  for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
    if (i) s += ' ';
    s += widths[i] > 0 ? util::pad_right(row[i].substr(0, static_cast<std::size_t>(widths[i])), widths[i]) : row[i];
  }
  return s;
}

// The list of `rows` starting at the first whose column `column` starts with `near`.
std::optional<std::size_t> pick(const std::string& title, const std::vector<ReferenceRow>& rows,
                                const std::vector<int>& widths, const std::string& near = "",
                                std::size_t column = 0) {
  std::vector<std::string> lines;
  for (const auto& r : rows) lines.push_back(row_text(r, widths));
  std::size_t start = 0;
  // The list opens at the first row whose column is at or after the text. That lands near the text
  // only when rows are sorted by that column, which is why the description searches sort first.
  // With no such row, it opens at the top.
  std::string wanted = comparable(near);
  if (!wanted.empty()) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const ReferenceRow& r) { return comparable(r[column]) >= wanted; });
    if (it != rows.end()) start = static_cast<std::size_t>(it - rows.begin());
  }
  return pick_from_list(title, lines, start);
}

// Only the first exact match is returned. Duplicate keys after comparable() are not told apart.
std::optional<ReferenceRow> find(int table, const std::vector<std::string>& fields, std::size_t column,
                                 const std::string& value) {
  std::string wanted = comparable(value);
  auto rows = reference_rows(table, fields, [&](const ReferenceRow& r) { return comparable(r[column]) == wanted; });
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

void set(EntryContext& c, const char* variable, const std::string& value) { c.vars().set_text(variable, value); }

}  // namespace

// The uppercased state is written back. False comes only from a dismissed list.
bool state_or_pick(EntryContext& c, const char* uf_variable, bool abroad) {
  const std::string uf = util::upper_cp850(trimmed(c, uf_variable));
  if (abroad ? util::VESIGLA(uf) : util::is_state(uf)) {
    set(c, uf_variable, uf);
    return true;
  }
  // The list is copied, so adding "EX" for an address abroad leaves the static list alone.
  std::vector<std::string> states = state_codes();
  if (abroad) states.push_back("EX");
  auto chosen = pick_from_list("Estados", states);
  if (!chosen) return false;
  set(c, uf_variable, states[*chosen]);
  return true;
}

std::optional<Municipality> municipality_of_state(const std::string& uf, const std::string& typed) {
  const std::vector<std::string> fields{"MUNICIPIO", "UF", "NROMUNI"};
  // The UF is compared exactly, not through comparable(). Sorting by name lets the list open near
  // the typed name.
  auto of_state = reference_rows(kMunicipalitiesTable, fields, [&](const ReferenceRow& r) { return r[1] == uf; });
  std::sort(of_state.begin(), of_state.end(),
            [](const ReferenceRow& a, const ReferenceRow& b) { return comparable(a[0]) < comparable(b[0]); });
  const std::string wanted = comparable(typed);
  auto match = std::find_if(of_state.begin(), of_state.end(),
                            [&](const ReferenceRow& r) { return comparable(r[0]) == wanted; });
  if (match == of_state.end()) {
    auto chosen = pick(u8"Municípios de "_cp + uf, of_state, {30, 2, 4}, wanted);
    if (!chosen) return std::nullopt;
    match = of_state.begin() + static_cast<std::ptrdiff_t>(*chosen);
  }
  // The table's spelling and NROMUNI replace what was typed.
  return Municipality{(*match)[0], (*match)[2]};
}

bool VEESTADO(EntryContext& c) {
  // The state goes first, because the municipality list is filtered by the UF it writes.
  if (!state_or_pick(c, "UF")) return false;
  auto found = municipality_of_state(trimmed(c, "UF"), trimmed(c, "MUNICIPIO"));
  if (!found) return false;
  set(c, "MUNICIPIO", found->name);
  set(c, "CODMUNI", found->number);
  return true;
}

bool NAT_OCU(EntryContext& c, bool by_description) {
  const std::vector<std::string> fields{"CODAT", "DESCRAT"};
  // Codes are padded to two digits. An empty code returns true without touching either field.
  const std::string typed = by_description ? trimmed(c, "DESCRAT") : code_of(trimmed(c, "CODAT"), 2);
  if (!by_description && typed.empty()) return true;  // the description is searched next
  auto found = find(kNaturesTable, fields, by_description ? 1 : 0, typed);
  if (!found) {
    auto rows = reference_rows(kNaturesTable, fields);
    if (by_description)
      std::sort(rows.begin(), rows.end(),
                [](const ReferenceRow& a, const ReferenceRow& b) { return comparable(a[1]) < comparable(b[1]); });
    auto chosen = pick(u8"Natureza da ocupação"_cp, rows, {2, 0}, typed, by_description ? 1 : 0);
    // A dismissed list still returns true. It blanks the description, and on the code path the
    // code too.
    if (!chosen) {
      set(c, "DESCRAT", "");
      if (!by_description) set(c, "CODAT", "");
      return true;
    }
    found = rows[*chosen];
  }
  set(c, "CODAT", (*found)[0]);
  set(c, "DESCRAT", (*found)[1]);
  // Nature 81 clears the main occupation after a notice.
  if ((*found)[0] == "81") {
    shell::AVISOSN(u8"O código "_cp + (*found)[0] + u8" não tem a ocupação principal"_cp, 8);
    set(c, "CDPRO", "");
    set(c, "OCUPACAO", "");
  }
  return true;
}

bool VERPROF(EntryContext& c, bool by_description) {
  const std::vector<std::string> fields{"CDPRO", "OCUPACAO"};
  // Occupation codes are padded to three digits, and found entries write both code and text back.
  const std::string typed = by_description ? trimmed(c, "OCUPACAO") : code_of(trimmed(c, "CDPRO"), 3);
  if (typed.empty()) return by_description || trimmed(c, "CODAT") != "81";
  auto found = find(kOccupationsTable, fields, by_description ? 1 : 0, typed);
  if (!found) {
    auto rows = reference_rows(kOccupationsTable, fields);
    if (by_description)
      std::sort(rows.begin(), rows.end(),
                [](const ReferenceRow& a, const ReferenceRow& b) { return comparable(a[1]) < comparable(b[1]); });
    auto chosen = pick(u8"Ocupação principal"_cp, rows, {3, 0}, typed, by_description ? 1 : 0);
    if (!chosen) {
      set(c, "OCUPACAO", "");
      if (!by_description) set(c, "CDPRO", "");
      return true;
    }
    found = rows[*chosen];
  }
  set(c, "CDPRO", (*found)[0]);
  set(c, "OCUPACAO", (*found)[1]);
  return true;
}

std::string country_name(const std::string& code) {
  // An empty name means the code is unknown, and country_check relies on that.
  auto found = find(kCountriesTable, {"CODPAIS", "NOMEPAIS"}, 0, code_of(code, 3));
  return found ? (*found)[1] : std::string();
}

std::string embassy_description(const std::string& code) {
  auto found = find(kEmbassiesTable, {"CD_EX", "CIDADE", "NOMEPAIS", "REPRESENTA"}, 0, code_of(code, 3));
  if (!found) return "";
  std::string s = (*found)[1] + ", " + (*found)[2] + ", " + (*found)[3];
  // The joined city, country and representation are cut to 62 characters.
  return s.substr(0, 62);
}

// This check always returns true. An empty code passes, a known code is stored padded, and
// otherwise the list opens at the top, and dismissing it blanks CODPAIS.
bool country_check(EntryContext& c) {
  const std::string code = code_of(trimmed(c, "CODPAIS"), 3);
  if (code.empty()) return true;
  if (!country_name(code).empty()) {
    set(c, "CODPAIS", code);
    return true;
  }
  auto rows = reference_rows(kCountriesTable, {"CODPAIS", "NOMEPAIS"});
  auto chosen = pick(u8"Países"_cp, rows, {3, 0});
  set(c, "CODPAIS", chosen ? rows[*chosen][0] : std::string());
  return true;
}

// Same steps as country_check, over the embassies table and CODEMB.
bool embassy_check(EntryContext& c) {
  const std::string code = code_of(trimmed(c, "CODEMB"), 3);
  if (code.empty()) return true;
  if (!embassy_description(code).empty()) {
    set(c, "CODEMB", code);
    return true;
  }
  auto rows = reference_rows(kEmbassiesTable, {"CD_EX", "CIDADE", "NOMEPAIS", "REPRESENTA"});
  auto chosen = pick(u8"Embaixadas e consulados"_cp, rows, {3, 20, 25, 0});
  set(c, "CODEMB", chosen ? rows[*chosen][0] : std::string());
  return true;
}

bool VELOGRA(EntryContext& c) {
  // An address abroad returns false before any lookup. An empty type passes, and a dismissed list
  // returns false.
  if (yes(c, "EXTERIOR")) return false;
  const std::string typed = trimmed(c, "TIPOEND");
  if (typed.empty()) return true;
  auto found = find(kStreetTypesTable, {"NOMELOGRA"}, 0, typed);
  if (!found) {
    auto rows = reference_rows(kStreetTypesTable, {"NOMELOGRA"});
    auto chosen = pick("Tipos de logradouro", rows, {0}, typed);
    if (!chosen) return false;
    found = rows[*chosen];
  }
  set(c, "TIPOEND", (*found)[0]);
  return true;
}

bool QUALBAN(EntryContext& c) {
  // Once the screen is ended, the bank is not checked.
  if (screen_ended(c)) return true;
  const int kind = static_cast<int>(c.vars().number("TIPOCONTA").to_int());
  const std::string bank = code_of(trimmed(c, "BANCO"), 3);
  if (bank.empty()) {
    // A bank may stay empty only for PIX or when no account kind is set (0). Otherwise the check
    // refuses.
    if (kind == kPix || kind == 0) return true;
    return refuse({u8"Informe o número do banco"_cp});
  }
  set(c, "BANCO", bank);
  // A PIX bank is kept padded but not checked against the table.
  if (kind == kPix) return true;
  // The DEBAUTO flag is checked only when the debit answer is yes and there are quotas and tax to
  // pay. Otherwise the DEPOSITO flag is used.
  const bool debit = yes(c, "DEBITAUT") && c.vars().number("QTD_QUOTA").sign() > 0 &&
                     c.vars().number("IMPPGRE").sign() > 0;
  const std::vector<std::string> fields{"NUMBAN", "NOMEBAN", "DEBAUTO", "DEPOSITO"};
  const std::size_t flag = debit ? 2 : 3;
  auto banks = reference_rows(kBanksTable, fields);
  // Tables whose banks carry no authorisation flag at all authorise every bank they list.
  const bool flags_known = std::any_of(banks.begin(), banks.end(), [&](const ReferenceRow& r) { return r[flag] == "S"; });
  auto authorised = [&](const ReferenceRow& r) { return !flags_known || r[flag] == "S"; };
  auto it = std::find_if(banks.begin(), banks.end(), [&](const ReferenceRow& r) { return r[0] == bank; });
  if (it != banks.end() && authorised(*it)) return true;
  shell::AVISOSN({debit ? u8"Esse banco não está autorizado para débito automático!"_cp
                        : u8"Esse banco não está autorizado para depósito em conta"_cp,
                  "A lista apresentada a seguir são os autorizados."_cp,
                  "Se outro banco desejado não estiver na lista faça a"_cp,
                  u8"opção por PIX se a chave for o próprio CPF"_cp},
                 0, {}, u8"Bancos para débito automático"_cp);
  // Only authorised banks are listed. A dismissed list returns false and leaves the padded code
  // typed.
  std::vector<ReferenceRow> allowed;
  std::copy_if(banks.begin(), banks.end(), std::back_inserter(allowed), authorised);
  auto chosen = pick("Bancos autorizados", allowed, {3, 0});
  if (!chosen) return false;
  set(c, "BANCO", allowed[*chosen][0]);
  return true;
}

std::string status_description(int code) {
  // Codes are compared as numbers, so a row coded "05" matches 5, and rows with an empty code are
  // skipped.
  auto rows = reference_rows(kStatusTable, {"COD", "DESCRICAO"}, [&](const ReferenceRow& r) {
    return !r[0].empty() && util::Decimal::from_field(r[0]).to_int() == code;
  });
  return rows.empty() ? std::string() : rows.front()[1];
}

bool status_check(EntryContext& c) {
  const int code = static_cast<int>(c.vars().number("ESTATUS").to_int());
  // Zero passes as no status. An unknown code opens the list, and the chosen code is stored back
  // as a number.
  if (code == 0 || !status_description(code).empty()) return true;
  auto rows = reference_rows(kStatusTable, {"COD", "DESCRICAO"});
  auto chosen = pick("Estatus", rows, {2, 20});
  if (!chosen) return false;
  c.vars().set_number("ESTATUS", util::Decimal::from_field(rows[*chosen][0]));
  return true;
}

}  // namespace entry::screens
