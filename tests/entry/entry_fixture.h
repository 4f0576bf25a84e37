#pragma once
// The headless screen with an open declaration: a scratch work folder whose work copies
// the catalogue creates, the declaration object of a taxpayer, and the engine's context
// with a save that counts its calls.
#include <map>
#include <string>
#include <vector>

#include "declaration/declaration.h"
#include "platform/keys.h"
#include "entry/entry_context.h"
#include "scratch_folder.h"
#include "shell/shell_fixture.h"
#include "store/catalog.h"
#include "util/clock_time.h"
#include "util/codepage.h"

class EntryTest : public ShellTest {
 protected:
  static constexpr const char* kCpf = "12345678909";

  void SetUp() override {
    ShellTest::SetUp();
    folder = test_support::make_scratch_folder("rendax_entry_");
    auto& s = store::catalog_settings();
    s = store::CatalogSettings{};
    s.base_folder = folder;
    s.data_folder = folder;
    s.work_folder = folder;
    s.terminal = "00";
    auto& g = shell::G();
    g.TEMP_SAL = 0;
    g.STATRAVA = 0;
    declaration.vars.set_text("CPF", kCpf);
    declaration.vars.set_text("TEMRURAL", "N");
    declaration.vars.set_text("CATVATUAL", "S");
    context.save = [this](int mode) { saves.push_back(mode); };
    context.seconds_now = [this] { return clock; };
  }
  void TearDown() override {
    store::close_all_slots();
    ShellTest::TearDown();
    test_support::remove_scratch_folder(folder);
  }

  // The work copy in slot `slot` (22..41), opened (and created empty) by the catalogue.
  store::Table& work_copy(int slot) {
    if (store::slot(slot) == nullptr) {
      EXPECT_TRUE(store::ABERTURA(slot));
    }
    return store::area(slot);
  }
  // Appends a row to the work copy with text fields set.
  std::uint32_t add_row(int slot, const std::vector<std::pair<std::string, std::string>>& texts) {
    store::Table& t = work_copy(slot);
    store::select(slot);
    EXPECT_TRUE(store::ADD_REC(5));
    for (const auto& [field, value] : texts) {
      const auto& desc = t.fields()[static_cast<std::size_t>(t.field_index(field))];
      if (desc.type == 'N') {
        t.put_decimal(field, value);
      } else {
        t.put_text(field, value);
      }
    }
    std::uint32_t recno = t.recno();
    t.commit();
    t.unlock_record(recno);
    return recno;
  }
  // A small reference table made by the test: its file created empty, then the rows (texts
  // given in UTF-8).
  using Row = std::map<std::string, std::string>;
  static void reference(int table, const std::vector<Row>& rows) {
    const auto& settings = store::catalog_settings();
    store::CRIA(table, store::table_path(store::catalog_entry(table, settings.year, settings.terminal)));
    ASSERT_TRUE(store::ABERTURA(table, true));
    store::Table& t = store::area(table);
    for (const Row& row : rows) {
      ASSERT_TRUE(t.append());
      for (const auto& [field, value] : row) {
        if (t.fields()[static_cast<std::size_t>(t.field_index(field))].type == 'N') t.put_decimal(field, value);
        else t.put_text(field, util::utf8_to_cp850(value));
      }
    }
    t.commit();
    store::close_slot(table);
  }
  std::string field_of(int slot, std::uint32_t recno, const char* field) {
    store::Table& t = store::area(slot);
    t.go_to(recno);
    return t.get_text(field);
  }
  void click(int row, int col) {
    console.add_event(platform::Event{platform::EventKind::Key, platform::keys::kMouseLeftDown, row, col});
  }
  void tick() { console.add_event(platform::Event{platform::EventKind::Timer, 0}); }

  std::string folder;
  decl::Declaration declaration;
  entry::EntryContext context{declaration};
  std::vector<int> saves;
  std::int64_t clock = 10 * 3600;  // seconds since midnight
  // The moment of the last save, `seconds` before the clock.
  void saved_before(std::int64_t seconds) { declaration.vars.set_text("SEM_SALV", util::SEG_HORA(clock - seconds)); }
};
