#include "util/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Paths, SeparatorsAddedAndRemoved) {
  struct Case {
    std::string in, bar_dir, bar_fora, bar_esq, tira_dir;
  } cases[] = {
      {"/dados/2023", "/dados/2023/", "/dados/2023", "/dados/2023", "2023"},
      {"/dados/2023/", "/dados/2023/", "/dados/2023", "/dados/2023/", ""},
      {"/", "/", "/", "/", ""},
      {"IMP0923.DBF", "IMP0923.DBF/", "IMP0923.DBF", "/IMP0923.DBF", "IMP0923.DBF"},
      {"", "", "", "/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::BAR_DIR(c.in), c.bar_dir) << c.in;
    EXPECT_EQ(util::BAR_FORA(c.in), c.bar_fora) << c.in;
    EXPECT_EQ(util::BAR_ESQ(c.in), c.bar_esq) << c.in;
    EXPECT_EQ(util::TIRA_DIR(c.in), c.tira_dir) << c.in;
  }
}

TEST(Paths, FolderExistsWithOrWithoutItsSeparator) {
  auto tmp = std::filesystem::temp_directory_path().string();
  EXPECT_TRUE(util::VERDIR(tmp));
  EXPECT_TRUE(util::VERDIR(tmp + "/"));
  EXPECT_TRUE(util::VERDIR("/"));
  EXPECT_FALSE(util::VERDIR(tmp + "/surely-not-here-4711"));
  EXPECT_FALSE(util::VERDIR(""));
}

// Paths on disk are UTF-8, the program's text CP850: both ways, nothing lost for the
// letters of the language.
TEST(Paths, DiskPathsAndProgramTextConvertBothWays) {
  struct Case {
    std::string disk;     // UTF-8
    std::string program;  // CP850 bytes
  } cases[] = {
      {"/home/ana/Escritório Contábil", "/home/ana/Escrit\xA2rio Cont\xA0" "bil"},
      {"Declarações", "Declara\x87\xE4" "es"},
      {"/srv/AÇÃO/Ürsula ñ", "/srv/A\x80\xC7O/\x9Arsula \xA4"},
      {"/plain/ascii_2023", "/plain/ascii_2023"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::from_disk_path(c.disk), c.program) << c.disk;
    EXPECT_EQ(util::to_disk_path(c.program), c.disk) << c.disk;
  }
  // A letter CP850 cannot show becomes '?' on the screen.
  EXPECT_EQ(util::from_disk_path("/tmp/€uro"), "/tmp/?uro");
}

// A folder named from program text exists on disk under its UTF-8 name.
TEST(Paths, FolderCreatedFromProgramTextHasItsUtf8Name) {
  auto base = std::filesystem::temp_directory_path() / "rendax_paths_test";
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(util::to_disk_path(base.string() + "/Declara\x87\xE4" "es"));
  EXPECT_TRUE(std::filesystem::is_directory(base / "Declarações"));
  EXPECT_TRUE(util::VERDIR(util::to_disk_path(base.string() + "/Declara\x87\xE4" "es")));
  std::filesystem::remove_all(base);
}
