// The code and reference tables installed into a new base folder from the shipped data.
#include "shell/startup/reference_tables.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "http_test_server.h"
#include "shell/startup/data_files.h"
#include "shell/startup/update_check.h"
#include "shell_fixture.h"
#include "store/catalog.h"
#include "store/layouts.h"
#include "store/table.h"

namespace fs = std::filesystem;

namespace {

// Every supplied table by number and file (75 is two files).
const std::vector<std::pair<int, std::string>> kSupplied{
    {45, "VEXATXT"}, {46, "CODBENS"},  {47, "CODEPEN"}, {48, "CODDIVI"}, {49, "DESPESA"},  {51, "UFIRM"}, {54, "LisErro"},
    {55, "BANCOS"},  {58, "OCUPACAO"}, {59, "CODNATUR"}, {60, "TABPAIS"}, {61, "TABEMBA"}, {62, "CONTAS"},
    {64, "TABMUNI"}, {65, "TABLOGR"},  {66, "STATUS"},  {69, "CODABENS"}, {75, "ECACIDAD"}, {75, "IDOCIDAD"},
    {76, "PRINTS"},  {79, "NOVO"},     {94, "TAB_MUNI"}};

class RecordingUi : public store::StoreUi {
 public:
  void status(const std::string&, bool) override {}
  void clear_status() override {}
  void progress(const std::string&) override {}
  void close_progress() override {}
  void information(const std::vector<std::string>& lines, const std::string&) override { infos.push_back(lines); }
  void error(const std::vector<std::string>& lines, const std::string&) override { errors.push_back(lines); }
  bool ask_yes_no(const std::vector<std::string>&, const std::string&) override { return false; }
  bool esc_pressed() override { return false; }
  void wait_half_second() override {}
  std::vector<std::vector<std::string>> infos, errors;
};

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_all(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The text of line `line` (1 = header) of a CRLF data file replaced by `text`.
std::string with_line(const std::string& file, int line, const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  for (int n = 1; pos <= file.size(); ++n) {
    std::size_t end = file.find("\r\n", pos);
    if (end == std::string::npos) end = file.size();
    out += (n == line ? text : file.substr(pos, end - pos));
    if (end == file.size()) break;
    out += "\r\n";
    pos = end + 2;
  }
  return out;
}

class ReferenceTablesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    char tmpl[] = "/tmp/rendax_ref_XXXXXX";
    base = ::mkdtemp(tmpl);
    auto& s = store::catalog_settings();
    s = store::CatalogSettings{};
    s.base_folder = s.data_folder = s.work_folder = base.string();
    store::set_store_ui(&ui);
    data = shell::reference_data_folder();
  }
  void TearDown() override {
    store::close_all_slots();
    store::set_store_ui(nullptr);
    fs::remove_all(base);
    ShellTest::TearDown();
  }
  fs::path file(const std::string& name) const { return base / name; }

  fs::path base;
  std::string data;
  RecordingUi ui;
};

// What an independent reader sees of each table: its fields and its record count.
TEST_F(ReferenceTablesTest, NewBaseFolderGetsEverySuppliedTableWithItsLayoutAndContents) {
  ASSERT_FALSE(data.empty());
  shell::ReferenceOutcome outcome = shell::install_reference_tables(data);
  for (const auto& p : outcome.problems) ADD_FAILURE() << p.table << ": " << p.lines.back();
  std::string files, expected;
  // Rows of the shipped files (TABLOGR: three names become copies of others at 11 characters).
  const std::map<std::string, int> kRows{
      {"CODBENS", 59}, {"CODEPEN", 10},  {"CODDIVI", 6},   {"DESPESA", 61},   {"UFIRM", 375},
      {"BANCOS", 357}, {"OCUPACAO", 131}, {"CODNATUR", 23}, {"TABPAIS", 273},  {"CONTAS", 111},
      {"TABMUNI", 5570}, {"TABLOGR", 176}, {"STATUS", 5},  {"CODABENS", 47}, {"TAB_MUNI", 5570}, {"LisErro", 72}};
  for (const auto& [number, name] : kSupplied) {
    ASSERT_TRUE(fs::exists(file(name + ".DBF"))) << name;
    files += " " + file(name + ".DBF").string();
    expected += name + " " + std::to_string(kRows.count(name) ? kRows.at(name) : 0) + "\n";
    for (const auto& f : number == 54 ? store::office_layout(number) : store::reference_layout(number))
      expected += name + " " + f.name + " " + f.type + " " + std::to_string(f.length) + " " +
                  std::to_string(f.decimals) + "\n";
  }
  write_all(file("fields.py"), R"(
import sys
from dbfread import DBF
for path in sys.argv[1:]:
    name = path.rsplit('/', 1)[1][:-4]
    t = DBF(path, encoding='cp850')
    print(name, len(t))
    for f in t.fields:
        print(name, f.name, f.type, f.length, f.decimal_count)
)");
  EXPECT_EQ(run("/usr/bin/python3 " + file("fields.py").string() + files + " 2>&1"), expected);
  // The memo text table is the dBase III kind, with its ".DBT".
  EXPECT_TRUE(fs::exists(file("VEXATXT.DBT")));
}

// Every index file the catalogue names, with its tag and key, as Perl XBase reads it.
TEST_F(ReferenceTablesTest, IndexesHaveTheCatalogueKeys) {
  shell::install_reference_tables(data);
  std::string files, expected;
  for (const auto& [number, name] : kSupplied) {
    store::CatalogEntry desc = store::catalog_entry(number, "23", "00", name == "ECACIDAD" ? 44 : 0);
    for (const auto& index : desc.indexes) {
      std::string cdx = index.file + ".cdx";
      ASSERT_TRUE(fs::exists(file(cdx))) << cdx;
      files += " " + file(cdx).string();
      std::string tag = index.file;
      std::transform(tag.begin(), tag.end(), tag.begin(), ::toupper);
      expected += index.file + " " + tag + " " + index.key + "\n";
    }
  }
  EXPECT_NE(expected.find("OCUPACAB OCUPACAB upper(OCUPACAO)"), std::string::npos);
  write_all(file("tags.pl"), R"(
use XBase::Index;
for my $f (@ARGV) {
  my $top = XBase::Index->new($f, type => 'char') or die XBase::Index->errstr;
  (my $name = $f) =~ s{.*/}{}; $name =~ s{\.cdx$}{};
  for my $tag (@{$top->{tags}}) {
    my $i = XBase::Index->new($f, tag => $tag, type => 'char') or die XBase::Index->errstr;
    print "$name $tag $i->{key_string}\n";
  }
}
)");
  EXPECT_EQ(run("perl " + file("tags.pl").string() + files + " 2>&1"), expected);
}

// Spot rows found through the store's seek on their tags.
TEST_F(ReferenceTablesTest, SpotRowsAreFoundThroughTheirTags) {
  shell::install_reference_tables(data);
  ASSERT_TRUE(store::ABERTURA(55));
  store::Table& banks = store::area(55);
  ASSERT_TRUE(banks.seek("001"));
  EXPECT_EQ(banks.get_text("NOMEBAN").substr(0, 20), "Banco do Brasil S.A.");
  EXPECT_EQ(banks.get_text("CNPJBAN"), "00.000.000/0001-91");
  ASSERT_TRUE(banks.set_order("BANCOSC"));
  ASSERT_TRUE(banks.seek("60.746.948/0001-12"));  // by CNPJ
  EXPECT_EQ(banks.get_text("NUMBAN"), "237");

  ASSERT_TRUE(store::ABERTURA(60));
  ASSERT_TRUE(store::area(60).seek("105"));
  EXPECT_EQ(store::area(60).get_text("NOMEPAIS").substr(0, 7), "Brasil ");

  ASSERT_TRUE(store::ABERTURA(47));
  ASSERT_TRUE(store::area(47).seek_number(11));
  EXPECT_EQ(store::area(47).get_text("DESCRICAO").substr(0, 14), "Companheiro(a)");

  ASSERT_TRUE(store::ABERTURA(51));
  ASSERT_TRUE(store::area(51).seek("202212"));
  EXPECT_EQ(store::area(51).get_decimal("TJM"), "1.12");
  EXPECT_EQ(store::area(51).get_text("SIMB_MOED"), "R$  ");

  ASSERT_TRUE(store::ABERTURA(58));
  ASSERT_TRUE(store::area(58).seek("225"));
  EXPECT_EQ(store::area(58).get_text("OCUPACAO").substr(0, 6), u8"Médico"_cp);

  ASSERT_TRUE(store::ABERTURA(49));
  ASSERT_TRUE(store::area(49).seek_number(39));  // filled in by the program: the data lack it
  EXPECT_EQ(store::area(49).get_text("DESCRICAO").substr(0, 13), u8"Doação direta"_cp);

  ASSERT_TRUE(store::ABERTURA(66));
  ASSERT_TRUE(store::area(66).seek_number(7));
  EXPECT_EQ(store::area(66).get_text("DESCRICAO").substr(0, 12), "Transferida ");

  ASSERT_TRUE(store::ABERTURA(62));
  ASSERT_TRUE(store::area(62).seek("6039"));  // the account of payment code 39
  EXPECT_EQ(store::area(62).get_number("PAGINA"), 6);
  EXPECT_EQ(store::area(62).get_number("LINHA"), 39);
  EXPECT_EQ(store::area(62).get_text("CDSTATUS"), "S");

  ASSERT_TRUE(store::ABERTURA(46));
  ASSERT_TRUE(store::area(46).seek("0201"));
  EXPECT_EQ(store::area(46).get_number("TIPO"), 2);  // vehicles open the vehicle window
  store::close_all_slots();

  // The municipality tables have no index of their own: the city lookup indexes them on
  // upper-case name + state.
  for (const char* name : {"TABMUNI", "TAB_MUNI"}) {
    store::Table t(file(std::string(name) + ".DBF").string(), store::OpenMode::kExclusive);
    t.create_index(file(std::string(name) + ".cdx").string(), name, "UPPER(MUNICIPIO+UF)");
    std::string city = std::string(name) == "TABMUNI" ? "SAO PAULO" : u8"SÃO PAULO"_cp;
    ASSERT_TRUE(t.seek(city + std::string(30 - city.size(), ' ') + "SP")) << name;
    EXPECT_EQ(t.get_text("NROMUNI"), "7107");
    EXPECT_EQ(t.get_text("CODIBGE"), "3550308");
  }
}

// Accented text goes from the UTF-8 data file into the table in CP850 and reads back on
// the screen (and in an independent reader) as it was written.
TEST_F(ReferenceTablesTest, AccentsRoundTripFromTheDataFileToTheScreen) {
  shell::install_reference_tables(data);
  store::Table t(file("TAB_MUNI.DBF").string(), store::OpenMode::kReadOnly);
  std::string stored;
  for (t.go_top(); !t.eof(); t.skip())
    if (t.get_text("NROMUNI") == "7107") stored = t.get_text("MUNICIPIO");
  EXPECT_EQ(stored.substr(0, 9), u8"SÃO PAULO"_cp);
  EXPECT_EQ(static_cast<unsigned char>(stored[1]), 0xC7);  // "Ã" in code page 850
  console.screen().write(5, 10, stored.substr(0, 9), 7);
  EXPECT_EQ(text_at(5, 10, 9), "S\xC3\x83O PAULO");  // UTF-8 of the screen text
  EXPECT_EQ(run("/usr/bin/python3 -c \"import dbfread\nfor r in dbfread.DBF('" + file("TABLOGR.DBF").string() +
                "', encoding='cp850'):\n  print(r['NOMELOGRA'])\" | grep -c -x -e 'ÁREA ESPECI' -e 'NÚCLEO RURA'"),
            "2\n");
}

// A table the office has (and has edited) stays as it is; only missing tables are made.
TEST_F(ReferenceTablesTest, AnExistingTableIsLeftAsTheOfficeHasIt) {
  shell::install_reference_tables(data);
  {
    store::Table t(file("UFIRM.DBF").string(), store::OpenMode::kExclusive);
    t.attach_index(file("UFIRM.cdx").string());
    ASSERT_TRUE(t.seek("202212"));
    t.put_decimal("TJM", "9.99");
    t.commit();
  }
  fs::remove(file("BANCOS.DBF"));
  shell::ReferenceOutcome again = shell::install_reference_tables(data);
  EXPECT_EQ(again.tables, std::vector<std::string>{"BANCOS"});
  EXPECT_TRUE(again.problems.empty());
  ASSERT_TRUE(store::ABERTURA(51));
  ASSERT_TRUE(store::area(51).seek("202212"));
  EXPECT_EQ(store::area(51).get_decimal("TJM"), "9.99");
  EXPECT_EQ(store::area(51).record_count(), 375u);
}

// A shipped data file that is missing or malformed stops its own table, with a message
// naming the file and the line; the other tables are installed.
TEST_F(ReferenceTablesTest, ABadDataFileStopsOnlyItsTable) {
  fs::path copy = base / "dados";
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(data)) fs::copy_file(entry.path(), copy / entry.path().filename());
  struct Case {
    std::string csv;
    int line;
    std::string text;       // the new text of that line ("" removes the file)
    std::string table;
    std::string message;    // second line of the message
  };
  const std::vector<Case> cases{
      {"CODEPEN.csv", 4, "2x,Filho", "CODEPEN", "Arquivo de dados CODEPEN.csv, linha 4:"},
      {"TABLOGR.csv", 7, "\"AVENIDA,AV", "TABLOGR", "Arquivo de dados TABLOGR.csv, linha 7:"},
      {"BANCOS.csv", 1, "NUMBAN,NOME,CNPJBAN,DEBAUTO,DEPOSITO", "BANCOS", "Arquivo de dados BANCOS.csv, linha 1:"},
      {"UFIRM.csv", 3, "199502,3.63", "UFIRM", "Arquivo de dados UFIRM.csv, linha 3:"},
      {"TABPAIS.csv", 0, "", "TABPAIS", "Arquivo de dados TABPAIS.csv:"},
      {"CONTAS.csv", 2, "1000,RENDIMENTOS,N,123,,N,N,N,N,N", "CONTAS", "Arquivo de dados CONTAS.csv, linha 2:"},
  };
  for (const Case& c : cases) {
    if (c.line == 0) fs::remove(copy / c.csv);
    else write_all(copy / c.csv, with_line(read_all(copy / c.csv), c.line, c.text));
  }
  shell::ReferenceOutcome outcome = shell::install_reference_tables(copy.string());
  std::map<std::string, std::vector<std::string>> problems;
  for (const auto& p : outcome.problems) problems[p.table] = p.lines;
  EXPECT_EQ(problems.size(), 6u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    ASSERT_EQ(problems[c.table].size(), 3u);
    EXPECT_EQ(problems[c.table][0], "Tabela " + c.table + u8" não instalada."_cp);
    EXPECT_EQ(problems[c.table][1], c.message);
    EXPECT_FALSE(fs::exists(file(c.table + ".DBF")));
  }
  EXPECT_EQ(problems["TABPAIS"][2], u8"não encontrado"_cp);
  EXPECT_NE(problems["CODEPEN"][2].find("CODDEP"), std::string::npos);
  EXPECT_NE(problems["UFIRM"][2].find("2 colunas em vez de 4"), std::string::npos);
  EXPECT_NE(problems["BANCOS"][2].find("NOMEBAN"), std::string::npos);
  EXPECT_NE(problems["CONTAS"][2].find("PAGINA"), std::string::npos);
  EXPECT_TRUE(fs::exists(file("TABMUNI.DBF")));
  EXPECT_TRUE(fs::exists(file("CODBENS.DBF")));
  // No scratch file is left behind.
  for (const auto& entry : fs::directory_iterator(base))
    EXPECT_NE(entry.path().filename().string()[0], '~') << entry.path();
}

// At start-up the message goes to the user and the notice about missing tables then names
// only the table that could not be installed.
TEST_F(ReferenceTablesTest, StartUpInstallsAndReportsWhatItCouldNot) {
  ::setenv("RENDAX_DATA", (base / "dados").c_str(), 1);
  fs::create_directories(base / "dados");
  for (const auto& entry : fs::directory_iterator(data))
    fs::copy_file(entry.path(), base / "dados" / entry.path().filename());
  write_all(base / "dados" / "CODDIVI.csv", "CODDIV,DESCRICAO\r\n11,\"Banco\r\n");
  shell::install_missing_reference_tables();
  ::unsetenv("RENDAX_DATA");
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0][1], "Arquivo de dados CODDIVI.csv, linha 2:");
  EXPECT_TRUE(store::ABERTURA(0));
  std::vector<std::vector<std::string>> missing{{"Arquivo CODDIVI.DBF "_cp + u8"não existe!"_cp}};
  EXPECT_EQ(ui.infos, missing);
}

// The structure upgrade gives a code table kept from an older version the rows it lacks,
// keeps the office's rows as they are and keeps the indexes in step.
TEST_F(ReferenceTablesTest, UpgradeAddsTheRowsAnOlderCopyLacks) {
  auto field = [](const char* name, char type, int length, int decimals = 0) {
    return store::FieldDesc{name, type, length, decimals, 0};
  };
  store::Table::create(file("CODEPEN.DBF").string(), {field("CODDEP", 'N', 2), field("DESCRICAO", 'C', 100)});
  store::Table::create(file("UFIRM.DBF").string(), {field("ANOMES", 'N', 6), field("TJM", 'N', 6, 2)});
  {
    store::Table t(file("CODEPEN.DBF").string(), store::OpenMode::kExclusive);
    for (int code : {11, 21, 99}) {
      ASSERT_TRUE(t.append());
      t.put_number("CODDEP", code);
      t.put_text("DESCRICAO", "do escritorio " + std::to_string(code));
    }
    t.go_to(2);
    t.delete_record();  // removed by the office: not brought back
    t.commit();
    t.create_index(file("CODEPEN.cdx").string(), "CODEPEN", "CODDEP");
    store::Table u(file("UFIRM.DBF").string(), store::OpenMode::kExclusive);
    ASSERT_TRUE(u.append());
    u.put_number("ANOMES", 202212);
    u.put_decimal("TJM", "1.50");
    u.commit();
  }
  shell::ReferenceOutcome first = shell::add_missing_reference_rows(data);
  EXPECT_TRUE(first.problems.empty());
  std::map<std::string, int> added;
  for (std::size_t i = 0; i < first.tables.size(); ++i) added[first.tables[i]] = first.rows_added[i];
  EXPECT_EQ(added, (std::map<std::string, int>{{"CODEPEN", 8}, {"UFIRM", 374}}));
  ASSERT_TRUE(store::ABERTURA(47));
  store::Table& codes = store::area(47);
  ASSERT_TRUE(codes.seek_number(11));
  EXPECT_EQ(codes.get_text("DESCRICAO").substr(0, 16), "do escritorio 11");
  EXPECT_FALSE(codes.seek_number(21));
  ASSERT_TRUE(codes.seek_number(99));
  ASSERT_TRUE(codes.seek_number(51));
  EXPECT_EQ(codes.get_text("DESCRICAO").substr(0, 6), "A pess");
  store::close_all_slots();
  store::Table u(file("UFIRM.DBF").string(), store::OpenMode::kReadOnly);
  u.go_to(1);
  EXPECT_EQ(u.get_decimal("TJM"), "1.50");
  u.go_to(2);
  EXPECT_EQ(u.get_number("ANOMES"), 199501);
  // Run again: nothing more to add.
  EXPECT_TRUE(shell::add_missing_reference_rows(data).tables.empty());
}


// The update check of the start-up puts the page's rates into the installed SELIC table:
// a month the table has gets the page's rate, the newer months are appended.
TEST_F(ReferenceTablesTest, UpdateCheckAppendsNewerRatesToTheInstalledSelicTable) {
  shell::install_reference_tables(data);
  std::string page = "SELIC taxas mes:";  // 16 characters up to the first entry
  for (int k = 0; k < 12; ++k) {
    int year = 2026 + (k + 1) / 12, month = (k + 1) % 12 + 1;  // 202602 ... 202701
    char entry[16];
    std::snprintf(entry, sizeof entry, "%04d%02d;%4s ", year, month, k == 1 ? "1,30" : "1,00");
    page += entry;
  }
  HttpTestServer server({200, page + " RX23;Vav2 22/11/23;0001000"});
  shell::connect_data_files();
  store::set_store_ui(&ui);
  shell::G().CULTIMAVER = "22/11/23";
  ::setenv("RENDAX_UPDATE_URL", server.url().c_str(), 1);
  EXPECT_TRUE(shell::INTER(0));
  ::unsetenv("RENDAX_UPDATE_URL");
  shell::set_selic_store(nullptr);
  ASSERT_TRUE(store::ABERTURA(51));
  store::Table& t = store::area(51);
  EXPECT_EQ(t.record_count(), 375u + 10u);
  ASSERT_TRUE(t.seek("202603"));
  EXPECT_EQ(t.get_decimal("TJM"), "1.30");
  t.go_bottom();
  EXPECT_EQ(t.get_text("ANOMES"), "202701");
  EXPECT_EQ(t.get_decimal("TJM"), "1.00");
  ASSERT_TRUE(t.seek("202212"));
  EXPECT_EQ(t.get_decimal("TJM"), "1.12");  // months the page does not give stay as they are
}

}  // namespace
