#pragma once
// The abbreviations of Brazil's 27 states (federative units).
#include <string_view>

namespace util {

// True for one of the 27 states.
bool is_state(std::string_view uf);
// `VESIGLA`: one of the 27 states or "EX" (abroad).
bool VESIGLA(std::string_view uf);

}  // namespace util
