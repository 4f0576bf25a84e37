// The taxpayer prompt over a real register: the keys of the prompt, the register list
// with its counts and type-ahead, the name search, recovery and details.
#include "register_fixture.h"

#include "register/details.h"
#include "register/register_figures.h"
#include "register/register_list.h"
#include "register/taxpayer_prompt.h"
#include "platform/keys.h"
#include "util/text.h"

namespace {

using registry::read_taxpayer;

// Every test starts from four taxpayers added in neither name nor CPF order. Three have USAPADRAO
// "S" and one "N", and one has TEMRURAL "S". The counts test reads these back as 3 simplified, 1
// complete and 1 rural.
class PromptTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    add_taxpayer({{"CPF", "52998224725"}, {"NOMECONTR", "MARIA SOUZA"}, {"USAPADRAO", "S"}, {"ESTATUS", "2"},
                  {"RECIBOATU", "123456789012"}, {"NASCIMENTO", "19800611"}});
    add_taxpayer({{"CPF", "11144477735"}, {"NOMECONTR", "ANTONIO LIMA"}, {"USAPADRAO", "N"}, {"TEMRURAL", "S"},
                  {"ESTATUS", "7"}, {"IMPPGRE", "-1500.00"}});
    add_taxpayer({{"CPF", "98765432100"}, {"NOMECONTR", "ZULMIRA COSTA"}, {"USAPADRAO", "S"}});
    add_taxpayer({{"CPF", "30000000116"}, {"NOMECONTR", "BRUNO ALVES"}, {"USAPADRAO", "S"}});
    // The prompt frame is drawn before any test, so read_taxpayer finds its box already on screen
    // and the frame checks can read it even after an Esc.
    registry::draw_prompt_frame();
  }
  void TearDown() override {
    // The frame is closed before the base teardown so its window does not outlive the console it
    // was drawn on.
    registry::close_prompt_frame();
    RegisterTest::TearDown();
  }
};

TEST_F(PromptTest, FrameAndHintOfTheDeclarationCommand) {
  // Esc is queued before the call, so the prompt ends at its first key with nothing chosen and
  // only the frame is left to check.
  console.add_keys("ESC");
  auto choice = read_taxpayer(11);
  EXPECT_FALSE(choice.chosen);
  // The top border on row 16 carries the column titles, with the name column starting at column 18
  // and the right corner at column 72.
  EXPECT_EQ(text_at(16, 1, 9), "┌─ C P F ");
  EXPECT_EQ(text_at(16, 18, 8), "┬─ Nome ");
  EXPECT_EQ(text_at(16, 72, 1), "┐");
  EXPECT_EQ(text_at(19, 1, 17), "│ Pasta atual....");
  EXPECT_EQ(text_at(19, 72, 1), "│");
}

TEST_F(PromptTest, HintShowsWhileTheDeclarationPromptWaits) {
  std::string seen;
  // The binding reads row 20 from inside the prompt's key loop, so the hint is seen while
  // read_taxpayer(11) is still waiting rather than after it returns.
  shell::key_bindings().set(platform::keys::kF12, [&] { seen = text_at(20, 2, 80 - 2); });
  console.add_keys("KEY:-41,ESC");
  read_taxpayer(11);
  EXPECT_NE(seen.find("F1=Nome F2=CPF F3=Stat F4=Rec F5=Corr F6=Det F7=Pasta F8=Agrix F11=Pen"), std::string::npos)
      << seen;
  // The binding is emptied again so later tests and other prompts do not run this capture.
  shell::key_bindings().set(platform::keys::kF12, {});
}

TEST_F(PromptTest, TypedCpfIsCheckedAndTakesTheRegistersName) {
  // The first CPF differs from the registered one only in its last digit. It is refused with an
  // error box and the prompt keeps reading, so the second entry is the one chosen.
  console.add_keys("TEXT:52998224726,ENTER,TEXT:52998224725,ENTER");
  auto choice = read_taxpayer(11);
  ASSERT_TRUE(choice.chosen);
  ASSERT_GE(message_count(), 1u);
  EXPECT_EQ(console.messages().front().icon, platform::MessageIcon::Error);  // wrong check digit
  EXPECT_EQ(choice.cpf, "52998224725");
  EXPECT_EQ(util::rtrim(choice.name), "MARIA SOUZA");
  // Row 17 echoes the choice: the CPF formatted with dots and a dash from column 3, and the
  // register's name from column 19.
  EXPECT_EQ(text_at(17, 3, 14), "529.982.247-25");
  EXPECT_EQ(text_at(17, 19, 11), "MARIA SOUZA");
}

TEST_F(PromptTest, TypeAheadJumpsInBothOrdersAndEnterChooses) {
  // F2 opens the list by CPF; "5" jumps to the first CPF beginning with 5; Enter chooses.
  console.add_keys("F2,TEXT:5,ENTER,ENTER");
  auto choice = read_taxpayer(11);
  ASSERT_TRUE(choice.chosen);
  EXPECT_EQ(choice.cpf, "52998224725");
  // F1 opens it by name; "z" jumps to ZULMIRA, "b" back to BRUNO (name order, upper case).
  registry::prompt_cpf() = std::string(11, ' ');
  console.add_keys("F1,TEXT:z,TEXT:b,ENTER,ENTER");
  choice = read_taxpayer(11);
  ASSERT_TRUE(choice.chosen);
  EXPECT_EQ(choice.cpf, "30000000116");
  // A letter past the last name stands on the last record; a digit typed in name order
  // goes back to CPF order.
  console.add_keys("F1,TEXT:~,ENTER,ENTER");
  // '~' sorts after every upper-case letter, so no name starts with it and the list stays on the
  // last name, whose CPF is 98765432100.
  choice = read_taxpayer(11);
  EXPECT_EQ(choice.cpf, "98765432100");
  console.add_keys("F1,TEXT:1,ENTER,ENTER");
  choice = read_taxpayer(11);
  // 11144477735 is the first CPF beginning with 1, which shows the digit searched the CPF order
  // and not the names.
  EXPECT_EQ(choice.cpf, "11144477735");
}

TEST_F(PromptTest, CountsAndSharesOfTheRegister) {
  // count_register walks the register open in slot 09, so every taxpayer added in SetUp is
  // counted.
  registry::RegisterCounts counts = registry::count_register(*registry::open_register());
  EXPECT_EQ(counts.total(), 4);
  EXPECT_EQ(counts.simplified, 3);
  EXPECT_EQ(counts.complete, 1);
  EXPECT_EQ(counts.rural, 1);
  EXPECT_EQ(counts.delivered, 1);
  auto f = registry::register_footers(counts);
  // The name footer gives the total and the delivered count. The CPF and status footers give
  // shares of the total, 3 of 4 = 75.00% simplified and 1 of 4 = 25.00% complete.
  EXPECT_EQ(f.name, "   4 Decla.  1 Entregues");
  EXPECT_EQ(f.cpf, " 75.00% Simples");
  EXPECT_EQ(f.status, " 25.00% Compl");
  EXPECT_EQ(f.amount, "simp.   1 comp.");
  // A deleted taxpayer is not counted.
  store::Table& reg = store::area(9);
  // The seek runs by CPF, so the order must be set first; the slot is then selected because
  // REC_LOCK works on the selected area.
  reg.set_order(registry::kOrderCpf);
  ASSERT_TRUE(reg.seek("11144477735"));
  store::select(9);
  ASSERT_TRUE(store::REC_LOCK(5));
  reg.delete_record();
  reg.commit();
  reg.unlock_all();
  counts = registry::count_register(reg);
  EXPECT_EQ(counts.total(), 3);
  EXPECT_EQ(counts.complete, 0);
  EXPECT_EQ(registry::register_footers(counts).cpf, "100.00% Simples");
  // With 3 of 3 simplified the share is 100.00%. A complete count of zero leaves the number part
  // blank rather than printing 0.00.
  EXPECT_EQ(registry::register_footers(counts).status, "      % Compl");
}

TEST_F(PromptTest, ListDrawsHeadingsRowsAndFooters) {
  registry::open_register()->set_order(registry::kOrderName);
  registry::open_register()->go_top();
  std::string heading, body, footer;
  registry::RegisterCounts counts = registry::count_register(*registry::open_register());
  registry::ListOptions lo;
  lo.footers = true;
  lo.slot = 9;
  // The callback runs at the first key, while the list is still drawn. It copies the heading (row
  // 3), first data row (row 5) and footer (row 16), and returning Close ends HBROWSE.
  lo.on_key = [&](int, registry::ListBrowse&) {
    heading = text_at(3, 1, 78);
    body = text_at(5, 1, 78);
    footer = text_at(16, 1, 78);
    return registry::KeyOutcome::Close;
  };
  console.add_keys("ENTER");
  // The columns are built from the footers, so the footer row shows the same counts as
  // register_footers.
  registry::HBROWSE(*registry::open_register(), registry::register_columns(registry::register_footers(counts)), lo);
  EXPECT_EQ(heading.substr(0, 32), "Nome do Contribuinte F1 │CPF F");
  // In name order the first row belongs to ANTONIO LIMA, and its row shows the formatted CPF and
  // the status text looked up for code 7.
  EXPECT_EQ(body.substr(0, 24), "ANTONIO LIMA            ");
  EXPECT_NE(body.find("111.444.777-35"), std::string::npos) << body;
  EXPECT_NE(body.find("Transmitida"), std::string::npos) << body;
  EXPECT_NE(body.find("│ 7     │"), std::string::npos) << body;
  EXPECT_EQ(footer.substr(0, 24), "   4 Decla.  1 Entregues");
  EXPECT_NE(footer.find(" 75.00% Simples"), std::string::npos) << footer;
}

TEST_F(PromptTest, MouseClickMovesTheHighlightAndADoubleClickChooses) {
  registry::prompt_cpf() = std::string(11, ' ');
  registry::open_register()->set_order(registry::kOrderCpf);
  registry::open_register()->go_top();
  console.add_keys("F2");
  // The list's rows start two rows below its top (row 3): row 7 is the third taxpayer.
  console.add_event(platform::Event{platform::EventKind::Key, platform::keys::kMouseLeftDown, 7, 30});
  console.add_event(platform::Event{platform::EventKind::Key, platform::keys::kMouseLeftDoubleClick, 7, 30});
  console.add_keys("ENTER");
  // The click on row 7 moves the highlight to the third CPF in CPF order (11…, 30…, 52…), and the
  // double click chooses it.
  auto choice = read_taxpayer(12);
  ASSERT_TRUE(choice.chosen);
  EXPECT_EQ(choice.cpf, "52998224725");
}

TEST_F(PromptTest, NameSearchTakesTheRecordFound) {
  console.add_keys("ENTER,TEXT:ANTO,ENTER");
  // The prompt's CPF carries over between calls; blanking it makes the first Enter act on an empty
  // field, which here starts the name search for "ANTO".
  registry::prompt_cpf() = std::string(11, ' ');
  auto choice = read_taxpayer(12);
  ASSERT_TRUE(choice.chosen);
  EXPECT_EQ(choice.cpf, "11144477735");
  EXPECT_EQ(util::rtrim(choice.name), "ANTONIO LIMA");
}

TEST_F(PromptTest, RecoverTakesTheLastCpfOfThisTerminal) {
  console.add_keys("F4,ESC");
  auto choice = read_taxpayer(11);
  EXPECT_FALSE(choice.chosen);
  // Without a work copy of the register there is nothing to recover, so F4 only shows this message
  // and the following Esc ends the prompt.
  EXPECT_EQ(last_message_text(), "Impossível recuperar o último CPF.");
  // The work copy of the register left by an interrupted opening.
  auto description = store::work_copy_entry(9, "00");
  store::CRIA(9, store::table_path(description));
  {
    // The copy is written inside its own scope so the exclusive table is closed before the prompt
    // opens the file.
    store::Table copy(store::table_path(description), store::OpenMode::kExclusive);
    ASSERT_TRUE(copy.append());
    copy.put_text("CPF", "98765432100");
    copy.put_text("NOMECONTR", "ZULMIRA COSTA");
    copy.commit();
  }
  console.add_keys("F4");
  choice = read_taxpayer(11);
  ASSERT_TRUE(choice.chosen);
  // Both the returned choice and the shared recovery flag record the request; the CPF comes from
  // the copy's record, not from the register.
  EXPECT_TRUE(choice.recover);
  EXPECT_TRUE(registry::recovery_requested());
  EXPECT_EQ(choice.cpf, "98765432100");
  // Only the declaration command binds F4.
  registry::clear_recovery();
  console.add_keys("F4,ESC");
  choice = read_taxpayer(13);
  EXPECT_FALSE(choice.chosen);
  EXPECT_FALSE(registry::recovery_requested());
}

TEST_F(PromptTest, BirthdayNoticeAndAgeOnTheDetails) {
  shell::set_calendar_values(shell::Date{std::chrono::year{2023}, std::chrono::month{6}, std::chrono::day{10}});
  // Today is 2023-06-10 and the birth date is the next day, so the notice says tomorrow and the
  // age is still 42 (2023 - 1980 - 1).
  registry::DIZANOS(util::Date::from_ymd(1980, 6, 11));
  EXPECT_EQ(text_at(1, 54, 22), "Faz Aniversário Amanha");
  EXPECT_EQ(text_at(2, 63, 3), " 42");
  EXPECT_EQ(text_at(2, 71, 2), " 6");
  registry::DIZANOS(util::Date::from_ymd(2023, 3, 1));  // born in the filing year: no age
  EXPECT_EQ(text_at(2, 63, 3), "   ");
  EXPECT_EQ(text_at(2, 71, 2), "  ");
}

}  // namespace
