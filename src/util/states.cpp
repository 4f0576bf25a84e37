/*
 * Checks a code against a fixed list of Brazil's state abbreviations by linear, case-sensitive
 * search, so "sp" is rejected; VESIGLA also accepts "EX".
 */
#include "util/states.h"

#include <algorithm>
#include <array>

namespace util {

bool is_state(std::string_view uf) {
  static constexpr std::array<std::string_view, 27> kStates = {
      "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
      "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  return std::find(kStates.begin(), kStates.end(), uf) != kStates.end();
}

bool VESIGLA(std::string_view uf) { return uf == "EX" || is_state(uf); }

}  // namespace util
