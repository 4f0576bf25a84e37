// The checking command of the main menu: the chosen declaration is checked, its warnings
// stored in the notes table and listed at once (the terminal's copy of the notes); the
// user's own notes stay.
#include "register_fixture.h"

#include "shell/menu/main_menu.h"

namespace {

class CheckingCommandTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    add_taxpayer({{"CPF", "52998224725"}, {"NOMECONTR", "MARIA SOUZA"}, {"ESTATUS", "2"}});
    store::close_slot(9);
    // A personal note and a warning of an earlier check.
    ASSERT_TRUE(store::ABERTURA(11));
    for (auto [code, text] : {std::pair{0, "Cliente viaja em abril"}, std::pair{5, "Aviso antigo"}}) {
      store::select(11);
      ASSERT_TRUE(store::ADD_REC(5));
      store::Table& t = store::area(11);
      t.put_text("CPF", "52998224725");
      t.put_number("CODERR", code);
      t.put_text(code == 0 ? "NOTAS" : "OBSERV", text);
      t.commit();
      t.unlock_all();
    }
    store::close_slot(11);
    // The office's description of one warning.
    ASSERT_TRUE(store::ABERTURA(54));
    store::select(54);
    ASSERT_TRUE(store::ADD_REC(5));
    store::area(54).put_number("CODERR", 21);
    store::area(54).put_text("DESCRI", "Falta o logradouro.");
    store::area(54).put_number("GRAU", 1);
    store::area(54).commit();
    store::area(54).unlock_all();
    store::close_slot(54);
  }
  std::map<int, std::string> stored_notes() {
    store::Table t(store::resolve_path_nocase(store::table_path(store::catalog_entry(11, "23", "00"))),
                   store::OpenMode::kReadOnly);
    std::map<int, std::string> out;
    for (t.go_top(); !t.eof(); t.skip()) {
      if (t.deleted() || t.get_text("CPF") != "52998224725") continue;
      int code = static_cast<int>(t.get_number("CODERR"));
      out[code] = code == 0 ? t.get_text("NOTAS") : t.get_text("OBSERV");
    }
    return out;
  }
  std::string entry(const char* field) {
    store::Table t(store::resolve_path_nocase(store::table_path(store::catalog_entry(9, "23", "00"))),
                   store::OpenMode::kReadOnly);
    for (t.go_top(); !t.eof(); t.skip())
      if (t.get_text("CPF") == "52998224725") return t.get_text(field);
    return "(none)";
  }
};

TEST_F(CheckingCommandTest, WarningsAreStoredAndListed) {
  console.add_keys("TEXT:52998224725,ENTER");
  shell::MENUSELECT(13);
  std::map<int, std::string> notes = stored_notes();
  EXPECT_EQ(notes[0].substr(0, 22), "Cliente viaja em abril");
  EXPECT_EQ(notes.count(5), 0u);  // the earlier check's warning is gone
  ASSERT_EQ(notes.count(21), 1u);  // no address, with the office's description
  EXPECT_EQ(notes[21].substr(0, 19), "Falta o logradouro.");
  EXPECT_EQ(notes.count(8), 1u);   // no voter title
  EXPECT_EQ(entry("NUSUAT"), "  ");  // the check leaves the declaration free
  // The list shown is the terminal's copy of the taxpayer's notes, warnings and own notes.
  store::Table listed(store::resolve_path_nocase(store::table_path(store::catalog_entry(31, "23", "00"))),
                      store::OpenMode::kReadOnly);
  EXPECT_EQ(listed.record_count(), notes.size());
}

}  // namespace
