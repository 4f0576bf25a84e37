// `--recompute --save`: the results are written back through the save of the screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "store/catalog.h"
#include "store/table.h"
#include "tax_fixture.h"

namespace {

// The first undeleted record of `cpf` in a declaration table of the folder, read-only.
struct Stored {
  std::unique_ptr<store::Table> table;
  Stored(const std::string& folder, int number, const std::string& cpf, int nth = 1) {
    store::CatalogEntry description = store::catalog_entry(number, "23", "00");
    table = std::make_unique<store::Table>(store::resolve_path_nocase(folder + "/" + description.file + ".dbf"),
                                           store::OpenMode::kReadOnly);
    int seen = 0;
    for (std::uint32_t r = 1; r <= table->record_count(); ++r) {
      table->go_to(r);
      if (!table->deleted() && table->get_text("CPF") == cpf && ++seen == nth) return;
    }
    throw std::runtime_error("no record");
  }
  std::string operator[](const char* field) const { return table->get_decimal(field); }
};

int run(const std::string& args) {
  int status = std::system((std::string(RENDAX_APP_PATH) + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecomputeSave, ResultsAndLimitsAreWrittenBack) {
  tax_test::DataFolder folder;
  const std::string cpf = "60000000001";
  folder.add({cpf, "SALVAR", {{"USAPADRAO", "N"}, {"I13_01", "74299.36"}, {"I13_27", "1000.00"}}, {}, {},
              {{41, 0, "400.00"}, {39, 0, "300.00"}}});
  folder.add({"60000000002", "OUTRO", {{"USAPADRAO", "N"}, {"I13_01", "1000.00"}, {"I13_21", "5.00"}}});
  folder.release();
  ASSERT_EQ(run("--recompute=" + folder.path() + " --cpf=" + cpf + " --save --today=20230401 07"), 0);

  Stored main(folder.path(), 1, cpf);
  EXPECT_EQ(main["I13_21"], "10000.00");
  EXPECT_EQ(main["I13_22"], "600.00");
  EXPECT_EQ(main["I13_36"], "8400.00");
  EXPECT_EQ(main["I13_37"], "1050.00");
  // The limits wrote the direct donation's non-deductible part (the rows' order is the one
  // the save gives them).
  std::map<std::string, std::string> non_deductible;
  for (int nth : {1, 2}) {
    Stored row(folder.path(), 6, cpf, nth);
    non_deductible[row["I6_3"]] = row["I6_5"];
  }
  EXPECT_EQ(non_deductible, (std::map<std::string, std::string>{{"39", "100.00"}, {"41", "0.00"}}));
  Stored reg(folder.path(), 9, cpf);
  EXPECT_EQ(reg.table->get_text("NUSUAT"), "  ");  // the claim is released
  // The other taxpayer was not touched.
  EXPECT_EQ(Stored(folder.path(), 1, "60000000002")["I13_21"], "5.00");
}

TEST(RecomputeSave, DeclarationOpenElsewhereIsLeftAlone) {
  tax_test::DataFolder folder;
  const std::string cpf = "60000000003";
  folder.add({cpf, "ABERTA", {{"USAPADRAO", "N"}, {"I13_01", "60000.00"}}, {{"NUSUAT", "05"}}});
  folder.release();
  EXPECT_EQ(run("--recompute=" + folder.path() + " --cpf=" + cpf + " --save"), 2);
  EXPECT_EQ(Stored(folder.path(), 1, cpf)["I13_21"], "0.00");
}

}  // namespace
