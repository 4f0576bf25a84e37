// The declaration menu: the dispatcher's preconditions and actions, the menus built from
// the declaration, and the character-cell bar driven by keys.
#include <functional>
#include <optional>
#include <set>

#include "entry/calculators.h"
#include "entry/cell_menu_bar.h"
#include "entry/declaration_menu.h"
#include "entry/dollar_converter.h"
#include "entry_fixture.h"
#include "platform/console.h"

namespace {

using entry::CellMenuList;
using entry::WindowMenuNode;

// Each fixture service is a stub that records its call into a vector the tests inspect. The stubs
// return counts, the spouse CPF, the donation room and today's date held in members that a case
// can change before dispatching.
class DeclarationMenuTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // Screens 1–17, 22 and 23 are registered. ScreensNotInThisVersionAreNotAvailable empties this
    // table to show that a code is refused when its screen is missing.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 22, 23})
      screens.add({.screen = n, .run = [](entry::EntryContext&) {}});
    menu.services.screens = &screens;
    menu.services.count_dependants = [this] { return dependants; };
    menu.services.spouse_dependant_cpf = [this] { return spouse; };
    // Records which fund the room was asked for and returns limit. Setting limit to 0 gives the
    // "no value available" refusal.
    menu.services.donation_limit = [this](int fund) {
      funds.push_back(fund);
      return limit;
    };
    menu.services.today = [this] { return today; };
    menu.services.switch_rural_activity = [this](bool abroad) { switches.push_back(abroad); };
    // Records nav.TELA at the moment the screens run, which is how a test sees which screen the
    // dispatcher chose.
    menu.services.run_screens = [this] { opened.push_back(declaration.nav.TELA); };
    // This stub does not set LSAI, so dispatching goes on after an exit; tests that need to stop
    // set it themselves.
    context.leave_declaration = [this](int code) { leaves.push_back(code); };
    prepare();
  }

  // The declaration as a fresh one holds it, and nothing recorded.
  void prepare() {
    // Called again before every table case, because those cases share one fixture and a single
    // menu.
    declaration.vars.clear_all();
    declaration.nav = decl::NavigationState{};
    declaration.session = decl::SessionState{};
    dependants = 0;
    spouse.reset();
    limit = 100;
    today = util::Date::from_ymd(2023, 4, 10);
    opened.clear();
    funds.clear();
    leaves.clear();
    switches.clear();
    auto& v = declaration.vars;
    v.set_text("CPF", kCpf);
    v.set_text("TEMRURAL", "N");
    v.set_text("CATVATUAL", "S");
    v.set_text("USAPADRAO", "N");
    v.set_text("DECFINAL", "N");
    v.set_text("DECSAIDA", "N");
    v.set_text("I9_4", "N");
    v.set_text("I9_5", "N");
    // The spouse CPF set here is the one the joint-declaration case returns. A different CPF from
    // spouse_dependant_cpf adds the mismatch warning.
    v.set_text("CPFCONJU", "11144477735");
    // The default today lies before this deadline. The late setup moves today past it, and the
    // case dated on the deadline itself is still accepted.
    shell::G().DDIAENTRA = std::chrono::year{2023} / std::chrono::month{5} / std::chrono::day{31};
  }

  // Every message shown, lines joined with " / ", boxes with " | " (UTF-8).
  std::string messages() {
    // Joins every message, converted from CP1252. Each CRLF becomes " / ", and one trailing
    // separator is dropped. For example, "A\r\nB\r\n" gives "A / B", and a second box adds " | C".
    std::string all;
    for (const auto& m : console.messages()) {
      std::string text = util::cp1252_to_utf8(m.text);
      for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
      if (text.size() >= 3 && text.substr(text.size() - 3) == " / ") text.resize(text.size() - 3);
      all += (all.empty() ? "" : " | ") + text;
    }
    return all;
  }

  entry::ScreenTable screens;
  entry::DeclarationMenu menu{context};
  int dependants = 0;
  std::optional<std::string> spouse;
  util::Decimal limit = 100;
  util::Date today = util::Date::from_ymd(2023, 4, 10);
  std::vector<int> opened, funds, leaves;
  std::vector<bool> switches;
};

// ---------------------------------------------------------------- the dispatcher

struct DispatchCase {
  const char* name;
  // An empty setup is skipped, so the case runs on the prepared declaration as it stands.
  std::function<void()> setup;
  int code;  // a code of the cell menu (821 …) goes through MENU2SELECT
  int screen;               // the screen opened, 0 for none
  std::string message;      // the messages shown (exactly), empty for none
};

// Each case dispatches one code on a freshly prepared declaration. It checks the exact messages
// shown and which screen, if any, was opened.
TEST_F(DeclarationMenuTest, EveryItemChecksItsPreconditionsBeforeOpeningItsScreen) {
  // An empty USAPADRAO means no model has been chosen.
  auto no_model = [this] { declaration.vars.set_text("USAPADRAO", ""); };
  auto simplified = [this] { declaration.vars.set_text("USAPADRAO", "S"); };
  auto late = [this] { today = util::Date::from_ymd(2023, 6, 1); };
  auto with_dependants = [this] { dependants = 2; };
  auto rural = [this] { declaration.vars.set_text("TEMRURAL", "S"); };
  auto estate = [this] { declaration.vars.set_text("DECFINAL", "S"); };
  const std::string no_deps = "Sem dependentes para usar essa opção";
  const std::string rural_msg =
      "Esse contribuinte não esta selecionado que tenha necessidade da Atividade Rural. Se for o caso vá na tela de "
      "identificação e marque essa condição.";
  // Codes 13, 14, 22, 85, 861 and 94 all need dependants, and with none they share the same
  // refusal.
  const std::vector<DispatchCase> cases = {
      {"holder income", {}, 11, 1, ""},
      {"dependants' income without dependants", {}, 13, 0, no_deps},
      {"dependants' accumulated income without dependants", {}, 14, 0, no_deps},
      {"dependants' income", with_dependants, 13, 1, ""},
      {"dependants' income from people", {}, 22, 0, no_deps},
      {"dependants' real-estate gains", {}, 85, 0, no_deps},
      {"dependants' movables in Brazil", {}, 861, 0, no_deps},
      {"dependants' variable income", {}, 94, 0, no_deps},
      {"direct donation, simplified model even with value available", simplified, 44, 0,
       "Para fazer doação direta só na Declaração Completa."},
      {"direct donation, model not chosen after the deadline", [&] { no_model(); late(); },
       46, 0, "Defina o tipo de declaração na tela F7"},
      {"direct donation without value", [this] { limit = 0; }, 44, 0,
       "Não há valor disponível para a doação direta na declaração"},
      {"children's fund after the deadline", late, 44, 0,
       "A doação direta só é permitida até 31/05/2023 / Caso já tenha entregue a declaração com doações diretas / e "
       "não foi pago o Darf no prazo deve-se retificar a declaração / retirando a doação nos pagamentos efetuados. "
       "Código 39"},
      {"elderly fund after the deadline", late, 46, 0,
       "A doação direta só é permitida até 31/05/2023 / Caso já tenha entregue a declaração com doações diretas / e "
       "não foi pago o Darf no prazo deve-se retificar a declaração / retirando a doação nos pagamentos efetuados. "
       "Código 49"},
      {"direct donation on the deadline", [this] { today = util::Date::from_ymd(2023, 5, 31); },
       46, 4, ""},
      {"heirs outside an estate", {}, 45, 0, "Herdeiros só em declaração final de espólio"},
      {"heirs in an estate", estate, 45, 4, ""},
      {"spouse in a joint declaration", [this] { spouse = "11144477735"; }, 56, 0,
       "Essa declaração é uma declaração em conjunto! / Os valores dos rendimentos devem ser lançados / nos campos "
       "reservados para os dependentes"},
      {"spouse in a joint declaration with another CPF", [this] { spouse = "52998224725"; }, 56,
       0,
       "Atenção! O cpf do conjuge nos dependentes está diferente / daquele marcado no CPF do conjuge na tela F6. / "
       "Confira o que está errado: Código ou CPF | Essa declaração é uma declaração em conjunto! / Os valores dos "
       "rendimentos devem ser lançados / nos campos reservados para os dependentes"},
      {"spouse in an estate without spouse flags", estate, 56, 0, ""},
      {"spouse in an estate with a spouse flag",
       [&] {
         // This marks an estate declaration that also has a spouse flag, which the dispatcher
         // refuses with its own message.
         estate();
         declaration.vars.set_text("I9_5", "S");
       },
       56, 0,
       "Essa declaração está marcada como uma   / Declaração final de espólio e não pode / ter mais os rendimentos "
       "do conjuge"},
      {"spouse", {}, 56, 5, ""},
      {"estate in a departure declaration", [this] { declaration.vars.set_text("DECSAIDA", "S"); },
       57, 0,
       "Essa declaração está marcada como uma   / Declaração de saída definitiva do país  /  e não pode, portanto, "
       "ser uma de Espólio"},
      {"departure in an estate", estate, 58, 0,
       "Essa declaração está marcada como uma   / Declaração final de espólio  /  e não pode, portanto, ser uma de "
       "Saída definitiva"},
      {"rural identification without rural activity", {}, 101, 0, rural_msg},
      {"rural bank register without rural activity", {}, 107, 0, rural_msg},
      {"rural identification", rural, 101, 12, ""},
      {"rural herd abroad", rural, 204, 15, ""},
      {"rural bank register without the cash book", rural, 107, 0,
       "Esse cadastro só é necessário para o / Livro Caixa Digital do Produtor Rural (LCDPR)"},
      {"rural file without the cash book", rural, 109, 0,
       "Esse arquivo só é gerado para quem usa o / Livro Caixa Digital do Produtor Rural (LCDPR)"},
      {"movables in Brazil from the window menu", {}, 82, 8, ""},
      {"movables in Brazil from the cell menu", {}, 821, 8, ""},
      {"assets only", {}, 52, 23, ""},
      {"debts zoom", {}, 55, 22, ""},
      {"balance", {}, 72, 10, ""},
      {"notices", {}, 62, 11, ""},
      {"unknown code", {}, 999, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    // The console keeps messages from earlier cases, so only those shown after this index belong
    // to this case.
    const std::size_t shown_before = console.messages().size();
    if (c.setup) c.setup();
    // Codes above 100 whose last two digits exceed 20 go to MENU2SELECT as cell-menu codes. For
    // example, 821 has 21, 861 has 61 and 999 has 99. Codes such as 101, 107, 109 and 204 (4) go
    // to MENUOPC. Code 82 is given the argument "S", like the first movables item of the window
    // menu.
    if (c.code > 100 && c.code % 100 > 20) menu.MENU2SELECT(c.code);
    else menu.MENUOPC(c.code, c.code == 82 ? "S" : "");
    std::string shown;
    for (std::size_t i = shown_before; i < console.messages().size(); ++i) {
      std::string text = util::cp1252_to_utf8(console.messages()[i].text);
      for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
      if (text.size() >= 3 && text.substr(text.size() - 3) == " / ") text.resize(text.size() - 3);
      shown += (shown.empty() ? "" : " | ") + text;
    }
    EXPECT_EQ(shown, c.message);
    // Zero when no screen ran, which matches a screen of 0 in the case.
    EXPECT_EQ(opened.empty() ? 0 : opened.back(), c.screen);
    // A dispatch opens at most one screen.
    EXPECT_LE(opened.size(), 1u);
  }
}

// The simplified model is refused before the room is asked for, so no fund is recorded. Code 46
// then asks for fund 2, stores the 100 returned in VALLIMDOA and opens screen 4.
TEST_F(DeclarationMenuTest, DonationRefusalsAreTitledDirectDonation) {
  declaration.vars.set_text("USAPADRAO", "S");
  menu.MENUOPC(44);
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].title), "Doação Direta");
  EXPECT_TRUE(funds.empty());  // the simplified model needs no value
  declaration.vars.set_text("USAPADRAO", "N");
  menu.MENUOPC(46);
  EXPECT_EQ(funds, std::vector<int>{2});
  EXPECT_EQ(context.menu.VALLIMDOA, util::Decimal(100));
  EXPECT_EQ(opened, std::vector<int>{4});
}

// A spouse CPF among the dependants clears both spouse flags and zeroes the spouse income fields,
// and no screen opens.
TEST_F(DeclarationMenuTest, JointDeclarationClearsTheSpouseIncome) {
  spouse = "11144477735";
  declaration.vars.set_text("I9_4", "S");
  declaration.vars.set_number("I13_1C", 500);
  declaration.vars.set_number("I13_5C", 7);
  menu.MENUOPC(56);
  EXPECT_EQ(declaration.vars.text("I9_4"), "N");
  EXPECT_EQ(declaration.vars.text("I9_5"), "N");
  EXPECT_TRUE(declaration.vars.number("I13_1C").is_zero());
  EXPECT_TRUE(declaration.vars.number("I13_5C").is_zero());
  EXPECT_TRUE(opened.empty());
}

// Each gains or variable-income code sets TIPO_BEM and BEMBRASIL before opening screen 8 or screen
// 9. The variable-income codes also set DAY_TRADE: 93 gives "3" and 95 gives "2".
TEST_F(DeclarationMenuTest, GainsAndVariableIncomeSetTheirKind) {
  dependants = 1;
  struct Case {
    int code;
    int kind;
    std::string brazil;
    std::string day_trade;
    int screen;
  };
  // Code 81 leaves BEMBRASIL as a single blank, unlike the S/N of the place-bound codes.
  const std::vector<Case> cases = {{81, 1, " ", "1", 8},  {821, 2, "S", "1", 8}, {822, 2, "N", "1", 8},
                                   {84, 5, "N", "1", 8},  {862, 2, "N", "1", 8}, {861, 2, "S", "1", 8},
                                   {87, 3, "S", "1", 8},  {88, 5, "S", "1", 8},  {93, 4, "S", "3", 9},
                                   {95, 4, "S", "2", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    opened.clear();
    menu.MENU2SELECT(c.code);
    EXPECT_EQ(declaration.vars.number("TIPO_BEM"), util::Decimal(c.kind));
    EXPECT_EQ(declaration.vars.text("BEMBRASIL"), c.brazil);
    if (c.screen == 9) {
      EXPECT_EQ(declaration.vars.text("DAY_TRADE"), c.day_trade);
    }
    EXPECT_EQ(opened, std::vector<int>{c.screen});
  }
  // OPCIR_1 keeps the last code dispatched, which is 95, the final case.
  EXPECT_EQ(declaration.nav.OPCIR_1, 95);
}

// Both codes open screen 1. Code 12 sets I1_1 to "A" and I1_11 to "S"; code 13 sets "J" and "N".
TEST_F(DeclarationMenuTest, ScreenOneTellsHolderAndKind) {
  dependants = 1;
  menu.MENUOPC(12);
  EXPECT_EQ(context.menu.I1_1, "A");
  EXPECT_EQ(declaration.vars.text("I1_11"), "S");
  menu.MENUOPC(13);
  EXPECT_EQ(context.menu.I1_1, "J");
  EXPECT_EQ(declaration.vars.text("I1_11"), "N");
  EXPECT_EQ(declaration.nav.TELA, 1);
  EXPECT_EQ(declaration.nav.OPCIR_1, 13);
}

// Each exit code reaches leave_declaration with its own value and leaves Esc as the last key.
TEST_F(DeclarationMenuTest, ExitsLeaveThroughTheDeclarationAndEndTheScreen) {
  for (int code : {17, 111, 112}) menu.MENUOPC(code);
  EXPECT_EQ(leaves, (std::vector<int>{17, 111, 112}));
  EXPECT_EQ(declaration.nav.ULTTECLA, platform::keys::kEsc);
  // Once leaving, nothing is dispatched.
  declaration.session.LSAI = true;
  menu.MENU2SELECT(11);
  EXPECT_TRUE(opened.empty());
  // The refused MENU2SELECT(11) does not overwrite OPCIR_1.
  EXPECT_EQ(declaration.nav.OPCIR_1, 112);
}

TEST_F(DeclarationMenuTest, ScreensNotInThisVersionAreNotAvailable) {
  screens = entry::ScreenTable{};
  menu.MENUOPC(51);
  EXPECT_EQ(messages(), "Função não disponível nesta versão.");
  EXPECT_TRUE(opened.empty());
}

// NPOSMENU is the 1-based index of the cell list to reopen. Here 43 gives 4, 62 and 63 give 6, and
// 821 gives 8, while 101 and 123 leave 0. For a non-zero position, bar[position - 1] is the list
// with the expected caption.
TEST_F(DeclarationMenuTest, CellMenuReopensAtTheTensDigitOfTheLastCode) {
  const auto bar = entry::declaration_cell_menu(menu.facts());
  struct Case {
    int code;
    int position;
    std::string caption;
  };
  for (const Case& c : std::vector<Case>{{43, 4, "de&Pendente"}, {62, 6, "&Iden."}, {63, 6, "&Iden."},
                                         {101, 0, ""}, {123, 0, ""}, {821, 8, "&Ganho"}}) {
    SCOPED_TRACE(c.code);
    menu.MENU2SELECT(c.code);
    EXPECT_EQ(declaration.session.NPOSMENU, c.position);
    if (c.position > 0) {
      EXPECT_EQ(bar[static_cast<std::size_t>(c.position - 1)].caption, c.caption);
    }
  }
}

// ---------------------------------------------------------------- the menus as data

void collect_codes(const std::vector<WindowMenuNode>& nodes, std::set<int>& codes) {
  // Only Item nodes add a code, and every node's children are searched, so codes inside nested
  // submenus are found too.
  for (const auto& n : nodes) {
    if (n.kind == WindowMenuNode::Kind::Item) codes.insert(n.code);
    collect_codes(n.items, codes);
  }
}

std::set<int> window_codes(const entry::MenuFacts& facts) {
  std::set<int> codes;
  collect_codes(entry::declaration_window_menu(facts), codes);
  return codes;
}

std::vector<std::string> top_captions(const std::vector<WindowMenuNode>& nodes) {
  std::vector<std::string> out;
  // Captions are stored in CP850 and compared here as UTF-8.
  for (const auto& n : nodes) out.push_back(util::cp850_to_utf8(n.caption));
  return out;
}

// With no facts, the second top entry is a direct item, code 21, rather than a list. None of the
// dependant codes appear, while the exit item 17 does.
TEST(DeclarationMenuItems, WindowMenuWithoutDependantsHasNoDependantsLists) {
  const auto bar = entry::declaration_window_menu({});
  ASSERT_GE(bar.size(), 2u);
  EXPECT_EQ(bar[0].caption, "Rend. P.&Jur.(F1)");
  EXPECT_EQ(bar[1].kind, WindowMenuNode::Kind::Item);
  EXPECT_EQ(bar[1].code, 21);
  const std::set<int> codes = window_codes({});
  for (int code : {13, 14, 22, 85, 86, 87, 88, 94, 95, 96}) EXPECT_EQ(codes.count(code), 0u) << code;
  EXPECT_EQ(codes.count(17), 1u);
  EXPECT_EQ(codes.count(101), 0u);  // no rural list without rural activity

  // With one dependant, every one of those codes appears, and the first caption and the dependant
  // item's caption change.
  const std::set<int> with = window_codes({.dependants = 1});
  for (int code : {13, 14, 22, 85, 86, 87, 88, 94, 95, 96}) EXPECT_EQ(with.count(code), 1u) << code;
  const auto dep_bar = entry::declaration_window_menu({.dependants = 1});
  EXPECT_EQ(dep_bar[0].caption, "rend. p.&Jur.(F1)");
  EXPECT_EQ(dep_bar[0].items[1].caption, " do &Dependente");
}

// The rural list appears only with rural activity. Code 107 needs the cash book (lcdpr). Activity
// abroad adds 201 and 203–206 but not 202.
TEST(DeclarationMenuItems, WindowMenuRuralListFollowsTheActivity) {
  const auto brazil = entry::declaration_window_menu({.rural = true, .lcdpr = true});
  const auto captions = top_captions(brazil);
  EXPECT_NE(std::find(captions.begin(), captions.end(), "&Rural (F12)"), captions.end());
  const std::set<int> codes = window_codes({.rural = true, .lcdpr = true});
  for (int code = 101; code <= 109; ++code) EXPECT_EQ(codes.count(code), 1u) << code;
  EXPECT_EQ(codes.count(201), 0u);
  const std::set<int> plain = window_codes({.rural = true});
  EXPECT_EQ(plain.count(107), 0u);
  const std::set<int> abroad = window_codes({.rural = true, .rural_abroad = true});
  for (int code : {201, 203, 204, 205, 206}) EXPECT_EQ(abroad.count(code), 1u) << code;
  EXPECT_EQ(abroad.count(202), 0u);
}

TEST(DeclarationMenuItems, WindowMenuMovablesPassTheirPlace) {
  const auto bar = entry::declaration_window_menu({});
  // Index 8 is the capital-gains list when there are no dependants and no rural activity.
  const auto& gains = bar[8];
  EXPECT_EQ(gains.caption, "&Ganhos de Capital(F8)");
  const auto& movables = gains.items[1];
  ASSERT_EQ(movables.kind, WindowMenuNode::Kind::Submenu);
  EXPECT_EQ(movables.items[0].code, 82);
  // The two movables items share code 82 and differ only by the place argument, "S" then "N".
  EXPECT_EQ(movables.items[0].argument, "S");
  EXPECT_EQ(movables.items[1].argument, "N");
}

// Each combination of cash book and activity abroad gives one rural item list. A code of 0 marks a
// separator between the groups.
TEST(DeclarationMenuItems, CellMenuRuralListHasFourVariants) {
  struct Case {
    bool lcdpr, abroad;
    std::vector<int> codes;
    std::string first;
  };
  const std::vector<Case> cases = {
      {true, true, {101, 102, 103, 104, 105, 106, 0, 107, 108, 109, 0, 201, 203, 204, 205, 206},
       "&Identificação      (BR)"},
      {false, true, {101, 102, 103, 104, 105, 106, 0, 201, 203, 204, 205, 206}, "&Identificação      (BR)"},
      {true, false, {101, 102, 103, 104, 105, 106, 0, 107, 108, 109}, "&Identificação      "},
      {false, false, {101, 102, 103, 104, 105, 106}, "&Identificação      "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lcdpr) + std::to_string(c.abroad));
    const auto bar = entry::declaration_cell_menu({.rural = true, .rural_abroad = c.abroad, .lcdpr = c.lcdpr});
    // With rural activity the cell bar has 11 lists and the rural list is ninth. Without it there
    // are 10 lists, as checked at the end.
    ASSERT_EQ(bar.size(), 11u);
    const CellMenuList& rural = bar[8];
    EXPECT_EQ(rural.caption, "&Rural");
    std::vector<int> codes;
    for (const auto& item : rural.items) codes.push_back(item.code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(util::cp850_to_utf8(rural.items[0].caption), c.first);
    EXPECT_EQ(rural.items[0].shortcut, platform::keys::function_key(12));
    EXPECT_EQ(util::cp850_to_utf8(rural.items[2].status), "Apuração do Resultado Tributável");
  }
  EXPECT_EQ(entry::declaration_cell_menu({}).size(), 10u);  // no rural list
}

TEST(DeclarationMenuItems, CellMenuGainsListFollowsTheDependants) {
  auto codes_of = [](const CellMenuList& list) {
    std::vector<int> codes;
    for (const auto& item : list.items) codes.push_back(item.code);
    return codes;
  };
  const auto without = entry::declaration_cell_menu({});
  // The gains list without dependants has 9 items. With one dependant it grows to 19, including
  // three more separators.
  EXPECT_EQ(codes_of(without[7]), (std::vector<int>{81, 821, 822, 83, 84, 0, 91, 92, 93}));
  const auto with = entry::declaration_cell_menu({.dependants = 1});
  EXPECT_EQ(codes_of(with[7]),
            (std::vector<int>{81, 821, 822, 83, 84, 0, 85, 861, 862, 87, 88, 0, 91, 92, 93, 0, 94, 95, 96}));
  EXPECT_EQ(entry::accelerator_of(with[7].items[8].caption), 0);  // the one item without a letter
  EXPECT_EQ(util::cp850_to_utf8(with[7].items[5].caption), "─");
}

// ---------------------------------------------------------------- the cell bar on screen

TEST_F(DeclarationMenuTest, CellBarShowsCaptionsAndTheHighlightedItemsStatus) {
  // ALT+P opens the fourth list, "dePendente", and two DOWN keys move to its third item. When the
  // keys run out, the console throws FrontEndGone.
  auto bar = entry::CREATEMAINMENU({}, shell::G().CORMENU);
  console.add_keys("ALT+P, DOWN, DOWN");
  EXPECT_THROW(bar.run_modal(1), platform::FrontEndGone);
  EXPECT_EQ(text_at(0, 0, 60), " p.Jur  p.Fis  isEnto  dePendente  Bem  Iden.  Cálculo  Ganh");
  EXPECT_EQ(bar.top(), 4);
  // The list's top is column 4 and the highlight is on row 2, whose status text shows on screen
  // row 24.
  EXPECT_EQ(bar.row(), 2);
  EXPECT_EQ(text_at(24, 0, 42), "Relação dos Pagamentos e doaçoes efetuadas");
}

// Each case builds a fresh bar and checks the code run_modal returns for its keys and start value;
// Esc at the bar returns 0.
TEST_F(DeclarationMenuTest, CellBarPicksByKeys) {
  struct Case {
    const char* keys;
    int start;
    int code;
  };
  const std::vector<Case> cases = {
      {"ENTER, ENTER", 1, 11},               // the first item of the first list
      {"ENTER, UP, ENTER", 1, 17},           // Up from the first item wraps past the separator
      {"ALT+G, TEXT:m", 0, 821},             // the letter picks the first item that has it
      {"RIGHT, DOWN, DOWN, ENTER", 0, 12},   // no item highlighted: Right starts at the first
      {"RIGHT, RIGHT, ENTER, ENTER", 0, 21},
      {"LEFT, ENTER, ENTER", 1, 111},        // Left from the first wraps to the last
      {"ESC", 4, 0},                         // Esc at the bar ends the run
      {"ALT+E, ESC, RIGHT, ENTER, ENTER", 0, 41},  // Esc closes the list, the bar stays
      {"F5", 0, 51},                         // the key summary's shortcut
      {"ALT+T", 0, 111},
      {"ALT+F3", 0, 56},
      {"F12", 0, 71},                        // without rural activity F12 is the calculation
      {"TEXT:i, TEXT:i", 0, 61},             // at the bar the plain letter opens a list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    auto bar = entry::CREATEMAINMENU({}, shell::G().CORMENU);
    console.add_keys(c.keys);
    EXPECT_EQ(bar.run_modal(c.start), c.code);
  }
}

// With OPCIRPF "N" the cell bar runs. ALT+G, DOWN, ENTER picks 821, which opens screen 8 with
// BEMBRASIL "S". ALT+T then picks 111, whose leave sets LSAI and ends run().
TEST_F(DeclarationMenuTest, CellStyleRunsUntilTheDeclarationIsLeft) {
  shell::G().OPCIRPF = "N";
  context.leave_declaration = [this](int code) {
    leaves.push_back(code);
    declaration.session.LSAI = true;
  };
  console.add_keys("ALT+G, DOWN, ENTER, ALT+T");
  menu.run();
  EXPECT_EQ(opened, std::vector<int>{8});
  EXPECT_EQ(declaration.vars.text("BEMBRASIL"), "S");
  EXPECT_EQ(leaves, std::vector<int>{111});
}

TEST_F(DeclarationMenuTest, WindowStyleItemReachesTheDispatcher) {
  // The created dialog gives the window menu a window to live in; PICK keys choose items by
  // caption.
  shell::LDialog window;
  window.create();
  menu.services.run_screens = [this] { opened.push_back(declaration.nav.TELA); };
  context.leave_declaration = [this](int code) {
    leaves.push_back(code);
    declaration.session.LSAI = true;
  };
  console.add_keys("PICK:Gcap no Exterior, PICK:Sair salvando");
  menu.run();
  EXPECT_EQ(opened, std::vector<int>{8});
  // The abroad movables item passes "N", so BEMBRASIL becomes "N" before screen 8 opens.
  EXPECT_EQ(declaration.vars.text("BEMBRASIL"), "N");
  EXPECT_EQ(declaration.nav.OPCIR_1, 111);
  EXPECT_EQ(leaves, std::vector<int>{111});
  window.close();
}

// ---------------------------------------------------------------- texts

TEST_F(DeclarationMenuTest, HelpItemsShowTheirTexts) {
  // Code 122 shows one message. The later about box is therefore the second, at index 1.
  menu.MENUOPC(122);
  const auto lines = entry::special_keys_guidance();
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines[37], lines[39]);
  EXPECT_EQ(entry::general_guidance().size(), 16u);
  menu.MENUOPC(123);
  ASSERT_EQ(console.messages().size(), 2u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[1].title), "Sobre o Rendax2023");
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[1].text), "Rendax2023 Versão Vav2 \r\nde 22/11/23\r\n");
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the dollar converter

TEST(DollarConverter, ConvertsAtTheMonthsRateToTheCent) {
  using util::operator""_dec;
  // Reais are divided by the month's rate and rounded to the cent. For example, 1000 / 5.5343 =
  // 180.6913… gives 180.69, and 100 / 4.7152 = 21.2080… gives 21.21. Zero stays zero.
  struct Case {
    int month;
    util::Decimal rate, reais, dollars;
  };
  const std::vector<Case> cases = {
      {1, 5.5343_dec, 1000_dec, 180.69_dec},   // 180.6913…
      {4, 4.7152_dec, 100_dec, 21.21_dec},     // 21.2080… rounds up
      {12, 5.3132_dec, 5.3132_dec, 1_dec},
      {7, 5.4008_dec, 0_dec, 0_dec},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    EXPECT_EQ(entry::dollar_rate(c.month), c.rate);
    EXPECT_EQ(entry::reais_to_dollars(c.reais, c.month), c.dollars);
  }
  // The reverse multiplies by the rate: 180.69 × 5.5343 = 999.9926… gives 999.99, and 10 dollars
  // in June give 51.113, or 51.11.
  EXPECT_EQ(entry::dollars_to_reais(180.69_dec, 1), 999.99_dec);  // 999.9926…
  EXPECT_EQ(entry::dollars_to_reais(10_dec, 6), 51.11_dec);       // 51.113
  // Months outside 1–12 have no rate and give zero.
  EXPECT_TRUE(entry::dollar_rate(0).is_zero());
  EXPECT_TRUE(entry::dollar_rate(13).is_zero());
}

class DollarFormTest : public ShellTest {};

TEST_F(DollarFormTest, DollarsTypedGiveTheReaisResult) {
  using util::operator""_dec;
  // The reais field is left as it is; dollars typed in March; Esc ends with the reais.
  console.add_keys("ENTER, TEXT:100, ENTER, ESC");
  // The reais field is kept, 100 dollars are typed for March, and Esc returns the reais the form
  // worked out, 513.08.
  EXPECT_EQ(entry::MUDATEL13(3, 50_dec), 513.08_dec);
}

TEST_F(DollarFormTest, AMonthOutsideTheYearIsRefusedAndMonthZeroIsJanuary) {
  using util::operator""_dec;
  console.add_keys("ENTER, ENTER, TEXT:13, ENTER, TEXT:2, ENTER, ENTER, ESC");
  // 100 reais: the month 13 is refused, February is taken, then the reais stay 100.
  EXPECT_EQ(entry::MUDATEL13(0, 100_dec), 100_dec);
  EXPECT_EQ(entry::ATUAVAL(1, 7_dec, 14), 7_dec);  // beyond December: unchanged, no form
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the calculators

class SystemCalculatorTest : public ShellTest {};

// The programs are tried in order. The missing one fails and "true" starts, so the call succeeds
// without a message. With only the missing program, it fails and says so.
TEST_F(SystemCalculatorTest, TheFirstProgramThatStartsIsTheCalculator) {
  EXPECT_TRUE(entry::start_system_calculator({"rendax-no-such-calculator", "true"}));
  EXPECT_TRUE(console.messages().empty());
  EXPECT_FALSE(entry::start_system_calculator({"rendax-no-such-calculator"}));
  EXPECT_EQ(last_message_text(), "Nenhuma calculadora do sistema foi encontrada.");
}

}  // namespace
