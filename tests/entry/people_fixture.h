#pragma once
// An open declaration for the lists of screens 4 and 5: the entry fixture with the code
// tables the lists look codes up in (dependants, payments, assets, debts, countries),
// installed from the data files shipped with the program.
#include <filesystem>
#include <string>

#include "declaration/loading.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "entry/screen_cycle.h"
#include "entry/screen_keys.h"
#include "entry_fixture.h"
#include "shell/startup/reference_tables.h"

class PeopleTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    namespace fs = std::filesystem;
    // Only the tables these screens read: a copy of their data files in a folder of its own.
    const fs::path shipped = shell::reference_data_folder();
    ASSERT_FALSE(shipped.empty());
    const fs::path data = fs::path(folder) / "dados";
    fs::create_directories(data);
    for (const char* file : {"CODBENS.csv", "CODEPEN.csv", "CODDIVI.csv", "DESPESA.csv", "TABPAIS.csv"})
      fs::copy_file(shipped / file, data / file);
    shell::install_reference_tables(data.string());
    // Banks and municipalities: a few rows made here.
    reference(55, {{{"NUMBAN", "001"}, {"NOMEBAN", "Banco do Brasil S.A."}, {"CNPJBAN", "00000000000191"}},
                   {{"NUMBAN", "104"}, {"NOMEBAN", "Caixa Econômica Federal"}, {"CNPJBAN", "00360305000104"}},
                   {{"NUMBAN", "237"}, {"NOMEBAN", "Banco Bradesco S.A."}, {"CNPJBAN", "60746948000112"}}});
    reference(64, {{{"MUNICIPIO", "SANTOS"}, {"UF", "SP"}, {"NROMUNI", "7071"}},
                   {{"MUNICIPIO", "SAO PAULO"}, {"UF", "SP"}, {"NROMUNI", "7107"}},
                   {{"MUNICIPIO", "RIO DE JANEIRO"}, {"UF", "RJ"}, {"NROMUNI", "6001"}}});
    declaration.nav.SO_MOS = 1;
  }

  // The taxpayer's main records in the shared tables, so that what the screens typed can be
  // saved (SALVATUDO with `saving`) and the declaration opened again as the program does.
  decl::SessionContext saving;
  void make_taxpayer_records() {
    for (int table : {9, 1}) {
      ASSERT_TRUE(store::ABERTURA(table, true));
      store::Table& t = store::area(table);
      t.append();
      t.put_text("CPF", kCpf);
      t.commit();
      store::close_slot(table);
    }
    saving.terminal = "00";
    saving.user = "TESTE";
    saving.today = [] { return std::string("20230410"); };
  }
  bool open_saved(decl::Declaration& d) {
    decl::give_start_values(d, {"20230410", "10:00:00", ""});
    d.vars.set_text("CPF", kCpf);
    d.vars.set_text("NOMEAG", "TESTE");
    return decl::INIC_VAR(d, saving, 1);
  }

  // Runs screen `screen` once on sub-screen `sub`, as the cycle does.
  void run_screen(int screen, int sub) {
    declaration.nav.TELA = screen;
    declaration.nav.OPCIR_1 = sub;
    entry::EntryScope scope(context);
    entry::ScreenKeys keys;
    entry::MTELA(context, screen);
    entry::GTELA(context, screen);
  }

  // The texts of the message boxes shown so far, as UTF-8, one line per box.
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& m : console.messages()) out.push_back(util::cp1252_to_utf8(m.text));
    return out;
  }
  bool box_shown(const std::string& part) {
    for (const auto& b : boxes())
      if (b.find(part) != std::string::npos) return true;
    return false;
  }
  // The live rows of a work copy, in record order.
  std::vector<std::uint32_t> live(int slot) {
    std::vector<std::uint32_t> rows;
    store::Table& t = work_copy(slot);
    for (std::uint32_t r = 1; r <= t.record_count(); ++r) {
      t.go_to(r);
      if (!t.deleted()) rows.push_back(r);
    }
    return rows;
  }
};
