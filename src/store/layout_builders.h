#pragma once
// Short builders for the field lists of the layout files: C("NOME", 60), N("VALOR", 15, 2) …
#include <string>
#include <vector>

#include "store/layouts.h"

namespace store::layout_builders {

using Fields = std::vector<FieldLayout>;

inline FieldLayout C(const std::string& name, int length) { return {name, 'C', length, 0}; }
inline FieldLayout N(const std::string& name, int length, int decimals = 0) {
  return {name, 'N', length, decimals};
}
inline FieldLayout D(const std::string& name) { return {name, 'D', 8, 0}; }
inline FieldLayout L(const std::string& name) { return {name, 'L', 1, 0}; }
inline FieldLayout M(const std::string& name) { return {name, 'M', 10, 0}; }
// A money amount: 15 digits with cents.
inline FieldLayout amount(const std::string& name) { return {name, 'N', 15, 2}; }

}  // namespace store::layout_builders
