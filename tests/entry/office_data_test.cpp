// Screen 11, the office's data about the client: the status from its table, Ctrl-Enter on
// the mobile phone opening the messaging page configured (served on 127.0.0.1), and the
// notes lists reached after the form.
#include "entry/screens/office_data.h"

#include <cstdlib>

#include "entry/screen_cycle.h"
#include "identification_fixture.h"
#include "page_server.h"
#include "platform/http.h"

namespace {

namespace k = platform::keys;

class OfficeDataTest : public IdentificationTest {
 protected:
  void SetUp() override {
    IdentificationTest::SetUp();
    setenv("RENDAX_MESSAGING_URL", server.url("/send").c_str(), 1);
    server.page("/send", "<html><body>ok</body></html>");
    // The system's browser stands for a real request of the page.
    context.open_address = [this](const std::string& url) {
      opened.push_back(url);
      return platform::http_get(url, {}, 4096, 10).ok;
    };
  }
  void TearDown() override {
    unsetenv("RENDAX_MESSAGING_URL");
    IdentificationTest::TearDown();
  }
  // Screen 11 drawn and run once, as the cycle does, leaving what it drew on the screen.
  void run_screen_11() {
    entry::EntryScope scope(context);
    entry::ScreenKeys keys;
    declaration.nav.TELA = 11;
    declaration.nav.OPCIR_1 = 62;
    entry::MTELA(context, 11);
    entry::GTELA(context, 11);
  }
  PageServer server;
  std::vector<std::string> opened;
};

TEST_F(OfficeDataTest, CtrlEnterOnTheMobileOpensTheMessagingPageForThatNumber) {
  // Status 5 is not in the table: its list opens and End picks 7 "Transferida". Then the
  // company, the mobile phone, back up onto it and Ctrl-Enter.
  console.add_keys("TEXT:5, ENTER, END, ENTER, TEXT:ESCRITORIO CENTRAL, ENTER, TEXT:11, TEXT:987654321, UP");
  console.add_key(k::kCtrlEnter);
  console.add_keys("ESC");
  run_screen_11();
  EXPECT_TRUE(console.script_done());
  EXPECT_EQ(declaration.vars.number("ESTATUS"), util::Decimal(7));
  EXPECT_EQ(text_at(1, 12, 11), "Transferida");
  ASSERT_EQ(opened.size(), 1u);
  auto request = server.wait_for("GET", "/send", 10);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->path, "/send?phone=11987654321");
}

TEST_F(OfficeDataTest, WithoutTheAreaCodeNothingIsOpened) {
  console.add_keys("ENTER, ENTER, ENTER, TEXT:987654321, UP");
  console.add_key(k::kCtrlEnter);
  console.add_keys("ESC");
  run_screen_11();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(last_message_text(), "Preencha o número do DDD");
  EXPECT_EQ(entry::screens::messaging_address("21", "3333-4444"), server.url("/send") + "?phone=2133334444");
}

TEST_F(OfficeDataTest, TabLeavesTheDataForTheNotesAndEscTheScreen) {
  add_row(31, {{"CPF", kCpf}, {"CODERR", "5"}, {"OBSERV", "Falta o recibo"}});
  // The notes are drawn under the data before the data are read.
  console.add_keys("TAB, ESC");
  run_screen_11();
  EXPECT_TRUE(console.script_done());
  EXPECT_EQ(text_at(8, 1, 52), "  Avisos do programa . Para notas pessoais use o TAB");
  EXPECT_EQ(text_at(10, 1, 14), "Falta o recibo");
  EXPECT_EQ(declaration.nav.ULTTECLA, k::kEsc);
}

}  // namespace
