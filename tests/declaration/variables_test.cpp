/*
 * Tests the declaration's variables against the program's handles and the field layouts of tables
 * 9, 1 and 12. It checks that misuse throws logic_error, that texts take the field width, that
 * start values and LIMPVAR behave, and that every stored variable comes back unchanged through a
 * table record.
 */
#include "declaration/variables.h"

#include <gtest/gtest.h>

#include "declaration/start_values.h"
#include "scratch_folder.h"
#include "store/layouts.h"
#include "store/table.h"

namespace {

using decl::Decimal;
using decl::Variables;
using decl::VariableSchema;
using decl::VarType;

// Every handle the program names is a variable of the schema with the handle's type.
TEST(DeclarationVariables, EveryHandleOfTheProgramResolves) {
  // index() throws logic_error when a handle's name or type does not match the schema, as the
  // Number over "CPF" below shows.
  for (const decl::VarHandle* h : decl::VarHandle::all())
    EXPECT_NO_THROW(h->index()) << h->name();
}

TEST(DeclarationVariables, FieldsOfTheThreeTablesAreVariablesOfTheSameTypeAndWidth) {
  const VariableSchema& schema = VariableSchema::get();
  for (int table : {9, 1, 12}) {
    for (const store::FieldLayout& f : store::declaration_layout(table)) {
      auto i = schema.find(f.name);
      // ASSERT stops the test before a missing name's result is dereferenced.
      ASSERT_TRUE(i) << f.name;
      const decl::VarDesc& s = schema.description(*i);
      // The variable type converts to the same letter the layout uses ('C', 'N', 'L', 'D', 'M').
      EXPECT_EQ(static_cast<char>(s.type), f.type) << "table " << table << " " << f.name;
      EXPECT_EQ(s.length, f.length) << "table " << table << " " << f.name;
      EXPECT_EQ(s.decimals, f.decimals) << "table " << table << " " << f.name;
      EXPECT_TRUE(s.stored);
    }
  }
}

TEST(DeclarationVariables, UnknownNamesAndWrongTypesAreProgrammingErrors) {
  Variables v;
  EXPECT_THROW(v.number("NO_SUCH_VAR"), std::logic_error);
  EXPECT_THROW(v.set_text("I13_01", "x"), std::logic_error);  // a number
  EXPECT_THROW(v.logical("CPF"), std::logic_error);
  // Building a Number handle over a text variable does not throw; only resolving it with index()
  // does.
  decl::Number wrong{"CPF"};
  EXPECT_THROW(wrong.index(), std::logic_error);
}

TEST(DeclarationVariables, TextsKeepTheFieldWidthAndNumbersStayExact) {
  Variables v;
  v.set_text("CPF", "123");
  // CPF is 11 wide: "123" is padded with eight spaces, a 15-digit text is cut to its first 11, and
  // the name is found regardless of case.
  EXPECT_EQ(v.text("CPF"), "123" + std::string(8, ' '));
  v.set_text("CPF", "123456789012345");
  EXPECT_EQ(v.text("cpf"), "12345678901");
  v.set_number("I13_01", Decimal::from_field("0.005") );
  EXPECT_EQ(v.number("I13_01"), Decimal::from_field("0.005"));
}

TEST(DeclarationVariables, StartValuesAndClearingStepNameOnlyKnownVariables) {
  decl::Declaration d;
  decl::give_start_values(d, {"20230215", "10:11:12", "12345678909"});
  EXPECT_EQ(d.vars.number("ESTATUS"), 2);
  EXPECT_EQ(d.vars.text("TIPO_PF"), "A");
  // DF_PAGTO is the last day of the start date's month: 20230215 gives 20230228.
  EXPECT_EQ(d.vars.date("DF_PAGTO"), "20230228");
  EXPECT_EQ(d.cpf(), "12345678909");
  EXPECT_EQ(d.arrays.CALC_MENS[3][1], "03-Mar");
  EXPECT_EQ(d.arrays.REC_GANHO[13][3], "<- Totais ->");
  EXPECT_EQ(d.arrays.REC_GANHO[5][4], "  ");
  d.vars.set_text("NOMECONTR", "FULANO");
  d.vars.set_number("I13_30", 5);
  // LIMPVAR(d, 1) zeroes I13_30 but keeps NOMECONTR; LIMPVAR(d, 0) blanks it too.
  decl::LIMPVAR(d, 1);
  EXPECT_EQ(d.vars.text("NOMECONTR").substr(0, 6), "FULANO");
  EXPECT_EQ(d.vars.number("I13_30"), 0);
  decl::LIMPVAR(d, 0);
  EXPECT_EQ(d.vars.text("NOMECONTR").find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(decl::last_day_of_month("20240210"), "20240229");
}

// Every variable of the three tables goes into a record and comes back unchanged.
TEST(DeclarationVariables, EveryStoredVariableSurvivesARecord) {
  std::string dir = test_support::make_scratch_folder("vars");
  for (int table : {9, 1, 12}) {
    std::vector<store::FieldDesc> fields;
    for (const auto& f : store::declaration_layout(table)) fields.push_back({f.name, f.type, f.length, f.decimals});
    std::string path = dir + "/t" + std::to_string(table) + ".dbf";
    store::Table::create(path, fields);
    Variables v;
    int k = 0;
    for (const auto& f : store::declaration_layout(table)) {
      ++k;
      switch (f.type) {
        // Values follow the field's 1-based position k: k=3 fills a text with 'D', odd k is a true
        // logical, and a number is k%7 with its decimals as 3s, e.g. k=9 with 2 decimals gives
        // 2.33.
        case 'C': v.set_text(f.name, std::string(static_cast<size_t>(f.length), char('A' + k % 26))); break;
        case 'M': v.set_text(f.name, "memo " + std::to_string(k)); break;
        case 'L': v.set_logical(f.name, k % 2 == 1); break;
        case 'D': v.set_date(f.name, "20220131"); break;
        case 'N': {
          std::string digits = std::to_string(k % 7);
          if (f.decimals > 0) digits += "." + std::string(static_cast<size_t>(f.decimals), '3');
          v.set_number(f.name, *Decimal::parse(digits));
          break;
        }
      }
    }
    {
      // The inner scope closes the table after commit, so the record is reread from the file when
      // it is opened again.
      store::Table t(path, store::OpenMode::kExclusive);
      t.append();
      v.store_into(t);
      t.commit();
    }
    store::Table t(path, store::OpenMode::kExclusive);
    t.go_top();
    Variables back;
    // go_top makes the first record current, and load_from reads from it.
    back.load_from(t);
    for (const auto& f : store::declaration_layout(table)) {
      auto i = VariableSchema::get().find(f.name);
      EXPECT_EQ(back.value(*i), v.value(*i)) << "table " << table << " " << f.name;
    }
  }
  test_support::remove_scratch_folder(dir);
}

}  // namespace
