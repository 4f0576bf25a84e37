#pragma once
// The lines a computation set, in the order it set them, with their final values.
#include <string>
#include <utility>
#include <vector>

#include "declaration/variables.h"

namespace tax {

class Lines {
 public:
  // Stores the value in the variable and records it.
  void set(decl::Variables& vars, const decl::Number& line, util::Decimal value);
  void set(decl::Variables& vars, const decl::Text& line, std::string_view value);
  // By name, for lines a computation walks as a list.
  void set_named(decl::Variables& vars, std::string_view line, util::Decimal value);
  // The value recorded for a name (case as the handle spells it), or nullptr.
  const util::Decimal* find(std::string_view name) const;
  const std::vector<std::pair<std::string, util::Decimal>>& numbers() const { return numbers_; }
  const std::vector<std::pair<std::string, std::string>>& texts() const { return texts_; }
  void merge(const Lines& other);

 private:
  std::vector<std::pair<std::string, util::Decimal>> numbers_;
  std::vector<std::pair<std::string, std::string>> texts_;
};

}  // namespace tax
