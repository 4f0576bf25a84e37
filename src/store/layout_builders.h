#pragma once
// Short builders for the field lists of the layout files: C("NOME", 60), N("VALOR", 15, 2) …
#include <string>
#include <vector>

#include "store/layouts.h"

namespace store::layout_builders {

using Fields = std::vector<FieldSpec>;

inline FieldSpec C(const std::string& name, int length) { return {name, 'C', length, 0}; }
inline FieldSpec N(const std::string& name, int length, int decimals = 0) {
  return {name, 'N', length, decimals};
}
inline FieldSpec D(const std::string& name) { return {name, 'D', 8, 0}; }
inline FieldSpec L(const std::string& name) { return {name, 'L', 1, 0}; }
inline FieldSpec M(const std::string& name) { return {name, 'M', 10, 0}; }
// A money amount: 15 digits with cents.
inline FieldSpec amount(const std::string& name) { return {name, 'N', 15, 2}; }

}  // namespace store::layout_builders
