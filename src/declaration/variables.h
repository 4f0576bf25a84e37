#pragma once
// The declaration variables: one typed value per name of the schema.
//
// Access by name is checked: an unknown name, or a name read as the wrong type, is a
// programming error and throws std::logic_error at once instead of giving a silent blank.
// Code that reads a variable often names it once as a handle,
//
//   const decl::Number kI13_01{"I13_01"};
//   Decimal tax = vars[kI13_01];
//   vars.set(kI13_01, tax + 1);
//
// and every handle of the program registers itself, so one test checks them all against the
// schema before any of them runs.
//
// Texts hold the value as a field would (padded with blanks to the width, cut beyond it);
// dates hold "YYYYMMDD" or "" for blank; numbers are exact Decimals rounded to the field's
// decimals only when written into a table.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "declaration/variable_schema.h"
#include "util/decimal.h"

namespace store {
class Table;
}

namespace decl {

using util::Decimal;

// A variable named once and resolved against the schema on first use.
class VarHandle {
 public:
  VarHandle(const char* name, VarType type);
  const char* name() const { return name_; }
  VarType type() const { return type_; }
  std::size_t index() const;  // throws std::logic_error for an unknown name or wrong type

  // Every handle made so far (static handles register while the program starts).
  static const std::vector<const VarHandle*>& all();

 private:
  const char* name_;
  VarType type_;
  mutable std::size_t index_ = kUnresolved;
  static constexpr std::size_t kUnresolved = static_cast<std::size_t>(-1);
};

struct Text : VarHandle {
  explicit Text(const char* name) : VarHandle(name, VarType::Text) {}
};
struct Number : VarHandle {
  explicit Number(const char* name) : VarHandle(name, VarType::Number) {}
};
struct Date : VarHandle {
  explicit Date(const char* name) : VarHandle(name, VarType::Date) {}
};
struct Logical : VarHandle {
  explicit Logical(const char* name) : VarHandle(name, VarType::Logical) {}
};

class Variables {
 public:
  using Value = std::variant<std::string, Decimal, bool>;

  Variables();  // every variable blank, zero or false

  // By handle.
  std::string operator[](const Text& v) const { return std::get<std::string>(values_[v.index()]); }
  Decimal operator[](const Number& v) const { return std::get<Decimal>(values_[v.index()]); }
  std::string operator[](const Date& v) const { return std::get<std::string>(values_[v.index()]); }
  bool operator[](const Logical& v) const { return std::get<bool>(values_[v.index()]); }
  void set(const Text& v, std::string_view value) { put_text(v.index(), value); }
  void set(const Number& v, Decimal value) { values_[v.index()] = value; }
  void set(const Date& v, std::string_view dtos) { values_[v.index()] = std::string(dtos); }
  void set(const Logical& v, bool value) { values_[v.index()] = value; }

  // By name (screens and tables that name a variable in their description).
  std::string text(std::string_view name) const;     // C and M
  Decimal number(std::string_view name) const;
  std::string date(std::string_view name) const;
  bool logical(std::string_view name) const;
  void set_text(std::string_view name, std::string_view value);
  void set_number(std::string_view name, Decimal value);
  void set_date(std::string_view name, std::string_view dtos);
  void set_logical(std::string_view name, bool value);
  VarType type_of(std::string_view name) const;  // throws for an unknown name
  bool has(std::string_view name) const;

  const Value& value(std::size_t index) const { return values_[index]; }
  void set_value(std::size_t index, const Value& value);

  // Every field of the table's current record into the variable of the same name, or every
  // variable into the field of the same name. Fields without a variable are left alone.
  void load_from(const store::Table& table);
  void store_into(store::Table& table) const;

  // Back to blank, zero or false.
  void clear(std::string_view name);
  void clear_all();

 private:
  std::size_t index_of(std::string_view name, VarType wanted) const;
  std::size_t index_of(std::string_view name) const;
  void put_text(std::size_t index, std::string_view value);
  std::vector<Value> values_;
};

}  // namespace decl
