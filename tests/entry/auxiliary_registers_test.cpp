// The office's auxiliary registers from the entry lists: a row sent with Ctrl-Enter is kept
// once and picked back into a row with the list's key (payers on screen 1, payees on the
// payments list, asset descriptions on the assets list), and Alt-B in the detail window of
// an account, a share or a credit fills the institution from the bank list.
#include <gtest/gtest.h>

#include "entry/screens/auxiliary_registers.h"
#include "people_fixture.h"
#include "shell/screen/context.h"
#include "util/text.h"

namespace {

namespace k = platform::keys;

constexpr int kIncome = 22, kAssets = 24, kPayments = 26;
constexpr int kPayers = 74, kPayees = 53, kDescriptions = 52, kBanks = 77;

using Rows = std::vector<std::vector<std::string>>;

std::string trimmed(const std::string& s) { return std::string(util::trim(s)); }

class AuxiliaryRegisters : public PeopleTest {
 protected:
  // The undeleted entries of a register: the fields asked, trimmed (numbers as typed).
  Rows entries(int table, const std::vector<const char*>& fields) {
    Rows out;
    EXPECT_TRUE(store::ABERTURA(table));
    store::Table& t = store::area(table);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (t.deleted()) continue;
      std::vector<std::string> row;
      for (const char* f : fields) row.push_back(trimmed(t.get_text(f)));
      out.push_back(row);
    }
    store::close_slot(table);
    return out;
  }
  // Replaces the register's entries by these (fields and values).
  void fill(int table, const std::vector<std::vector<std::pair<const char*, const char*>>>& rows) {
    ASSERT_TRUE(store::ABERTURA(table));
    store::Table& t = store::area(table);
    store::select(table);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      ASSERT_TRUE(store::REC_LOCK(5));
      t.delete_record();
      t.commit();
      t.unlock_record(r);
    }
    for (const auto& row : rows) {
      ASSERT_TRUE(store::ADD_REC(5));
      for (const auto& [field, value] : row) t.put_text(field, value);
      t.commit();
      t.unlock_record(t.recno());
    }
    store::close_slot(table);
  }
  std::string text(int slot, std::uint32_t recno, const char* field) {
    return trimmed(field_of(slot, recno, field));
  }
};

TEST_F(AuxiliaryRegisters, APayerSentTwiceIsKeptOnceAndAltF1PutsItIntoANewRow) {
  const std::uint32_t first = add_row(kIncome, {{"CPF", kCpf}, {"I1_1", "J"}, {"I1_11", "S"}, {"I1_2", "EMPRESA ALFA"},
                                                {"I1_3", "11.222.333/0001-81"}, {"I1_4", "1000.00"}});
  // Ctrl-Enter twice, then a new row (Ins asks) filled from the register.
  console.add_keys("CTRL+J, CTRL+J, INS, ALT+F1, ENTER, ESC");
  console.add_answers("OK, OK, YES");
  run_screen(1, 11);
  EXPECT_TRUE(box_shown("Gravado no arquivo auxiliar AuxFon"));
  EXPECT_TRUE(box_shown("Já existe no arquivo auxiliar AuxFon"));
  EXPECT_EQ(entries(kPayers, {"NOME", "CGCCPF"}), (Rows{{"EMPRESA ALFA", "11.222.333/0001-81"}}));
  const std::vector<std::uint32_t> rows = live(kIncome);
  ASSERT_EQ(rows.size(), 2u);
  const std::uint32_t added = rows[0] == first ? rows[1] : rows[0];
  EXPECT_EQ(text(kIncome, added, "I1_1"), "J");
  EXPECT_EQ(text(kIncome, added, "I1_11"), "S");
  EXPECT_EQ(text(kIncome, added, "I1_2"), "EMPRESA ALFA");
  EXPECT_EQ(text(kIncome, added, "I1_3"), "11.222.333/0001-81");
}

TEST_F(AuxiliaryRegisters, APayeeSentTwiceIsKeptOnceAndAltF4FillsTheRowWithNameDocumentAndCode) {
  add_row(kPayments, {{"CPF", kCpf}, {"I6_1", "DENTISTA BETA"}, {"I6_2", "529.982.247-25"}, {"I6_3", "10"},
                      {"I6_4", "300.00"}});
  const std::uint32_t blank = add_row(kPayments, {{"CPF", kCpf}, {"I6_4", "50.00"}});
  console.add_keys("CTRL+J, CTRL+J, DOWN, ALT+F4, ENTER, ESC");
  console.add_answers("OK, OK");
  run_screen(4, 43);
  EXPECT_TRUE(box_shown("Já existe no arquivo auxiliar AuxPag"));
  EXPECT_EQ(entries(kPayees, {"NOME", "CGCCPF", "CODIGO"}), (Rows{{"DENTISTA BETA", "529.982.247-25", "10"}}));
  EXPECT_EQ(text(kPayments, blank, "I6_1"), "DENTISTA BETA");
  EXPECT_EQ(text(kPayments, blank, "I6_2"), "529.982.247-25");
  EXPECT_EQ(text(kPayments, blank, "I6_3"), "10");
  EXPECT_EQ(text(kPayments, blank, "I6_4"), "50.00");  // the amount stays
}

TEST_F(AuxiliaryRegisters, AnAssetDescriptionKeepsItsGroupAndCodeAndAltF5GivesThemBack) {
  add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "10"}, {"GRPO", "01"}, {"CODB", "11"}, {"I7_2", "APARTAMENTO RUA DAS FLORES 100"}});
  const std::uint32_t blank = add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "20"}});
  console.add_keys("CTRL+J, CTRL+J, DOWN, ALT+F5, ENTER, ESC");
  console.add_answers("OK, OK");
  run_screen(5, 51);
  EXPECT_TRUE(box_shown("Já existe no arquivo auxiliar AuxBens"));
  EXPECT_EQ(entries(kDescriptions, {"DESCRICAO", "CODIGO"}), (Rows{{"APARTAMENTO RUA DAS FLORES 100", "111"}}));
  EXPECT_EQ(text(kAssets, blank, "I7_2"), "APARTAMENTO RUA DAS FLORES 100");
  EXPECT_EQ(text(kAssets, blank, "GRPO"), "01");
  EXPECT_EQ(text(kAssets, blank, "CODB"), "11");
}

TEST_F(AuxiliaryRegisters, CtrlEnterOnTheBaseYearValueOffersTheAssetsIncomeInstead) {
  add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "10"}, {"I7_6", "3"}, {"GRPO", "04"}, {"CODB", "01"},
                    {"CPF_CNPJ", "60.701.190/0001-04"}, {"I7_2", "POUPANCA"}, {"I7_4", "900.00"}});
  console.add_keys("RIGHT, RIGHT, CTRL+J, ESC");  // description, previous year, base year
  console.add_answers("NO");
  run_screen(5, 51);
  EXPECT_TRUE(box_shown("Deseja criar na F1 esse rendimento?"));
  EXPECT_TRUE(box_shown("Rendimento não lançado"));
  EXPECT_TRUE(entries(kDescriptions, {"DESCRICAO"}).empty());
}

TEST_F(AuxiliaryRegisters, TheAssetDescriptionCodeIsTheGroupsSecondDigitAndTheCode) {
  using entry::screens::description_code;
  using entry::screens::group_and_code;
  const struct {
    const char* group;
    const char* code;
    int stored;
  } cases[] = {{"01", "11", 111}, {"04", "02", 402}, {"99", "01", 901}, {"  ", "11", 0}, {"07", "  ", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(description_code(c.group, c.code), c.stored);
    if (c.stored != 0) {
      EXPECT_EQ(group_and_code(c.stored), std::make_pair(std::string(c.group), std::string(c.code)));
    }
  }
  EXPECT_EQ(group_and_code(0), std::make_pair(std::string(), std::string()));
}

// Alt-B in the detail window: the institution picked from the bank list, with the exchange
// mark and code only for the codes traded on the exchange.
struct BankCase {
  const char* group;
  const char* bank_name;
  const char* bank_cnpj;
  const char* listed;
  const char* share;
  const char* bolsa;    // expected in the asset
  const char* codnego;
};

TEST_F(AuxiliaryRegisters, AltBInTheDetailWindowFillsTheInstitutionFromTheBankList) {
  const BankCase cases[] = {
      {"06", "BANCO DO BRASIL", "00000000000191", "", "", "", ""},          // account: 0601
      {"03", "CORRETORA ACOES", "11222333000181", "S", "PETR4", "S", "PETR4"},  // shares: 0301
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.group);
    fill(kBanks, {{{"NOME", c.bank_name}, {"CNPJ", c.bank_cnpj}, {"DVBAN", c.listed}, {"CONTABAN", c.share}}});
    const std::uint32_t row = add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "10"}, {"GRPO", c.group}, {"I7_2", "CONTA"}});
    // The code opens the detail window; Alt-B on its first field, Enter picks, Esc closes it.
    console.add_keys("RIGHT, RIGHT, RIGHT, RIGHT, TEXT:01, ALT+B, ENTER, ESC, ESC");
    run_screen(5, 51);
    EXPECT_EQ(text(kAssets, row, "REG_AVI"), c.bank_name);
    EXPECT_EQ(text(kAssets, row, "CPF_CNPJ"), c.bank_cnpj);
    EXPECT_EQ(text(kAssets, row, "BOLSA"), c.bolsa);
    EXPECT_EQ(text(kAssets, row, "CODNEGO"), c.codnego);
    EXPECT_FALSE(shell::key_bindings().get(k::alt_letter('B')));  // only while the window is open
    store::Table& t = work_copy(kAssets);
    t.go_to(row);
    t.delete_record();
    t.commit();
  }
}

// Alt-B looks the bank list up by the row's institution: its CNPJ or name, else the nearest
// name after the one typed; Enter at once takes the entry the list starts on.
TEST_F(AuxiliaryRegisters, AltBStartsTheBankListAtTheRowsInstitution) {
  fill(kBanks, {{{"NOME", "BANCO DO BRASIL"}, {"CNPJ", "00000000000191"}},
                {{"NOME", "CAIXA ECONOMICA"}, {"CNPJ", "00360305000104"}},
                {{"NOME", "BANCO BRADESCO"}, {"CNPJ", "60746948000112"}}});
  struct Case {
    const char* name;  // the row's REG_AVI and CPF_CNPJ before Alt-B
    const char* cnpj;
    const char* picked;  // the institution's name after Enter
  } const cases[] = {
      {"", "", "BANCO DO BRASIL"},                  // nothing typed: the top
      {"", "00360305000104", "CAIXA ECONOMICA"},    // the row's CNPJ
      {"BANCO BRADESCO", "", "BANCO BRADESCO"},     // the row's name
      {"BANCO BR", "", "BANCO BRADESCO"},           // the nearest name: BRADESCO before BRASIL
      {"CAIXA", "", "CAIXA ECONOMICA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.cnpj);
    const std::uint32_t row = add_row(
        kAssets, {{"CPF", kCpf}, {"I7_0", "10"}, {"GRPO", "06"}, {"I7_2", "CONTA"}, {"REG_AVI", c.name}, {"CPF_CNPJ", c.cnpj}});
    console.add_keys("RIGHT, RIGHT, RIGHT, RIGHT, TEXT:01, ALT+B, ENTER, ESC, ESC");
    run_screen(5, 51);
    EXPECT_EQ(text(kAssets, row, "REG_AVI"), c.picked);
    store::Table& t = work_copy(kAssets);
    t.go_to(row);
    t.delete_record();
    t.commit();
  }
}

}  // namespace
