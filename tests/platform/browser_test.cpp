// The browser driven through WebDriver (real Chromium and chromedriver, headless) against
// pages served on 127.0.0.1; and the desktop's default browser through xdg-open.
#include "platform/browser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "page_server.h"
#include "scratch_folder.h"

namespace {

const char* kFormPage = R"(<html><body>
<form name="frmPrincipal" id="principal" method="post" action="/enviado">
  <input type="text" name="txtCPF" id="cpf">
  <input type="text" name="txtDtNascimento">
  <input type="text" id="txtCaptcha" name="txtCaptcha">
  <input type="submit" name="btnAvancar" value="Avancar">
</form></body></html>)";

// Each test gets its own PageServer on a free loopback port and a headless WebDriver browser. The
// server is declared first, so it is destroyed last: the browser is gone before the server's
// destructor joins its connection threads.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::BrowserOptions options;
    options.headless = true;
    browser = platform::make_webdriver_browser(options);
    // The browser is part of the system (scripts/bootstrap.sh installs it): its absence fails.
    ASSERT_TRUE(browser->start()) << "the headless browser did not start: " << browser->last_error();
  }
  void TearDown() override {
    // The guard covers a failed make_webdriver_browser, where there is no browser to close.
    if (browser) browser->close();
  }

  PageServer server;
  std::unique_ptr<platform::Browser> browser;
};

TEST_F(BrowserTest, FillsAFormByNameAndTheSubmittedPostCarriesTheValues) {
  // Pages are looked up when each request arrives, so a page must be registered before navigate
  // asks for it.
  server.page("/form", kFormPage);
  ASSERT_TRUE(browser->navigate(server.url("/form"))) << browser->last_error();
  ASSERT_TRUE(browser->wait_while_busy()) << browser->last_error();
  EXPECT_EQ(browser->has_form("frmPrincipal"), true);
  EXPECT_EQ(browser->has_form("principal"), true);  // the id names it too
  // An empty form name selects the page's first form.
  EXPECT_EQ(browser->has_form(""), true);           // the page's first form

  ASSERT_TRUE(browser->set_field("frmPrincipal", "txtCPF", "12345678909")) << browser->last_error();
  ASSERT_TRUE(browser->set_field("frmPrincipal", "txtDtNascimento", "05/11/1970"));
  ASSERT_TRUE(browser->set_field("", "cpf", "São João 1º"));  // by id, first form, accents
  EXPECT_EQ(browser->field_value("frmPrincipal", "txtCPF"), "São João 1º");
  ASSERT_TRUE(browser->set_field("frmPrincipal", "txtCPF", "12345678909"));

  auto names = browser->field_names("frmPrincipal");
  ASSERT_TRUE(names.has_value());
  // Names come in document order and include the submit button.
  EXPECT_EQ(*names, (std::vector<std::string>{"txtCPF", "txtDtNascimento", "txtCaptcha", "btnAvancar"}));

  ASSERT_TRUE(browser->click("frmPrincipal", "btnAvancar")) << browser->last_error();
  // The server records the POST to /enviado before it answers, so wait_for can return while the
  // browser is still loading the answer page. That is why wait_while_busy runs before current_url
  // is checked.
  auto posted = server.wait_for("POST", "/enviado");
  ASSERT_TRUE(posted.has_value()) << "the form was not sent";
  EXPECT_EQ(form_value(posted->body, "txtCPF"), "12345678909");
  EXPECT_EQ(form_value(posted->body, "txtDtNascimento"), "05/11/1970");
  ASSERT_TRUE(browser->wait_while_busy());
  EXPECT_EQ(browser->current_url(), server.url("/enviado"));
}

TEST_F(BrowserTest, EnterTypedIntoTheFocusedFieldSubmitsItsForm) {
  server.page("/form", kFormPage);
  ASSERT_TRUE(browser->navigate(server.url("/form")));
  ASSERT_TRUE(browser->set_field("frmPrincipal", "txtCaptcha", "AB12"));
  // set_field does not move the focus, so nothing is focused until focus_field.
  EXPECT_EQ(browser->focused_field(), "");
  ASSERT_TRUE(browser->focus_field("frmPrincipal", "txtCaptcha")) << browser->last_error();
  EXPECT_EQ(browser->focused_field(), "txtCaptcha");
  // Enter in a text field of a form with a submit button submits that form, which carries
  // txtCaptcha.
  ASSERT_TRUE(browser->type_enter()) << browser->last_error();
  auto posted = server.wait_for("POST", "/enviado");
  ASSERT_TRUE(posted.has_value()) << "Enter did not send the form";
  EXPECT_EQ(form_value(posted->body, "txtCaptcha"), "AB12");
}

TEST_F(BrowserTest, MissingFormsAndFieldsAreToldNotGuessed) {
  server.page("/other", R"(<html><body><form name="Outro"><input name="x"></form></body></html>)");
  server.page("/empty", "<html><body>nada</body></html>");
  ASSERT_TRUE(browser->navigate(server.url("/other")));
  EXPECT_EQ(browser->has_form("frmPrincipal"), false);
  EXPECT_FALSE(browser->set_field("frmPrincipal", "txtCPF", "1"));
  // Each failure names the missing form, or else the missing field, in last_error.
  EXPECT_NE(browser->last_error().find("frmPrincipal"), std::string::npos) << browser->last_error();
  EXPECT_FALSE(browser->set_field("Outro", "txtCPF", "1"));
  EXPECT_NE(browser->last_error().find("txtCPF"), std::string::npos) << browser->last_error();
  EXPECT_FALSE(browser->field_names("frmPrincipal").has_value());
  EXPECT_FALSE(browser->focus_field("Outro", "y"));
  EXPECT_FALSE(browser->click("Outro", "y"));

  ASSERT_TRUE(browser->navigate(server.url("/empty")));
  EXPECT_EQ(browser->has_form(""), false);
  // A page the server does not have still loads (the server's 404 page).
  EXPECT_TRUE(browser->navigate(server.url("/nowhere")));
}

TEST_F(BrowserTest, StartingAgainAttachesToTheRunningBrowserAndTheWindowIsPlaced) {
  server.page("/form", kFormPage);
  ASSERT_TRUE(browser->navigate(server.url("/form")));
  // A second start while the session runs succeeds and keeps the same window.
  ASSERT_TRUE(browser->start());
  EXPECT_EQ(browser->current_url(), server.url("/form"));  // same window, same page

  auto screen = browser->screen_size();
  ASSERT_TRUE(screen.has_value()) << browser->last_error();
  EXPECT_GT(screen->width, 0);
  EXPECT_GT(screen->height, 30);
  EXPECT_TRUE(browser->set_window_rect(0, 0, 700, 500)) << browser->last_error();
  auto rect = browser->window_rect();
  ASSERT_TRUE(rect.has_value()) << browser->last_error();
  EXPECT_EQ(rect->x, 0);
  EXPECT_EQ(rect->y, 0);
  EXPECT_EQ(rect->width, 700);
  EXPECT_EQ(rect->height, 500);

  EXPECT_TRUE(browser->close());
  // After close, calls fail with this fixed message until start is called again.
  EXPECT_FALSE(browser->navigate(server.url("/form")));
  EXPECT_EQ(browser->last_error(), "the browser was not started");
  // Started again after closing: a new browser.
  ASSERT_TRUE(browser->start()) << browser->last_error();
  EXPECT_TRUE(browser->navigate(server.url("/form")));
}

// This test builds its own browser because page_timeout_seconds must be set before
// make_webdriver_browser. The image at /stall is never answered, so /slow never finishes loading,
// and navigate fails after about 3 seconds with "timeout" in the error.
TEST(BrowserPages, APageThatNeverFinishesLoadingIsAFailureInTimeAndTheBrowserGoesOn) {
  PageServer server;
  server.page("/slow", R"(<html><body><form name="f"><input name="a"></form><img src="/stall"></body></html>)");
  server.page("/form", kFormPage);
  server.stall("/stall");
  platform::BrowserOptions options;
  options.headless = true;
  options.page_timeout_seconds = 3;
  auto browser = platform::make_webdriver_browser(options);
  ASSERT_TRUE(browser->start()) << browser->last_error();
  EXPECT_FALSE(browser->navigate(server.url("/slow")));
  EXPECT_NE(browser->last_error().find("timeout"), std::string::npos) << browser->last_error();
  // The driver stopped that page; one that its own script keeps writing stays busy.
  server.page("/writing", "<html><body><script>window.onload = function() {"
                          " setTimeout(function() { document.open(); document.write('...'); }, 0); };"
                          "</script></body></html>");
  // Navigation succeeds because the load event fires. The document.open queued from onload then
  // leaves the page loading again, so wait_while_busy times out.
  ASSERT_TRUE(browser->navigate(server.url("/writing"))) << browser->last_error();
  EXPECT_FALSE(browser->wait_while_busy());
  EXPECT_EQ(browser->last_error(), "the page did not finish loading in time");
  // The same browser still loads a normal page after both failures.
  EXPECT_TRUE(browser->navigate(server.url("/form"))) << browser->last_error();
  EXPECT_EQ(browser->has_form("frmPrincipal"), true);
  browser->close();
}

// The scratch folder is removed in the destructor, so it is also removed when an ASSERT leaves the
// test early.
struct ScratchFolder {
  std::string path_ = test_support::make_scratch_folder("rendax-browser-test-");
  ~ScratchFolder() { test_support::remove_scratch_folder(path_); }
  const std::string& path() const { return path_; }
};

TEST(BrowserStart, AMissingOrFailingDriverIsAClearFailure) {
  // A driver that starts and never listens.
  ScratchFolder dir;
  std::string silent = dir.path() + "/silent-driver";
  {
    std::ofstream script(silent);
    // Because of exec, the driver process becomes sleep, which never listens. The 3-second start
    // timeout bounds the wait.
    script << "#!/bin/sh\nexec sleep 600\n";
  }
  // owner_all makes the script executable for the owner.
  std::filesystem::permissions(silent, std::filesystem::perms::owner_all);
  struct Case {
    const char* driver;
    const char* chromium;
    const char* says;
  };
  // The cases are, in order: a missing driver, a missing chromium, a driver that exits at once,
  // and a driver that never listens. Each must fail start with the given words in last_error.
  const Case cases[] = {
      {"/nonexistent/chromedriver", "chromium", "chromedriver"},
      {"chromedriver", "/nonexistent/chromium", "chromium"},
      {"/bin/false", "chromium", "ended at start"},
      {silent.c_str(), "chromium", "did not come up in time"},
  };
  for (const auto& c : cases) {
    platform::BrowserOptions options;
    options.headless = true;
    options.chromedriver = c.driver;
    options.chromium = c.chromium;
    options.start_timeout_seconds = 3;
    auto browser = platform::make_webdriver_browser(options);
    EXPECT_FALSE(browser->start()) << c.driver;
    EXPECT_NE(browser->last_error().find(c.says), std::string::npos) << browser->last_error();
    EXPECT_EQ(browser->has_form(""), std::nullopt);  // not a missing form: no browser
  }
}

// A fake xdg-open is put first in PATH. It writes its first argument into a FIFO, so the test can
// see exactly what was opened.
TEST(DefaultBrowser, OpensTheAddressThroughXdgOpen) {
  ScratchFolder dir;
  std::string fifo = dir.path() + "/opened";
  // A FIFO lets the read below wait for the script without sleeping, even if
  // open_in_default_browser returns before the script has run.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream script(dir.path() + "/xdg-open");
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << fifo << "'\n";
  }
  std::filesystem::permissions(dir.path() + "/xdg-open", std::filesystem::perms::owner_all);
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH is process-wide, so it is restored right after the call.
  setenv("PATH", (dir.path() + ":" + old_path).c_str(), 1);
  std::string error;
  // The ? and & in the address check that it reaches the program as one unchanged argument.
  bool opened = platform::open_in_default_browser("https://example.invalid/a?b=1&c=2", &error);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(opened) << error;
  std::ifstream in(fifo);  // blocks until the program wrote
  std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(received, "https://example.invalid/a?b=1&c=2");

  // With PATH holding only the scratch folder and the script removed, no xdg-open can be found, so
  // the call must fail and name it.
  setenv("PATH", dir.path().c_str(), 1);
  std::filesystem::remove(dir.path() + "/xdg-open");
  EXPECT_FALSE(platform::open_in_default_browser("https://example.invalid/", &error));
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
}

}  // namespace
