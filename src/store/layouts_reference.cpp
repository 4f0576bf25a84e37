// Layouts of the code and reference tables that come with the program. Text widths
// follow the fields that receive the values (a bank's name goes into a 60-character
// payer name, a street type into an 11-character one); where nothing receives a text,
// the width holds the longest text of the shipped data.
#include <map>
#include <string>
#include <vector>

#include "store/layout_builders.h"
#include "store/layouts.h"

namespace store {
namespace {

using namespace layout_builders;

// 64 and 94: same fields; 94 keeps the accented spelling.
Fields municipalities() { return {C("MUNICIPIO", 30), C("UF", 2), C("NROMUNI", 4), C("CODIBGE", 7)}; }

// 75: the children's fund table and the elderly fund table share it.
Fields donation_funds() { return {C("NOME", 40), C("UF", 2), C("CNPJ", 18)}; }

const std::map<int, Fields>& all_reference_layouts() {
  static const std::map<int, Fields> kLayouts{
      {45, {C("NOME", 30), M("TEXTO")}},
      {46, {C("GRUBEM", 4), C("GRUPO", 2), C("CODIGO", 2), C("DESCRICAO", 120), N("TIPO", 1)}},
      {47, {N("CODDEP", 2), C("DESCRICAO", 240)}},
      {48, {N("CODDIV", 2), C("DESCRICAO", 60)}},
      {49, {N("CODDES", 2), C("DESCRICAO", 80)}},
      {51, {C("ANOMES", 6), N("TJM", 6, 2), C("SIMB_MOED", 4), N("MULTIPL", 10, 4)}},
      {55, {C("NUMBAN", 3), C("NOMEBAN", 60), C("CNPJBAN", 18), C("DEBAUTO", 1), C("DEPOSITO", 1)}},
      {58, {C("CDPRO", 3), C("OCUPACAO", 69)}},
      {59, {C("CODAT", 2), C("DESCRAT", 58)}},
      {60, {C("CODPAIS", 3), C("NOMEPAIS", 50)}},
      {61, {C("CD_EX", 3), C("CODPAIS", 3), C("CIDADE", 30), C("NOMEPAIS", 50), C("REPRESENTA", 40)}},
      {62,
       {C("CDCONTA", 4), C("DESCONTA", 60), C("CDSTATUS", 1), N("PAGINA", 2), N("LINHA", 2), C("TEMCPF", 1),
        C("TEMCGC", 1), C("LIVROCX", 1), C("TEMDESCR", 1), C("TEMOBSV", 1)}},
      {64, municipalities()},
      {65, {C("NOMELOGRA", 11)}},
      {66, {N("COD", 2), C("DESCRICAO", 20)}},
      {69, {C("CODBEM", 2), C("DESCRICAO", 100)}},
      {75, donation_funds()},
      {76, {C("NOME", 40)}},
      {79, {C("ORIG", 3), C("NOVO", 4)}},
      {94, municipalities()},
  };
  return kLayouts;
}

}  // namespace

const std::vector<FieldLayout>& reference_layout(int table) {
  static const Fields kNone;
  const auto& layouts = all_reference_layouts();
  auto it = layouts.find(table);
  return it == layouts.end() ? kNone : it->second;
}

}  // namespace store
