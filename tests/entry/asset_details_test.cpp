// The detail windows of screen 5 over an open declaration: the heirs' standard shares of an
// estate's asset, the parcels of a sold property (Alt-P) kept through a save and a new
// opening, the bank of an account, the municipality of a property and the name of a
// company against the office's register of entities.
#include <gtest/gtest.h>

#include <tuple>

#include "people_fixture.h"
#include "recording_console.h"
#include "util/text.h"

namespace {

std::string trimmed_text(const std::string& s) { return std::string(util::trim(s)); }

constexpr int kPeople = 23, kAssets = 24, kShares = 40, kRegister = 77;

class AssetDetails : public PeopleTest {
 protected:
  std::uint32_t asset(const std::vector<std::pair<std::string, std::string>>& more) {
    std::vector<std::pair<std::string, std::string>> fields{{"CPF", kCpf}, {"I7_0", "10"}, {"I7_2", "BEM"}};
    fields.insert(fields.end(), more.begin(), more.end());
    return add_row(kAssets, fields);
  }
  void heir(int number, const std::string& name, const std::string& document, const std::string& share) {
    add_row(kPeople, {{"CPF", kCpf}, {"NRODEPEN", std::to_string(number)}, {"CODIDEPEN", "100"},
                      {"NOMEDEPEN", name}, {"CPFHERDE", document}, {"PERCENT", share}});
  }
  void remove_all(int slot) {
    store::Table& t = work_copy(slot);
    for (std::uint32_t r : live(slot)) {
      t.go_to(r);
      t.delete_record();
    }
    t.commit();
  }
  // The rows of the shares table that refer to asset number `asset_number`.
  std::vector<std::uint32_t> shares_of(int asset_number) {
    std::vector<std::uint32_t> out;
    store::Table& t = work_copy(kShares);
    for (std::uint32_t r : live(kShares)) {
      t.go_to(r);
      if (static_cast<int>(t.get_number("REFEREN")) == asset_number) out.push_back(r);
    }
    return out;
  }
  // The message boxes shown since `from`, as one UTF-8 text.
  std::string boxes_since(std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < console.messages().size(); ++i) text += util::cp1252_to_utf8(console.messages()[i].text);
    return text;
  }
};

// Keys that open the detail window of the asset on the first row by typing its code.
std::string open_with_code(const std::string& code) { return "RIGHT, RIGHT, RIGHT, RIGHT, TEXT:" + code + ", "; }

// An estate's asset of group 06 code 10 (cash, no other details): the window asks only the
// estate's questions.
struct SharesCase {
  const char* name;
  bool to_inventory;     // the declaration has assets still to inventory
  bool already_shared;   // the asset has a share row before the window opens
  const char* answers;   // keys typed in the window
  std::size_t rows;      // share rows of the asset afterwards
  const char* box;       // part of a box shown, "" for none
};

TEST_F(AssetDetails, TheStandardSharesQuestionCopiesTheSharesOnlyToAnAssetWithoutShares) {
  const SharesCase cases[] = {
      {"yes", false, false, "TEXT:S", 2, ""},
      {"yes with shares already typed", false, true, "TEXT:S", 1, ""},
      {"no", false, false, "TEXT:N", 0, ""},
      {"anything else is refused", false, false, "TEXT:X, TEXT:N", 0,
       "Informe com 'S'(Sim) ou 'N'(Não) para digitar o percentual de cada herdeiro"},
      {"yes for an asset still to inventory", true, false, "TEXT:S, TEXT:S", 2, "Zere o percentual de todos herdeiros"},
  };
  declaration.vars.set_text("DECFINAL", "S");
  heir(1, "ANA", "529.982.247-25", "60.00");
  heir(2, "BETO", "111.444.777-35", "40.00");
  for (const SharesCase& c : cases) {
    SCOPED_TRACE(c.name);
    declaration.vars.set_text("INDSFIM", c.to_inventory ? "S" : "N");
    const std::uint32_t row = asset({{"I7_6", "7"}, {"GRPO", "06"}, {"I7_3", "300.00"}});
    if (c.already_shared)
      add_row(kShares, {{"CPF", kCpf}, {"REFEREN", "7"}, {"NRODEPEN", "1"}, {"NOMEDEPEN", "ANA"}, {"PERCENT", "10.00"}});
    const std::size_t shown = console.messages().size();
    console.add_keys(open_with_code("10") + c.answers + ", ESC, ESC");
    run_screen(5, 51);
    const std::string text = boxes_since(shown);
    if (*c.box != 0) {
      EXPECT_NE(text.find(c.box), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("Zere o percentual") != std::string::npos, c.to_inventory);
    EXPECT_EQ(shares_of(7).size(), c.rows);
    if (c.already_shared) {
      store::Table& share = work_copy(kShares);
      share.go_to(shares_of(7).front());
      EXPECT_EQ(share.get_decimal("PERCENT"), "10.00");
    }
    store::Table& assets = work_copy(kAssets);
    assets.go_to(row);
    EXPECT_EQ(assets.get_logical("FLAG2"), c.to_inventory);
    remove_all(kAssets);
    remove_all(kShares);
  }
}

// The partilha date the share rows carry: the decision date of a judicial partilha, the
// deed date of one by public deed.
struct PartilhaCase {
  const char* judicial;
  const char* date;
};

TEST_F(AssetDetails, EachShareRowCarriesTheAssetAndThePartilhaDateOfItsKind) {
  const PartilhaCase cases[] = {{"S", "20220315"}, {"N", "20220420"}};
  declaration.vars.set_text("DECFINAL", "S");
  declaration.vars.set_text("INDSFIM", "N");
  declaration.vars.set_date("DATAPARTI", "20220315");
  declaration.vars.set_date("DATADECIS", "20220510");
  declaration.vars.set_date("DATALAVRA", "20220420");
  heir(1, "ANA", "529.982.247-25", "100.00");
  for (const PartilhaCase& c : cases) {
    SCOPED_TRACE(c.judicial);
    declaration.vars.set_text("DECJUDI", c.judicial);
    asset({{"I7_6", "4"}, {"GRPO", "01"}, {"I7_2", "CASA NA PRAIA"}, {"I7_3", "250000.00"}, {"ENDEIMO", "RUA DO MAR"},
           {"UFIMO", "SP"}, {"MUNICIMO", "SANTOS"}, {"DATA_IMO", "19990101"}});
    console.add_keys(open_with_code("11") + "TEXT:S, ESC, ESC");
    run_screen(5, 51);
    const std::vector<std::uint32_t> rows = shares_of(4);
    ASSERT_EQ(rows.size(), 1u);
    store::Table& share = work_copy(kShares);
    share.go_to(rows[0]);
    EXPECT_EQ(share.get_date("DATA_IMO"), c.date);
    EXPECT_EQ(share.get_text("NOMEDEPEN").substr(0, 3), "ANA");
    EXPECT_EQ(share.get_decimal("PERCENT"), "100.00");
    EXPECT_EQ(share.get_decimal("VALORBEM"), "250000.00");
    EXPECT_EQ(share.get_text("DESCRBEM").substr(0, 13), "CASA NA PRAIA");
    EXPECT_EQ(share.get_text("GRPO") + share.get_text("CODB"), "0111");
    EXPECT_EQ(share.get_text("ENDEIMO").substr(0, 10), "RUA DO MAR");
    EXPECT_EQ(share.get_text("MUNICIMO").substr(0, 6), "SANTOS");
    remove_all(kAssets);
    remove_all(kShares);
  }
}

// The detail window over the assets list: its inside is blank but for its own labels and
// values, with none of the list's column lines or totals showing through.
class AssetDetailWindow : public AssetDetails {
 protected:
  void SetUp() override {
    AssetDetails::SetUp();
    use_recording_console(recording);
  }
  RecordingConsole recording;
};

TEST_F(AssetDetailWindow, TheListUnderTheWindowDoesNotShowThrough) {
  asset({{"GRPO", "06"}, {"I7_3", "1000.00"}, {"I7_4", "2000.00"}});
  recording.add_keys(open_with_code("01") + "ESC, ESC");
  run_screen(5, 51);
  const std::string label = util::utf8_to_cp850("Banco número");
  bool seen = false;
  for (const auto& rows : recording.seen) {
    if (rows[5].find(label) == std::string::npos) continue;  // the window's first field
    seen = true;
    for (int r = 4; r <= 12; ++r) {  // inside the frame, title row to the last field
      const std::string inside = rows[static_cast<std::size_t>(r)].substr(5, 70);
      EXPECT_EQ(inside.find('\xB3'), std::string::npos) << "row " << r << ": " << util::cp850_to_utf8(inside);
      EXPECT_EQ(inside.find("2.000,00"), std::string::npos) << "row " << r;
    }
  }
  EXPECT_TRUE(seen);
}

// Parcels of a sold apartment typed through Alt-P; a vehicle is not asked.
TEST_F(AssetDetails, ParcelsTypedThroughAltPSurviveASaveAndANewOpening) {
  ASSERT_NO_FATAL_FAILURE(make_taxpayer_records());
  ASSERT_TRUE(open_saved(declaration));
  asset({{"I7_6", "3"}, {"GRPO", "01"}, {"CODB", "11"}, {"I7_2", "APARTAMENTO VENDIDO"}, {"I7_3", "90000.00"}});
  add_row(kAssets, {{"CPF", kCpf}, {"I7_0", "20"}, {"I7_6", "5"}, {"GRPO", "02"}, {"CODB", "01"}, {"I7_2", "CARRO"}});
  const std::size_t shown = console.messages().size();
  console.add_answers("YES");
  console.add_keys("ALT+P, TEXT:15032022, RIGHT, TEXT:5000, ENTER, RIGHT, TEXT:PRIMEIRA, ENTER, "
                   "DOWN, LEFT, LEFT, TEXT:15042022, RIGHT, TEXT:2500\\,50, ENTER, ESC, "
                   "DOWN, ALT+P, ESC");
  run_screen(5, 51);
  const std::string text = boxes_since(shown);
  const std::string question = "Deseja lançar parcelas nesse imóvel?";
  ASSERT_NE(text.find(question), std::string::npos) << text;
  EXPECT_EQ(text.find(question), text.rfind(question));  // not asked for the car
  ASSERT_TRUE(decl::SALVATUDO(declaration, saving, 1));

  decl::Declaration again;
  ASSERT_TRUE(open_saved(again));
  store::Table& t = store::area(kShares);
  std::vector<std::tuple<std::string, std::string, std::string>> parcels;
  for (std::uint32_t r : live(kShares)) {
    t.go_to(r);
    if (t.get_number("REFEREN") == 3)
      parcels.emplace_back(t.get_date("DATPARCE"), t.get_decimal("VALPARCE"), t.get_text("DESCRBEM").substr(0, 8));
  }
  EXPECT_EQ(parcels, (std::vector<std::tuple<std::string, std::string, std::string>>{
                         {"20220315", "5000.00", "PRIMEIRA"}, {"20220415", "2500.50", "        "}}));
}

// A bank account (group 06 code 01): the bank number brings the bank's name and CNPJ; a
// number not in the bank table opens the table, and Esc there refuses it.
struct BankCase {
  const char* keys;
  const char* number;
  const char* name;  // start of the name kept
  const char* cnpj;
  const char* box;   // part of a box shown, "" for none
};

TEST_F(AssetDetails, TheBankNumberBringsTheBanksNameAndCnpjAndOneNotInTheTableIsRefused) {
  const BankCase cases[] = {
      {"TEXT:237", "237", "Banco Bradesco", "60.746.948/0001-12", ""},
      {"TEXT:1, ENTER", "001", "Banco do Brasil", "00.000.000/0001-91", ""},
      {"TEXT:104", "104", "Caixa Econ", "00.360.305/0001-04", "A conta da caixa pode ser preenchida de 2 modos:"},
      {"TEXT:555, ESC", "   ", "", "", ""},
      {"TEXT:555, DOWN, ENTER", "104", "Caixa Econ", "00.360.305/0001-04", ""},  // the second bank picked
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::uint32_t row = asset({{"GRPO", "06"}});
    const std::size_t shown = console.messages().size();
    console.add_keys(open_with_code("01") + c.keys + ", ESC, ESC");
    run_screen(5, 51);
    EXPECT_EQ(field_of(kAssets, row, "NROBANCO"), c.number);
    EXPECT_EQ(field_of(kAssets, row, "REG_AVI").rfind(c.name, 0), 0u) << field_of(kAssets, row, "REG_AVI");
    EXPECT_EQ(trimmed_text(field_of(kAssets, row, "CPF_CNPJ")), c.cnpj);
    if (*c.box != 0) {
      EXPECT_NE(boxes_since(shown).find(c.box), std::string::npos);
    }
    remove_all(kAssets);
  }
}

// A property's municipality must be one of its state's: one of another state opens the
// state's list, and Esc there refuses it.
struct MunicipalityCase {
  const char* state;
  const char* typed;
  const char* after;  // keys after the municipality
  const char* kept;
  const char* number;
};

TEST_F(AssetDetails, APropertysMunicipalityMustBeOneOfItsStates) {
  const MunicipalityCase cases[] = {
      {"SP", "SANTOS", "ESC, ESC", "SANTOS", "7071"},
      {"RJ", "rio de janeiro", "ESC, ESC", "RIO DE JANEIRO", "6001"},
      // The list of São Paulo's municipalities opens; Esc leaves it and the name is refused.
      {"SP", "RIO DE JANEIRO", "ESC, ESC, ESC", "", ""},
  };
  for (const MunicipalityCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::uint32_t row = asset({{"GRPO", "01"}});
    // Postal code, street, number, complement and district left empty.
    console.add_keys(open_with_code("11") + "ENTER, ENTER, ENTER, ENTER, ENTER, TEXT:" + c.state + ", TEXT:" + c.typed +
                     ", ENTER, " + c.after);
    run_screen(5, 51);
    EXPECT_EQ(trimmed_text(field_of(kAssets, row, "MUNICIMO")), c.kept);
    EXPECT_EQ(trimmed_text(field_of(kAssets, row, "CODMIMO")), c.number);
    remove_all(kAssets);
  }
}

// A fund's CNPJ and name against the office's register of entities.
struct EntityCase {
  const char* registered;  // the name registered for the CNPJ, "" when not registered
  const char* answer;      // to "O nome cadastrado está diferente do digitado!", "" when not asked
  const char* kept;        // the asset's name
  const char* register_name;
};

TEST_F(AssetDetails, ANameThatDiffersFromTheRegisteredOneAsksWhichOneStays) {
  const EntityCase cases[] = {
      {"", "", "FUNDO NOVO", "FUNDO NOVO"},
      {"FUNDO ANTIGO", "YES", "FUNDO NOVO", "FUNDO NOVO"},
      {"FUNDO ANTIGO", "NO", "FUNDO ANTIGO", "FUNDO ANTIGO"},
      {"Fundo Novo", "", "FUNDO NOVO", "Fundo Novo"},
  };
  for (const EntityCase& c : cases) {
    SCOPED_TRACE(std::string(c.registered) + " " + c.answer);
    if (*c.registered != 0) {
      ASSERT_TRUE(store::ABERTURA(kRegister, true));
      store::Table& reg = store::area(kRegister);
      ASSERT_TRUE(reg.append());
      reg.put_text("CNPJ", "11.222.333/0001-81");
      reg.put_text("NOME", c.registered);
      reg.commit();
      store::close_slot(kRegister);
    }
    const std::uint32_t row = asset({{"GRPO", "07"}});
    const std::size_t shown = console.messages().size();
    // The code's description comes first in a box of its own.
    if (*c.answer != 0) console.add_answers(std::string("OK, ") + c.answer);
    console.add_keys(open_with_code("01") + "TEXT:11222333000181, ENTER, TEXT:FUNDO NOVO, ENTER, ESC, ESC");
    run_screen(5, 51);
    const std::string text = boxes_since(shown);
    EXPECT_EQ(text.find("O nome cadastrado está diferente do digitado!") != std::string::npos, *c.answer != 0) << text;
    if (*c.answer != 0) {
      EXPECT_NE(text.find("Cadastrado:" + std::string(c.registered)), std::string::npos) << text;
    }
    EXPECT_EQ(field_of(kAssets, row, "CPF_CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(trimmed_text(field_of(kAssets, row, "REG_AVI")), c.kept);
    ASSERT_TRUE(store::ABERTURA(kRegister, true));
    store::Table& reg = store::area(kRegister);
    std::vector<std::string> names;
    for (std::uint32_t r = 1; r <= reg.record_count(); ++r) {
      reg.go_to(r);
      if (reg.deleted()) continue;
      names.push_back(trimmed_text(reg.get_text("NOME")));
      reg.delete_record();
    }
    reg.commit();
    store::close_slot(kRegister);
    EXPECT_EQ(names, std::vector<std::string>{c.register_name});
    remove_all(kAssets);
  }
}

}  // namespace
