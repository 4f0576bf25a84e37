// The declaration command through the real main menu and the real prompt: a new taxpayer,
// an existing one left in the ways the user can leave it, recovery on this terminal and a
// declaration claimed by another one.
#include "register_fixture.h"

#include <filesystem>

#include "declaration/loading.h"
#include "declaration/start_values.h"
#include "register/declaration_routine.h"
#include "platform/keys.h"
#include "shell/menu/main_menu.h"

namespace {

class DeclarationRoutineTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    add_taxpayer({{"CPF", "52998224725"}, {"NOMECONTR", "MARIA SOUZA"}, {"ESTATUS", "2"}});
    store::close_slot(9);
  }
  // A field of the taxpayer's register entry as stored.
  std::string entry(const std::string& cpf, const char* field) {
    store::Table t(store::resolve_path_nocase(store::table_path(store::catalog_entry(9, "23", "00"))),
                   store::OpenMode::kReadOnly);
    for (t.go_top(); !t.eof(); t.skip())
      if (t.get_text("CPF") == cpf) return t.get_text(field);
    return "(none)";
  }
  std::size_t rows_in(int table, const std::string& cpf) {
    store::Table t(store::resolve_path_nocase(store::table_path(store::catalog_entry(table, "23", "00"))),
                   store::OpenMode::kReadOnly);
    std::size_t n = 0;
    for (t.go_top(); !t.eof(); t.skip()) n += t.get_text("CPF") == cpf && !t.deleted();
    return n;
  }
  bool saw_message(const std::string& utf8) {
    for (const auto& m : console.messages())
      if (util::cp1252_to_utf8(m.text).find(utf8) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DeclarationRoutineTest, ANewTaxpayerIsIncludedAndSavedWhenLeft) {
  console.add_keys("TEXT:11144477735,ENTER");
  console.add_answers("YES");            // " Esse Contribuinte não está cadastrado ... Inclui?"
  console.add_keys("ALT+T,ESC");          // leave saving; Esc in the prompt ends the command
  shell::MENUSELECT(11);
  EXPECT_TRUE(saw_message("Inclui?"));
  EXPECT_EQ(entry("11144477735", "CPF"), "11144477735");
  EXPECT_EQ(entry("11144477735", "NUSUAT"), "  ");
  EXPECT_EQ(rows_in(1, "11144477735"), 1u);
  EXPECT_FALSE(shell::G().LESTOUNADECL);
}

// Command 12 of the main menu: the chosen taxpayer's quick entries (their menu left with
// Esc), the declaration saved and given back, and the prompt again for the next taxpayer.
TEST_F(DeclarationRoutineTest, TheQuickEntriesCommandOpensTheChosenTaxpayersEntries) {
  const std::filesystem::path work_table =
      std::filesystem::path(store::catalog_settings().work_folder) / ("TMP_13" + store::catalog_settings().terminal + ".dbf");
  std::filesystem::remove(work_table);
  console.add_keys("TEXT:52998224725,ENTER,ESC,ESC");  // Esc leaves the entries, then the prompt
  shell::MENUSELECT(12);
  EXPECT_FALSE(saw_message("Função não disponível nesta versão."));
  EXPECT_TRUE(std::filesystem::exists(work_table));  // the entries were taken into the work table
  EXPECT_EQ(entry("52998224725", "NUSUAT"), "  ");
  EXPECT_FALSE(shell::G().LESTOUNADECL);
}

TEST_F(DeclarationRoutineTest, LeavingANewTaxpayerWithoutSavingLeavesNothing) {
  console.add_keys("TEXT:11144477735,ENTER");
  console.add_answers("YES");
  console.add_keys("PICK:Sair sem salvar as alterações");  // the declaration menu's item 112
  console.add_answers("YES");  // "Sai da declação sem Salvar as alterações?"
  console.add_keys("ESC");
  shell::MENUSELECT(11);
  EXPECT_TRUE(saw_message("Sai da declação sem Salvar as alterações?"));
  EXPECT_EQ(entry("11144477735", "CPF"), "(none)");
  EXPECT_EQ(rows_in(1, "11144477735"), 0u);
}

TEST_F(DeclarationRoutineTest, AnExistingTaxpayerIsClaimedWhileOpenAndReleasedAfter) {
  std::string claim_while_open;
  int asked = 0;
  registry::set_declaration_window_run([&](decl::Declaration& d, const decl::SessionContext&) {
    claim_while_open = entry("52998224725", "NUSUAT");
    while (!d.session.LSAI && asked < 5) {
      ++asked;
      registry::SAI_DA_DEC(d, 17);  // "Termina a Declaração?"
      EXPECT_EQ(shell::read_key(0), platform::keys::kEsc);  // the Esc that ends the current screen
    }
  });
  shell::G().OPCFIM = 1;  // after finishing, back to the main menu
  console.add_keys("TEXT:52998224725,ENTER");
  console.add_answers("NO,YES");  // back to the declaration, then save and leave
  shell::MENUSELECT(11);
  registry::set_declaration_window_run({});
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(claim_while_open, "00");
  EXPECT_EQ(entry("52998224725", "NUSUAT"), "  ");
  EXPECT_EQ(rows_in(1, "52998224725"), 1u);
  EXPECT_NE(entry("52998224725", "DATAFIM"), "        ");
}

TEST_F(DeclarationRoutineTest, ADeclarationLeftOpenHereIsOfferedForRecovery) {
  // An opening on this terminal that never ended: the claim and the work copies stay.
  {
    decl::Declaration d;
    decl::give_start_values(d, {"20230410", "10:00:00", ""});
    d.vars.set_text("CPF", "52998224725");
    decl::SessionContext c = registry::session_context(11);
    ASSERT_TRUE(decl::INIC_VAR(d, c, 1));
    store::Table& deps = store::area(23);
    deps.append();
    deps.put_text("CPF", "52998224725");
    deps.commit();
    store::close_all_slots();
  }
  ASSERT_EQ(entry("52998224725", "NUSUAT"), "00");
  console.add_keys("TEXT:52998224725,ENTER");
  console.add_answers("YES");  // "Deseja recuperar as últimas informações trabalhadas?"
  console.add_keys("ALT+T,ESC");
  shell::MENUSELECT(11);
  EXPECT_TRUE(saw_message("não terminou corretamente"));
  EXPECT_EQ(rows_in(3, "52998224725"), 1u);  // the dependant typed before the stop
  EXPECT_EQ(entry("52998224725", "NUSUAT"), "  ");
}

TEST_F(DeclarationRoutineTest, F4TakesUpTheWorkCopiesLeftHereEvenWithoutAClaim) {
  {
    decl::Declaration d;
    decl::give_start_values(d, {"20230410", "10:00:00", ""});
    d.vars.set_text("CPF", "52998224725");
    decl::SessionContext c = registry::session_context(11);
    ASSERT_TRUE(decl::INIC_VAR(d, c, 1));
    store::Table& deps = store::area(23);
    deps.append();
    deps.put_text("CPF", "52998224725");
    deps.commit();
    store::close_all_slots();
  }
  // The claim is gone meanwhile (another terminal saved the taxpayer): F4 is the user's own
  // request to take up what this terminal left.
  ASSERT_TRUE(decl::set_claim("52998224725", ""));
  store::close_all_slots();
  console.add_keys("KEY:-3");  // F4: the CPF of the declaration last open here, recovered
  console.add_keys("ALT+T,ESC");
  shell::MENUSELECT(11);
  EXPECT_FALSE(saw_message("não terminou corretamente"));
  EXPECT_EQ(rows_in(3, "52998224725"), 1u);
  EXPECT_EQ(entry("52998224725", "NUSUAT"), "  ");
}

TEST_F(DeclarationRoutineTest, ADeclarationOpenOnAnotherTerminalIsOnlyOpenedWhenTheUserAgrees) {
  ASSERT_TRUE(store::ABERTURA(9));
  store::area(9).go_top();
  store::select(9);
  ASSERT_TRUE(store::REC_LOCK(5));
  store::area(9).put_text("NUSUAT", "07");
  store::area(9).commit();
  store::area(9).unlock_all();
  store::close_slot(9);
  console.add_keys("TEXT:52998224725,ENTER");
  console.add_answers("NO");  // "... aberta no terminal 07 ... Continua?"
  shell::MENUSELECT(11);
  EXPECT_TRUE(saw_message("aberta no terminal 07"));
  EXPECT_EQ(entry("52998224725", "NUSUAT"), "07");
  EXPECT_FALSE(shell::G().LESTOUNADECL);
}

}  // namespace
