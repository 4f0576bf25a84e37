// What the user reads when the table store fails: the file and the real cause, in Portuguese.
#include "shell/screen/store_ui_bridge.h"

#include <cerrno>

#include "shell_fixture.h"

using namespace shell;

// The first line drops a ".new" suffix from the path, so CORES.DBF.new is reported as CORES.DBF.
// Accented folder names come through because the lines are converted back from CP850. EACCES and
// EPERM share one text; an errno with no text of its own is shown by number, which is 18 for EXDEV
// on Linux. The store's English detail never appears.
TEST(StoreErrorLines, NameTheFileAndTheCause) {
  struct Case {
    std::string path;
    int error;
    std::string first, second;  // UTF-8
  } cases[] = {
      {"/base/CORES.DBF.new", EACCES, "Não foi possível usar o arquivo /base/CORES.DBF",
       "Sem permissão para usar o arquivo ou a sua pasta."},
      {"/base/CONFIG.DBF", EROFS, "Não foi possível usar o arquivo /base/CONFIG.DBF", "A pasta só permite leitura."},
      {"/base/IMP0123.cdx.new", ENOSPC, "Não foi possível usar o arquivo /base/IMP0123.cdx",
       "Disco cheio: não há espaço para gravar."},
      {"/base/CODBENS.DBF", ENOENT, "Não foi possível usar o arquivo /base/CODBENS.DBF",
       "Arquivo ou pasta não encontrado."},
      {"/base/DIRET04.DBF", EBUSY, "Não foi possível usar o arquivo /base/DIRET04.DBF",
       "Arquivo em uso por outro programa."},
      {"/Escritório Contábil/CONFIG.DBF", EPERM, "Não foi possível usar o arquivo /Escritório Contábil/CONFIG.DBF",
       "Sem permissão para usar o arquivo ou a sua pasta."},
      {"/base/X.DBF", EXDEV, "Não foi possível usar o arquivo /base/X.DBF", "Erro do sistema 18."},
  };
  for (const auto& c : cases) {
    auto lines = store_error_lines(store::StoreError(c.path, "cannot open: whatever", c.error));
    ASSERT_EQ(lines.size(), 2u) << c.path;
    EXPECT_EQ(util::cp850_to_utf8(lines[0]), c.first);
    EXPECT_EQ(util::cp850_to_utf8(lines[1]), c.second) << c.path;
  }
}

TEST(StoreErrorLines, ADamagedFileKeepsTheStoresOwnDescription) {
  // Without an errno, the second line is the path followed by the store's own description,
  // compared unconverted.
  auto lines = store_error_lines(store::StoreError("/base/IMP0123.DBF", "file is truncated"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(util::cp850_to_utf8(lines[0]), "Problema no arquivo /base/IMP0123.DBF");
  EXPECT_EQ(lines[1], "/base/IMP0123.DBF: file is truncated");
}

class StoreReportTest : public ShellTest {};

// The store's failures reach the user as an error box through the shell's wording.
TEST_F(StoreReportTest, TheStoreReportsThroughTheShell) {
  // Once install_store_ui has run, a report made through store::store_ui() raises the failure
  // counter by one and shows one error-icon box. The box holds the Portuguese cause, not the
  // system text. set_store_ui(nullptr) at the end detaches the shell again.
  install_store_ui();
  int before = store_failures_reported();
  store::store_ui().report(store::StoreError("/base/CORES.DBF.new", "cannot open: Permission denied", EACCES));
  EXPECT_EQ(store_failures_reported(), before + 1);
  ASSERT_EQ(console.messages().size(), 1u);
  EXPECT_EQ(console.messages()[0].icon, platform::MessageIcon::Error);
  EXPECT_NE(last_message_text().find("Sem permissão"), std::string::npos);
  EXPECT_EQ(last_message_text().find("Permission denied"), std::string::npos);
  store::set_store_ui(nullptr);
}
