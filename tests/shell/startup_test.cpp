/*
 * Tests the start-up decisions and the update check. The terminal number and backup reminder tests
 * call plain functions over tables of cases. UpdateCheckTest points INTER at a local
 * HttpTestServer through the RENDAX_UPDATE_URL variable and catches the parsed SELIC rates through
 * set_selic_store, so every case can check three things: the message boxes on the headless
 * console, the rates handed over and the requests the server got. DownloadTest adds a temporary
 * install folder and a named pipe that the downloaded installer script writes into, so a test can
 * see that the installer was started.
 */
#include "shell/startup/startup.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "http_test_server.h"

#include "shell/startup/update_check.h"
#include "shell_fixture.h"

using namespace shell;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Rules read from the table: a non-empty TERMINAL value wins over the argument ("3" with "7" gives
// "07"). Numbers come out as two digits after trimming (" 5 " gives "05"). With nothing given, a
// local drive gets "00", while a network drive gets no number and ask set.
TEST(TerminalNumber, RulesOfArgumentEnvironmentAndDrive) {
  // An empty optional means no argument at all, unlike an empty string given as the argument,
  // which has its own test below.
  const std::optional<std::string> none;
  struct Case {
    std::optional<std::string> argument;
    std::string env;
    bool network;
    std::string number;
    bool ask;
  } cases[] = {
      {"3", "7", false, "07", false},  // TERMINAL replaces the argument
      {none, "", false, "00", false},  // local drive, nothing given
      {none, "", true, "", true},      // network drive: asked
      {"12", "", true, "12", false},
      {" 5 ", "", false, "05", false},
      {"00", "", false, "00", false},
      {"99", "", false, "99", false},
      {none, "42", true, "42", false},
  };
  // Every case here is a valid number or no number, so refused must stay empty; the failure text
  // names the argument, or "(none)".
  for (const auto& c : cases) {
    TerminalChoice got = terminal_number(c.argument, c.env, c.network);
    EXPECT_EQ(got.number, c.number) << c.argument.value_or("(none)");
    EXPECT_EQ(got.ask, c.ask) << c.argument.value_or("(none)");
    EXPECT_EQ(got.refused, "") << c.argument.value_or("(none)");
  }
}

// Texts that are not a number from 0 to 99 are refused, not read as terminal 00 or cut.
TEST(TerminalNumber, MistypedNumbersAreRefused) {
  // Each text fails for its own reason: letters, a value above 99, a sign, trailing characters, a
  // decimal point or hex notation. refused echoes the text exactly as typed, and there is neither
  // a number nor a question.
  for (std::string typed : {"abc", "999", "100", "-5", "5x", "1.5", "+5", "0x1"}) {
    TerminalChoice got = terminal_number(typed, "", false);
    EXPECT_EQ(got.number, "") << typed;
    EXPECT_FALSE(got.ask) << typed;
    EXPECT_EQ(got.refused, typed);
    // The network flag is true here, yet a bad TERMINAL value is still refused rather than turned
    // into a question.
    got = terminal_number(std::nullopt, typed, true);  // the same through TERMINAL
    EXPECT_EQ(got.refused, typed);
  }
  // Given but empty: the call yields neither a number nor a question.
  TerminalChoice empty = terminal_number(std::string(), "", false);  // given, but empty
  EXPECT_EQ(empty.number, "");
  EXPECT_FALSE(empty.ask);
}

// With a deadline of 31 May 2023 and reference year 2023: inside May the interval is 2 days (10
// May after 6 May is 4 days, so 2). Before July in other months it is 5 days (10 April after 5
// April gives 5, after 6 April nothing). From July on, or in another year, there is never a
// reminder.
TEST(BackupReminder, IntervalDependsOnTheDeadlineMonth) {
  Date deadline{year{2023}, month{5}, day{31}};
  auto d = [](int y, unsigned m, unsigned dd) { return Date{year{y}, month{m}, day{dd}}; };
  struct Case {
    Date today, last;
    std::optional<int> want;
  } cases[] = {
      {d(2023, 5, 10), d(2023, 5, 6), 2},             // deadline month: 4 days reach 2
      {d(2023, 5, 10), d(2023, 5, 9), std::nullopt},  // 1 day
      {d(2023, 4, 10), d(2023, 4, 6), std::nullopt},  // other month: 4 days are not 5
      {d(2023, 4, 10), d(2023, 4, 5), 5},
      {d(2023, 7, 10), d(2023, 1, 1), std::nullopt},  // from July on, never
      {d(2024, 3, 10), d(2023, 1, 1), std::nullopt},  // another year, never
  };
  for (const auto& c : cases) EXPECT_EQ(backup_reminder_interval(c.today, c.last, deadline, 2023), c.want);
}

// Each entry is "2022MM;" plus a four-character rate and a space, 12 characters, which fits the
// 16-byte buffer with its terminator. Months 1 to 9 get "0,73" and months 10 to 12 get "1,02", so
// the block is 16 + 12 × 12 = 160 characters.
std::string selic_block() {
  std::string block = "SELIC taxas mes:";  // 16 characters up to the first entry
  for (int m = 1; m <= 12; ++m) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "2022%02d;%4s ", m, m < 10 ? "0,73" : "1,02");
    block += entry;
  }
  return block;
}

class UpdateCheckTest : public ShellTest {
 protected:
  // The rate store is replaced by a capture into stored, so no table is written and each test
  // reads exactly what the check parsed.
  void SetUp() override {
    ShellTest::SetUp();
    set_selic_store([this](const std::vector<SelicEntry>& e) { stored = e; });
  }
  // The callback and the variable are cleared before the base TearDown, so no later test reaches a
  // server that is already gone.
  void TearDown() override {
    set_selic_store(nullptr);
    unsetenv("RENDAX_UPDATE_URL");
    ShellTest::TearDown();
  }
  // The third argument 1 of setenv overwrites a value left by an earlier call. INTER is then run
  // in the given mode: 0 is the start-up check, 1 the check from the menu.
  bool check_against(const std::string& url, int mode) {
    setenv("RENDAX_UPDATE_URL", url.c_str(), 1);
    return INTER(mode);
  }
  std::vector<SelicEntry> stored;
};

// The version and date match the "Versão atual:Vav2 de 22/11/23" text the check prints, so this
// page offers nothing new. The last seven digits sit where DownloadTest puts the installer's
// length.
const std::string kSameVersion = "RX23;Vav2 22/11/23;1234567";

TEST_F(UpdateCheckTest, PageWithRatesAndTheSameVersion) {
  // The marker and rates are found inside surrounding HTML. The twelve months arrive in page
  // order, the single request carries the program's User-Agent, and mode 1 shows exactly one box.
  HttpTestServer server({200, "<html>" + selic_block() + " ... " + kSameVersion + " </html>"});
  check_against(server.url(), 1);
  ASSERT_EQ(stored.size(), 12u);
  EXPECT_EQ(stored[0].month, "202201");
  EXPECT_EQ(stored[0].rate, "0,73");
  EXPECT_EQ(stored[11].month, "202212");
  EXPECT_EQ(stored[11].rate, "1,02");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].find("User-Agent: Programa Rendax2023"), std::string::npos);
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(last_message_text(), "Não existe atualização no momento!\r\nVersão atual:Vav2 de 22/11/23\r\n");
}

TEST_F(UpdateCheckTest, PageWithoutRatesOffersANewerVersion) {
  HttpTestServer server({200, "RX23;Vav3 05/01/24;0001000"});
  console.add_answer(platform::MessageAnswer::No);
  // Mode 0 still shows the offer box; the scripted No declines it, and without a rates block
  // nothing is stored.
  check_against(server.url(), 0);
  EXPECT_TRUE(stored.empty());
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].title), "Atualização de versão");
  EXPECT_NE(last_message_text().find("Aviso! Existe a versão Vav3 diferente da sua Vav2 "), std::string::npos);
}

TEST_F(UpdateCheckTest, PageWithoutMarker) {
  HttpTestServer server({200, "nothing here"});
  // The start-up mode stays silent on an unreadable page, while the menu mode reports it.
  check_against(server.url(), 0);
  EXPECT_TRUE(console.messages().empty());  // at start-up nothing is said
  check_against(server.url(), 1);
  EXPECT_EQ(last_message_text(), "Não houve leitura sobre a atualização!");
}

// How the check takes what a server does: the answer is read only from a whole 2xx page,
// a slow server within the limit is waited for, a silent one is given up.
TEST_F(UpdateCheckTest, TableOfServerBehaviours) {
  // The marker starts at byte 15000, beyond the first 8000 bytes, and is still found. huge puts it
  // after 300 KiB of filler, where the check no longer reads it.
  std::string far_marker = std::string(15000, '.') + kSameVersion + std::string(5000, '.');  // beyond 8000 bytes
  std::string huge = std::string(300 * 1024, '.') + kSameVersion;  // beyond any page the check keeps
  struct Case {
    const char* what;
    HttpBehaviour server;
    std::string first_message;  // start of the first message box of the check from the menu
    std::size_t rates;
  } cases[] = {
      {"ok", {200, selic_block() + kSameVersion}, "Não existe atualização no momento!", 12},
      {"not found", {404, selic_block() + kSameVersion}, "O servidor de atualização respondeu com erro 404.", 0},
      {"server error", {500, selic_block()}, "O servidor de atualização respondeu com erro 500.", 0},
      {"marker far in", {200, far_marker}, "Não existe atualização no momento!", 0},
      {"runaway page", {200, huge}, "Não houve leitura sobre a atualização!", 0},
      {"slow but in time", {200, kSameVersion, 1000}, "Não existe atualização no momento!", 0},
      {"stalled", {200, "", 0, false}, "Erro no acesso a Internet. Tente depois!", 0},
  };
  G().VER_ATUAL = " ";
  // rfind(text, 0) == 0 is a prefix test on the first new box. Each case must also cause exactly
  // one request, so failures are not retried, and the check must return true because the program
  // goes on.
  for (const auto& c : cases) {
    stored.clear();
    std::size_t before = console.messages().size();
    HttpTestServer server(c.server);
    EXPECT_TRUE(check_against(server.url(), 1)) << c.what;
    ASSERT_GT(console.messages().size(), before) << c.what;
    EXPECT_EQ(util::cp1252_to_utf8(console.messages()[before].text).rfind(c.first_message, 0), 0u)
        << c.what << ": " << util::cp1252_to_utf8(console.messages()[before].text);
    EXPECT_EQ(stored.size(), c.rates) << c.what;
    EXPECT_EQ(server.requests().size(), 1u) << c.what;
  }
}

TEST_F(UpdateCheckTest, NoServerAtAll) {
  int port;
  {
    HttpTestServer gone({});
    port = gone.port();
  }
  G().VER_ATUAL = "S";
  std::string changed;
  set_office_flag_store([&](const std::string& field, const std::string& value) { changed = field + "=" + value; });
  // OK closes the internet error box and NO answers the second box. After that, the flag turns
  // from "S" to "N", both in the globals and through the office flag store.
  console.add_answers("OK,NO");
  check_against("http://127.0.0.1:" + std::to_string(port) + "/", 0);
  ASSERT_EQ(console.messages().size(), 2u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].text),
            "Erro no acesso a Internet. Tente depois!\r\nNão é possível saber se há atualização!\r\n");
  EXPECT_EQ(G().VER_ATUAL, "N");
  EXPECT_EQ(changed, "VER_ATUAL=N");
  set_office_flag_store(nullptr);
}

// No address configured: no connection at all, start-up goes on, the menu says why.
TEST_F(UpdateCheckTest, NotConfiguredMakesNoConnection) {
  // With the variable unset, update_url is empty. At start-up the only sign of this is the status
  // line; the menu check explains it in a box.
  unsetenv("RENDAX_UPDATE_URL");
  EXPECT_EQ(update_url(), "");
  EXPECT_TRUE(INTER(0));
  EXPECT_TRUE(console.messages().empty());
  EXPECT_NE(util::cp1252_to_utf8(console.status_text()).find("Verificação de atualização não configurada"),
            std::string::npos)
      << console.status_text();
  EXPECT_TRUE(INTER(1));
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(last_message_text(), "Verificação de atualização não configurada (RENDAX_UPDATE_URL).");
}

// A new version answered YES: the installer is downloaded through a new file renamed into
// place, its length checked against the page, and started; a wrong length leaves nothing.
class DownloadTest : public UpdateCheckTest {
 protected:
  void SetUp() override {
    UpdateCheckTest::SetUp();
    // mkdtemp rewrites tmpl in place and returns it, and the result is copied into the path before
    // tmpl leaves scope.
    char tmpl[] = "/tmp/rendax_install_XXXXXX";
    install = mkdtemp(tmpl);
    G().DIRINST = install.string() + "/";
    G().VER_ATUAL = " ";
    fifo = install / "ran";
    // The installer is a shell script that writes "installed" into this pipe, which is how the
    // test learns that it was started.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    installer = "#!/bin/sh\necho installed > " + fifo.string() + "\n";
  }
  void TearDown() override {
    std::filesystem::remove_all(install);
    UpdateCheckTest::TearDown();
  }
  // What the started installer wrote into the pipe (empty when it did not run within 30 s).
  std::string installer_output() {
    // O_NONBLOCK keeps open from waiting for a writer. poll then waits up to 30000 ms for data,
    // and at most 64 bytes are read.
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    pollfd p{fd, POLLIN, 0};
    std::string out;
    if (poll(&p, 1, 30000) > 0) {
      char buf[64];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) out.assign(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return out;
  }
  std::filesystem::path install, fifo;
  std::string installer;
};

TEST_F(DownloadTest, AnsweredYesDownloadsRenamesAndStartsTheInstaller) {
  HttpTestServer files({200, installer});
  // vexainfo.txt gives the base address for downloads; the file name the check asks for is added
  // after "/dl/".
  std::ofstream(install / "vexainfo.txt") << files.url("/dl/") << "\r\n";
  char offer[64];
  // The offered length is the script's real size, zero-padded to seven digits like the page
  // format, so the length check passes.
  std::snprintf(offer, sizeof offer, "RX23;Vav3 05/01/24;%07zu", installer.size());
  HttpTestServer page({200, offer});
  // The three YES, YES, OK answers go to the boxes the check shows, in the order it shows them.
  // The check returns false because the program ends to let the installer run. The file ends up at
  // its final name with no ".part" left, and the request path is the base address plus that name.
  console.add_answers("YES,YES,OK");
  EXPECT_FALSE(check_against(page.url(), 0));  // the program ends for the installer
  std::filesystem::path target = install / "instal" / "Rendax2023-Vav3.exe";
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), installer.size());
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
  ASSERT_EQ(files.requests().size(), 1u);
  EXPECT_EQ(files.requests()[0].rfind("GET /dl/Rendax2023-Vav3.exe ", 0), 0u);
  EXPECT_EQ(installer_output(), "installed\n");
}

TEST_F(DownloadTest, AWrongLengthLeavesNothingBehind) {
  HttpTestServer files({200, installer});
  std::ofstream(install / "vexainfo.txt") << files.url("/dl/");
  // 999999 cannot match the script's size, so the download must be thrown away.
  HttpTestServer page({200, "RX23;Vav3 05/01/24;0999999"});
  // Four boxes: the two questions answered YES, then the load error and the not-installed notice,
  // each closed with OK. The check returns true, and the instal folder must exist but stay empty.
  console.add_answers("YES,YES,OK,OK");
  EXPECT_TRUE(check_against(page.url(), 0));
  std::vector<std::string> texts;
  for (const auto& m : console.messages()) texts.push_back(util::cp1252_to_utf8(m.text));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "Erro na carga do arquivo na internet!\r\nTente novamente mais tarde\r\n");
  EXPECT_EQ(texts[3], "Nova atualização não instalada!");
  EXPECT_TRUE(std::filesystem::is_empty(install / "instal"));
}
