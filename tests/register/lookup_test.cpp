// Lookup lists: the status check with its list, and a list called from an entry field
// that puts the chosen value into the field.
#include "register_fixture.h"

#include "platform/keys.h"
#include "register/lookup_lists.h"
#include "register/status_list.h"
#include "shell/screen/get_field.h"
#include "shell/screen/window_layer.h"

namespace {

class LookupTest : public RegisterTest {
 protected:
  void TearDown() override {
    registry::forget_status_names();
    RegisterTest::TearDown();
  }
};

TEST_F(LookupTest, StatusCodeIsCheckedAndAnUnknownOneIsChosenFromTheList) {
  int code = 7;
  EXPECT_TRUE(registry::VE_STAT(code, 1));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(registry::VE_STAT_TEXT(7), "Transmitida  ");
  EXPECT_EQ(registry::VE_STAT_TEXT(2), "Em andamento ");
  EXPECT_EQ(registry::VE_STAT_TEXT(5), std::string(13, ' '));
  // 5 is not in the table: the list (in code order) opens; Down, Enter chooses 7.
  code = 5;
  console.add_keys("DOWN,ENTER");
  EXPECT_TRUE(registry::VE_STAT(code, 5));
  EXPECT_EQ(code, 7);
  // Esc leaves the code refused.
  code = 5;
  console.add_keys("ESC");
  EXPECT_FALSE(registry::VE_STAT(code, 1));
  EXPECT_EQ(code, 5);
}

TEST_F(LookupTest, ListOfTheFieldBeingEditedFillsIt) {
  std::vector<shell::GetField> fields(1);
  fields[0].row = 10;
  fields[0].col = 10;
  fields[0].type = 'N';
  fields[0].width = 2;
  std::string entered;
  shell::key_bindings().set(platform::keys::kF9, [&] { entered = registry::GERAL(0, "M->ESTATUS"); });
  console.add_keys("F9,DOWN,ENTER,ENTER");
  shell::ReadOptions o;
  shell::read_fields(fields, o);
  shell::key_bindings().set(platform::keys::kF9, {});
  EXPECT_EQ(entered, " 7");
  EXPECT_EQ(registry::ENTER(), " 7");
  EXPECT_EQ(fields[0].number, 7);
  // A field without a list, or a second request while a list is shown, does nothing.
  EXPECT_EQ(registry::GERAL(0, "M->NADA"), "");
  registry::lookup_settings().PROG = true;
  EXPECT_EQ(registry::GERAL(2), "");
  registry::lookup_settings().PROG = false;
}

TEST_F(LookupTest, CodeTablesGiveTheirCode) {
  store::CRIA(60, store::table_path(store::catalog_entry(60, "23", "00")));
  ASSERT_TRUE(store::ABERTURA(60));
  for (auto [code, name] : {std::pair{"105", "BRASIL"}, std::pair{"023", "ALEMANHA"}, std::pair{"249", "ESTADOS UNIDOS"}}) {
    ASSERT_TRUE(store::ADD_REC(5));
    store::area(60).put_text("CODPAIS", code);
    store::area(60).put_text("NOMEPAIS", name);
    store::area(60).commit();
    store::area(60).unlock_all();
  }
  store::close_slot(60);
  ASSERT_TRUE(registry::has_lookup("i7_8"));  // named in any case
  // In code order: 023, 105, 249.
  console.add_keys("DOWN,DOWN,ENTER");
  EXPECT_EQ(registry::GERAL(0, "CODPAIS"), "249");
  console.add_keys("ESC");
  EXPECT_EQ(registry::GERAL(0, "I7_8"), "");
  EXPECT_EQ(store::slot(60), nullptr);  // opened for the list, closed after it
}

}  // namespace
