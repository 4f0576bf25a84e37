/*
 * Builds the two shapes of the declaration menu as plain data from a MenuFacts value: a tree of
 * WindowMenuNode for the native menu bar, and a row of CellMenuList for the character-cell bar,
 * with a status line and a shortcut key on each cell item. Both builders read the same four facts
 * (dependants, rural, rural_abroad, lcdpr) and emit the integer codes the dispatcher receives. In
 * the window tree, code 82 or 86 carries an argument of "S" or "N". The cell bar has no argument
 * field and uses 821/822 and 861/862 instead, which MENU2SELECT folds back. The helpers at the end
 * read a caption's '&' accelerator, strip it, and name a shortcut key for display.
 */
#include "entry/declaration_menu_items.h"

#include <cctype>

#include "platform/keys.h"
#include "util/codepage.h"

namespace entry {
namespace {

namespace k = platform::keys;
using Node = WindowMenuNode;

// A leaf the user can pick. Its code and argument are what the dispatcher receives, so two leaves
// may share a code and differ only by argument.
Node item(std::string caption, int code, std::string argument = "") {
  return Node{Node::Kind::Item, std::move(caption), code, std::move(argument), {}};
}
// A submenu gets code 0 and an empty argument because it is only opened, never dispatched. Its
// children are the leaves or nested submenus shown inside it.
Node sub(std::string caption, std::vector<Node> items) {
  return Node{Node::Kind::Submenu, std::move(caption), 0, "", std::move(items)};
}
// Separators carry code 0 and no caption, so they can never be dispatched.
Node separator() { return Node{Node::Kind::Separator, "", 0, "", {}}; }

// The holder's capital-gains and variable-income leaves, codes 81 to 84 and 91 to 93. Movable
// goods become a nested submenu whose two leaves both use code 82: "S" stands for Brazil and "N"
// for abroad. The trailing spaces in the captions keep the columns lined up.
std::vector<Node> holder_gains() {
  return {item(u8"Gcap em bens &Imóveis (F8)   "_cp, 81),
          sub(u8"Gcap em bens &Moveis         "_cp,
              {item(u8"Gcap no Brasil           "_cp, 82, "S"), item(u8"Gcap no Exterior         "_cp, 82, "N")}),
          item(u8"Gcap participação &Societária"_cp, 83),
          item(u8"Gcap em moeda &Estrangeira   "_cp, 84),
          separator(),
          item(u8"Renda Variável &Op.Comum  F9)"_cp, 91),
          item(u8"Renda Variável &Day-Trade    "_cp, 92),
          item(u8"&Fundos de Investimento      "_cp, 93)};
}

// This mirrors holder_gains for the dependants, with codes 85 to 88 and 94 to 96. Movable goods
// again share code 86 and differ by "S"/"N".
std::vector<Node> dependant_gains() {
  return {item(u8"Gcap em bens &Imóveis        "_cp, 85),
          sub(u8"Gcap em bens &Moveis         "_cp,
              {item(u8"Gcap no Brasil           "_cp, 86, "S"), item(u8"Gcap no Exterior         "_cp, 86, "N")}),
          item(u8"Gcap participação &Societária"_cp, 87),
          item(u8"Gcap em moeda &Estrangeira   "_cp, 88),
          separator(),
          item(u8"Renda Variável &Op.Comum "_cp, 94),
          item(u8"Renda Variável &Day-Trade"_cp, 95),
          item(u8"Fundos de Investimento   "_cp, 96)};
}

// The rural leaves for Brazil are always codes 101 to 106. The LCDPR tools 107 to 109 are appended
// after a separator only when lcdpr is set. For example, lcdpr false gives six leaves, and lcdpr
// true gives ten entries.
std::vector<Node> rural_brazil(bool lcdpr) {
  std::vector<Node> items{item(u8"&Identificação      "_cp, 101), item(u8"&Receita e Despesas "_cp, 102),
                          item(u8"&Apuração           "_cp, 103), item(u8"&Mov. Rebanho       "_cp, 104),
                          item(u8"&Bens Rural         "_cp, 105), item(u8"&Dívidas Rural      "_cp, 106)};
  if (lcdpr) {
    items.push_back(separator());
    items.push_back(item(u8"&Cadastro dos Bancos"_cp, 107));
    items.push_back(item(u8"c&Ontador           "_cp, 108));
    items.push_back(item(u8"&Gera Arquivo LCDPR "_cp, 109));
  }
  return items;
}

// The abroad list has no code 202 and never holds the LCDPR tools.
std::vector<Node> rural_abroad() {
  return {item(u8"&Identificação "_cp, 201), item(u8"&Apuração      "_cp, 203), item(u8"&Mov. Rebanho  "_cp, 204),
          item(u8"&Bens Rural    "_cp, 205), item(u8"&Dívidas Rural "_cp, 206)};
}

}  // namespace

// The top-level order is fixed: income, exempt, dependants, payments, assets, identification,
// calculation, gains, optional rural, final declaration, help and exit. Only the income submenus,
// the gains submenu and the rural entry change shape with the facts.
std::vector<WindowMenuNode> declaration_window_menu(const MenuFacts& facts) {
  std::vector<Node> bar;
  const bool dependants = facts.dependants > 0;
  // With dependants, both income entries split into holder and dependant branches, adding codes
  // 13, 14 and 22. In this branch the F1 submenu ends in a bare separator and holds no code 17.
  if (dependants) {
    bar.push_back(sub(u8"rend. p.&Jur.(F1)"_cp,
                      {sub(u8"do &Titular"_cp, {item(u8"&Rendimentos (F1)"_cp, 11), item(u8"recebido &Acumulado"_cp, 12)}),
                       sub(u8" do &Dependente"_cp, {item(u8"&Rendimentos "_cp, 13), item(u8"recebido &Acumulado"_cp, 14)}),
                       separator()}));
    bar.push_back(sub(u8"Rend. p&Fis(F2)"_cp, {item(u8"rendimento do &Titular (F2)"_cp, 21),
                                               item(u8"rendimento do &Dependente  "_cp, 22)}));
  } else {
    bar.push_back(sub(u8"Rend. P.&Jur.(F1)"_cp, {item(u8"&Rendimentos (F1)"_cp, 11), item(u8"recebido &Acumulado"_cp, 12),
                                                 separator(), item(u8"&Fim da declaração"_cp, 17)}));
    bar.push_back(item(u8"Rend. p&Fis (F2)"_cp, 21));
  }
  bar.push_back(sub(u8"is&Ento(F3)"_cp, {item(u8"rendimentos &Isentos e não tributáveis (F3)"_cp, 31),
                                         item(u8"rendimentos de &Tributação exclusiva"_cp, 32)}));
  bar.push_back(sub(u8"&Dependente(F4)"_cp, {item(u8"&Dependentes  (F4)"_cp, 41), item(u8"&Alimentandos     "_cp, 42),
                                             item(u8"&Herdeiros/Meeiro "_cp, 45)}));
  bar.push_back(sub(u8"&Pagamentos(Alt F7)"_cp, {item(u8"&Pagamentos/doações(Alt F7)"_cp, 43),
                                                 item(u8"&Doações diretas ao ECA"_cp, 44),
                                                 item(u8"&Doações diretas ao Idoso"_cp, 46)}));
  bar.push_back(sub(u8"&Bens e dívidas(F5)"_cp,
                    {item(u8"decl. &Bens e dívidas (F5)"_cp, 51), item(u8"&Só a declar. de bens (Alt X)"_cp, 52),
                     item(u8"&Zoom declar. de bens (Alt Z) "_cp, 54), separator(),
                     item(u8"Só a Declar. de &Dívidas"_cp, 53), item(u8"z&Oom Declar. de Dívidas"_cp, 55), separator(),
                     item(u8"&Informação do cônjuge(Alt F3)"_cp, 56)}));
  bar.push_back(item(u8"&Identificação (F6)"_cp, 61));
  bar.push_back(sub(u8"&Cálculo(F7)"_cp, {item(u8"&Cálculo (F7)"_cp, 71), item(u8"&Balanco (F10)"_cp, 72),
                                          item(u8"&Avisos  (F11) "_cp, 62), item(u8"&Notas pessoais"_cp, 63)}));
  // The gains submenu gets holder and dependant sub-branches only when dependants > 0. Otherwise
  // the holder's leaves sit directly under it.
  if (dependants)
    bar.push_back(sub(u8"&Ganhos de Capital(F8)"_cp, {sub(u8"&Ganhos do Titular"_cp, holder_gains()),
                                                      sub(u8"&Ganhos do dependente"_cp, dependant_gains())}));
  else
    bar.push_back(sub(u8"&Ganhos de Capital(F8)"_cp, holder_gains()));
  // The rural entry is omitted unless facts.rural is set. With rural_abroad, the Brazil and abroad
  // lists become two sub-branches; otherwise the Brazil list stands alone.
  if (facts.rural) {
    if (facts.rural_abroad)
      bar.push_back(sub(u8"&Rural (F12)"_cp,
                        {sub(u8"no Brasil"_cp, rural_brazil(facts.lcdpr)), sub(u8"no Exterior"_cp, rural_abroad())}));
    else
      bar.push_back(sub(u8"&Rural (F12)"_cp, rural_brazil(facts.lcdpr)));
  }
  // Code 57 is sent with argument "N" here, and code 58 with none.
  bar.push_back(sub(u8"Dec. Final/Dec. &Saída"_cp,
                    {item(u8"&Espólio-Partilha"_cp, 57, "N"), item(u8"saída &Definitiva"_cp, 58)}));
  // Help codes 120 to 123 match the cell bar's help list.
  bar.push_back(sub(u8"&Ajuda"_cp, {item(u8"&Calculadora (Alt K)"_cp, 120), item(u8"&Geral"_cp, 121),
                                    item(u8"&Funções"_cp, 122), item(u8"&Sobre"_cp, 123)}));
  // The two exit leaves are distinct codes, 111 and 112.
  bar.push_back(sub(u8"sai&R(alt T)"_cp, {item(u8"Sair salvando alterações "_cp, 111),
                                          item(u8"Sair sem salvar as alterações"_cp, 112)}));
  return bar;
}

// ---------------------------------------------------------------- character-cell bar

namespace {

// One cell-bar entry. The shortcut is a key code shown beside the caption (0 means none), and the
// status is the text shown for that item.
CellMenuItem cell(std::string caption, int shortcut, std::string status, int code) {
  return CellMenuItem{std::move(caption), shortcut, std::move(status), code};
}
// A separator is a line-character caption with code 0, no shortcut and no status.
CellMenuItem cell_separator() { return CellMenuItem{u8"─"_cp, 0, "", 0}; }

// The seven status texts are shared between the holder and dependant entries of the same kind.
// Since cell items have no argument, each movable-goods choice gets its own code (821 or 822, 861
// or 862).
std::vector<CellMenuItem> gains_list(bool dependants) {
  const std::string s1 = u8"Ganho de capital na venda de bens imóveis "_cp;
  const std::string s2 = u8"Ganho de capital na venda de bens móveis "_cp;
  const std::string s3 = u8"Ganho de capital na venda de Participação Societária "_cp;
  const std::string s4 = u8"Ganhos ou perdas na renda variável em Operação comum"_cp;
  const std::string s5 = u8"Ganhos ou perdas na renda variável em operação Day Trade"_cp;
  const std::string s6 = u8"Ganhos ou perdas em fundo de investimento imobiliário"_cp;
  const std::string s7 = u8"Ganho de capital na venda de Moeda Estrangeira "_cp;
  // Without dependants there are nine items with one separator between the capital gains and the
  // variable-income block.
  if (!dependants)
    return {cell(u8"G.Cap.Bens &Imóveis           "_cp, 0, s1, 81),
            cell(u8"G.Cap.Bens &Móveis no Brasil  "_cp, 0, s2, 821),
            cell(u8"G.Cap.Bens &Móveis no Exterior"_cp, 0, s2, 822),
            cell(u8"G.Cap.Part.&Societária        "_cp, 0, s3, 83),
            cell(u8"G.Cap.Moeda &Estrangeira      "_cp, 0, s7, 84),
            cell_separator(),
            cell(u8"RVar. &Op.Comum  "_cp, 0, s4, 91),
            cell(u8"RVar. &Day-Trade "_cp, 0, s5, 92),
            cell(u8"&F.Investimento  "_cp, 0, s6, 93)};
  // With dependants there are four blocks (holder gains, dependant gains, holder variable income,
  // dependant variable income), separated by three separators and holding eighteen codes.
  return {cell(u8"GCap.Bens &Imoveis Titular        "_cp, 0, s1, 81),
          cell(u8"GCap.Bens &Moveis Titular         "_cp, 0, s2, 821),
          cell(u8"G.Cap.Bens &Móveis no Exterior    "_cp, 0, s2, 822),
          cell(u8"GCap.Part.&Societaria Titular     "_cp, 0, s3, 83),
          cell(u8"GCap.Moeda &Estrangeira Titular   "_cp, 0, s7, 84),
          cell_separator(),
          cell(u8"GCap.Bens Imoveis &Dependente     "_cp, 0, s1, 85),
          cell(u8"GCap.&Bens Moveis no Brasil do Dep."_cp, 0, s2, 861),
          cell(u8"GCap.Bens Moveis no Exterior Dep. "_cp, 0, s2, 862),
          cell(u8"GCap.&Part.Societaria Dependente  "_cp, 0, s3, 87),
          cell(u8"GCap.Moeda &Estrangeira Dependente"_cp, 0, s7, 88),
          cell_separator(),
          cell(u8"RVar. &Op.Comum  Titular"_cp, 0, s4, 91),
          cell(u8"RVar. &Day-Trade Titular"_cp, 0, s5, 92),
          cell(u8"&F.Investimento  Titular"_cp, 0, s6, 93),
          cell_separator(),
          cell(u8"RVar. Op.&Comum  Dependente"_cp, 0, s4, 94),
          cell(u8"RVar. Day-&Trade Dependente"_cp, 0, s5, 95),
          cell(u8"F.&Investimento  Dependente"_cp, 0, s6, 96)};
}

// Status texts are indexed by the number passed to add: 1 to 6 for the rural screens and 7 to 9
// for the LCDPR tools. Index 0 is an empty entry that no item uses.
std::vector<CellMenuItem> rural_list(const MenuFacts& facts) {
  const std::string status[10] = {"",
                                  u8"Identificação da Atividade e do imóvel"_cp,
                                  u8"Lançamento das Receitas e Despesas "_cp,
                                  u8"Apuração do Resultado Tributável"_cp,
                                  u8"Movimentação do Rebanho"_cp,
                                  "Bens da Atividade Rural",
                                  u8"Dívidas vinculadas a Atividade rural"_cp,
                                  "Cadastro do Bancos para o LCDPR",
                                  "Cadastro do Contador para o LCDPR",
                                  "Cria o arquivo do LCDPR para a Receita"};
  // The "(BR)" suffix appears only when the abroad items follow, so the two sets of captions can
  // be told apart in one list.
  const std::string suffix_br = facts.rural_abroad ? "(BR)" : "";
  std::vector<CellMenuItem> items;
  // Only the first item added while the list is still empty gets the F12 shortcut, which is always
  // code 101. Separators are pushed directly, so later items, including all the abroad ones, show
  // no shortcut.
  auto add = [&](const std::string& caption, int n, int code) {
    items.push_back(cell(caption, items.empty() ? k::function_key(12) : 0, status[n], code));
  };
  add(u8"&Identificação      "_cp + suffix_br, 1, 101);
  add(u8"&Receita e Despesas "_cp + suffix_br, 2, 102);
  add(u8"&Apuração           "_cp + suffix_br, 3, 103);
  add(u8"&Mov. Rebanho       "_cp + suffix_br, 4, 104);
  add(u8"&Bens Rural         "_cp + suffix_br, 5, 105);
  add(u8"&Dívidas Rural      "_cp + suffix_br, 6, 106);
  // The LCDPR tools come after a separator and only when lcdpr is set. Their captions get "(BR)"
  // only in the mixed list.
  if (facts.lcdpr) {
    items.push_back(cell_separator());
    // Without the abroad list the last three captions stand as the window menu has them.
    add(facts.rural_abroad ? "&Cadastro dos Bancos(BR)" : "&Cadastro dos Bancos", 7, 107);
    add(facts.rural_abroad ? "c&Ontador           (BR)" : "c&Ontador", 8, 108);
    add(facts.rural_abroad ? "&Gera Arquivo LCDPR (BR)" : "&Gera Arquivo LCDPR ", 9, 109);
  }
  // The abroad items reuse the status texts 1 and 3 to 6, matching the window menu's codes 201 and
  // 203 to 206 with no 202.
  if (facts.rural_abroad) {
    items.push_back(cell_separator());
    add(u8"&Identificação      (EX)"_cp, 1, 201);
    add(u8"&Apuração           (EX)"_cp, 3, 203);
    add(u8"&Mov. Rebanho       (EX)"_cp, 4, 204);
    add(u8"&Bens Rural         (EX)"_cp, 5, 205);
    add(u8"&Dívidas Rural      (EX)"_cp, 6, 206);
  }
  return items;
}

}  // namespace

// The lists run in a fixed order, and Rural is inserted before Ajuda only when facts.rural is set.
// The 1-based position of Ajuda and sAi therefore shifts by one: Ajuda is list 9 without rural and
// list 10 with it.
std::vector<CellMenuList> declaration_cell_menu(const MenuFacts& facts) {
  const int altT = k::kAltT;
  std::vector<CellMenuList> bar;
  // Code 17 sits in this first list whether or not there are dependants, unlike the window menu.
  // It shows the Alt-T shortcut, the same one shown for code 111.
  bar.push_back({"p.&Jur",
                 {cell("rendimento do &Titular   ", k::function_key(1),
                       u8"Rendimentos tributados ou isentos do titular recebidos de Pessoa Jurídica"_cp, 11),
                  cell("&Acumulado  do titular    ", 0,
                       u8"(RRA) Rendimentos Tributáveis recebidos acumuladamente pelo titular"_cp, 12),
                  cell("rendimento do &Dependente", 0,
                       u8"Rendimentos tributados ou isentos dos dependentes recebidos de Pessoa Jurídica"_cp, 13),
                  cell("a&Cumulado  do dependente ", 0,
                       u8"(RRA) Rendimentos Tributáveis recebidos acumuladamente pelo Dependente"_cp, 14),
                  cell_separator(),
                  cell(u8"&Fim da declaração"_cp, altT, u8"Termina a declaração podendo ou não salvar os dados"_cp,
                       17)}});
  bar.push_back({"p.&Fis",
                 {cell("rendimento do &Titular   ", k::function_key(2),
                       u8"Rendimentos do titular recebidos de Pessoa Física"_cp, 21),
                  cell("rendimento do &Dependente", 0, u8"Rendimentos dos dependentes recebidos de Pessoa Física"_cp,
                       22)}});
  bar.push_back({"is&Ento",
                 {cell(u8"rendimentos &Isentos e não tributáveis"_cp, k::function_key(3),
                       u8"Rendimentos Isentos e não tributáveis"_cp, 31),
                  cell(u8"rendimentos de &Tributação exclusiva"_cp, 0,
                       u8"Rendimentos Sujeitos a tributação exclusiva na fonte"_cp, 32)}});
  // Unlike the window menu, the payments and direct donations (43, 44 and 46) and the heirs (45)
  // share this list with the dependants.
  bar.push_back({"de&Pendente",
                 {cell("De&pendentes     ", k::function_key(4), u8"Relação dos dependentes"_cp, 41),
                  cell("&Alimentandos    ", 0, u8"Relação dos alimentandos que recebem pensão alimentícia"_cp, 42),
                  cell(u8"&Pagamentos/doações(AltF7)"_cp, k::alt_function_key(7),
                       u8"Relação dos Pagamentos e doaçoes efetuadas"_cp, 43),
                  cell(u8"&Doações diretas ao ECA"_cp, 0, u8"Doações diretas para Estatuto da Criança "_cp, 44),
                  cell(u8"&Doações diretas ao Idoso"_cp, 0,
                       u8"Doações diretas para Fundos Controlados do Conselho do Idoso"_cp, 46),
                  cell("&Herdeiros/Meeiro", 0, u8"Relação dos herdeiros em uma declaração final"_cp, 45)}});
  // The spouse information (56), the estate (57) and the definitive departure (58) are all reached
  // from the assets list here, where the window menu has a separate final-declaration entry for 57
  // and 58.
  bar.push_back({"&Bem",
                 {cell(u8"&Decl. Bens e dívidas   "_cp, k::function_key(5), u8"Declaração dos Bens e das dívidas"_cp, 51),
                  cell(u8"Só a Declar. de &Bens   "_cp, 0, u8"Somente a Declaração dos Bens"_cp, 52),
                  cell(u8"Só a Declar. de Dí&vidas"_cp, 0, u8"Somente a Declaração das dívidas e ônus"_cp, 53),
                  cell("&Zoom Declar. de Bens   ", 0, u8"Somente a Declaração dos Bens"_cp, 54),
                  cell(u8"Z&oom Declar. de Dívidas"_cp, 0, u8"Somente a Declaração das dívidas e ônus"_cp, 55),
                  cell_separator(),
                  cell(u8"&Informação do Cônjugue(AltF3)"_cp, k::alt_function_key(3), u8"Informações do cônjuge"_cp,
                       56),
                  cell(u8"&Espólio - Partilha"_cp, 0, u8"Informações do espólio"_cp, 57),
                  cell(u8"&Saída definitiva"_cp, 0, u8"Informações para saída definitiva"_cp, 58)}});
  bar.push_back({"&Iden.", {cell(u8"&Identificação "_cp, k::function_key(6), u8"Identificação"_cp, 61)}});
  // The calculation list carries four shortcuts: F7, F10, F11 and Alt-F1.
  bar.push_back({u8"&Cálculo"_cp,
                 {cell(u8"&Cálculo       "_cp, k::function_key(7), u8"Cálculo do Imposto"_cp, 71),
                  cell("&Balanco       ", k::function_key(10), u8"Balanço da declaração"_cp, 72),
                  cell("&Avisos        ", k::function_key(11), "Avisos do programa", 62),
                  cell("&Notas pessoais", k::alt_function_key(1), "Notas pessoais", 63)}});
  // The choice between the nine-item and eighteen-item gains list rests only on dependants > 0.
  bar.push_back({"&Ganho", gains_list(facts.dependants > 0)});
  if (facts.rural) bar.push_back({"&Rural", rural_list(facts)});
  bar.push_back({"&Ajuda",
                 {cell("&Calculadora", 0, "Calculadora", 120), cell("&Geral", 0, "Ajudas gerais", 121),
                  cell("&Funcoes", 0, "Teclas especiais", 122), cell("&Sobre", 0, u8"Versão atual"_cp, 123)}});
  // Both exit items display Alt-T. Code 111 leaves the declaration, and code 17 returns to the
  // end-of-declaration choice.
  bar.push_back({"s&Ai",
                 {cell(u8"Sai da declaração"_cp, altT, u8"Sai salvando a declaração "_cp, 111),
                  cell(u8"&Fim da declaração"_cp, altT, u8"Escolhe a saida ou volta para a declaração "_cp, 17)}});
  return bar;
}

// Returns the upper-cased byte after the first '&', for example "is&Ento" gives 'E'. It returns 0
// when there is no '&' or the '&' is the last byte.
char accelerator_of(const std::string& caption) {
  auto at = caption.find('&');
  if (at == std::string::npos || at + 1 >= caption.size()) return 0;
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
  // which would be undefined behaviour.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[at + 1])));
}

// Drops every '&' byte, so "p.&Jur" becomes "p.Jur". There is no way to show a literal '&'.
std::string caption_text(const std::string& caption) {
  std::string out;
  for (char c : caption)
    if (c != '&') out += c;
  return out;
}

// Returns the display name of a shortcut key. Key 0 gives an empty name, Alt-T is tested first,
// then F1 to F12 and Alt-F1 to Alt-F12 in turn; for example function_key(10) gives "F10". Any
// other key also gives an empty name.
std::string shortcut_name(int key) {
  if (key == 0) return "";
  if (key == k::kAltT) return "Alt-T";
  for (int n = 1; n <= 12; ++n) {
    if (key == k::function_key(n)) return "F" + std::to_string(n);
    if (key == k::alt_function_key(n)) return "Alt-F" + std::to_string(n);
  }
  return "";
}

}  // namespace entry
