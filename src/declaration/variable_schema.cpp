#include "declaration/variable_schema.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "store/layouts.h"

#include "util/decimal.h"

namespace decl {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Working variables that no table stores. The stored ones come from the layouts; these are
// the values the declaration routine, the rural result and the gains keep beside them.
void add_working(const std::function<void(VarDesc)>& add) {
  auto text = [&](const char* name, int width) { add({name, VarType::Text, width, 0, false}); };
  auto number = [&](const std::string& name, int width, int decimals) {
    add({name, VarType::Number, width, decimals, false});
  };
  auto amount = [&](const std::string& name) { number(name, 15, 2); };
  auto logical = [&](const char* name) { add({name, VarType::Logical, 1, 0, false}); };
  auto date = [&](const char* name) { add({name, VarType::Date, 8, 0, false}); };

  for (const char* flag : {"AGRIX_EXTER", "BEMBRASIL", "CATVATUAL", "CENVIA", "CONJUNTA", "DAY_TRADE", "I1_11",
                           "OPT_20", "OPT_20E", "PEQ_VALOR", "USA_ART31", "USU_440", "VEN_VISTA"})
    text(flag, 1);
  text("I3_OUTI", 60);
  // The summary screen's answers: the model switch, the simulator's question and values.
  text("MUDAMODELO", 1);
  text("SIMULA", 1);
  // The direct donation form: the fund's state, city and CNPJ, and the value.
  text("UFDOA", 2);
  text("CIDDOA", 40);
  text("CNPJDOA", 18);
  amount("VALDOA");
  for (const char* name : {"VALSIMUL", "SIMDEDUCAO", "SIMSALDO", "SIMIMPOSTO", "SIMRENDA"}) amount(name);
  text("CTEMPOI", 8);
  text("SEM_SALV", 8);
  text("FONE_CONT", 0);
  text("LOCAGRIX", 0);
  text("PIC_USU", 0);
  text("SIMB_MOED", 0);
  logical("NEW1");
  logical("ESPERA");
  logical("SO_TOTAL");
  logical("JA_CALC");
  date("DATA_CUST");
  date("DF_PAGTO");
  number("BEM_NRO", 4, 0);
  number("RVAR_NRO", 4, 0);
  number("TIPO_BEM", 1, 0);
  number("TIPO_LANCA", 1, 0);
  number("LCAL", 3, 0);
  number("CCAL", 3, 0);
  for (const char* name : {"CARTAOCRE", "EXTRDEV", "EXTRPAGO", "I5_10", "PREJRUR", "AMORUR"}) amount(name);
  // The balance of receipts and expenses and the patrimonial variation it reads.
  for (const char* name : {"RECEITA", "DESPESA", "I10_1", "I10_2"}) amount(name);
  // The monthly self-employed tax: alimony paid and the dependants' deductions of the months.
  for (const char* name : {"PENSAOM", "NTOTDEP"}) amount(name);
  // Totals of the payments before their limits, and the parts of exempt line 04.
  for (const char* name : {"I13_11T", "I13_13T", "I13_14D", "I13_22C", "I13_22T", "I13_22P", "DESPSIMP",
                           "I3_04D", "I3_04C"})
    amount(name);
  // The accumulated income's totals of the holder (A) and the dependants (B), and the
  // income of the rows of other monthly values.
  for (const char* name : {"I13_10A", "I13_10B", "I13_25A", "I13_25B", "I13_34A", "I13_34B", "VARIA"}) amount(name);
  // Rural results of the activity abroad and, with "_BR", in Brazil.
  for (const char* name : {"TRIB_EX", "NTRIB_EX", "PREJU_EX", "DIVAD_EX", "DIVPG_EX", "DIVAN_EX"}) {
    amount(name);
    amount(std::string(name) + "_BR");
  }
  for (int line = 1; line <= 7; ++line) {
    amount("I4R_" + util::STRZERO(line, 2));
    amount("I4R_" + util::STRZERO(line, 2) + "E");
  }
  // Monthly values of the gains and the rural receipts and expenses.
  for (int month = 1; month <= 12; ++month) {
    for (const char* prefix : {"REC_MES", "VAL_TRI", "DIA_REC", "IMP_DEV", "IMP_LEI"})
      amount(prefix + util::STRZERO(month, 2));
    amount("I3_" + util::STRZERO(month, 2) + "OR");
    amount("I3_" + util::STRZERO(month, 2) + "OD");
  }
  // Herd counts by kind of animal (1 to 5): opening, births, sales … and their abroad twins.
  for (int kind = 1; kind <= 5; ++kind)
    for (const char* suffix : {"B", "BE", "S", "SE", "C", "CE", "A", "AE", "V1", "V1E", "V2", "V2E"})
      number("I7_" + std::to_string(kind) + suffix, 9, 0);
  // The monthly grid runs to month 16 (totals and the 13th salary); the layout stores fewer.
  for (int column = 1; column <= 9; ++column)
    for (int month = 1; month <= 16; ++month) amount("I2_" + std::to_string(column) + util::STRZERO(month, 2));
}

}  // namespace

const char* type_name(VarType type) {
  switch (type) {
    case VarType::Text: return "text";
    case VarType::Number: return "number";
    case VarType::Date: return "date";
    case VarType::Logical: return "logical";
    case VarType::Memo: return "memo";
  }
  return "?";
}

const VariableSchema& VariableSchema::get() {
  static const VariableSchema schema;
  return schema;
}

VariableSchema::VariableSchema() {
  for (int table : {9, 1, 12})
    for (const store::FieldLayout& f : store::declaration_layout(table))
      add({f.name, static_cast<VarType>(f.type), f.length, f.decimals, true});
  add_working([this](VarDesc description) { add(std::move(description)); });
}

// The first appearance of a name decides its type; later ones are the same variable.
void VariableSchema::add(VarDesc description) {
  std::string key = upper(description.name);
  auto it = std::lower_bound(by_name_.begin(), by_name_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  if (it != by_name_.end() && it->first == key) return;
  description.name = key;
  by_name_.insert(it, {key, descriptions_.size()});
  descriptions_.push_back(std::move(description));
}

std::optional<std::size_t> VariableSchema::find(std::string_view name) const {
  std::string key = upper(name);
  auto it = std::lower_bound(by_name_.begin(), by_name_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  if (it == by_name_.end() || it->first != key) return std::nullopt;
  return it->second;
}

}  // namespace decl
