// Folders through the real main menu (command 15) and the search of a taxpayer in every
// folder of the list.
#include <filesystem>
#include <fstream>

#include "register_fixture.h"

#include "register/folders.h"
#include "shell/screen/globals.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

class FoldersTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    second = (dir / "dados2").string();
    fs::create_directories(second);
    // Another terminal's configuration, which no folder switch here may touch.
    ASSERT_TRUE(store::ABERTURA(42));
    ASSERT_TRUE(store::ADD_REC(5));
    store::area(42).put_text("NRO_TERM", "01");
    store::area(42).put_text("ROTADOANO", "/outra/pasta");
    store::area(42).commit();
    store::area(42).unlock_all();
    store::close_slot(42);
    // The folder list: both folders, none marked.
    store::CRIA(50, store::table_path(store::catalog_entry(50, "23", "00")));
    ASSERT_TRUE(store::ABERTURA(50));
    store::area(50).zap();  // opening an empty list put the base folder in
    for (const std::string& folder : {(dir / "dados").string(), second}) {
      ASSERT_TRUE(store::ADD_REC(5));
      store::area(50).put_text("SELEC", " ");
      store::area(50).put_text("DIRETOR", folder);
      store::area(50).commit();
      store::area(50).unlock_all();
    }
    add_taxpayer({{"CPF", "52998224725"}, {"NOMECONTR", "MARIA SOUZA"}});
    // The second folder's register holds another taxpayer.
    store::close_slot(9);
    store::catalog_settings().data_folder = second;
    add_taxpayer({{"CPF", "11144477735"}, {"NOMECONTR", "ANTONIO LIMA"}});
    store::close_slot(9);
    store::catalog_settings().data_folder = (dir / "dados").string();
    ASSERT_TRUE(store::ABERTURA(9));
  }
  std::vector<std::string> marks() {
    std::vector<std::string> m;
    store::Table& t = store::area(50);
    t.set_order(0);
    for (t.go_top(); !t.eof(); t.skip()) m.push_back(t.get_text("SELEC"));
    t.set_order(1);
    return m;
  }
  std::string config_of(const char* terminal) {
    store::Table t((dir / "CONFIG.DBF").string(), store::OpenMode::kReadOnly);
    for (t.go_top(); !t.eof(); t.skip())
      if (t.get_text("NRO_TERM") == terminal) return std::string(util::rtrim(t.get_text("ROTADOANO")));
    return "(none)";
  }
  std::string second;
};

TEST_F(FoldersTest, DialogMarksTheLastFolderWhenNoneIsMarked) {
  console.add_keys("ESC");
  shell::MENUSELECT(15);
  EXPECT_EQ(marks(), (std::vector<std::string>{" ", "S"}));
}

TEST_F(FoldersTest, MarkingAFolderMakesItTheFolderInUse) {
  // The list is in folder-name order: "dados" first, "dados2" second. "S" on the first
  // unmarks the second (marked when the dialog opened).
  // The one-character field is left as soon as it is typed.
  console.add_keys("ENTER,TEXT:S,ESC");
  try {
    shell::MENUSELECT(15);
  } catch (...) {
    ADD_FAILURE() << console.report();
    return;
  }
  EXPECT_EQ(marks(), (std::vector<std::string>{"S", "N"}));
  EXPECT_EQ(shell::G().ROTADOANO, (dir / "dados").string());
  // Then "S" on the second.
  console.add_keys("DOWN,ENTER,TEXT:S,ESC");
  shell::MENUSELECT(15);
  EXPECT_EQ(marks(), (std::vector<std::string>{"N", "S"}));
  EXPECT_EQ(shell::G().ROTADOANO, second);
  EXPECT_EQ(shell::G().LOCARQ, second + "/");
  EXPECT_EQ(config_of("00"), second);
  EXPECT_EQ(config_of("01"), "/outra/pasta");  // the other terminal stays where it was
  // The open register is the second folder's.
  ASSERT_NE(store::slot(9), nullptr);
  EXPECT_EQ(fs::path(store::slot(9)->path()).parent_path().string(), second);
}

TEST_F(FoldersTest, OtherValuesAndEmptyNamesAreRefused) {
  // "X" is refused (the field stays), then blank is accepted; an emptied folder name is
  // refused with its message and nothing is written.
  console.add_keys("ENTER,TEXT:X,TEXT: ,RIGHT,ENTER,TEXT:" + std::string(52, ' ') + ",ESC,ESC");
  shell::MENUSELECT(15);
  ASSERT_EQ(message_count(), 2u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].text).substr(0, 28), "Digite S de sim ou N de não");
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[1].text).substr(0, 40), "É necessário preencher o nome da Pasta");
  EXPECT_EQ(marks(), (std::vector<std::string>{" ", "S"}));
  store::Table& t = store::area(50);
  t.set_order(0);
  t.go_top();
  EXPECT_EQ(util::rtrim(t.get_text("DIRETOR")), (dir / "dados").string());
}

TEST_F(FoldersTest, CpfOnlyInAnotherFolderIsFoundThereAndThatFolderIsInUse) {
  std::string cpf = "11144477735";
  shell::G().NOMECONTR = std::string(53, ' ');
  ASSERT_TRUE(registry::BUSCA_OUTRO(cpf, 1, 1));
  EXPECT_EQ(shell::G().ROTADOANO, second);
  EXPECT_EQ(util::rtrim(registry::prompt_name()), "ANTONIO LIMA");
  EXPECT_EQ(registry::prompt_cpf(), cpf);
  EXPECT_EQ(marks(), (std::vector<std::string>{" ", "S"}));
  ASSERT_NE(store::slot(9), nullptr);
  EXPECT_EQ(store::slot(9)->get_text("CPF"), cpf);
  // A CPF in no folder: back to the folder in use, name blanked.
  std::string missing = "98765432100";
  EXPECT_FALSE(registry::BUSCA_OUTRO(missing, 1, 1));
  EXPECT_EQ(shell::G().ROTADOANO, second);
  EXPECT_EQ(registry::prompt_name(), std::string(53, ' '));
  // By name (soft): the first folder's taxpayer.
  std::string name = "MARIA";
  ASSERT_TRUE(registry::BUSCA_OUTRO(name, 2, 1));
  EXPECT_EQ(shell::G().ROTADOANO, (dir / "dados").string());
  EXPECT_EQ(util::rtrim(name), "MARIA SOUZA");
}

TEST_F(FoldersTest, ARegisterThatCannotBeOpenedIsReportedAndNothingChanges) {
  store::close_all_slots();
  for (const char* f : {"IMP0923.DBF", "IMP0923.cdx", "IMP0923B.cdx", "IMP0923C.cdx"}) fs::remove(fs::path(second) / f);
  {
    std::ofstream damaged(fs::path(second) / "IMP0923.DBF", std::ios::binary);
    damaged << "not a table";
  }
  EXPECT_FALSE(registry::MUDADIR(second));
  ASSERT_GE(message_count(), 1u);
  EXPECT_NE(last_message_text().find("Não foi possivel abrir arquivo"), std::string::npos) << last_message_text();
  std::ifstream in(fs::path(second) / "IMP0923.DBF", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "not a table");
}

TEST_F(FoldersTest, AFolderThatVanishedIsSkipped) {
  fs::remove_all(second);
  std::string cpf = "11144477735";
  EXPECT_FALSE(registry::BUSCA_OUTRO(cpf, 1, 1));
  EXPECT_EQ(shell::G().ROTADOANO, (dir / "dados").string());
  EXPECT_FALSE(fs::exists(second));  // nothing written there
}

}  // namespace
