#pragma once
// The quick entries by account code (`LANCAMEN`): the account plan ("CONTAS", table 62)
// says, per account, the page and line of the declaration a value belongs to; "Transferir"
// posts every entry not yet posted into the rows and lines of the open declaration.
#include <optional>
#include <string>
#include <vector>

#include "declaration/declaration.h"
#include "util/decimal.h"

namespace entry::screens {

constexpr int kQuickEntryCopy = 33;  // work copy of the client's quick entries (table 13)
constexpr int kAccountPlan = 62;     // the account plan

struct Account {
  std::string code;         // CDCONTA, 4 digits
  std::string description;  // DESCONTA
  bool detailed = false;    // CDSTATUS "S"; "N" is a title only
  int page = 0, line = 0;   // PAGINA, LINHA
  bool asks_cpf = false, asks_cnpj = false;  // TEMCPF, TEMCGC
  bool asks_months = false;      // LIVROCX
  bool asks_source_name = false; // TEMDESCR
  bool asks_description = false; // TEMOBSV
};
std::optional<Account> find_account(const std::string& code);

// One entry of the client's quick list (a row of table 13).
struct QuickEntry {
  std::string code{};         // CDCONTA
  std::string source_name{};  // DESCONTA
  util::Decimal value{};      // VALODESP
  std::string document{};     // NROCGCCPF, punctuated
  int first_month = 0, last_month = 0;  // MESINI, MESFIM
  std::string dependant_cpf{};  // CPFDEPEN
  std::string description{};    // DESCRI
};

// The client's entries of the shared quick-entry table copied into the work table, and
// written back (the client's rows replaced by the work table's). False when a table
// cannot be opened; nothing of the shared table is touched then.
bool take_quick_entries(const std::string& cpf);
bool give_back_quick_entries(const std::string& cpf);

// Why an entry cannot be stored ("Falta preencher ..."), empty when it can.
std::string missing_in_entry(const Account& account, const QuickEntry& entry);
// Appends the entry to the work copy of the quick list, not posted.
bool store_quick_entry(const decl::Declaration& d, const QuickEntry& entry);

struct PostingReport {
  int posted = 0;
  std::vector<std::vector<std::string>> messages;  // one box per entry refused
};
// "Transferir": posts the entries not yet posted whose account is detailed, marks them
// posted, and totals the income again. An entry that cannot be posted stays unposted;
// one refused for a missing dependant is marked posted.
PostingReport post_quick_entries(decl::Declaration& d);
// "Feito 1 lancamento" / "Feitos 3 lancamentos".
std::string posting_summary(int posted);

}  // namespace entry::screens
