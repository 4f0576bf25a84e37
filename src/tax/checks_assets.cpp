// The checks of the asset declaration (screen 5, sub-screen 51), `CONFER_BEM`: codes,
// registrations of vehicles, aircraft and boats, stock-exchange listing, the dependant an
// asset belongs to, and the details every asset needs.
#include <algorithm>

#include "tax/check_rows.h"
#include "tax/progressive_tax.h"

namespace tax::check {
namespace {

// Only ASCII a–z are raised; accented code-page-850 bytes stay as they are, so the search in
// dependant_named matches only unaccented spellings such as CONJUGE.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool in(int code, int low, int high) { return code >= low && code <= high; }

// The asset code as group and code, 0101 … 9999 (e.g. group 03 code 01 gives 301).
int asset_code(const store::Table& t) {
  std::string group = text(t, "GRPO"), code = text(t, "CODB");
  // When either part is blank, the whole number in I7_1 is used instead.
  if (group.empty() || code.empty()) return whole(t, "I7_1");
  // Non-digits are dropped from each part, and a part with no digits counts as 0: group "03" with
  // code "x" gives 300.
  return std::stoi(digits(group).empty() ? "0" : digits(group)) * 100 + std::stoi(digits(code).empty() ? "0" : digits(code));
}

struct People {
  std::vector<std::string> cpfs;
  // Set when any dependant row has code 11. Only then does dependant_named look for the spouse
  // words.
  bool spouse = false;
};

People people_of(decl::RowSource& rows) {
  People p;
  rows.for_each_row(3, [&](const store::Table& t) {
    int code = whole(t, "CODIDEPEN");
    // Codes 98 and above (98 and 99 for alimony, 100 for heirs in checks_dependants) are left out
    // of the list.
    if (code >= 98) return;
    // CPFs are kept as digits so that they compare with the owner CPF in one_asset. A dependant
    // with a blank CPF still adds an empty entry, which makes the list non-empty.
    p.cpfs.push_back(digits(text(t, "CPFDEPEN")));
    if (code == 11) p.spouse = true;
  });
  return p;
}

// `PROC_DEP`: a description that names a dependant while the asset has no owner CPF.
bool dependant_named(const store::Table& t, const People& people, const std::string& item, Sink& sink) {
  // Nothing is reported when there are no dependants or when the asset already has an owner CPF.
  if (people.cpfs.empty() || !text(t, "CPFDEP").empty()) return false;
  const std::string description = upper(t.get_text("I7_2"));
  struct Word {
    const char* word;
    const char* article;
    bool spouse_only;
  };
  static const Word kWords[] = {{"FILHO", "o ", false}, {"FILHA", "a ", false}, {"DEPENDENTE", "o ", false},
                                {"ESPOSA", "a ", true},  {"MARIDO", "o ", true}, {"CONJUGE", "o ", true}};
  // The first matching word gives the only warning. For example, "CASA DA FILHA" in item 3 gives
  // "Falta colocar o cpf da FILHA no Item 3".
  for (const Word& w : kWords) {
    if (w.spouse_only && !people.spouse) continue;
    if (description.find(w.word) == std::string::npos) continue;
    sink.add(kFreeText, std::string("Falta colocar o cpf d") + w.article + w.word + " no Item " + item, kGradeAttention,
             5, t.recno(), 51, 6);
    return true;
  }
  return false;
}

void one_asset(const decl::Variables& v, const store::Table& t, const People& people, Sink& sink) {
  const std::uint32_t rec = t.recno();
  const std::string item = std::to_string(whole(t, "I7_0"));
  const int code = asset_code(t);
  const Decimal before = amount(t, "I7_3"), now = amount(t, "I7_4");
  if (code == 0) sink.add(83, " codigo do bem no Item " + item, kGradeError, 5, rec, 51, 5);
  // Code 93 applies only to a final declaration, for an asset with a value in I7_3 and zero in
  // I7_4.
  if (is_final(v) && !before.is_zero() && now.is_zero()) sink.add(93, " no Item " + item, kGradeError, 5, rec, 51, 4);
  // A cent in I7_4 is flagged only when I7_3 is larger.
  if (now == Decimal::from_field("0.01") && before > now)
    sink.add(kFreeText, "Verifique o valor de R$ 0,01 na Declaracao de Bens - Item " + item, kGradeDanger, 5, rec, 51, 4);
  if (code == 201 && text(t, "RENAVAM").empty())
    sink.add(kFreeText, "Obrigatorio colocar o nro do RENAVAM!", kGradeDanger, 5, rec, 51, 6);
  if (code == 202 && text(t, "REG_AVI").empty())
    sink.add(kFreeText, "Obrigatorio colocar o registro da Aeronave!", kGradeDanger, 5, rec, 51, 6);
  if (code == 203 && text(t, "REG_BAR").empty())
    sink.add(kFreeText, "Obrigatorio colocar o registro da Embarcacao!", kGradeDanger, 5, rec, 51, 6);
  // For these codes, BOLSA must be filled, and a "S" there also requires CODNEGO.
  const bool listed_code = code == 301 || code == 404 || code == 702 || code == 703 || in(code, 706, 710) || code == 799;
  if (listed_code) {
    std::string listed = text(t, "BOLSA");
    if (listed.empty())
      sink.add(kFreeText, "Campo indicativo 'Negociado na bolsa' nao preenchido!Item " + item, kGradeDanger, 5, rec, 51, 6);
    else if (listed == "S" && text(t, "CODNEGO").empty())
      sink.add(kFreeText, "Obrigatorio colocar o codigo de negociacao na bolsa!Item " + item, kGradeDanger, 5, rec, 51, 6);
  }
  const bool needs_document = code == 301 || code == 302 || code == 339 || code == 401 || code == 402 ||
                              code == 501 || code == 502 || code == 599 || in(code, 609, 698) || in(code, 905, 998);
  // Whether the asset has the details its code needs: 'S' complete, 'P' partly, 'N' not;
  // ' ' for the codes whose details are judged elsewhere (properties, vehicles …).
  char mark = ' ';
  // The codes in these ranges start as complete. A code that is in no range and not in the lists
  // below keeps ' ' and gives no code-83 warning.
  if (in(code, 205, 299) || in(code, 406, 499) || in(code, 602, 698) || in(code, 800, 994) || code == 9999) mark = 'S';
  if (needs_document) {
    std::string country = text(t, "I7_8");
    // A foreign asset (I7_7 "S", or a country code other than 105) counts as complete without
    // CPF_CNPJ.
    bool abroad = text(t, "I7_7") == "S" || (!country.empty() && country != "105");
    // For codes 609 … 698, this replaces the 'S' given by the ranges above.
    mark = abroad || !text(t, "CPF_CNPJ").empty() ? 'S' : 'N';
    // When a dependant is named, the mark becomes 'N' even with the document filled.
    // dependant_named has already added its own warning, so two warnings result.
    if (code != 501 && code != 502 && dependant_named(t, people, item, sink)) mark = 'N';
  }
  // This runs last and replaces any earlier mark. Code 401 ends as 'S' or 'P' from the bank fields
  // even after dependant_named forced 'N', although that warning stays.
  if (code == 401 || code == 601) {
    bool whole_account = !text(t, "AGENCBAN").empty() && !text(t, "CONTABAN").empty() && !text(t, "DVBAN").empty() &&
                         !text(t, "CPF_CNPJ").empty() && !text(t, "NROBANCO").empty();
    mark = whole_account ? 'S' : 'P';
  }
  if (mark == 'N' || mark == 'P')
    sink.add(83, " informacoes na declaracao de Bens no Item " + item, kGradeAttention, 5, rec, 51, 6);
  // The owner CPF is compared as digits against the CPFs of the dependant rows that people_of
  // collected.
  const std::string owner = digits(text(t, "CPFDEP"));
  if (!owner.empty()) {
    if (people.cpfs.empty())
      sink.add(kFreeText, "Bem marcado como do dependente sem existir dependente no item " + item, kGradeAttention, 5,
               rec, 51, 6);
    else if (std::find(people.cpfs.begin(), people.cpfs.end(), owner) == people.cpfs.end())
      sink.add(kFreeText, "Bem do dependente com CPF inexistente na lista dos dependentes no item " + item,
               kGradeAttention, 5, rec, 51, 6);
  }
}

}  // namespace

void check_assets(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  const People people = people_of(rows);
  // People are read once from table 3 and shared by every asset row of table 4.
  rows.for_each_row(4, [&](const store::Table& t) { one_asset(d.vars, t, people, sink); });
}

}  // namespace tax::check
