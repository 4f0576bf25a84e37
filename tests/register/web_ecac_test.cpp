// The tax authority's site for a taxpayer: the choice of the page, the texts shown, and the
// pages filled in a real headless browser served on 127.0.0.1.
#include "register/web_ecac.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "page_server.h"
#include "scratch_folder.h"
#include "shell/screen/messages.h"
#include "shell/shell_fixture.h"
#include "store/catalog.h"
#include "store/table.h"
#include "util/codepage.h"

namespace {

using registry::EcacChoice;
using registry::EcacQuestion;
using util::Date;

// A fixed today makes every expiry comparison in these tests give the same answer on any run.
const Date kToday = Date::from_ymd(2023, 4, 10);

TEST(EcacMode, ChosenFromTheAccessDataTheExpiryTheCommandAndTheAnswer) {
  struct Case {
    bool refund_row;
    int command;
    const char* code;
    const char* password;
    Date expiry;
    const char* answer;
    EcacQuestion question;
    EcacChoice choice;
  };
  const Date yesterday = kToday - 1, tomorrow = kToday + 1;
  // Rules covered: a refund row always gets the refund page. Missing code or password is checked
  // before expiry, since the row with no data and yesterday's date is asked the missing-data
  // question. An expiry of today or an empty date is not expired. Any answer other than S or N
  // gives up.
  const Case cases[] = {
      // A refund row of the corrected-tax list: the refund page, whatever the access data.
      {true, 9, "", "", Date(), "", EcacQuestion::kNone, EcacChoice::kRefund},
      {true, 11, "ABC123456789", "senha", yesterday, "", EcacQuestion::kNone, EcacChoice::kRefund},
      // Both filled and not expired (no date, today, later): sign in.
      {false, 9, "ABC123456789", "senha", Date(), "", EcacQuestion::kNone, EcacChoice::kLogin},
      {false, 9, "ABC123456789", "senha", kToday, "", EcacQuestion::kNone, EcacChoice::kLogin},
      {false, 11, "ABC123456789", "senha", tomorrow, "", EcacQuestion::kNone, EcacChoice::kLogin},
      // Expired: a new code, unless "N".
      {false, 9, "ABC123456789", "senha", yesterday, "S", EcacQuestion::kCodeExpired, EcacChoice::kCreateCode},
      {false, 9, "ABC123456789", "senha", yesterday, "N", EcacQuestion::kCodeExpired, EcacChoice::kGiveUp},
      // Command 9 without code or password (blanks count as empty): the three-way question.
      {false, 9, "            ", "senha", Date(), "S", EcacQuestion::kNoAccessData, EcacChoice::kCreateCode},
      {false, 9, "ABC", "   ", Date(), "N", EcacQuestion::kNoAccessData, EcacChoice::kTypeAccessData},
      {false, 9, "", "", yesterday, "I", EcacQuestion::kNoAccessData, EcacChoice::kGiveUp},
      {false, 9, "", "", Date(), " ", EcacQuestion::kNoAccessData, EcacChoice::kGiveUp},
      // Another command without them: only whether to generate a code.
      {false, 11, "", "senha", Date(), "S", EcacQuestion::kGenerateCode, EcacChoice::kCreateCode},
      {false, 11, "", "senha", Date(), "N", EcacQuestion::kGenerateCode, EcacChoice::kGiveUp},
  };
  for (const auto& c : cases) {
    // Access data are code, password and expiry, in that order. Each case checks both the question
    // asked and, separately, the choice its answer leads to.
    registry::EcacModeInput input{c.refund_row, c.command, {c.code, c.password, c.expiry}, kToday};
    SCOPED_TRACE(std::string("code '") + c.code + "' password '" + c.password + "' command " +
                 std::to_string(c.command) + " answer '" + c.answer + "'");
    EXPECT_EQ(registry::ecac_question(input), c.question);
    EXPECT_EQ(registry::choose_ecac_mode(input, c.answer), c.choice);
  }
}

TEST(EcacMode, AfterTypingSignsInOnlyWithBothCodeAndPassword) {
  EXPECT_EQ(registry::mode_after_typing({"ABC123", "senha", Date()}), registry::EcacMode::kLogin);
  // The expiry plays no part here; a blank password alone means a code must be created.
  EXPECT_EQ(registry::mode_after_typing({"ABC123", "     ", kToday}), registry::EcacMode::kCreateCode);
  EXPECT_EQ(registry::mode_after_typing({"", "senha", Date()}), registry::EcacMode::kCreateCode);
}

TEST(EcacSummary, ShowsTheTwoYearsBeforeTheBaseYearUntilThisYearsReceiptIsKnown) {
  registry::EcacYears years{"21", "22", "23"};
  Date birth = Date::from_ymd(1970, 11, 5);
  // With this year's receipt blank the lines cover 2021 and 2022. Receipts are cut to 10
  // characters, so "2222222222XX" shows as 2222222222.
  EXPECT_EQ(registry::ecac_summary_lines("12345678909", birth, "            ", "2222222222XX", "1111111111", years),
            (std::vector<std::string>{"CPF:    123.456.789-09", "Nascimento: 05/11/1970", "Recibo 2021:1111111111",
                                      "Recibo 2022:2222222222"}));
  // Once this year's receipt is known, the window moves on to 2022 and 2023, and the 2021 receipt
  // is no longer shown.
  EXPECT_EQ(registry::ecac_summary_lines("12345678909", birth, "3333333333YY", "2222222222XX", "1111111111", years),
            (std::vector<std::string>{"CPF:    123.456.789-09", "Nascimento: 05/11/1970", "Recibo 2022:2222222222",
                                      "Recibo 2023:3333333333"}));
  // Missing receipts and birth date keep every line at the window's width.
  for (const auto& line : registry::ecac_summary_lines("12345678909", Date(), "", "", "", years))
    EXPECT_EQ(line.size(), 22u) << line;
}

TEST(EcacSites, TheTaxAuthoritysHostsUnlessTheBaseAddressIsSet) {
  unsetenv("RENDAX_ECAC_BASE_URL");
  // ecac_sites reads the variable when it is called, so each result keeps the base it saw even
  // after the variable is unset.
  registry::EcacSites real = registry::ecac_sites();
  EXPECT_EQ(registry::ecac_page_url(real, registry::EcacMode::kLogin), "https://cav.receita.fazenda.gov.br/autenticacao/login/");
  setenv("RENDAX_ECAC_BASE_URL", "http://127.0.0.1:8123/", 1);
  registry::EcacSites local = registry::ecac_sites();
  unsetenv("RENDAX_ECAC_BASE_URL");
  EXPECT_EQ(registry::ecac_page_url(local, registry::EcacMode::kLogin), "http://127.0.0.1:8123/autenticacao/login/");
  // The override replaces only the scheme, host and port; each page keeps its own path under the
  // new base.
  EXPECT_EQ(registry::ecac_page_url(local, registry::EcacMode::kCreateCode),
            "http://127.0.0.1:8123/aplicacoes/ssl/atbhe/codacesso.app/PFCodAcesso.aspx");
  EXPECT_EQ(registry::ecac_page_url(local, registry::EcacMode::kRefund),
            "http://127.0.0.1:8123/Servicos/ConsRest/Atual.app/paginas/index.asp");
}

// ---- The routine with a headless browser and the site's pages on 127.0.0.1.

const char* kLoginPath = "/autenticacao/login/";
const char* kCodePath = "/aplicacoes/ssl/atbhe/codacesso.app/PFCodAcesso.aspx";
const char* kRefundPath = "/Servicos/ConsRest/Atual.app/paginas/index.asp";

// Each page holds only the form and field names the routine fills. The login form has no name, so
// its fields are read back with an empty form name.
const char* kLoginPage = R"(<html><body><form action="/entrar" method="post">
  <input name="NI"><input name="CodigoAcesso"><input type="password" name="Senha">
  <input type="submit" value="Entrar"></form></body></html>)";
const char* kCodePage = R"(<html><body><form name="frmPrincipal" action="/codigo" method="post">
  <input name="txtCPF"><input name="txtDtNascimento"><input name="txtCaptcha">
  <input type="submit" value="Avancar"></form></body></html>)";
const char* kRefundPage = R"(<html><body><form name="Situacao" action="/situacao" method="post">
  <input name="CPF"><input name="data_nascimento"><input id="txtTexto_captcha_serpro_gov_br" name="captcha">
  <input type="submit" value="Consultar"></form></body></html>)";
// This page has no form at all, which leads the routine into its form-not-found error box.
const char* kPageWithoutForms = "<html><body>Em manutencao</body></html>";

const char* kCpf = "12345678909";

// An office under `root` whose register holds one taxpayer, kCpf.
void make_register(const std::string& root) {
  // The catalog folders are pointed under root, and the register gets one entry holding only kCpf.
  // Every other field stays blank, so CODACESSO reads as 12 spaces and SENACESSO as 15.
  auto& s = store::catalog_settings();
  s.base_folder = root + "/base";
  s.data_folder = root + "/data";
  s.work_folder = root + "/work";
  for (const std::string& f : {s.base_folder, s.data_folder, s.work_folder}) std::filesystem::create_directories(f);
  ASSERT_TRUE(store::ABERTURA(9, true));
  store::Table& t = store::area(9);
  t.append();
  t.put_text("CPF", kCpf);
  t.commit();
  // The slot is closed so every later reader opens the file by path.
  store::close_slot(9);
}

std::string register_path() {
  // The file is looked up with any letter case, since the name on disk need not match the
  // catalog's case.
  return store::resolve_path_nocase(store::table_path(store::catalog_entry(9, "23", "00")));
}

// The register entry's field, as stored.
std::string stored(const char* field) {
  store::Table t(register_path(), store::OpenMode::kReadOnly);
  t.go_top();
  // VALIDSENA is read as a date, which comes back as YYYYMMDD; every other field is read as padded
  // text.
  return field == std::string("VALIDSENA") ? t.get_date(field) : t.get_text(field);
}

// This interface keeps the lines of every error box so the test can look for the lock message. Its
// lock waits return at once, so retries do not sleep.
class ErrorsKept : public store::StoreUi {
 public:
  std::vector<std::string> errors;
  void status(const std::string&, bool) override {}
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>&, const std::string&) override {}
  void error(const std::vector<std::string>& lines, const std::string&) override {
    errors.insert(errors.end(), lines.begin(), lines.end());
  }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return false; }
  bool esc_pressed() override { return false; }
  void wait_half_second() override {}
};

TEST(EcacAccessData, AreNotStoredWhileAnotherWorkstationHoldsTheRegisterEntry) {
  std::string root = test_support::make_scratch_folder("rendax_ecac_lock_");
  make_register(root);
  ErrorsKept ui;
  store::set_store_ui(&ui);
  // Another process locks the entry and holds it until told to let go.
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    store::Table t(register_path(), store::OpenMode::kShared);
    t.go_top();
    // The child reports whether its lock succeeded, so the test stops at once if the entry was
    // never held.
    char c = t.lock_record() ? 'L' : 'F';
    (void)!write(locked[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(locked[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  registry::EcacAccess access{"XYZ987", "segredo1", Date::from_ymd(2030, 12, 31)};
  // While the child holds the entry, the store gives up, nothing is written and the error is
  // reported through the interface.
  EXPECT_FALSE(registry::store_access_data(kCpf, access));
  EXPECT_EQ(stored("CODACESSO"), std::string(12, ' '));
  ASSERT_FALSE(ui.errors.empty());
  // The error lines are in code page 850 and are converted before the search.
  EXPECT_NE(util::cp850_to_utf8(ui.errors.back()).find("Registro não ficou disponível"), std::string::npos);

  (void)!write(release[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  // After the child has exited, the same call succeeds: the code is stored padded to 12 characters
  // and the expiry as 20301231.
  EXPECT_TRUE(registry::store_access_data(kCpf, access));  // released: stored
  EXPECT_EQ(stored("CODACESSO"), "XYZ987      ");
  EXPECT_EQ(stored("VALIDSENA"), "20301231");
  // A CPF with no entry in the register is refused rather than added.
  EXPECT_FALSE(registry::store_access_data("98765432100", access));  // no such entry
  for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);
  store::set_store_ui(nullptr);
  store::close_all_slots();
  test_support::remove_scratch_folder(root);
}

class WebEcacTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    make_register(root);

    request.cpf = kCpf;
    request.birth_date = Date::from_ymd(1970, 11, 5);
    request.today = kToday;
    // All three sites share one local server, so the page served depends only on the path each
    // mode asks for.
    request.sites = registry::EcacSites{server.base_url(), server.base_url(), server.base_url()};
    platform::BrowserOptions options;
    options.headless = true;
    browser = platform::make_webdriver_browser(options);
  }
  void TearDown() override {
    // The browser is closed before the scratch folder is removed, and the slots are closed so no
    // table is left open on the deleted files.
    browser->close();
    store::close_all_slots();
    test_support::remove_scratch_folder(root);
    ShellTest::TearDown();
  }
  bool page_asked_for() {
    // Requests for the favicon, which the browser may make on its own, do not count as the routine
    // opening a page.
    for (const auto& r : server.requests())
      if (r.path != "/favicon.ico") return true;
    return false;
  }

  std::string root = test_support::make_scratch_folder("rendax_ecac_");
  PageServer server;
  registry::EcacRequest request;
  std::unique_ptr<platform::Browser> browser;
};

TEST_F(WebEcacTest, SignsInWithTheStoredAccessData) {
  server.page(kLoginPath, kLoginPage);
  // With both values filled in and an expiry 30 days ahead, the login page is chosen without any
  // question, so no message box appears.
  request.access = {"ABC123456789", "minha senha    ", kToday + 30};
  ASSERT_TRUE(registry::WEB_ECAC(request, *browser)) << browser->last_error();
  EXPECT_TRUE(console.messages().empty());
  EXPECT_EQ(browser->field_value("", "NI"), kCpf);
  EXPECT_EQ(browser->field_value("", "CodigoAcesso"), "ABC123456789");
  EXPECT_EQ(browser->field_value("", "Senha"), "minha senha");  // trimmed
}

TEST_F(WebEcacTest, CreatingACodeShowsWhatTheSiteAsksAndFillsTheCodePage) {
  server.page(kCodePath, kCodePage);
  request.receipt_previous = "2222222222XX";
  // The older receipt is supplied through a function, and this year's is left unset, so the
  // summary shows the 2021 and 2022 receipts.
  request.receipt_before = [] { return std::string("1111111111"); };
  console.add_answers("YES");  // "Sim = Criar a senha e o código."
  ASSERT_TRUE(registry::WEB_ECAC(request, *browser)) << browser->last_error();
  // The only box is the three-way question answered YES; the summary is drawn in text window 5,
  // not in a box.
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].title), "Senha do E-cac");
  // Text window 5, framed outside: rows 11 to 14 from column 4.
  EXPECT_EQ(text_at(11, 4, 22), "CPF:    123.456.789-09");
  EXPECT_EQ(text_at(12, 4, 22), "Nascimento: 05/11/1970");
  EXPECT_EQ(text_at(13, 4, 22), "Recibo 2021:1111111111");
  EXPECT_EQ(text_at(14, 4, 22), "Recibo 2022:2222222222");
  EXPECT_TRUE(shell::text_window_open(5));  // the caller closes it after a key
  EXPECT_EQ(browser->field_value("frmPrincipal", "txtCPF"), kCpf);
  EXPECT_EQ(browser->field_value("frmPrincipal", "txtDtNascimento"), "05/11/1970");
  EXPECT_EQ(browser->focused_field(), "txtCaptcha");  // the user types the picture's letters
  // At the top-left corner, the screen's width and its height less 30 pixels.
  auto screen = browser->screen_size();
  auto rect = browser->window_rect();
  ASSERT_TRUE(screen && rect);
  EXPECT_EQ(rect->x, 0);
  EXPECT_EQ(rect->y, 0);
  EXPECT_EQ(rect->width, screen->width);
  EXPECT_EQ(rect->height, screen->height - 30);
}

TEST_F(WebEcacTest, TheRefundPageIsFilledAndSentWithTheEnterTypedAhead) {
  server.page(kRefundPath, kRefundPage);
  request.refund_row = true;
  ASSERT_TRUE(registry::WEB_ECAC(request, *browser)) << browser->last_error();
  // The Enter typed ahead by the routine submits the form, so the test waits for the POST and
  // reads the sent fields from its body.
  auto posted = server.wait_for("POST", "/situacao");
  ASSERT_TRUE(posted.has_value()) << "the refund form was not sent";
  EXPECT_EQ(form_value(posted->body, "CPF"), kCpf);
  EXPECT_EQ(form_value(posted->body, "data_nascimento"), "05/11/1970");
}

TEST_F(WebEcacTest, APageWithoutItsFormIsToldInABoxTitledAfterTheRoutine) {
  for (const auto& [refund, path] : {std::pair{false, kCodePath}, std::pair{true, kRefundPath}}) {
    server.page(path, kPageWithoutForms);
    request.refund_row = refund;
    // Expired access data send the non-refund run through the question to the code page, while the
    // refund run goes straight to its page. Both find no form.
    request.access = {"ABC123456789", "senha", kToday - 1};  // expired: a new code
    // Only the code page is reached through a question; the refund run asks none, so no answer is
    // queued for it.
    if (!refund) console.add_answers("YES");
    std::size_t before = console.messages().size();
    EXPECT_FALSE(registry::WEB_ECAC(request, *browser));
    ASSERT_GE(console.messages().size(), before + 1);
    const auto& box = console.messages().back();
    EXPECT_EQ(util::cp1252_to_utf8(box.text), "Form nao encontrado");
    EXPECT_EQ(util::cp1252_to_utf8(box.title), "Erro em WEB_ECAC");
  }
}

TEST_F(WebEcacTest, TypedAccessDataAreStoredInTheRegisterAndUsedToSignIn) {
  server.page(kLoginPath, kLoginPage);
  console.add_answers("NO");  // "Não = Digitar a senha e o código já existentes"
  // The keys give, in order, the password, the access code and the expiry 31/12/2030.
  console.add_keys("TEXT:segredo1,ENTER,TEXT:XYZ987,ENTER,TEXT:31122030");
  ASSERT_TRUE(registry::WEB_ECAC(request, *browser)) << browser->last_error();
  EXPECT_EQ(text_at(11, 4, 23), "Senha : segredo1       ");
  // The typed values are stored padded to the field widths (15 and 12) and then trimmed again when
  // the sign-in fields are filled.
  EXPECT_EQ(stored("SENACESSO"), "segredo1       ");
  EXPECT_EQ(stored("CODACESSO"), "XYZ987      ");
  EXPECT_EQ(stored("VALIDSENA"), "20301231");
  EXPECT_EQ(browser->field_value("", "CodigoAcesso"), "XYZ987");
  EXPECT_EQ(browser->field_value("", "Senha"), "segredo1");
}

TEST_F(WebEcacTest, GivingUpOpensNothingAndStoresNothing) {
  server.page(kLoginPath, kLoginPage);
  server.page(kCodePath, kCodePage);
  // This run gives up at the question itself, the second by Esc while typing, and the third, as
  // command 11, by refusing to generate a code.
  console.add_answers("CANCEL");  // the three-way question
  EXPECT_FALSE(registry::WEB_ECAC(request, *browser));
  console.add_answers("NO");  // type the data … then Esc
  console.add_keys("TEXT:segredo1,ESC");
  EXPECT_FALSE(registry::WEB_ECAC(request, *browser));
  request.command = 11;
  console.add_answers("NO");  // "Deseja gerar um código de acesso no E-cac?"
  EXPECT_FALSE(registry::WEB_ECAC(request, *browser));
  EXPECT_EQ(util::cp1252_to_utf8(console.messages().back().text), "Deseja gerar um código de acesso no E-cac?");
  // None of the three runs stored a password or made the browser request a page.
  EXPECT_EQ(stored("SENACESSO"), std::string(15, ' '));
  EXPECT_FALSE(page_asked_for());
}

TEST_F(WebEcacTest, ABrowserThatCannotStartEndsTheRoutineQuietly) {
  platform::BrowserOptions options;
  options.headless = true;
  options.chromedriver = "/nonexistent/chromedriver";
  auto broken = platform::make_webdriver_browser(options);
  request.access = {"ABC123456789", "senha", Date()};
  // A browser that cannot start makes the routine return false without any message box; the cause
  // is kept in the browser's last error.
  EXPECT_FALSE(registry::WEB_ECAC(request, *broken));
  EXPECT_TRUE(console.messages().empty());
  EXPECT_NE(broken->last_error().find("chromedriver"), std::string::npos);
}

}  // namespace
