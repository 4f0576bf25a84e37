#pragma once
// The tax authority's site for one taxpayer (WEB_ECAC): sign in to e-CAC with the stored
// access code and password, open the page that creates an access code, or open the refund
// situation, with the taxpayer's data filled in the page for the user to go on.
//
// The choice of the page is computed apart (ecac_question, choose_ecac_mode); WEB_ECAC asks
// the questions, shows what the site will ask for and drives the browser. Texts are CP850.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browser.h"
#include "util/date.h"

namespace registry {

// The pages of the site.
enum class EcacMode {
  kLogin = 1,       // e-CAC sign-in with access code and password
  kCreateCode = 2,  // creation of an access code
  kRefund = 3,      // refund situation
};

// The taxpayer's access data as the register entry holds them.
struct EcacAccess {
  std::string access_code;  // CODACESSO
  std::string password;     // SENACESSO
  util::Date expiry;        // VALIDSENA (empty: not set)
};

struct EcacModeInput {
  bool refund_row = false;  // called from a row with a refund in the corrected-tax list (OPC 26)
  int command = 9;          // the main-menu command (OPCAO_1)
  EcacAccess access;
  util::Date today;
};

// The question asked before the page is chosen.
enum class EcacQuestion {
  kNone,
  kNoAccessData,  // command 9, code or password empty: "Senha do E-cac" (Sim/Não/Cancelar)
  kGenerateCode,  // another command, code or password empty: "Deseja gerar um código ..."
  kCodeExpired,   // the access code's expiry date has passed: "... Deseja criar um novo código?"
};

// What follows the question and its answer.
enum class EcacChoice {
  kLogin = 1,
  kCreateCode = 2,
  kRefund = 3,
  kTypeAccessData,  // the user types the existing password, code and expiry date
  kGiveUp,          // the site is not opened
};

EcacQuestion ecac_question(const EcacModeInput& input);
// `answer`: "S", "N" or "I" (cancel), as AVISOSN gives them; ignored when there is no question.
EcacChoice choose_ecac_mode(const EcacModeInput& input, std::string_view answer);
// After the user typed the access data: sign in when both code and password are filled.
EcacMode mode_after_typing(const EcacAccess& typed);

// Base addresses of the site's pages (scheme and host, no trailing '/').
struct EcacSites {
  std::string login = "https://cav.receita.fazenda.gov.br";        // e-CAC sign-in
  std::string create_code = "https://cav.receita.fazenda.gov.br";  // access-code creation
  std::string refund = "https://servicos.receita.fazenda.gov.br";  // refund situation
};
// The defaults above, or every page under $RENDAX_ECAC_BASE_URL when it is set.
EcacSites ecac_sites();
// The full address of the page of `mode`.
std::string ecac_page_url(const EcacSites& sites, EcacMode mode);

struct EcacYears {
  std::string before = "21", previous = "22", current = "23";  // CANOANTES, CANOANTER, CANOATUAL
};
// The four lines of text window 5 before the access-code page: CPF, birth date, and two
// receipts — of the two years before the base year when this year's receipt is still
// empty, else of the base year and this year (first ten characters of each).
std::vector<std::string> ecac_summary_lines(const std::string& cpf, util::Date birth_date,
                                            const std::string& receipt_current, const std::string& receipt_previous,
                                            const std::string& receipt_before, const EcacYears& years);

struct EcacRequest {
  std::string cpf;                // 11 digits
  EcacAccess access;              // CODACESSO, SENACESSO, VALIDSENA of the register entry
  util::Date birth_date;          // NASCIMENTO
  std::string receipt_current;    // RECIBOATU
  std::string receipt_previous;   // RECIBOANT
  // The receipt of the year before the base year (the receipt lookup of the official
  // program's transmissions); asked for only when it is shown.
  std::function<std::string()> receipt_before;
  int command = 9;                // OPCAO_1
  bool refund_row = false;        // OPC 26
  util::Date today = util::Date::today();
  EcacSites sites = ecac_sites();
};

// Opens the site for the taxpayer in `browser`. True when the page was opened and filled;
// false when the user gave up, the page's form is missing ("Form nao encontrado") or the
// browser failed (quietly: the reason stays in browser.last_error()). In the access-code
// mode, and after typing the access data, text window 5 stays open for the caller to close.
// Typed access data are stored in the taxpayer's register entry (table 09) under a record lock.
bool WEB_ECAC(const EcacRequest& request, platform::Browser& browser);

// Stores the access data in the register entry of `cpf` (opening table 09 when it is not
// open) under a record lock (5 seconds); false when the entry is missing or stayed locked.
bool store_access_data(const std::string& cpf, const EcacAccess& access);

}  // namespace registry
