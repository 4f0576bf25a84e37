// The dispatcher of the declaration menu and the texts and tools its items show.
#include "entry/declaration_menu.h"

#include <chrono>
#include <exception>

#include "entry/screen_cycle.h"
#include "platform/keys.h"
#include "shell/screen/context.h"
#include "shell/screen/globals.h"
#include "shell/screen/messages.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/unavailable.h"
#include "shell/screen/window_layer.h"
#include "store/catalog.h"
#include "store/table.h"
#include "util/codepage.h"

namespace entry {
namespace {

namespace k = platform::keys;

// Names of the declaration variables that the menu items read or set.
const decl::Text kTEMRURAL{"TEMRURAL"};
const decl::Text kAGRIX_EXTER{"AGRIX_EXTER"};
const decl::Number kTIPO_LANCA{"TIPO_LANCA"};
const decl::Text kCATVATUAL{"CATVATUAL"};
const decl::Text kDECFINAL{"DECFINAL"};
const decl::Text kDECSAIDA{"DECSAIDA"};
const decl::Text kUSAPADRAO{"USAPADRAO"};
const decl::Text kCPFCONJU{"CPFCONJU"};
const decl::Text kI9_4{"I9_4"};
const decl::Text kI9_5{"I9_5"};
const decl::Text kI1_11{"I1_11"};
const decl::Number kTIPO_BEM{"TIPO_BEM"};
const decl::Text kBEMBRASIL{"BEMBRASIL"};
const decl::Text kDAY_TRADE{"DAY_TRADE"};
const decl::Logical kJA_CALC{"JA_CALC"};
// The five totals that clear_spouse_income sets to zero.
const decl::Number kSpouseTotals[] = {decl::Number{"I13_1C"}, decl::Number{"I13_2C"}, decl::Number{"I13_3C"},
                                      decl::Number{"I13_4C"}, decl::Number{"I13_5C"}};

constexpr int kDependantsSlot = 23;  // work copy of table 03
constexpr int kCompanyIncomeSlot = 22;  // work copy of table 02

std::string no_dependants() { return u8"Sem dependentes para usar essa opção"_cp; }

// Converts the global DDIAENTRA into a util::Date. When it is not a valid date the result is
// empty, and direct_donation then skips the deadline test.
util::Date filing_deadline() {
  const auto& d = shell::G().DDIAENTRA;
  if (!d.ok()) return {};
  return util::Date::from_ymd(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                              static_cast<int>(static_cast<unsigned>(d.day())));
}

void clear_spouse_income(decl::Variables& vars) {
  // Both income flags become "N", and each total in kSpouseTotals becomes zero.
  vars.set(kI9_4, "N");
  vars.set(kI9_5, "N");
  for (const auto& total : kSpouseTotals) vars.set(total, util::Decimal{});
}

}  // namespace

// ---------------------------------------------------------------- dependants

int count_dependants_in_work_copy() {
  // Counts undeleted rows whose CODIDEPEN is below 98, giving 0 for an absent or closed slot. The
  // loop leaves the record pointer on the last record.
  store::Table* t = store::slot(kDependantsSlot);
  if (t == nullptr || !t->is_open()) return 0;
  int count = 0;
  for (std::uint32_t r = 1; r <= t->record_count(); ++r) {
    t->go_to(r);
    if (t->deleted()) continue;
    if (t->get_units("CODIDEPEN") < 98) ++count;
  }
  return count;
}

std::optional<std::string> spouse_cpf_in_work_copy() {
  store::Table* t = store::slot(kDependantsSlot);
  if (t == nullptr || !t->is_open()) return std::nullopt;
  for (std::uint32_t r = 1; r <= t->record_count(); ++r) {
    t->go_to(r);
    // Returns the CPF of the first undeleted row with code 11, or nullopt when there is none or
    // the table is closed.
    if (!t->deleted() && t->get_units("CODIDEPEN") == 11) return t->get_text("CPFDEPEN");
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- the dispatcher

DeclarationMenu::DeclarationMenu(EntryContext& c) : context(c) {
  // The default services read the work copy and the real clock. The dispatcher reaches them only
  // through services, so they can be replaced.
  services.count_dependants = count_dependants_in_work_copy;
  services.spouse_dependant_cpf = spouse_cpf_in_work_copy;
  services.today = [] { return util::Date::today(); };
  services.screens = &entry_screens();
  // run_screens captures this, so the menu must outlive every call to it.
  services.run_screens = [this] { GIRO(context, *services.screens); };
}

MenuFacts DeclarationMenu::facts() {
  auto& vars = context.vars();
  // Each call refreshes QTD_DEP in the context as a side effect.
  context.menu.QTD_DEP = services.count_dependants ? services.count_dependants() : 0;
  MenuFacts f;
  f.dependants = context.menu.QTD_DEP;
  f.rural = vars[kTEMRURAL] == "S";
  f.rural_abroad = vars[kAGRIX_EXTER] == "S";
  // LCDPR counts as on only when TIPO_LANCA equals 2.
  f.lcdpr = vars[kTIPO_LANCA] == util::Decimal(2);
  return f;
}

// Two-digit codes reopen the menu at their tens digit (53 gives 5); every other code gives 0.
int menu_reopen_position(int code) { return code >= 10 && code <= 99 ? code / 10 : 0; }

void DeclarationMenu::MENUOPC(int code, const std::string& argument) {
  context.nav().OPCIR_1 = code;
  MENUCOMUM(code, argument);
}

void DeclarationMenu::MENU2SELECT(int code) {
  // 821/822 and 861/862 become 82 and 86 with argument S or N, which those items store in
  // BEMBRASIL. Any other code goes on with an empty argument.
  switch (code) {
    case 821: MENUCOMUM(82, "S"); break;
    case 822: MENUCOMUM(82, "N"); break;
    case 861: MENUCOMUM(86, "S"); break;
    case 862: MENUCOMUM(86, "N"); break;
    default: MENUCOMUM(code, ""); break;
  }
}

void DeclarationMenu::open_screen(int screen) {
  auto& nav = context.nav();
  // TELA and the global NT are set before the lookup, so even an unavailable screen is recorded as
  // requested.
  nav.TELA = screen;
  shell::G().NT = screen;
  if (services.screens == nullptr || services.screens->find(screen) == nullptr) {
    shell::show_not_available();
    return;
  }
  // Picked while a screen runs: the running cycle moves there, as a screen key would.
  if (current_entry() == &context) {
    // TECLAMUDA marks the change, and end_current_read(false) ends the active read.
    nav.TECLAMUDA = true;
    shell::end_current_read(false);
    return;
  }
  // With no screen running, the screen cycle runs here until it ends, and text window 3 is closed
  // afterwards.
  if (services.run_screens) services.run_screens();
  shell::FECHAJAN(3);
}

void DeclarationMenu::MENUCOMUM(int code, const std::string& argument) {
  // Nothing is dispatched once the context is leaving, and dispatched_ counts only the calls that
  // get past this test.
  if (context.leaving()) return;
  ++dispatched_;
  auto& vars = context.vars();
  auto& nav = context.nav();
  const MenuFacts f = facts();
  nav.OPCIR_1 = code;
  nav.TECLAMUDA = true;
  // NPOSMENU is set even for codes refused below, so the menu reopens at the item's group.
  context.session().NPOSMENU = menu_reopen_position(code);

  // Only 101..107 are refused here without the rural flag; 108, 109 and 201..206 reach rural()
  // with no such test.
  if (code >= 101 && code <= 107 && !f.rural) {
    shell::AVISOSN(u8"Esse contribuinte não esta selecionado que tenha necessidade da Atividade Rural. Se for o "
                   u8"caso vá na tela de identificação e marque essa condição."_cp,
                   8);
    return;
  }
  const bool dependants = f.dependants > 0;
  // needs_dependants warns and returns false when the work copy has no dependants.
  auto needs_dependants = [&] {
    if (dependants) return true;
    shell::AVISOSN(no_dependants(), 0);
    return false;
  };

  switch (code) {
    case 11:
    case 12:
    case 13:
    case 14:
      if (code >= 13 && !needs_dependants()) return;
      // 11 and 13 set I1_1 to J, 12 and 14 set it to A. I1_11 is S only for 11 and 12.
      context.menu.I1_1 = code == 11 || code == 13 ? "J" : "A";
      vars.set(kI1_11, code <= 12 ? "S" : "N");
      open_screen(1);
      return;
    case 17:
    case 111:
    case 112:
      // 17, 111 and 112 pass the code to leave_declaration when one is installed.
      if (context.leave_declaration) context.leave_declaration(code);
      else shell::show_not_available();
      // The screen running now ends too.
      shell::console().push_key(k::kEsc);
      // ULTTECLA is set to Esc along with the pushed key, so the ending key seen afterwards
      // matches.
      nav.ULTTECLA = k::kEsc;
      return;
    case 21: open_screen(2); return;
    case 22:
      if (needs_dependants()) open_screen(2);
      return;
    case 31:
    case 32: open_screen(3); return;
    case 41:
    case 42:
    case 43: open_screen(4); return;
    case 44:
    case 46: direct_donation(code); return;
    case 45:
      if (vars[kDECFINAL] != "S") {
        shell::AVISOSN(u8"Herdeiros só em declaração final de espólio"_cp, 0);
        return;
      }
      open_screen(4);
      return;
    case 51: open_screen(5); return;
    case 52:
    case 53:
      // Exactly one of the two flags is true, chosen by the code; 54 and 55 do the same for screen
      // 22.
      context.menu.ZOOM_BEM2 = code == 52;
      context.menu.ZOOM_DIV2 = code == 53;
      open_screen(23);
      return;
    case 54:
    case 55:
      context.menu.ZOOM_BEM = code == 54;
      context.menu.ZOOM_DIV = code == 55;
      open_screen(22);
      return;
    case 56:
    case 57:
    case 58: spouse_estate_departure(code); return;
    case 61: open_screen(6); return;
    case 62:
      // The check runs, when installed, before screen 11 opens, so that screen sees the warnings
      // it wrote.
      if (services.consistency_check) services.consistency_check();
      open_screen(11);
      return;
    case 63:
      if (!services.personal_notes) {
        shell::show_not_available();
        return;
      }
      services.personal_notes();
      // The background is refilled after the notes, in COR_ENCH_C.
      shell::ENCHETELA(' ', shell::G().COR_ENCH_C);
      return;
    case 71: open_screen(7); return;
    case 72: open_screen(10); return;
    case 81:
    case 82:
    case 83:
    case 84:
      // TIPO_BEM: 81→1, 82→2, 83→3, 84→5. Only 82 stores the argument.
      vars.set(kTIPO_BEM, util::Decimal(code == 84 ? 5 : code - 80));
      if (code == 82) vars.set(kBEMBRASIL, argument);
      open_screen(8);
      return;
    case 85:
    case 86:
    case 87:
    case 88:
      if (!needs_dependants()) return;
      // Same mapping shifted by four: 85→1, 86→2, 87→3, 88→5. All four need dependants first.
      vars.set(kTIPO_BEM, util::Decimal(code == 88 ? 5 : code - 84));
      if (code == 86) vars.set(kBEMBRASIL, argument);
      open_screen(8);
      return;
    case 91:
    case 92:
    case 93:
    case 94:
    case 95:
    case 96:
      if (code >= 94 && !needs_dependants()) return;
      // DAY_TRADE is "1".."3" for 91..93 and again "1".."3" for 94..96, which need dependants.
      // TIPO_BEM is 4 for all six.
      vars.set(kDAY_TRADE, std::to_string(code >= 94 ? code - 93 : code - 90));
      vars.set(kTIPO_BEM, util::Decimal(4));
      open_screen(9);
      return;
    case 120:
      if (context.system_calculator) context.system_calculator();
      else shell::show_not_available();
      return;
    case 121: shell::AVISOSN(general_guidance(), 0); return;
    case 122: shell::AVISOSN(special_keys_guidance(), 0); return;
    case 123: shell::AVISOSN(about_lines(), 0, {}, about_title()); return;
    default:
      // Rural and LCDPR items (101..109, 201..206) go to rural().
      if ((code >= 101 && code <= 109) || (code >= 201 && code <= 206)) rural(code);
      return;  // any other code does nothing
  }
}

void DeclarationMenu::direct_donation(int code) {
  auto& vars = context.vars();
  // 44 uses fund 1 and any other code fund 2. The fund also picks 39 or 49 in the deadline
  // message.
  const int fund = code == 44 ? 1 : 2;
  const std::string title = u8"Doação Direta"_cp;
  const std::string model = vars[kUSAPADRAO];
  // The model comes first: the value available is computed only for the full model.
  if (model == "S") {
    shell::AVISOSN(u8"Para fazer doação direta só na Declaração Completa."_cp, 0, {}, title);
    return;
  }
  // An empty or single-space USAPADRAO means the model has not been chosen.
  if (model.empty() || model == " ") {
    shell::AVISOSN(u8"Defina o tipo de declaração na tela F7"_cp, 0, {}, title);
    return;
  }
  if (!services.donation_limit) {
    shell::show_not_available();
    return;
  }
  // The limit is kept in VALLIMDOA for the donation screen; zero or less refuses the item.
  context.menu.VALLIMDOA = services.donation_limit(fund);
  if (context.menu.VALLIMDOA <= util::Decimal{}) {
    shell::AVISOSN(u8"Não há valor disponível para a doação direta na declaração"_cp, 0, {}, title);
    return;
  }
  const util::Date deadline = filing_deadline();
  const util::Date today = services.today ? services.today() : util::Date::today();
  // Only a valid deadline can refuse. On the deadline day itself the donation is still allowed.
  if (!deadline.empty() && today > deadline) {
    shell::AVISOSN({u8"A doação direta só é permitida até "_cp + util::DTOC(deadline),
                    u8"Caso já tenha entregue a declaração com doações diretas"_cp,
                    u8"e não foi pago o Darf no prazo deve-se retificar a declaração"_cp,
                    u8"retirando a doação nos pagamentos efetuados. Código "_cp + (fund == 1 ? "39" : "49")},
                   0, {}, title);
    return;
  }
  open_screen(4);
}

void DeclarationMenu::spouse_estate_departure(int code) {
  auto& vars = context.vars();
  // Code 56 first looks for a dependant with code 11. When one exists, its CPF is compared with
  // CPFCONJU, the joint notice is shown and the spouse income cleared, and screen 5 is not opened.
  if (code == 56) {
    std::optional<std::string> spouse = services.spouse_dependant_cpf ? services.spouse_dependant_cpf() : std::nullopt;
    if (spouse) {
      if (*spouse != vars[kCPFCONJU])
        shell::AVISOSN({u8"Atenção! O cpf do conjuge nos dependentes está diferente"_cp,
                        u8"daquele marcado no CPF do conjuge na tela F6."_cp,
                        u8"Confira o que está errado: Código ou CPF"_cp},
                       0);
      shell::AVISOSN({u8"Essa declaração é uma declaração em conjunto!"_cp,
                      u8"Os valores dos rendimentos devem ser lançados"_cp,
                      "nos campos reservados para os dependentes"},
                     0);
      clear_spouse_income(vars);
      return;
    }
    // Without that dependant, a final estate declaration clears spouse income only when I9_4 or
    // I9_5 is set, and screen 5 is not opened either.
    if (vars[kDECFINAL] == "S") {
      if (vars[kI9_4] == "S" || vars[kI9_5] == "S") {
        shell::AVISOSN({u8"Essa declaração está marcada como uma  "_cp, u8"Declaração final de espólio e não pode"_cp,
                        "ter mais os rendimentos do conjuge"},
                       0);
        clear_spouse_income(vars);
      }
      return;
    }
  }
  // 57 is refused on a departure declaration and 58 on a final estate one; otherwise the code ends
  // on screen 5.
  if (code == 57 && vars[kDECSAIDA] == "S") {
    shell::AVISOSN({u8"Essa declaração está marcada como uma  "_cp, u8"Declaração de saída definitiva do país "_cp,
                    u8" e não pode, portanto, ser uma de Espólio"_cp},
                   0);
    return;
  }
  if (code == 58 && vars[kDECFINAL] == "S") {
    shell::AVISOSN({u8"Essa declaração está marcada como uma  "_cp, u8"Declaração final de espólio "_cp,
                    u8" e não pode, portanto, ser uma de Saída definitiva"_cp},
                   0);
    return;
  }
  open_screen(5);
}

void DeclarationMenu::rural(int code) {
  auto& vars = context.vars();
  // 107..109 need TIPO_LANCA 2, then set CATVATUAL and run the matching service. A missing service
  // falls through to the unavailable notice.
  if (code >= 107 && code <= 109) {
    if (vars[kTIPO_LANCA] != util::Decimal(2)) {
      const bool file = code == 109;
      shell::AVISOSN({file ? u8"Esse arquivo só é gerado para quem usa o"_cp : u8"Esse cadastro só é necessário para o"_cp,
                      "Livro Caixa Digital do Produtor Rural (LCDPR)"},
                     0);
      return;
    }
    vars.set(kCATVATUAL, "S");
    if (code == 107 && services.lcdpr_banks) services.lcdpr_banks();
    else if (code == 108 && services.lcdpr_accountant) services.lcdpr_accountant();
    else if (code == 109 && services.lcdpr_file) {
      // A false result means the file was not written.
      if (!services.lcdpr_file()) shell::AVISOSN(u8"Arquivo não foi criado devido a pendências."_cp, 8);
    } else {
      shell::show_not_available();
    }
    return;
  }
  if (!services.switch_rural_activity) {
    shell::show_not_available();
    return;
  }
  // Codes 2xx switch the rural activity with abroad true, 1xx with false.
  const bool abroad = code >= 200;
  services.switch_rural_activity(abroad);
  // Of these codes only 102 sets CATVATUAL.
  if (code == 102) vars.set(kCATVATUAL, "S");
  const int screen = 11 + code % 100;  // 1 → 12, 2 → 13, … 6 → 17
  open_screen(screen);
}

// ---------------------------------------------------------------- texts and tools

void MOS_IND() {
  // Redefines and opens text window 1 with the three screen colours, then writes the legend of
  // screen numbers into it.
  shell::REDEFJAN(1, shell::G().COR_TEL1, shell::G().COR_TEL2, shell::G().COR_TEL3, 0, 0, 0, 79, 0);
  shell::ABREJAN(1);
  shell::ESCRLCOL(1, 1, 1, "1=PJ 2=PF 3=Ise 4=Pgto 5=Bem 6=Iden 7=Cal 8=GCap 9=RVar 10=Balan 11=notas 12=Agrix");
}

std::vector<std::string> general_guidance() {
  return {u8"Alt   No menu inicial (fora da declaração) marca ou desmarca a letra sublinhada no menu."_cp,
          u8"Quando marcada basta digitar a letra marcada (em maiúscula) para ir no item selecionado."_cp,
          u8"Teclas de movimentação rápida nas telas tipo 'browse'"_cp,
          u8"Home - Vai para a primeira coluna que aparece na tela."_cp,
          u8"End  - Vai para a última coluna que aparece na tela."_cp,
          "Ctrl - Home Vai para a primeira coluna do browse",
          u8"Ctrl End  - Vai para a última coluna do browse"_cp,
          u8"Page Down - Vai última linha que aparece na tela."_cp,
          "Page Up   - Vai para a primeira linha que aparece na tela.",
          u8"Ctrl Page Down - Vai última linha do Browse"_cp,
          "Ctrl Page Up   - Vai para a primeira linha do Browse",
          u8"Dentro de uma linha de edição"_cp,
          "Ctrl Y Apaga a linha a partir do cursor.",
          "End  Fim da linha",
          u8"Home  Começo da linha"_cp,
          u8"Ctrl setas direita ou esquerda - pula palavras conforme a direção da seta."_cp};
}

std::vector<std::string> special_keys_guidance() {
  // The lines are kept as UTF-8 literals and converted to code page 850 one by one in the loop
  // below.
  const char8_t* lines[] = {
      u8"Alt + Marca com S todas pessoas em uma tela de seleção aberta.",
      u8"Alt + Na tela F1 mostra todos os campos da linha selecionada.",
      u8"Alt - Marca com N todas pessoas em uma tela de seleção aberta.",
      u8"Alt A (Altera) Muda a o preenchimento usada na Física ou no Agrix ",
      u8"Alt B (Busca) valores dos sinais de riqueza no balanço.",
      u8"      Na tela F1- busca os bancos se na fonte pag. ou no CNPJ",
      u8"Alt C (Copia) Transfere o texto copiado pelo o ALT M para o campo",
      u8"Alt E (Elimina) Elimina n linhas na declaração de bens e ônus",
      u8"Alt H (Hora) Liga/Desliga Relógio (Desliga após tempo sem uso)",
      u8"Alt J (Junta) Nos BENS cols dado salvo pelo Alt M no fim de uma linha",
      u8"Alt L (Linha) Inclui N linhas na declaração de bens e ônus",
      u8"Alt K Abre a calculadora do Windows",
      u8"Alt M (Move) Transfere linha ou um campo para a memória",
      u8"Alt N Alterna a opção de transferir o C.Leão pago ou devido ",
      u8"Alt O No L.Caixa da PF ou Agrix organiza pela coluna que estiver.",
      u8"      No Cod de Bens,Dividas (PF ou Agrix) ordena os códigos",
      u8"Alt P No local do programa da receita traz o endereço padrão",
      u8"Alt R (Reorganizar) A numeração dos itens nos bens/dívida (IR/Agrix).",
      u8"Alt Q Mostra detalhes do imóvel na declaração de bens.",
      u8"Alt S Calculadora - Ctrl Enter-Transfere o resultado para o campo.",
      u8"Alt T (Termina) Termina uma declaração ou sai do programa.",
      u8"Alt I (Iniciar) Abre a tela de seleção do contribuinte na declaração.",
      u8"Alt U (US$) Transforma R$ <-> US$. Serve também como uma somadora.",
      u8"    Nos pagamentos de pensão(30 a 34) manda p/ F2 os valores mensais.",
      u8"Alt V Traz da área de transferência do Windows para o campo.",
      u8"Alt X ou Alt Z(Zoom) Amplia declaração de bens ou ônus ",
      u8"Alt W Grava a declaração e permanece na declaração",
      u8"Alt F1 Tela auxiliar da F1 Guarda a lista das fontes pagadoras e CNPJ",
      u8"Alt F1 estando no CNPJ aparecerá a lista dos Bancos com seu CNPJ",
      u8"Alt F3 vai para a tela do rendimento do Conjuge.",
      u8"Alt F4 Tela auxiliar da tela 4 (Pagamentos) p/ guardar dados repetitivos",
      u8"Alt F5 Tela auxiliar da tela 5 (Bens) p/ guardar dados repetitivos",
      u8"Alt F6 Abre na tela 5 a tela para preencher prejuízos sem G.Cap.",
      u8"Alt F7 Vai para a tela de pagamentos e doações.",
      u8"Alt 2 e 3 No LCaixa do IR e Agrix. Alt 2=inicio e Alt 3=final para uma soma",
      u8"Nos Bens, nas dívidas e na tela de observações (F11)",
      u8"Alt Up (Seta p/cima) Copia uma linha p/ a memória, somando a(s) já existente(s)",
      u8"Alt End. Fim da cópia feita pelo Alt Up e envia para a área do Windows",
      u8"Alt (Seta p/baixo) Traz para a tela a(s) linha(s) copiada(s) da área do Windows.",
      u8"Alt End. Fim da cópia feita pelo Alt Up e envia para a área do Windows",
      u8"Ctrl C Copia o campo para a área de transferência do Windows.",
      u8"Ctrl Enter na senha do Ecac acessa site receita. No Beneficio acessa o INSS"};
  std::vector<std::string> out;
  for (const char8_t* line : lines) out.push_back(util::utf8_to_cp850(reinterpret_cast<const char*>(line)));
  return out;
}

std::vector<std::string> about_lines() {
  const auto& g = shell::G();
  // VERSAO and CULTIMAVER come from the shell globals.
  return {u8"Rendax2023 Versão "_cp + g.VERSAO, "de " + g.CULTIMAVER};
}

std::string about_title() { return "Sobre o Rendax2023"; }

void BALANCO(EntryContext& context) {
  // Refreshes QTD_DEP, then selects the company income work copy at its first record when it is
  // open. JA_CALC is cleared before the full recomputation and set only after it, so without a
  // recompute service it stays false.
  context.menu.QTD_DEP = count_dependants_in_work_copy();
  if (store::Table* t = store::slot(kCompanyIncomeSlot); t != nullptr && t->is_open()) {
    store::select(kCompanyIncomeSlot);
    t->go_top();
  }
  context.vars().set(kJA_CALC, false);
  if (!context.recompute) return;
  context.recompute(kFullRecomputation);
  context.vars().set(kJA_CALC, true);
}

}  // namespace entry
