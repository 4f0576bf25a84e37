// Receipt lookup over real files of the official program and a real register, with a
// second process changing the same taxpayer under its record lock.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "register_fixture.h"

#include "register/corrected_tax_screen.h"
#include "register/receipt_lookup.h"
#include "shell/screen/globals.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

// A first line of a ".DEC" of this year: not rectifying, this year's and last year's receipts.
std::string dec_line(const std::string& current, const std::string& last) {
  // The line has a fixed layout of 240 characters. This year's 10-character receipt goes at index
  // 164 and last year's at 203, with zeros everywhere else.
  std::string line(240, '0');
  line[20] = '0';
  line.replace(164, 10, current);
  line.replace(203, 10, last);
  return line;
}

// Each test points ROTAJAVA at a data folder inside the scratch directory and writes its files to
// IRPF2023/TRANSMITIDAS beside it. Of the two taxpayers, only the second already has a current
// receipt.
class ReceiptsTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    shell::G().ROTAJAVA = (dir / "IRPF2023" / "aplicacao" / "dados").string();
    transmitted = dir / "IRPF2023" / "TRANSMITIDAS";
    fs::create_directories(transmitted);
    add_taxpayer({{"CPF", "52998224725"}, {"NOMECONTR", "MARIA SOUZA"}, {"ESTATUS", "2"}, {"DENTREGA", "20230510"}});
    add_taxpayer({{"CPF", "11144477735"}, {"NOMECONTR", "ANTONIO LIMA"}, {"DENTREGA", "20230511"},
                  {"RECIBOATU", "999999999999"}});
  }
  void write_file(const std::string& name, const std::vector<std::string>& lines) {
    // Binary mode with explicit "\r\n" writes the line ends exactly as given, with no translation
    // by the stream.
    std::ofstream out(transmitted / name, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }
  std::string field_of(const std::string& cpf, const char* field) {
    // The table is opened read-only by path and scanned record by record, so the result is
    // whatever is committed on disk, independent of any open slot. "(none)" marks a CPF that is
    // not there.
    store::Table t((dir / "dados" / "IMP0923.DBF").string(), store::OpenMode::kReadOnly);
    for (t.go_top(); !t.eof(); t.skip())
      if (t.get_text("CPF") == cpf) return std::string(util::trim(t.get_text(field)));
    return "(none)";
  }
  fs::path transmitted;
};

TEST_F(ReceiptsTest, MissingReceiptsAreReadIntoTheRegister) {
  write_file("52998224725-IRPF-A-2023-2022-ORIGI.DEC", {dec_line("1234567890", "0987654321"), "R2..."});
  write_file("52998224725-IRPF-A-2023-2022-ORIGI.REC",
             {"HC52998224725", "RC000000000000001206202300", "VC00000003000000000000", "TC"});
  write_file("11144477735-IRPF-A-2023-2022-ORIGI.DEC", {dec_line("5555555555", "6666666666")});
  // Only the first taxpayer is filled in. The second is skipped because RECIBOATU is already set,
  // and its value stays unchanged.
  EXPECT_EQ(registry::lookup_missing_receipts(), 1);  // the second already has its receipt
  EXPECT_EQ(field_of("52998224725", "RECIBOATU").substr(0, 10), "1234567890");
  EXPECT_EQ(field_of("52998224725", "RECIBOANT").substr(0, 10), "0987654321");
  EXPECT_EQ(field_of("52998224725", "NRORECIBO"), "");
  EXPECT_EQ(field_of("52998224725", "DENTREGA"), "20230612");
  EXPECT_EQ(field_of("52998224725", "NRETIF"), "3");
  EXPECT_EQ(field_of("52998224725", "RETIFICA"), "S");
  EXPECT_EQ(field_of("11144477735", "RECIBOATU"), "999999999999");
}

TEST_F(ReceiptsTest, ADamagedDeclarationFileWritesNothing) {
  write_file("52998224725-IRPF-A-2023-2022-ORIGI.DEC", {"IRPF  2023 cut short"});
  // A first line far shorter than the fixed layout gives a read error, and RECIBOATU stays blank.
  EXPECT_FALSE(registry::BUSCAREC("52998224725", 1, 2));
  EXPECT_EQ(last_message_text(), "Erro de leitura");
  EXPECT_EQ(field_of("52998224725", "RECIBOATU"), "");
  // No official program folder: nothing happens at all.
  shell::G().ROTAJAVA.clear();
  std::size_t before = message_count();
  // With ROTAJAVA empty the lookup returns false before doing anything, so not even a message is
  // added.
  EXPECT_FALSE(registry::BUSCAREC("52998224725", 1, 2));
  EXPECT_EQ(message_count(), before);
}

TEST_F(ReceiptsTest, MessagesGoToTheObservationsOnlyOfATaxpayerWhoHasThem) {
  std::string mc = "MCDeclaracao em malha" + std::string(14, '*');
  write_file("52998224725-IRPF-A-2023-2022-ORIGI.DEC", {dec_line("1234567890", "0987654321")});
  write_file("52998224725-IRPF-A-2023-2022-ORIGI.REC", {"VC11000000000000000000", mc, "TC"});
  ASSERT_TRUE(registry::BUSCAREC("52998224725", 1, 2));
  // The observations table is reopened on every call and every row's OBSERV is returned,
  // right-trimmed, in file order.
  auto rows = [&] {
    std::vector<std::string> r;
    store::Table t((dir / "dados" / "IMP1123.DBF").string(), store::OpenMode::kReadOnly);
    for (t.go_top(); !t.eof(); t.skip()) r.push_back(std::string(util::rtrim(t.get_text("OBSERV"))));
    return r;
  };
  // The taxpayer has no observations row yet, so the lookup creates none even though the receipt
  // file holds messages.
  EXPECT_TRUE(rows().empty());
  // With a row of its own, the messages are added after it.
  ASSERT_TRUE(store::ABERTURA(11));
  ASSERT_TRUE(store::ADD_REC(5));
  store::area(11).put_text("CPF", "52998224725");
  store::area(11).put_text("OBSERV", "nota do escritorio");
  store::area(11).commit();
  store::area(11).unlock_all();
  // The slot is closed so the next lookup opens the observations table itself and sees the new
  // row.
  store::close_slot(11);
  ASSERT_TRUE(registry::BUSCAREC("52998224725", 1, 2));
  EXPECT_EQ(rows(), (std::vector<std::string>{"nota do escritorio", "Existe pendencia na declaracao de       2022",
                                              "Existe pendencia na declaracao de       2021", "Declaracao em malha"}));
}

// A store interface whose lock wait tells the other process to let go and waits until it has.
struct HandshakeUi : store::StoreUi {
  // Both descriptors stay -1 until the test connects them to the pipes shared with the child
  // process.
  int release_fd = -1, done_fd = -1;
  int waits = 0;
  void status(const std::string&, bool) override {}
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>&, const std::string&) override {}
  void error(const std::vector<std::string>&, const std::string&) override {}
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return false; }
  // Esc is never reported, so the lookup keeps waiting for the lock instead of giving up.
  bool esc_pressed() override { return false; }
  void wait_half_second() override {
    // Only the first wait does the handshake. It lets the child commit and unlock, then blocks
    // until the child reports it has closed the table, so the lookup's next try finds the record
    // free. Later waits return at once.
    if (waits++ > 0) return;
    char c = 'r';
    (void)!write(release_fd, &c, 1);
    (void)!read(done_fd, &c, 1);
  }
};

TEST_F(ReceiptsTest, AnotherProcessChangingTheStatusMeanwhileLosesNothing) {
  write_file("52998224725-IRPF-A-2023-2022-ORIGI.DEC", {dec_line("1234567890", "0987654321")});
  std::string path = (dir / "dados" / "IMP0923.DBF").string();
  store::close_all_slots();
  // There are three one-way pipes: ready (child to parent, once the record is locked and changed),
  // release (parent to child) and done (child to parent, once the table is closed).
  int ready[2], release[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The other terminal: locks the taxpayer, changes the status and holds the lock until told.
    int rc = 1;
    // Any exception leaves rc at 1, and _exit ends the child without running the test framework's
    // exit handlers, so the parent learns of a failure only through the exit status.
    try {
      store::Table t(path, store::OpenMode::kShared);
      t.attach_index((dir / "dados" / "IMP0923.cdx").string());
      if (t.seek("52998224725") && t.lock_record()) {
        t.go_to(t.recno());
        t.put_number("ESTATUS", 4);
        char c = 'y';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        t.commit();
        t.unlock_all();
        t.close();
        (void)!write(done[1], &c, 1);
        rc = 0;
      }
    } catch (...) {
    }
    _exit(rc);
  }
  char c = 0;
  // The parent starts the lookup only after the child holds the lock with an uncommitted status
  // change.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  HandshakeUi ui;
  ui.release_fd = release[1];
  ui.done_fd = done[0];
  store::set_store_ui(&ui);
  // The lookup runs with the handshake interface installed, which is removed right after so later
  // tests do not use its descriptors.
  bool read_one = registry::BUSCAREC("52998224725", 1, 2);
  store::set_store_ui(nullptr);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(read_one);
  EXPECT_GE(ui.waits, 1);  // the lookup did wait for the other terminal
  // Both the child's status 4 and the lookup's receipt are on disk, so neither write replaced the
  // other's field with an old value.
  EXPECT_EQ(field_of("52998224725", "ESTATUS"), "4");
  EXPECT_EQ(field_of("52998224725", "RECIBOATU").substr(0, 10), "1234567890");
  for (int fd : {ready[0], ready[1], release[0], release[1], done[0], done[1]}) close(fd);
}

class CorrectedTaxTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    store::CRIA(51, store::table_path(store::catalog_entry(51, "23", "00")));
    ASSERT_TRUE(store::ABERTURA(51));
    // The Selic table holds rates for May, June and July 2023 only, so any day from September on
    // needs an August row it does not have.
    for (auto [month, rate] : {std::pair{"202305", "1.12"}, std::pair{"202306", "0.75"}, std::pair{"202307", "0.75"}}) {
      ASSERT_TRUE(store::ADD_REC(5));
      store::area(51).put_text("ANOMES", month);
      store::area(51).put_decimal("TJM", rate);
      store::area(51).commit();
      store::area(51).unlock_all();
    }
    store::close_slot(51);
    add_taxpayer({{"CPF", "52998224725"}, {"NOMECONTR", "MARIA SOUZA"}, {"IMPPGRE", "-1000.00"}});
    // The second taxpayer owes 3000.00 in 3 quotas; the third has no amount and is expected to be
    // left out of the list.
    add_taxpayer({{"CPF", "11144477735"}, {"NOMECONTR", "ANTONIO LIMA"}, {"IMPPGRE", "3000.00"}, {"QTD_QUOTA", "3"}});
    add_taxpayer({{"CPF", "98765432100"}, {"NOMECONTR", "ZULMIRA COSTA"}});
  }
  void today(int y, int m, int d) {
    shell::set_calendar_values(shell::Date{std::chrono::year{y}, std::chrono::month{unsigned(m)}, std::chrono::day{unsigned(d)}});
  }
};

TEST_F(CorrectedTaxTest, RefundAndTaxAreCorrectedWithTheAccumulatedRate) {
  today(2023, 8, 15);  // 1 + June + July = 2.5 %
  console.add_keys("ESC");
  // The queued Esc ends the list screen that IMPCORRIG opens, after IMPCORRIG.DBF has been
  // written.
  registry::IMPCORRIG();
  store::Table t((dir / "IMPCORRIG.DBF").string(), store::OpenMode::kReadOnly);
  std::map<std::string, std::vector<std::string>> rows;
  for (t.go_top(); !t.eof(); t.skip())
    rows[t.get_text("CPF")] = {t.get_decimal("IMPOSTO"), t.get_decimal("RESTITU"), t.get_decimal("CORRIGI")};
  ASSERT_EQ(rows.size(), 2u);  // nothing to pay or receive: not listed
  // The refund of 1000.00 grows by 2.5%: 1000.00 * 1.025 = 1025.00.
  EXPECT_EQ(rows["52998224725"], (std::vector<std::string>{"0.00", "1000.00", "1025.00"}));
  // The tax of 3000.00 in 3 quotas gives 1000.00 per quota, corrected by the same 2.5% to 1025.00.
  EXPECT_EQ(rows["11144477735"], (std::vector<std::string>{"1000.00", "0.00", "1025.00"}));
}

TEST_F(CorrectedTaxTest, BeforeMayAndWithAnOldTableNothingIsComputed) {
  today(2023, 4, 20);
  registry::IMPCORRIG();
  EXPECT_EQ(last_message_text(), "Função só utilizavel após mês de Maio de 2023");
  today(2023, 9, 2);  // the table must reach August
  registry::IMPCORRIG();
  EXPECT_NE(last_message_text().find("Atenção! A tabela da Selic não está atualizada."), std::string::npos);
  EXPECT_NE(last_message_text().find("Atualize-a para o cálculo ficar correto!"), std::string::npos);
  // Neither refusal writes the output file.
  EXPECT_FALSE(fs::exists(dir / "IMPCORRIG.DBF"));
}

}  // namespace
