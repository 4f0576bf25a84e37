#pragma once
// A data layout with a register (table 09) the test fills, the status table and the
// folder list, on the headless console.
#include <map>
#include <string>

#include "register/register_table.h"
#include "shell/menu_fixture.h"
#include "store/catalog.h"

class RegisterTest : public MenuTest {
 protected:
  using Fields = std::map<std::string, std::string>;

  void SetUp() override {
    MenuTest::SetUp();
    // The status list comes with the installation; the test writes its own.
    store::CRIA(66, store::table_path(store::catalog_entry(66, "23", "00")));
    ASSERT_TRUE(store::ABERTURA(66));
    for (auto [code, text] : {std::pair{2, "Em andamento"}, std::pair{7, "Transmitida"}}) {
      ASSERT_TRUE(store::ADD_REC(5));
      store::area(66).put_number("COD", code);
      store::area(66).put_text("DESCRICAO", text);
      store::area(66).commit();
      store::area(66).unlock_all();
    }
    store::close_slot(66);
  }

  // Appends a taxpayer to the register of the folder in use (open in slot 09).
  void add_taxpayer(const Fields& fields) {
    ASSERT_TRUE(store::slot(9) || store::ABERTURA(9));
    store::select(9);
    ASSERT_TRUE(store::ADD_REC(5));
    store::Table& t = store::area(9);
    for (const auto& [name, value] : fields) {
      const auto& desc = t.fields()[static_cast<std::size_t>(t.field_index(name))];
      if (desc.type == 'N') t.put_decimal(name, value);
      else if (desc.type == 'D') t.put_date(name, value);
      else t.put_text(name, value);
    }
    t.commit();
    t.unlock_all();
  }
  std::string screen_row(int row) { return text_at(row, 0, 80); }
};
