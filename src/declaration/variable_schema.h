#pragma once
// The names, types and widths of the declaration variables.
//
// Every field of the register entry (table 09), the main record (table 01) and the monthly
// record (table 12) is a variable of the same name, type and width, taken from the table
// layouts so that the two can never drift apart. A name found in more than one of those
// tables keeps the type of its first appearance. The working variables that no table
// stores (rural results, lines computed on the fly, options of the session) follow.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace decl {

enum class VarType : char { Text = 'C', Number = 'N', Date = 'D', Logical = 'L', Memo = 'M' };

struct VarDesc {
  std::string name;
  VarType type = VarType::Text;
  int length = 0;    // field width; 0 for working texts without a width
  int decimals = 0;
  bool stored = false;  // a field of table 09, 01 or 12
};

class VariableSchema {
 public:
  // The one schema of the program.
  static const VariableSchema& get();

  std::size_t size() const { return descriptions_.size(); }
  const VarDesc& description(std::size_t index) const { return descriptions_[index]; }
  const std::vector<VarDesc>& descriptions() const { return descriptions_; }
  // Index of a name (case-insensitive), or nullopt.
  std::optional<std::size_t> find(std::string_view name) const;

 private:
  VariableSchema();
  void add(VarDesc description);
  std::vector<VarDesc> descriptions_;
  std::vector<std::pair<std::string, std::size_t>> by_name_;  // sorted by upper-case name
};

const char* type_name(VarType type);

}  // namespace decl
