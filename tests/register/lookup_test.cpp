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

}  // namespace
