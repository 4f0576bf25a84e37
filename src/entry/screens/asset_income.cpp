/*
 * Offers to enter the yield of a Brazilian share, investment or fund (asset groups 03, 04 and 07)
 * in an income row of its paying source. `LANCA_REND` reads the asset row and stops, with or
 * without a warning, for other groups, assets abroad, codes that feed no income column and a blank
 * CNPJ. It then makes sure the asset has a number in `I7_6` and looks for an income row tied to
 * it, either by that number or by the same CNPJ and owner. The first match is opened in
 * `income_window`; with none, and after a yes, a new income row is added, filled and opened.
 * `income_targets` picks the value columns the window shows, and `income_description` supplies the
 * label of two fund codes.
 */
#include "entry/screens/asset_income.h"

#include "entry/screens/asset_detail.h"
#include "entry/screens/list_rows.h"
#include "entry/screens/row_form.h"
#include "shell/screen/messages.h"
#include "store/catalog.h"
#include "util/codepage.h"

namespace entry::screens {
namespace {

// Trimmed, so blank-padded fields compare equal to "" and to the two-digit codes.
std::string text(const store::Table& t, const char* field) { return trimmed(t.get_text(field)); }

bool one_of(const std::string& code, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (code == c) return true;
  return false;
}

// Check of the payer-name field: a blank name is refused with a warning, so the window cannot be
// left with the name empty.
bool name_given(store::Table&, EditValue& v) {
  if (!trimmed(v.text).empty()) return true;
  shell::AVISOSN(u8"É necessario colocar o nome da fonte pagadora"_cp, 8);
  return false;
}

// The small window on the income row's values.
void income_window(EntryContext& context, std::uint32_t income_recno, const std::vector<IncomeTarget>& targets) {
  // The name field is always first and required; each target then adds one money column. Group 04
  // code 02, for example, gives the name plus `I1_38`.
  RowForm form{.title = "Rendimento do bem"};
  form.fields.push_back({.field = "I1_2", .label = "Fonte pagadora", .picture = "@S40", .check = name_given, .required = true});
  for (const IncomeTarget& t : targets)
    form.fields.push_back({.field = t.column, .label = t.label, .picture = "@E 99,999,999,999.99"});
  run_row_form(context, kIncomeSlot, income_recno, form);
}

}  // namespace

// Traced: group "07" code "03" gives `I1_38` and `I1_9`, labelled with the FII description. Group
// "07" code "05" is not in the list, so the result is empty and `LANCA_REND` stops without a
// message.
std::vector<IncomeTarget> income_targets(const std::string& group, const std::string& code) {
  if (group == "03" && code == "01")
    return {{"I1_15", "I09-Lucro distribuido"}, {"I1_32", "E08-Juros de capital"}};
  if (group == "04" && code == "01") return {{"I1_37", "I12-Rend.  Poupanca"}};
  if (group == "04" && code == "03") return {{"I1_37", "I12-LCI,LCA,CRA,CRI"}};
  if (group == "04" && code == "02") return {{"I1_38", "E06-Apli.Financeira"}};
  if (group == "07" && one_of(code, {"01", "02", "03", "04", "06", "07", "08", "10", "11"})) {
    const std::string described = income_description(group, code);
    // Fund codes with no description of their own get the generic exempt-income label.
    return {{"I1_38", "E06-Apli.Financeira"}, {"I1_9", described.empty() ? "I26-Outros isento  " : described}};
  }
  return {};
}

std::string income_description(const std::string& group, const std::string& code) {
  if (group == "07" && code == "02") return "Fundos de Investimento em Fiagro";
  if (group == "07" && code == "03") return "Fundos de Investimento Imobiliario (FII)";
  return "";
}

void LANCA_REND(EntryContext& context, std::uint32_t asset_recno) {
  store::Table* assets = store::slot(kAssetsSlot);
  if (assets == nullptr) return;
  assets->go_to(asset_recno);
  const std::string group = text(*assets, "GRPO"), code = text(*assets, "CODB");
  // Only these three groups take part; any other group returns silently.
  if (group != "03" && group != "04" && group != "07") return;
  if (text(*assets, "I7_7") == "S") {
    shell::AVISOSN(u8"O Rendimento desse Bem por estar no exterior deve ser apurado no GCAP de Bens Móveis no Exterior"_cp, 0);
    return;
  }
  const std::vector<IncomeTarget> targets = income_targets(group, code);
  if (targets.empty()) return;
  const std::string cnpj = text(*assets, "CPF_CNPJ");
  if (cnpj.empty()) {
    shell::AVISOSN(std::vector<std::string>{u8"Para lançar o valor do rendimento preencha"_cp,
                                            u8"o CNPJ e também o nome da fonte pagadora"_cp},
                   0);
    return;
  }
  // An asset without a number gets the next free one, written under the row's lock. The table is
  // then put back on the row before the number is read.
  if (assets->get_number("I7_6") == 0) {
    const int given = next_asset_number();
    change_row(kAssetsSlot, asset_recno, [given](store::Table& row) { row.put_number("I7_6", given); });
    assets->go_to(asset_recno);
  }
  const int number = static_cast<int>(assets->get_number("I7_6"));
  const std::string owner = text(*assets, "CPFDEP");
  // The first income row wins. It matches either by asset reference or by the same CNPJ with the
  // same owner. A blank owner matches only income rows whose `I1_8` is blank.
  std::vector<std::uint32_t> found = live_rows(kIncomeSlot, [&](const store::Table& t) {
    return static_cast<int>(t.get_number("REFBEM")) == number ||
           (text(t, "I1_3") == cnpj && text(t, "I1_8") == owner);
  });
  if (!found.empty()) {
    if (shell::AVISOSN(u8"Deseja lançar na F1 o valor do rendimento?"_cp, 2) == "S") income_window(context, found[0], targets);
    return;
  }
  if (shell::AVISOSN("Deseja criar na F1 esse rendimento?", 2) != "S") {
    shell::AVISOSN(u8"Rendimento não lançado"_cp, 0);
    return;
  }
  store::Table* income = store::slot(kIncomeSlot);
  // The income table is opened when it is not already in its slot; if it cannot be opened, nothing
  // is done.
  if (income == nullptr && store::ABERTURA(kIncomeSlot)) income = store::slot(kIncomeSlot);
  if (income == nullptr) return;
  store::select(kIncomeSlot);
  // When no row can be added, nothing is written and no window opens.
  if (!store::ADD_REC(5)) return;
  const std::uint32_t recno = income->recno();
  income->put_text("CPF", context.declaration.cpf());
  // A blank owner stores "J" and "T" in the two marks. An owner CPF stores "D" in both and copies
  // the CPF into `I1_8`.
  income->put_text("I1_1", owner.empty() ? "J" : "D");
  income->put_text("I1_11", owner.empty() ? "T" : "D");
  if (!owner.empty()) income->put_text("I1_8", owner);
  income->put_text("I1_3", cnpj);
  income->put_number("REFBEM", number);
  // The new row is written and its lock released before the window edits it.
  income->commit();
  income->unlock_record(recno);
  income_window(context, recno, targets);
}

}  // namespace entry::screens
