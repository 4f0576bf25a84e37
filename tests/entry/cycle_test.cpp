// The screen cycle through the front door: screens visited by keys, the rural screens,
// the office notes screen over the notes work copy, saving by Alt-W and on the timer.
#include "entry/screen_cycle.h"

#include "entry/screen_keys.h"
#include "entry/screens/office_notes.h"
#include "entry_fixture.h"

namespace {

namespace k = platform::keys;

constexpr int kNotes = 31;  // work copy of the notes table

class CycleTest : public EntryTest {
 protected:
  // A table of screens that draw nothing but say they were drawn; their content is the
  // engine's wait for a screen key.
  entry::ScreenTable recording_screens() {
    entry::ScreenTable table;
    for (int n = 1; n <= 23; ++n)
      table.add({.screen = n, .draw = [this, n](entry::EntryContext&) { visited.push_back(n); }});
    return table;
  }
  // Starts the cycle on screen tela and sub-screen sub (OPCIR_1). The tests expect it to return
  // false when the cycle ends by Esc or by leaving.
  bool cycle_from(int tela, int sub, const entry::ScreenTable& screens) {
    declaration.nav.TELA = tela;
    declaration.nav.OPCIR_1 = sub;
    return entry::GIRO(context, screens);
  }
  std::vector<int> visited;
};

TEST_F(CycleTest, TabFromScreen6RightAfterOpeningGoesToScreen1) {
  // PVEZ marks the first screen after opening. From screen 6 it sends Tab to screen 1 instead of
  // onward. Shift-Tab from screen 1 wraps to 11, and Esc leaves TELA at 0 with PVEZ cleared.
  declaration.session.PVEZ = true;
  console.add_keys("TAB, TAB, SHIFT+TAB, SHIFT+TAB, ESC");
  EXPECT_FALSE(cycle_from(6, 61, recording_screens()));
  EXPECT_EQ(visited, (std::vector<int>{6, 1, 2, 1, 11}));
  EXPECT_EQ(declaration.nav.TELA, 0);
  EXPECT_FALSE(declaration.session.PVEZ);
}

TEST_F(CycleTest, F12FollowsTheRuralActivity) {
  console.add_keys("F12, ESC");
  cycle_from(3, 31, recording_screens());
  EXPECT_EQ(visited, (std::vector<int>{3, 7}));
  visited.clear();
  // With TEMRURAL "S", F12 goes to screen 12 instead of 7 and TELAMAX rises to 17. Tab from 17
  // then wraps back to 12.
  declaration.vars.set_text("TEMRURAL", "S");
  console.add_keys("F12, ESC");
  cycle_from(3, 31, recording_screens());
  EXPECT_EQ(visited, (std::vector<int>{3, 12}));
  EXPECT_EQ(declaration.nav.TELAMAX, 17);
  visited.clear();
  console.add_keys("TAB, ESC");
  cycle_from(17, 171, recording_screens());
  EXPECT_EQ(visited, (std::vector<int>{17, 12}));
}

TEST_F(CycleTest, TheRuralScreenWithoutRuralActivityIsRefusedWithTheReason) {
  EXPECT_FALSE(cycle_from(12, 101, recording_screens()));
  EXPECT_TRUE(visited.empty());
  EXPECT_EQ(last_message_text(),
            "Esse contribuinte não esta selecionado que tenha necessidade da Atividade Rural. Se for o caso vá na "
            "tela de identificação e marque essa condição.");
}

TEST_F(CycleTest, LeavingTheDeclarationEndsTheCycleAtOnce) {
  // Alt-T sets LSAI through this callback. The cycle then stops without reading the Tab, so the
  // script is left unfinished.
  context.leave = [this] { declaration.session.LSAI = true; };
  console.add_keys("ALT+T, TAB");
  EXPECT_FALSE(cycle_from(5, 51, recording_screens()));
  EXPECT_EQ(visited, (std::vector<int>{5}));
  EXPECT_FALSE(console.script_done());
}

TEST_F(CycleTest, TheNotesScreenMovesFromTheWarningsToThePersonalNotesAndAddsANote) {
  add_row(kNotes, {{"CPF", kCpf}, {"CODERR", "5"}, {"OBSERV", "Falta o recibo da declaracao anterior"}});
  add_row(kNotes, {{"CPF", kCpf}, {"CODERR", "0"}, {"NOTAS", "Cliente viaja em abril"}});
  // Tab leaves the office data for the warnings; typing on the warnings switches to the
  // notes; Ins opens a row; Esc goes back to the menu.
  console.add_answers("YES");
  // The typed "x" on the warnings only switches to the personal notes (OPCIR_1 63). YES answers
  // the insert question, and RIGHT then "S" sets IMPRE on the new note, record 3.
  console.add_keys("TAB, TEXT:x, INS, TEXT:Ligar para o contador, ENTER, RIGHT, TEXT:S, ESC");
  EXPECT_FALSE(cycle_from(11, 62, entry::entry_screens()));
  EXPECT_EQ(declaration.nav.OPCIR_1, 63);
  store::Table& notes = store::area(kNotes);
  ASSERT_EQ(notes.record_count(), 3u);
  notes.go_to(3);
  EXPECT_EQ(notes.get_text("CPF"), kCpf);
  EXPECT_EQ(notes.get_number("CODERR"), 0);
  EXPECT_EQ(notes.get_text("NOTAS").substr(0, 21), "Ligar para o contador");
  EXPECT_EQ(notes.get_text("IMPRE"), "S");
  EXPECT_EQ(util::cp1252_to_utf8(console.messages().back().text), "Insere uma linha ANTES desse Item?");
}

TEST_F(CycleTest, TheNotesScreenShowsItsPagesInsideItsFrame) {
  add_row(kNotes, {{"CPF", kCpf}, {"CODERR", "5"}, {"OBSERV", "Falta o recibo"}});
  add_row(kNotes, {{"CPF", kCpf}, {"CODERR", "0"}, {"NOTAS", "Cliente viaja em abril"}});
  entry::EntryScope scope(context);
  declaration.nav.TELA = 11;
  declaration.nav.OPCIR_1 = 62;
  entry::MTELA(context, 11);
  // SO_MOS 0 makes each CL5BROWSE only draw and return 0, so both pages can be drawn in turn
  // inside the frame MTELA drew at (0,0).
  declaration.nav.SO_MOS = 0;
  EXPECT_EQ(entry::CL5BROWSE(context, entry::screens::program_warnings(), 1, 1, 22, 78), 0);
  EXPECT_EQ(text_at(1, 1, 52), "  Avisos do programa . Para notas pessoais use o TAB");
  EXPECT_EQ(text_at(3, 1, 14), "Falta o recibo");
  EXPECT_EQ(entry::CL5BROWSE(context, entry::screens::personal_notes(), 1, 1, 22, 78), 0);
  EXPECT_EQ(text_at(1, 1, 16), "  Notas Pessoais");
  EXPECT_EQ(text_at(3, 1, 22), "Cliente viaja em abril");
  EXPECT_EQ(text_at(0, 0, 1), "┌");
}

TEST_F(CycleTest, AutosaveFiresFromTheTimerOnlyWhenDue) {
  shell::G().TEMP_SAL = 1;
  saved_before(61);
  // With a one-minute setting, the first tick finds the last save 61 seconds back and saves; the
  // second finds the save just done.
  tick();  // due: saves
  tick();  // just saved: not due
  console.add_keys("ESC");
  cycle_from(5, 51, recording_screens());
  EXPECT_EQ(saves, (std::vector<int>{2}));
  EXPECT_EQ(declaration.vars.text("SEM_SALV"), "10:00:00");
}

TEST_F(CycleTest, AutosaveRunsBetweenScreensWhenDue) {
  shell::G().TEMP_SAL = 2;
  // The argument counts seconds, as 119 against 120 for a two-minute setting shows: only the
  // second Tab between screens saves.
  saved_before(119);
  console.add_keys("TAB, ESC");
  cycle_from(5, 51, recording_screens());
  EXPECT_TRUE(saves.empty());
  saved_before(120);
  console.add_keys("TAB, ESC");
  cycle_from(5, 51, recording_screens());
  EXPECT_EQ(saves, (std::vector<int>{2}));
}

TEST_F(CycleTest, Temp98SavesNeitherAutomaticallyNorWithAltW) {
  struct Case {
    int temp_sal;
    std::size_t saves;
  } cases[] = {{0, 1}, {97, 2}, {98, 0}, {99, 0}};  // 0: saving by hand only
  for (const Case& c : cases) {
    saves.clear();
    shell::G().TEMP_SAL = c.temp_sal;
    saved_before(100 * 60);
    tick();
    console.add_keys("ALT+W, ESC");
    cycle_from(5, 51, recording_screens());
    EXPECT_EQ(saves.size(), c.saves) << c.temp_sal;
  }
}

TEST_F(CycleTest, AProtectedDeclarationIsSavedOnlyWhenItsStatusIsMovedBack) {
  shell::G().STATRAVA = 5;
  declaration.vars.set_number("ESTATUS", 5);
  // NO to moving the protected status back keeps ESTATUS 5 and does not save. YES sets it to 2 and
  // saves once.
  console.add_answers("NO, YES");
  console.add_keys("ALT+W, ALT+W, ESC");
  cycle_from(5, 51, recording_screens());
  EXPECT_EQ(saves, (std::vector<int>{2}));
  EXPECT_EQ(declaration.vars.number("ESTATUS"), 2);
  ASSERT_EQ(console.messages().size(), 2u);
  EXPECT_EQ(util::cp1252_to_utf8(console.messages()[0].text),
            "Declaração com Status de proteção contra alteração.\r\nConfigurado para não salvar qualquer "
            "modificação!\r\nSe desejar salvar mude o Status na tela F11\r\nDeseja alterar agora esse Status?\r\n");
}

}  // namespace

namespace {

TEST_F(EntryTest, AutosaveCountsWholeMinutesPastMidnight) {
  shell::G().TEMP_SAL = 1;
  // The times straddle midnight. From 23:59:40 to 00:00:30 is 50 seconds, under the one-minute
  // setting. From 23:59:00 it is 90 seconds, which is due.
  clock = 30;  // 00:00:30
  declaration.vars.set_text("SEM_SALV", "23:59:40");
  EXPECT_FALSE(entry::autosave_due(context));  // 50 seconds
  declaration.vars.set_text("SEM_SALV", "23:59:00");
  EXPECT_TRUE(entry::autosave_due(context));   // 90 seconds
}

}  // namespace
