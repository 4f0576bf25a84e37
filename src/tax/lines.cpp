/*
 * Keeps an ordered record of the number and text lines a computation wrote. Each set stores the
 * value into the declaration variables first and then records the name with its value. A repeated
 * name keeps its first position and takes the newer value. merge folds another record in by the
 * same rule, so sub-computations can be combined.
 */
#include "tax/lines.h"

namespace tax {
namespace {

template <typename Value>
void record(std::vector<std::pair<std::string, Value>>& list, std::string_view name, const Value& value) {
  // Linear search on the exact name, so the list never holds the same name twice.
  for (auto& entry : list)
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  list.emplace_back(std::string(name), value);
}

}  // namespace

void Lines::set(decl::Variables& vars, const decl::Number& line, util::Decimal value) {
  vars.set(line, value);
  record(numbers_, line.name(), value);
}

void Lines::set_named(decl::Variables& vars, std::string_view line, util::Decimal value) {
  vars.set_number(line, value);
  record(numbers_, line, value);
}

void Lines::set(decl::Variables& vars, const decl::Text& line, std::string_view value) {
  vars.set(line, value);
  // The text is read back from vars after storing, so the record holds what the variable reports,
  // not the argument.
  record(texts_, line.name(), vars[line]);
}

const util::Decimal* Lines::find(std::string_view name) const {
  for (const auto& entry : numbers_)
    if (entry.first == name) return &entry.second;
  return nullptr;
}

void Lines::merge(const Lines& other) {
  for (const auto& [name, value] : other.numbers_) record(numbers_, name, value);
  for (const auto& [name, value] : other.texts_) record(texts_, name, value);
}

}  // namespace tax
