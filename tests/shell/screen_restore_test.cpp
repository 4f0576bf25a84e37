// Windows over the cell screen put back exactly what was under them: every cell (character
// and colour) after closing is as it was before opening, for dialogs, text windows,
// message windows, alerts, the office commands that open dialogs, and nested windows.
// And the dialogs of the office commands show their labels and fields on the cells
// their layouts give.
#include <functional>

#include "menu_fixture.h"
#include "platform/keys.h"
#include "shell/screen/colours.h"
#include "shell/startup/folder_choice.h"
#include "shell/screen/messages.h"
#include "shell/menu/office_commands.h"
#include "store/table.h"

using namespace shell;
namespace k = platform::keys;

namespace {

using Screen = std::array<platform::Cell, platform::kRows * platform::kCols>;

// A screen where every cell differs from its neighbours in character and colour.
void fill_pattern(platform::ScreenBuffer& s) {
  for (int row = 0; row < platform::kRows; ++row)
    for (int col = 0; col < platform::kCols; ++col)
      s.write(row, col, std::string(1, static_cast<char>('a' + (row * 7 + col) % 26)),
              static_cast<std::uint8_t>((row * 16 + col) % 256));
}

// The cells that differ, as "row,col" texts (empty when the screens are equal).
std::vector<std::string> differences(const Screen& before, const Screen& after) {
  std::vector<std::string> out;
  for (int i = 0; i < platform::kRows * platform::kCols; ++i)
    if (!(before[i] == after[i])) out.push_back(std::to_string(i / platform::kCols) + "," + std::to_string(i % platform::kCols));
  return out;
}

struct RestoreCase {
  const char* name;
  const char* keys;
  const char* answers;
  std::function<void()> run;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

// The monthly SELIC rates table of the base folder, with one month.
void make_selic_table(const std::filesystem::path& base) {
  const std::string path = (base / "UFIRM.DBF").string();
  store::Table::create(path, {{"ANOMES", 'C', 6}, {"TJM", 'N', 6, 2}, {"SIMB_MOED", 'C', 4}});
  store::Table t(path, store::OpenMode::kExclusive);
  ASSERT_TRUE(t.append());
  t.put_text("ANOMES", "202211");
  t.put_number("TJM", 1.02);
  t.put_text("SIMB_MOED", "R$  ");
  t.commit();
  t.create_index((base / "UFIRM.cdx").string(), "ANOMES", "ANOMES");
}

}  // namespace

class ScreenRestoreTest : public MenuTest, public ::testing::WithParamInterface<RestoreCase> {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    make_selic_table(dir);
  }
};

TEST_P(ScreenRestoreTest, ClosingPutsBackEveryCell) {
  const RestoreCase& c = GetParam();
  fill_pattern(console.screen());
  const Screen before = console.screen().snapshot();
  console.add_keys(c.keys);
  console.add_answers(c.answers);
  c.run();
  EXPECT_TRUE(console.script_done()) << "keys left over";
  EXPECT_EQ(differences(before, console.screen().snapshot()), std::vector<std::string>{});
  // The output reaches the whole screen again.
  EXPECT_EQ(console.screen().clip(), platform::Rect{});
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenRestoreTest,
    ::testing::Values(
        RestoreCase{"DialogWithOutputInsideAndBeyondItsEdges", "", "",
                    [] {
                      LDLGSHOW(3, 10, 8, 40, "Janela");
                      auto& s = console().screen();
                      s.write(3, 5, std::string(50, 'X'), 0x1F);  // runs past both edges
                      s.fill(platform::Rect{0, 0, 24, 79}, '#', 0x4E);
                      s.paint(12, 0, 80, 0x70);
                      LDLGCLOSE();
                    }},
        RestoreCase{"TextWindowsOfEveryFrameType", "", "",
                    [] {
                      const int frames[] = {0, 1, 2, 7};
                      for (int f : frames) {
                        DEFINEJAN(4, 30, 31, 8, 5, 10, 9, 40, f);
                        ABREJAN(4);
                        ESCRJAN(4, std::string(100, 'T'));  // four rows: the window's size
                        FECHAJAN(4);
                      }
                      // Opening an open window twice and closing once.
                      DEFINEJAN(5, 30, 31, 8, 2, 2, 6, 30, 1);
                      ABREJAN(5);
                      ESCRJAN(5, std::string(50, 'U'));
                      ABREJAN(5);
                      FECHAJAN(5);
                    }},
        RestoreCase{"MessageWindowsOfEveryKind", "TEXT:x,TEXT:s,TEXT:abc,ENTER", "",
                    [] {
                      MENS(1, "Erro grave");
                      MensOptions choice;
                      choice.letters = "SN";
                      MENS(72, "Continua (S/N)?", choice);
                      GetField value;
                      value.text = std::string(5, ' ');
                      MensOptions prompt;
                      prompt.variable = &value;
                      MENS(4, "Nome", prompt);
                      MENS(13, "Aguarde");
                      FECHAJAN(10);
                    }},
        RestoreCase{"TextModeAlert", "ESC", "", [] { AVISOSN("Escolha", 4); }},
        RestoreCase{"NestedDialogTextWindowAndMessage", "TEXT:x,ESC", "",
                    [] {
                      LDLGSHOW(2, 2, 20, 70, "Externa");
                      DEFINEJAN(3, 30, 31, 31, 2, 2, 20, 70, 2);
                      ABREJAN(3);
                      ESCRJAN(3, std::string(300, 'N'));
                      LDialog* inner = LDLGSHOW(6, 20, 12, 60, "Interna");
                      console().screen().fill(platform::Rect{}, 'I', 0x2A);
                      MENS(1, "Mensagem");  // a message window over both
                      inner->activate();    // Esc
                      LDLGCLOSE();
                      FECHAJAN(3);
                      LDLGCLOSE();
                    }},
        RestoreCase{"WorkFolderDialog", "ESC", "", [] { SELAREA(1); }},
        RestoreCase{"OfficialProgramFolderDialog", "ESC", "", [] { SELAREA(2); }},
        RestoreCase{"FeeSettingsDialog", "ESC", "", [] { fee_settings(); }},
        RestoreCase{"SelicEntryDialog", "ESC", "", [] { selic_command(1); }},
        RestoreCase{"HistoryBrowse", "DOWN,RIGHT,ESC", "", [] { history_command(6); }},
        RestoreCase{"FolderDialogWithAQuestionInside", "TEXT:/nao/existe/pasta,ENTER,ESC", "NO",
                    [] { SELAREA(1); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ dialog layouts

namespace {

struct LabelAt {
  int row, col;
  const char* text;  // UTF-8
};
struct FieldAt {
  int row, col, width;
};
struct DialogLayout {
  const char* name;
  std::function<void()> open;  // runs the dialog; F12 inside it takes the picture
  std::vector<LabelAt> labels;
  std::vector<FieldAt> fields;  // the first is the active one when F12 is pressed
};

void PrintTo(const DialogLayout& d, std::ostream* os) { *os << d.name; }

}  // namespace

class DialogLayoutTest : public MenuTest, public ::testing::WithParamInterface<DialogLayout> {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    make_selic_table(dir);
  }
};

TEST_P(DialogLayoutTest, LabelsAndFieldsSitOnTheirCells) {
  const DialogLayout& d = GetParam();
  console.screen().fill(platform::Rect{}, '.', 0x07);
  Screen shown{};
  key_bindings().set(k::kF12, [&] { shown = console.screen().snapshot(); });
  console.add_keys("F12,ESC");
  d.open();
  key_bindings().set(k::kF12, {});
  auto text_of = [&](int row, int col, std::size_t length) {
    std::string cp850;
    for (std::size_t i = 0; i < length; ++i) cp850 += static_cast<char>(shown[row * platform::kCols + col + i].ch);
    return util::cp850_to_utf8(cp850);
  };
  for (const LabelAt& l : d.labels) {
    std::string want = l.text;
    std::size_t length = util::utf8_to_cp850(want).size();
    EXPECT_EQ(text_of(l.row, l.col, length), want) << "label at " << l.row << "," << l.col;
  }
  const std::uint8_t active = attribute_of(LDialog::csColorGetActive), inactive = attribute_of(LDialog::csColorGet);
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const FieldAt& f = d.fields[i];
    const std::uint8_t want = i == 0 ? active : inactive;
    auto attr = [&](int col) { return shown[f.row * platform::kCols + col].attr; };
    EXPECT_EQ(attr(f.col), want) << "first cell of the field at " << f.row << "," << f.col;
    EXPECT_EQ(attr(f.col + f.width - 1), want) << "last cell of the field at " << f.row << "," << f.col;
    EXPECT_NE(attr(f.col - 1), want) << "cell before the field at " << f.row << "," << f.col;
    EXPECT_NE(attr(f.col + f.width), want) << "cell after the field at " << f.row << "," << f.col;
  }
}

INSTANTIATE_TEST_SUITE_P(
    OfficeDialogs, DialogLayoutTest,
    ::testing::Values(
        DialogLayout{"FeeSettings",
                     [] { fee_settings(); },
                     {{0, 0, "┌────────────────────────┐"},
                      {1, 0, "│Por Minuto"},
                      {1, 25, "│"},
                      {2, 0, "│Por KByte"},
                      {3, 0, "│Mínimo"},
                      {4, 0, "├ Contador do tempo ─────┤"},
                      {5, 0, "│Desligar após"},
                      {5, 20, "min. │"},
                      {6, 0, "└────────────────────────┘"}},
                     {{1, 14, 10}, {2, 14, 10}, {3, 14, 10}, {5, 16, 2}}},
        DialogLayout{"SelicEntry",
                     [] { selic_command(1); },
                     {{1, 1, " Mês "}, {2, 1, "Selic"}, {2, 14, "%"}},
                     {{1, 7, 2}, {1, 20, 4}, {2, 7, 6}}}),
    [](const auto& info) { return std::string(info.param.name); });
