// The whole program, driven headless from its command line, on a real base folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "http_test_server.h"
#include "scratch_folder.h"
#include "store/layouts.h"
#include "store/table.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test_support::make_scratch_folder("rendax_run_");
  }
  void TearDown() override { test_support::remove_scratch_folder(folder.string()); }

  // Runs the program on the folder as terminal 04; returns the report of --dump.
  std::string run(const std::string& keys, const std::string& answers, int* exit_code = nullptr) {
    return run_with("TERMINAL=04", "", keys, answers, exit_code);
  }

  // Runs the program headless with these environment settings and arguments (shell
  // words), no update address unless `env` gives one, on `base` (default: the folder).
  // Returns the report of --dump; `errors` gets what it wrote to stderr.
  std::string run_with(const std::string& env, const std::string& args, const std::string& keys,
                       const std::string& answers, int* exit_code = nullptr, std::string* errors = nullptr,
                       const std::string& base = "", const std::string& as_user = "") {
    std::string out = (folder / "out").string();
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    std::string dump = out + "/dump.txt", err = out + "/stderr.txt";
    fs::remove(dump);
    std::string home = base.empty() ? folder.string() : base;
    std::string cmd = "cd '" + home + "' && env -u TERMINAL DRendax2023='" + home + "' RENDAX_UPDATE_URL= " + env +
                      " " + as_user + " " + RENDAX_APP_PATH + " --headless --keys='" + keys + "' --answers='" +
                      answers + "' --dump=" + dump + " " + args + " >/dev/null 2>" + err;
    int rc = std::system(cmd.c_str());
    if (exit_code) *exit_code = WEXITSTATUS(rc);
    if (errors) *errors = read_all(err);
    return read_all(dump);
  }

  // An independent reader's view of a table: one line per record, "FIELD=value" pairs.
  std::string dbfread(const std::string& file, const std::string& fields) {
    std::string out_path = (folder / "read.txt").string();
    std::string cmd = "/usr/bin/python3 -c \"import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
                      "  print(' '.join(f + '=' + str(r[f]) for f in sys.argv[2].split(',')))\" '" +
                      ((folder_for_reader.empty() ? folder : folder_for_reader) / file).string() + "' " + fields +
                      " > " + out_path + " 2>&1";
    std::system(cmd.c_str());
    return read_all(out_path);
  }

  fs::path folder;
  fs::path folder_for_reader;  // where dbfread reads (default: the folder)
};

// No notice at a start here: the reference tables come with the program and no update
// address is configured.
const std::string kStartNotices = "";

}  // namespace

TEST_F(ProgramRun, FirstRunCreatesTheTerminalsRecordsAndTheRegister) {
  int code = -1;
  std::string report = run("", kStartNotices, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(report.find("Terminal 04 IR Versão Vav2"), std::string::npos);
  // The code and reference tables come with the program: nothing is reported missing.
  EXPECT_EQ(report.find("não existe!"), std::string::npos);
  for (const char* f : {"CODBENS.DBF", "CODBENS.cdx", "OCUPACAB.cdx", "TABMUNI.DBF", "UFIRM.DBF", "CONFIG.DBF", "DEFINE.DBF", "CORES.DBF", "ListaIMP.DBF", "DIRET04.DBF", "IMP0923.DBF",
                        "IMP0923.cdx", "IMP0923B.cdx", "IMP0923C.cdx"})
    EXPECT_TRUE(fs::exists(folder / f)) << f;
  EXPECT_EQ(dbfread("CONFIG.DBF", "NRO_TERM,QUEIMP,ENV_STAT,NRO_LIN,OPC_TRAN,MOSIMP,XDRIVE,SOESTE,OPCIRPF"),
            "NRO_TERM=04 QUEIMP=1 ENV_STAT=2 NRO_LIN=60 OPC_TRAN=7 MOSIMP=S XDRIVE=C SOESTE=9 OPCIRPF=J\n");
  EXPECT_EQ(dbfread("DEFINE.DBF", "VCTO1,VCTO8,VAL_MIN,TEMP_SAL,VAL_DOLAR,PROGCOMP"),
            "VCTO1=2023-05-31 VCTO8=2023-12-28 VAL_MIN=120.0 TEMP_SAL=15 VAL_DOLAR=5.2171 PROGCOMP=S\n");
  EXPECT_EQ(dbfread("CORES.DBF", "NRO_TERM,COR_TEL1,COR_ESCOL,COR_ENCH_C"),
            "NRO_TERM=04 COR_TEL1=30 COR_ESCOL=79 COR_ENCH_C=W+/B\n");
  EXPECT_EQ(dbfread("ListaIMP.DBF", "NRO_TERM,NOMEIMP"), "NRO_TERM=04 NOMEIMP=NAO DOS\n");
  EXPECT_EQ(dbfread("DIRET04.DBF", "SELEC,DIRETOR"), "SELEC=S DIRETOR=" + folder.string() + "\n");
}

TEST_F(ProgramRun, SecondRunReadsTheStoredConfiguration) {
  run("", kStartNotices);
  {
    store::Table config((folder / "CONFIG.DBF").string(), store::OpenMode::kExclusive);
    config.go_top();
    config.put_text("NOMEAG", "MARIA");
    config.commit();
  }
  std::string report = run("", kStartNotices);
  EXPECT_NE(report.find("MARIA"), std::string::npos);
  EXPECT_EQ(dbfread("CONFIG.DBF", "NRO_TERM"), "NRO_TERM=04\n");  // still one record
}

TEST_F(ProgramRun, SecondCopyOnTheSameTerminalIsRefused) {
  run("", kStartNotices);
  // This process holds the terminal's folder list as a running copy does.
  store::Table held((folder / "DIRET04.DBF").string(), store::OpenMode::kExclusive);
  int code = 0;
  std::string report = run("", "OK", &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(report.find("O programa Rendax2023 no terminal 04 está em uso"), std::string::npos);
}

TEST_F(ProgramRun, AFolderRemovedFromDiskLeavesTheFolderList) {
  run("", kStartNotices);
  fs::create_directories(folder / "antiga");
  {
    store::Table list((folder / "DIRET04.DBF").string(), store::OpenMode::kExclusive);
    list.attach_index((folder / "DIRET04.cdx").string());
    ASSERT_TRUE(list.append());
    list.put_text("DIRETOR", (folder / "antiga").string());
    list.commit();
  }
  fs::remove(folder / "antiga");
  run("", kStartNotices);
  EXPECT_EQ(dbfread("DIRET04.DBF", "DIRETOR"), "DIRETOR=" + folder.string() + "\n");
}

TEST_F(ProgramRun, EscAsksBeforeLeavingAndTerminarDoesNot) {
  int code = -1;
  std::string report = run("ESC", kStartNotices + ",YES", &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(report.find("[Saida do Programa] Confirma saída do programa? -> YES"), std::string::npos);
  EXPECT_EQ(report.find("Terminal 04"), std::string::npos);  // the screen was cleared on leaving

  report = run("ESC,PICK:Terminar", kStartNotices + ",NO");
  EXPECT_NE(report.find("Confirma saída do programa? -> NO"), std::string::npos);
  // Declining returned to the menu; Terminar then left without a second question.
  EXPECT_EQ(report.find("Confirma saída do programa?"), report.rfind("Confirma saída do programa?"));
  EXPECT_EQ(report.find("Terminal 04"), std::string::npos);
}

TEST_F(ProgramRun, CreatesACompleteDataFolderFromTheCommandLine) {
  std::string data = (folder / "dados2023").string();
  int rc = std::system((std::string(RENDAX_APP_PATH) + " --create-data-folder=" + data + " >/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 0);
  // Every table's fields, as an independent reader lists them, follow its layout.
  for (int n = 1; n <= 21; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "dados2023/IMP%02d23.DBF", n);
    std::string out_path = (folder / "fields.txt").string();
    std::system(("/usr/bin/python3 -c \"import dbfread,sys\nprint(','.join(dbfread.DBF(sys.argv[1]).field_names))\" " +
                 (folder / name).string() + " > " + out_path)
                    .c_str());
    std::string expected;
    for (const auto& f : store::layout_of(n)) expected += (expected.empty() ? "" : ",") + f.name;
    EXPECT_EQ(read_all(out_path), expected + "\n") << name;
  }
}

// A mistyped terminal number would silently share terminal 00's configuration: it is
// refused with the valid range, before anything is created.
TEST_F(ProgramRun, AMistypedTerminalNumberIsRefused) {
  struct Case {
    std::string env, args;
  } cases[] = {{"", "abc"}, {"", "999"}, {"", "-5"}, {"", "''"}, {"", "5x"}, {"", "1.5"}, {"TERMINAL=abc", "04"}};
  for (const auto& c : cases) {
    int code = -1;
    std::string report = run_with(c.env, c.args, "", "OK", &code);
    EXPECT_EQ(code, 2) << c.env << " " << c.args;
    EXPECT_NE(report.find("Número do terminal inválido"), std::string::npos) << report;
    EXPECT_NE(report.find("Informe um número de 00 a 99"), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(folder / "CONFIG.DBF")) << c.env << " " << c.args;
  }
  int code = -1;
  std::string report = run_with("", "7", "", kStartNotices, &code);  // and a good one goes on
  EXPECT_EQ(code, 0);
  EXPECT_NE(report.find("Terminal 07 IR"), std::string::npos);
}

// A base folder the program cannot write: the file and the real cause, not "in use".
TEST_F(ProgramRun, AnUnwritableBaseFolderSaysSo) {
  fs::path base = folder / "base";
  fs::create_directories(base);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(base, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Root writes anywhere: the program then runs as an ordinary user.
  std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  int code = -1;
  std::string report = run_with("TERMINAL=04", "", "", "OK,OK,OK", &code, nullptr, base.string(), as_user);
  fs::permissions(base, fs::perms::owner_all);
  EXPECT_EQ(code, 1);
  EXPECT_NE(report.find("Não foi possível usar o arquivo " + (base / "CONFIG.DBF").string()), std::string::npos)
      << report;
  EXPECT_NE(report.find("Sem permissão para usar o arquivo ou a sua pasta."), std::string::npos);
  EXPECT_EQ(report.find("sendo usado"), std::string::npos);
  EXPECT_EQ(report.find("Permission denied"), std::string::npos);
}

// A disk that is full: the scratch file of the table being created (named after the
// process, which exec keeps) is a link to /dev/full.
TEST_F(ProgramRun, AFullDiskSaysSo) {
  int code = -1;
  std::string report = run_with("TERMINAL=04", "", "", "OK,OK,OK", &code, nullptr, "",
                                "sh -c 'ln -s /dev/full CONFIG.DBF.$$.new && exec \"$0\" \"$@\"'");
  EXPECT_EQ(code, 1);
  EXPECT_NE(report.find("Não foi possível usar o arquivo " + (folder / "CONFIG.DBF").string() +
                        "\r\nDisco cheio: não há espaço para gravar."),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("sendo usado"), std::string::npos);
}

// A base folder whose name the configuration cannot hold whole is refused at once.
TEST_F(ProgramRun, ABaseFolderLongerThanItsFieldIsRefused) {
  fs::path base = folder / std::string(90, 'p');
  fs::create_directories(base);
  int code = -1;
  std::string report = run_with("TERMINAL=04", "", "", "OK", &code, nullptr, base.string());
  EXPECT_EQ(code, 2);
  EXPECT_NE(report.find("O nome da pasta abaixo tem " + std::to_string(base.string().size()) + " caracteres;"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("o limite é 80."), std::string::npos);
  EXPECT_FALSE(fs::exists(base / "CONFIG.DBF"));
}

// Accented folder names: shown as they are, stored in CP850 tables, created in UTF-8.
TEST_F(ProgramRun, AccentedFoldersAreShownStoredAndCreatedRight) {
  fs::path base = folder / "Escritório Contábil";
  fs::create_directories(base);
  // The base folder is stored as the current work folder (the dialog closes when the keys
  // run out and puts back the screen under it, so its cells are not in the dump).
  run_with("TERMINAL=04", "", "PICK:Local de trabalho", kStartNotices, nullptr, nullptr, base.string());
  folder_for_reader = base;
  EXPECT_EQ(dbfread("DIRET04.DBF", "DIRETOR"), "DIRETOR=" + base.string() + "\n");
  // A folder typed in the dialog is created under its UTF-8 name and stored as typed.
  fs::path typed = base / "Declarações";
  run_with("TERMINAL=04", "", "PICK:Local de trabalho,TEXT:" + typed.string() + ",ENTER", kStartNotices + ",YES",
           nullptr, nullptr, base.string());
  EXPECT_TRUE(fs::is_directory(typed));
  EXPECT_EQ(dbfread("CONFIG.DBF", "DIRTRAB"), "DIRTRAB=" + typed.string() + "\n");
  // The second start found its folder in the list: still the one entry.
  EXPECT_EQ(dbfread("DIRET04.DBF", "DIRETOR"), "DIRETOR=" + base.string() + "\n");
}

// A key script naming a menu item that does not exist ends the run as other bad key
// words do: a message and exit code 2, the screen still dumped.
TEST_F(ProgramRun, PickOfAMissingMenuItemEndsWithExitCode2) {
  int code = -1;
  std::string errors;
  std::string report = run_with("TERMINAL=04", "", "PICK:Nada disso", kStartNotices, &code, &errors);
  EXPECT_EQ(code, 2);
  EXPECT_NE(errors.find("rendax2023: no menu item with the text: Nada disso"), std::string::npos) << errors;
  EXPECT_NE(report.find("Terminal 04 IR"), std::string::npos);
}

// ./run without HOME (and without a base folder) says what to set.
TEST_F(ProgramRun, RunWithoutHomeSaysWhatToSet) {
  std::string err = (folder / "run.txt").string();
  int rc = std::system(("env -u HOME -u DRendax2023 " + std::string(RENDAX_SOURCE_DIR) + "/run 2>" + err).c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  std::string said = read_all(err);
  EXPECT_NE(said.find("set DRendax2023 to the base folder"), std::string::npos) << said;
  EXPECT_EQ(said.find("unbound variable"), std::string::npos);
}

// A stalled update server: start-up gives up after a few seconds with the no-internet
// notice, or at once, quietly, when the user presses Esc.
TEST_F(ProgramRun, AStalledUpdateServerIsGivenUpOrCancelled) {
  HttpTestServer stalled({200, "", 0, false});
  std::string env = "TERMINAL=04 RENDAX_UPDATE_URL=" + stalled.url();
  int code = -1;
  std::string report = run_with(env, "", "", kStartNotices + ",OK,NO", &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(report.find("Erro no acesso a Internet. Tente depois!"), std::string::npos) << report;
  EXPECT_NE(report.find("Terminal 04 IR"), std::string::npos);  // start-up went on

  report = run_with(env, "", "ESC", kStartNotices, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(report.find("Erro no acesso a Internet"), std::string::npos) << report;
  EXPECT_NE(report.find("Verificação de atualização interrompida."), std::string::npos) << report;
  EXPECT_EQ(stalled.requests().size(), 2u);
}
