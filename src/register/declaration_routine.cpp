#include "register/declaration_routine.h"

#include "declaration/loading.h"
#include "declaration/row_source.h"
#include "entry/consistency_check.h"
#include "entry/run_declaration_menu.h"
#include "entry/screens/quick_entry.h"
#include "tax/calc.h"
#include "tax/income_totals.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "declaration/work_copies.h"
#include "platform/keys.h"
#include "register/folders.h"
#include "register/pending.h"
#include "register/receipt_lookup.h"
#include "register/register_table.h"
#include "register/taxpayer_prompt.h"
#include "register/web_ecac.h"
#include "platform/browser.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "util/codepage.h"
#include "util/date.h"
#include "util/picture.h"
#include "util/text.h"

namespace registry {
namespace {

using shell::G;
namespace keys = platform::keys;

const std::string kBlock = "\xB0";  // "░" in CP850
constexpr int kBlocksInBar = 53;
std::string g_progress_bar;

const decl::Text kNUSUAT{"NUSUAT"};
const decl::Text kNOMECONTR{"NOMECONTR"};
const decl::Number kESTATUS{"ESTATUS"};

DeclarationWindowRun& window_run() {
  static DeclarationWindowRun run;
  return run;
}

// BALANCO: the whole computation over the work copies, the payments' non-deductible parts
// written back into their work copy.
void recompute_all(decl::Declaration& d) {
  decl::WorkCopyRows rows;
  tax::CALC(d, rows, 1);
  tax::FI1_T(d, rows);
  for (int kind : {5, 3, 4, 7}) tax::CALC(d, rows, kind);
}

// The e-CAC site for a request, with the receipt of the year before looked up in the
// register's history when the site asks for it.
void open_ecac_site(EcacRequest& request) {
  std::string cpf = request.cpf;
  request.receipt_before = [cpf] {
    ReceiptLookup found;
    return BUSCAREC(cpf, 2, 1, &found) ? found.numbers.reciboate : std::string();
  };
  if (WEB_ECAC(request, platform::desktop_browser())) shell::MENS(1, " ");
  shell::FECHAJAN(5);
}

// The tax authority's site from the identification of the open declaration (its access
// data, birth date and receipts as the screens hold them).
void open_ecac_site_of(const decl::Declaration& d) {
  EcacRequest request;
  request.cpf = d.cpf();
  request.access = {d.vars.text("CODACESSO"), d.vars.text("SENACESSO"), util::STOD(d.vars.date("VALIDSENA"))};
  request.birth_date = util::STOD(d.vars.date("NASCIMENTO"));
  request.receipt_current = d.vars.text("RECIBOATU");
  request.receipt_previous = d.vars.text("RECIBOANT");
  request.command = 11;
  open_ecac_site(request);
}

// BUSCAREC for the open declaration: the receipts and the delivery date it lacks.
void fill_receipts(decl::Declaration& d) {
  ReceiptLookup found;
  if (!BUSCAREC(d.cpf(), 1, 1, &found)) return;
  auto fill = [&](const char* name, const std::string& value) {
    if (util::trim(d.vars.text(name)).empty() && !util::trim(value).empty()) d.vars.set_text(name, value);
  };
  fill("RECIBOATU", found.numbers.reciboatu);
  fill("RECIBOANT", found.numbers.reciboant);
  fill("NRORECIBO", found.numbers.nrorecibo);
  if (d.vars.date("DENTREGA").empty() && found.rec_read && !found.rec.delivered.empty())
    d.vars.set_date("DENTREGA", util::DTOS(found.rec.delivered));
}

// The open declaration's window runs the declaration menu and its screens until the user
// leaves; every screen's recomputation goes to the tax computation over the work copies.
void run_declaration_menu(decl::Declaration& d, const decl::SessionContext& c) {
  entry::EntryContext context(d);
  context.save = [&](int mode) { decl::SALVATUDO(d, c, mode); };
  context.leave = [&] { SAI_DA_DEC(d, 111); };
  context.leave_declaration = [&](int code) { SAI_DA_DEC(d, code); };
  context.recompute = [&](int kind) {
    decl::WorkCopyRows rows;
    if (kind >= 1 && kind <= 7) tax::CALC(d, rows, kind);
    else if (kind == 0) recompute_all(d);
  };
  context.tax_portal = [&] { open_ecac_site_of(d); };
  context.find_receipts = [&] { fill_receipts(d); };
  entry::run_declaration_menu(context);
}

std::string trimmed(const std::string& s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// The question about a declaration that another terminal has (or had) open.
bool accept_claim_elsewhere(const std::string& terminal) {
  return shell::AVISOSN({u8"A declaração desse contribuinte está ou ficou aberta no terminal "_cp + terminal,
                         u8"Caso tenha outra pessoa utilizando os dados daquele que salvar por último que"_cp,
                         u8"prevalecera. Isso pode alterar o feito naquele terminal. Continua?"_cp},
                        2) == "S";
}

// The claim of an existing taxpayer: recovery on this terminal, or the question about
// another one; false when the user does not go on.
bool check_claim(decl::Declaration& d, const std::string& claim) {
  const std::string cpf = d.cpf();
  if (trimmed(claim).empty()) return true;
  if (claim == G().NUSU) {
    if (d.session.LRECUPERA) {
      // F4 asked for it already.
    } else if (decl::recovery_possible(cpf) &&
               shell::AVISOSN({u8"A declaração desse contribuinte não terminou corretamente."_cp,
                               u8"Deseja recuperar as últimas informações trabalhadas?"_cp},
                              2) == "S") {
      d.session.LRECUPERA = true;
    }
    return true;
  }
  return accept_claim_elsewhere(claim);
}

// The taxpayer's register entry's claim, read from the register standing on it.
std::string claim_of_current_entry() {
  store::Table* reg = open_register();
  if (reg == nullptr || reg->eof()) return "";
  return reg->get_text("NUSUAT");
}

bool needs_loading(int command) { return command == 11 || command == 12 || command == 13 || command == 61; }

// The whole open declaration: its window, the menu or keys, and how it is left.
void open_declaration(decl::Declaration& d, const decl::SessionContext& c) {
  auto& g = G();
  d.session.NPOSMENU = d.session.PVEZ ? 6 : 1;
  d.nav.OPCIR_1 = 11;
  d.session.CIGNORE = "N";
  close_prompt_frame();
  std::string title = g.LOCARQ + " CPF:" + util::TRANSFORM(d.cpf(), "@R 999.999.999-99") + " - " +
                      trimmed(d.vars[kNOMECONTR]);
  shell::LDLGSHOW(0, 0, 24, 79, title);
  g.LESTOUNADECL = true;
  d.session.LESTOUNADECL = true;
  d.session.LSAI = false;
  shell::ENCHETELA(' ', g.COR_ENCH_C);
  // The main record as the work copy holds it (the CPF stays the taxpayer's).
  store::Table& main_copy = store::area(21);
  main_copy.set_order(0);
  main_copy.go_top();
  if (!main_copy.eof()) decl::load_fields(d, main_copy);
  main_copy.set_order(1);
  if (d.vars.text("TEMRURAL") != "S") d.vars.set_number("I13_07", 0);
  d.nav.OPCIR_1 = 11;
  (window_run() ? window_run() : run_declaration_menu)(d, c);
  shell::LDLGCLOSE();
  g.LESTOUNADECL = false;
  d.session.LESTOUNADECL = false;
}

// Command 12: the taxpayer's quick entries by account code over the loaded declaration,
// saved afterwards so that what was posted reaches the tables.
void quick_entries(decl::Declaration& d, const decl::SessionContext& c) {
  store::Table& main_copy = store::area(21);
  main_copy.set_order(0);
  main_copy.go_top();
  if (!main_copy.eof()) decl::load_fields(d, main_copy);
  main_copy.set_order(1);
  entry::EntryContext context(d);
  context.save = [&](int mode) { decl::SALVATUDO(d, c, mode); };
  entry::screens::LANCAMEN(context);
  decl::SALVATUDO(d, c, 1);
}

// Leaving without saving releases the claim; otherwise the declaration is saved.
void close_declaration(decl::Declaration& d, const decl::SessionContext& c) {
  if (d.session.CIGNORE == "I") {
    decl::set_claim(d.cpf(), "");
    store::FECHA_PROV();
  } else {
    MOSTRADOR(0);
    decl::SALVATUDO(d, c, 1);
    shell::FECHAJAN(10);
  }
  d.session.LSAI = false;
}

// The end of the routine: the taxpayer's release time in the register.
void release_taxpayer(decl::Declaration& d, const decl::SessionContext& c) {
  G().LESTOUNADECL = false;
  if (G().NUSU.empty() || d.cpf().find_first_not_of(' ') == std::string::npos) return;
  if (!decl::open_shared_table(decl::kRegisterTable, false)) return;
  store::Table& reg = store::area(decl::kSharedTableSlot);
  reg.set_order(1);
  if (reg.seek(decl::cpf_key(d.cpf()))) {
    store::select(decl::kSharedTableSlot);
    if (store::REC_LOCK(5)) {
      reg.put_date("DATAFIM", c.today_dtos());
      reg.put_text("HORAFIM", c.now_hms());
      reg.put_number("ORDEM", 0);
      reg.commit();
      reg.unlock_record(reg.recno());
    }
  }
  decl::close_shared_table();
}

util::Date date_of(const std::string& dtos) {
  if (dtos.size() != 8 || dtos.find_first_not_of("0123456789") != std::string::npos) return util::Date();
  return util::Date::from_ymd(std::stoi(dtos.substr(0, 4)), std::stoi(dtos.substr(4, 2)), std::stoi(dtos.substr(6, 2)));
}

// Command 9: the tax authority's site for the chosen taxpayer, with the access data of
// the register entry.
void open_ecac_site(const decl::Declaration& d) {
  store::Table* reg = open_register();
  if (reg == nullptr || reg->eof()) return;
  EcacRequest request;
  request.cpf = d.cpf();
  request.access = {reg->get_text("CODACESSO"), reg->get_text("SENACESSO"), date_of(reg->get_date("VALIDSENA"))};
  request.birth_date = date_of(reg->get_date("NASCIMENTO"));
  request.receipt_current = reg->get_text("RECIBOATU");
  request.receipt_previous = reg->get_text("RECIBOANT");
  open_ecac_site(request);
}

}  // namespace

void set_declaration_window_run(DeclarationWindowRun run) { window_run() = std::move(run); }

void MOSTRADOR(int blocks, int where) {
  if (blocks == 0) g_progress_bar.clear();
  for (int i = 0; i < blocks && static_cast<int>(g_progress_bar.size()) < kBlocksInBar; ++i)
    g_progress_bar += kBlock;
  if (where == 1) shell::AVISO(g_progress_bar, 20, 19, G().COR_1_CLI);
  else shell::ESCRLCOL(10, 2, 1, g_progress_bar);
}

decl::SessionContext session_context(int command) {
  decl::SessionContext c;
  c.terminal = G().NUSU;
  c.user = G().NOMEAG;
  c.command = command;
  c.transfer_after_finishing = G().OPTTRAN == 1;
  c.progress = [](int blocks) { MOSTRADOR(blocks); };
  // BALANCO after loading and before saving: the whole annual computation.
  c.recompute = recompute_all;
  return c;
}

void SAI_DA_DEC(decl::Declaration& d, int code) {
  auto& g = G();
  auto leave = [&](bool save) {
    d.session.CIGNORE = save ? "N" : "I";
    d.session.LSAI = true;
  };
  bool protected_status = g.STATRAVA != 0 && d.vars[kESTATUS] == g.STATRAVA;
  if (protected_status) {
    if (shell::AVISOSN({u8"Declaração com Status de proteção contra alteração."_cp,
                        u8"Configurado para não salvar qualquer modificação!"_cp,
                        u8"Desejando salvar alterações mude o Status na tela F11"_cp,
                        u8"O programa pode alterar agora esse Status?"_cp},
                       2) == "S") {
      d.vars.set(kESTATUS, 2);
      return;
    }
    leave(false);
  } else if (code == 17) {
    std::string answer = shell::AVISOSN({u8"Termina a Declaração?"_cp, u8"Sim....... Salva tudo e sai.       "_cp,
                                         u8"Não....... Volte para a declaração."_cp,
                                         u8"Cancelar.. Sai sem salvar as alterações."_cp},
                                        3);
    if (answer == "S") leave(true);
    else if (answer == "I") {
      if (shell::AVISOSN(u8"Confirme a sair sem salvar!"_cp, 2) == "S") leave(false);
      else d.session.CIGNORE = "N";
    }
  } else if (code == 112) {
    if (shell::AVISOSN(u8"Sai da declação sem Salvar as alterações?"_cp, 2) == "S") leave(false);
  } else {
    leave(true);
  }
  // The current screen ends at once.
  shell::console().clear_typeahead();
  shell::console().push_key(keys::kEsc);
  d.nav.TECLAMUDA = true;
  d.nav.ULTTECLA = keys::kEsc;
}

bool GET_CODIGO(decl::Declaration& d, const decl::SessionContext& c) {
  const int command = c.command;
  MOSTR_PAG(2);
  TaxpayerChoice choice = read_taxpayer(command);
  if (!choice.chosen) return false;
  bool recover = choice.recover || recovery_requested();
  clear_recovery();
  d.vars.set_text("CPF", choice.cpf);
  d.vars.set_text("NOMECONTR", choice.name);
  store::Table* reg = open_register();
  if (reg == nullptr) return false;
  reg->set_order(kOrderCpf);
  std::string cpf = choice.cpf;
  // F4 (DIRETO) takes up the work copies this terminal left, when they hold this taxpayer.
  d.session.LRECUPERA = recover && decl::recovery_possible(cpf);
  if (reg->seek(decl::cpf_key(cpf)) || recover) {
    if ((command == 11 || command == 13) && !check_claim(d, reg->eof() ? "" : reg->get_text("NUSUAT")))
      return false;
    if (needs_loading(command) && !decl::INIC_VAR(d, c, 1)) return false;
    return true;
  }
  if (command != 11) {
    if (command != 12 && command != 13 && command != 16 && command != 51 && command != 61) return true;
    if (!BUSCA_OUTRO(cpf, kOrderCpf, 1)) {
      shell::AVISOSN({u8"O contribuinte não foi localizado em nenhum das pastas "_cp,
                      "indicadas. Confira o CPF e/ou a lista das pastas   "},
                     8);
      return false;
    }
    MOSTR_PAG(2);
    if (needs_loading(command) && !decl::INIC_VAR(d, c, 1)) return false;
    return true;
  }
  if (!BUSCA_OUTRO(cpf, kOrderCpf, 1)) {
    if (shell::AVISOSN({u8" Esse Contribuinte não está cadastrado  "_cp, "em nenhuma das Pastas indicadas. Inclui?"},
                       2) != "S")
      return false;
    d.session.PVEZ = true;
    d.session.new_taxpayer = true;
    return decl::INIC_VAR(d, c, 0);
  }
  MOSTR_PAG(2);
  if (!check_claim(d, claim_of_current_entry())) return false;
  return decl::INIC_VAR(d, c, 1);
}

bool DECLARA(int command) {
  auto& g = G();
  decl::SessionContext c = session_context(command);
  decl::Declaration d;
  decl::give_start_values(d, {c.today_dtos(), c.now_hms(), g.ULT_CPF});
  d.vars.set_text("NOMEAG", g.NOMEAG);
  // The calculator window opens at row 5, column 10 of an open declaration and stays where
  // the user moves it.
  g.LCAL = 5;
  g.CCAL = 10;
  store::FECHA_PROV();
  if (command == 11) lookup_missing_receipts();
  bool chosen_once = false;
  for (;;) {
    MUDADIR(g.LOCARQ);
    d.vars.set_number("TEM_USO", 0);
    d.session.LRECUPERA = false;
    d.session.PVEZ = false;
    d.session.new_taxpayer = false;
    bool chosen;
    {
      PromptKeys prompt_keys(command);
      chosen = GET_CODIGO(d, c);
    }
    if (!chosen) break;
    chosen_once = true;
    g.ULT_CPF = d.cpf();
    if (command == 9) {
      close_prompt_frame();
      open_ecac_site(d);
      break;
    }
    if (command == 12) {
      close_prompt_frame();
      quick_entries(d, c);
      break;
    }
    if (command == 13) {
      // The checking of the chosen declaration: its warnings go to the stored notes and,
      // when there are any, they are listed at once.
      close_prompt_frame();
      if (entry::CONFERE(d, 1, c.today_dtos()).total() > 0) {
        store::Table* reg = open_register();
        if (reg != nullptr) {
          reg->set_order(kOrderCpf);
          if (reg->seek(decl::cpf_key(d.cpf()))) MOS_PEND();
        }
      }
      break;
    }
    if (command != 11) break;
    open_declaration(d, c);
    close_declaration(d, c);
    if (g.OPCFIM == 1) break;
    draw_prompt_frame();
    MOSTR_PAG(2);
  }
  release_taxpayer(d, c);
  return chosen_once;
}

bool ENTRADA(const std::string& title, int mode) {
  (void)title;
  draw_prompt_frame();
  bool result = mode == 1 ? DECLARA(G().OPCAO_1) : false;
  close_prompt_frame();
  return result;
}

}  // namespace registry
