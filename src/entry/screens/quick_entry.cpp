/*
 * LANCAMEN runs the quick-entry menu for the current client. First, take_quick_entries copies the
 * client's entries from the shared table into a work table. A guard object then gives them back on
 * every way out of the menu. "Lancar" uses create_entry, which asks for the entry's fields one at
 * a time in window 8 and stores the new entry in the work table. "Transferir" posts the pending
 * entries into the declaration. "Visualizar" and "Modificar" browse the work table and the account
 * plan through MOSTRA. text_value, number_value and ask prepare and edit single values through
 * edit_value.
 */
#include "entry/screens/quick_entry.h"

#include <algorithm>

#include "entry/browse.h"
#include "entry/field_edit.h"
#include "entry/screens/quick_entry_posting.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "util/codepage.h"
#include "util/docnum.h"

namespace entry::screens {
namespace {

namespace k = platform::keys;
using util::Decimal;

constexpr int kMenuWindow = 7, kFormWindow = 8;

std::string trimmed(std::string s) {
  // For an all-blank string, find_last_not_of gives npos, npos + 1 wraps to 0 and everything is
  // erased. The next find_first_not_of on the empty string is then clamped to 0 by std::min.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

EditValue text_value(const std::string& text, int length) {
  EditValue v;
  v.text = text;
  // The text is padded or cut to the field length so the editor shows the whole width.
  v.text.resize(static_cast<std::size_t>(length), ' ');
  v.length = length;
  return v;
}

EditValue number_value(Decimal n, int length, int decimals) {
  EditValue v;
  // Type 'N' marks the value as numeric; text_value keeps the default type.
  v.type = 'N';
  v.number = n;
  v.length = length;
  v.decimals = decimals;
  return v;
}

// One field of the entry form; false when the user gave up (Esc).
bool ask(int row, const std::string& label, EditValue& value, const std::string& picture) {
  auto& screen = shell::console().screen();
  const auto& g = shell::G();
  screen.write(row, 12, label, shell::attribute_of(g.COR_1_CLI));
  EditOptions o;
  o.row = row;
  o.col = 36;
  o.picture = picture;
  // The label goes at column 12 and the editor at column 36 of the same row. Only Esc counts as
  // giving up; any other exit key accepts the value.
  EditResult r = edit_value(value, o);
  return r.key != k::kEsc;
}

// "Lancar": one entry typed against an account of the plan.
void create_entry(EntryContext& context) {
  const auto& g = shell::G();
  shell::DEFINEJAN(kFormWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 6, 10, 17, 75, 2);
  shell::ABREJAN(kFormWindow);
  shell::ESCRLCOL(kFormWindow, 1, 3, " Criando Lancamentos ");
  // The destructor closes the form window on every return path, including each early return on
  // Esc.
  struct Close {
    ~Close() { shell::FECHAJAN(kFormWindow); }
  } close;
  EditValue code = text_value("", 4);
  std::optional<Account> account;
  // The code is asked for again until it names an existing detailed account. Esc leaves without
  // storing anything.
  while (true) {
    if (!ask(8, u8"Código"_cp, code, "@r 9.999")) return;
    account = find_account(trimmed(code.text));
    if (!account) {
      shell::AVISOSN(u8"Código não existente!"_cp, 8);
      continue;
    }
    if (!account->detailed) {
      shell::AVISOSN(u8"Atenção! Essa conta é só título. Use uma conta detalhada"_cp, 8);
      continue;
    }
    break;
  }
  shell::console().screen().write(8, 42, account->description.substr(0, 32), shell::attribute_of(g.COR_SAY));
  QuickEntry e;
  e.code = account->code;
  EditValue name = text_value("", 60), value = number_value(0, 13, 2), document = text_value("", 18);
  EditValue first = number_value(0, 2, 0), last = number_value(0, 2, 0), dependant = text_value("", 11),
            description = text_value("", 50);
  // Each optional field is asked only when the account's flag is set. Esc at any field abandons
  // the whole entry.
  if (account->asks_source_name && !ask(9, "Nome da fonte", name, "@S36")) return;
  if (!ask(10, "Valor", value, "@Ez 9,999,999,999.99")) return;
  if (account->asks_cpf || account->asks_cnpj) {
    // When both flags are set, the field takes 18 free characters. With CNPJ only, it uses the
    // CNPJ mask, and with CPF only, the CPF mask.
    const std::string picture = account->asks_cpf && account->asks_cnpj ? "@s18"
                                : account->asks_cnpj                    ? "@r 99.999.999/9999-99"
                                                                        : "@r 999.999.999.99";
    while (true) {
      if (!ask(11, "CNPJ/CPF", document, picture)) return;
      // A blank document passes here. missing_in_entry decides later whether the account needs
      // one.
      if (trimmed(document.text).empty()) break;
      util::Check c = util::CPFCGC1(document.text, false);
      for (const auto& n : c.notices) shell::AVISOSN(n.lines, n.mode);
      if (c.ok) break;
    }
  }
  if (account->asks_months) {
    while (true) {
      if (!ask(12, u8"Mês inicial"_cp, first, "99") || !ask(13, u8"Mês final"_cp, last, "99")) return;
      const auto a = first.number.to_int(), b = last.number.to_int();
      // Months 1 to 13 are accepted, and the final month may not precede the first. For example, 3
      // then 2 beeps and asks both again.
      if (a >= 1 && a <= 13 && b >= 1 && b <= 13 && b >= a) break;
      shell::BEEP_ERRO();
    }
  }
  // The dependant's CPF is asked for every account. The loop repeats until VAL_CPF accepts the
  // trimmed text.
  while (true) {
    if (!ask(14, "CPF do dependente", dependant, "@r 999.999.999-99")) return;
    util::Check c = util::VAL_CPF(trimmed(dependant.text), false);
    for (const auto& n : c.notices) shell::AVISOSN(n.lines, n.mode);
    if (c.ok) break;
  }
  if (account->asks_description && !ask(15, u8"Descrição"_cp, description, "@S36")) return;
  e.source_name = name.text;
  e.value = value.number;
  e.document = document.text;
  e.first_month = static_cast<int>(first.number.to_int());
  e.last_month = static_cast<int>(last.number.to_int());
  e.dependant_cpf = trimmed(dependant.text);
  e.description = description.text;
  // Only an "S" answer goes on to the completeness check.
  if (shell::AVISOSN(" Confirma ? ", 2) != "S") return;
  // The check runs on the assembled entry after confirmation. A message naming the first missing
  // item ends the attempt with nothing stored.
  if (std::string missing = missing_in_entry(*account, e); !missing.empty()) {
    shell::AVISOSN(missing, 8);
    return;
  }
  // The entry goes into the work copy, unposted. It reaches the shared table only when LANCAMEN's
  // guard gives the list back.
  store_quick_entry(context.declaration, e);
}

// "Visualizar": the client's entries; "Modificar": the account plan.
const BrowseDesc& entries_list() {
  // Browse 13 over the work copy allows neither appends nor inserts. LANCADO is read-only, so the
  // posted mark changes only through posting.
  static const BrowseDesc d{
      .number = 13,
      .table = kQuickEntryCopy,
      .columns = {{.heading = "Conta", .field = "CDCONTA", .picture = "@r 9.999"},
                  {.heading = "Fonte", .field = "DESCONTA", .picture = "@S20"},
                  {.heading = "Valor", .field = "VALODESP", .picture = "@Ez 99,999,999.99"},
                  {.heading = "CNPJ/CPF", .field = "NROCGCCPF", .picture = "@S18"},
                  {.heading = "Ini", .field = "MESINI", .picture = "@z 99"},
                  {.heading = "Fim", .field = "MESFIM", .picture = "@z 99"},
                  {.heading = "CPF Dep.", .field = "CPFDEPEN", .picture = "@R 999.999.999-99"},
                  {.heading = u8"Descrição"_cp, .field = "DESCRI", .picture = "@S20"},
                  {.heading = "Lancado", .field = "LANCADO", .picture = "L", .read_only = true}},
      .can_append = false,
      .insert = InsertRule::kNone,
  };
  return d;
}

const BrowseDesc& account_plan() {
  // Browse 62 edits the account plan itself. The S/N and flag columns are the "S" values that
  // find_account reads.
  static const BrowseDesc d{
      .number = 62,
      .table = kAccountPlan,
      .columns = {{.heading = "Conta", .field = "CDCONTA", .picture = "@r 9.999"},
                  {.heading = u8"Descrição"_cp, .field = "DESCONTA", .picture = "@S34"},
                  {.heading = "S/N", .field = "CDSTATUS", .picture = "!"},
                  {.heading = "Pag", .field = "PAGINA", .picture = "@z 99"},
                  {.heading = "Lin", .field = "LINHA", .picture = "@z 99"},
                  {.heading = "CPF", .field = "TEMCPF", .picture = "!"},
                  {.heading = "CGC", .field = "TEMCGC", .picture = "!"},
                  {.heading = "Meses", .field = "LIVROCX", .picture = "!"},
                  {.heading = "Fonte", .field = "TEMDESCR", .picture = "!"},
                  {.heading = "Outros", .field = "TEMOBSV", .picture = "!"}},
      .insert = InsertRule::kOpenRow,
  };
  return d;
}

}  // namespace

void LANCAMEN(EntryContext& context) {
  EntryScope scope(context);
  const auto& g = shell::G();
  // The item order gives the choice numbers 1 to 5, and OPCOES below holds their initials in the
  // same order.
  const std::vector<std::string> items = {"Lancar", "Transferir", "Visualizar", "Modificar", "Sair"};
  std::string name = trimmed(context.vars().text("NOMECONTR"));
  // When the take fails, the function returns before the guard exists, so nothing is given back.
  if (!take_quick_entries(context.declaration.cpf())) {
    shell::AVISOSN("A tabela de lancamentos nao pode ser aberta agora. Tente novamente.", 8);
    return;
  }
  // The destructor writes the work copy back to the shared table whenever the function returns
  // after a successful take.
  struct GiveBack {
    EntryContext& c;
    ~GiveBack() { give_back_quick_entries(c.declaration.cpf()); }
  } give_back{context};
  while (!context.leaving()) {
    // The menu window is redefined each turn because it is closed before the chosen action runs.
    // Its rows are 4 to 4 + 5 + 1 = 10.
    shell::DEFINEJAN(kMenuWindow, g.COR_TEL1, g.COR_TEL2, g.COR_TEL3, 4, 20, 4 + static_cast<int>(items.size()) + 1,
                     60, 2);
    shell::ABREJAN(kMenuWindow);
    shell::clear_window_inside(kMenuWindow);
    shell::ESCRLCOL(kMenuWindow, 1, 2, " Lancamentos para " + name.substr(0, 30) + " ");
    shell::write_menu_rows(kMenuWindow, 2, 3, items);
    shell::G().POSVER = 1;
    shell::G().OPCOES = "LTVMS";
    const int choice = shell::ESC_OPCAO(kMenuWindow, static_cast<int>(items.size()), 3, 36, 1, true, false);
    shell::FECHAJAN(kMenuWindow);
    switch (choice) {
      case 1: create_entry(context); break;
      case 2: {
        // Posting messages are shown one at a time, followed by the count of entries posted.
        PostingReport report = post_quick_entries(context.declaration);
        for (const auto& message : report.messages) shell::AVISOSN(message, 8);
        shell::AVISOSN(posting_summary(report.posted), 0);
        break;
      }
      case 3: MOSTRA(context, 3, 0, 21, 79, 2, entries_list()); break;
      case 4: MOSTRA(context, 3, 0, 21, 79, 2, account_plan()); break;
      // "Sair" (choice 5) and any other result leave the menu.
      default: return;
    }
  }
}

}  // namespace entry::screens
