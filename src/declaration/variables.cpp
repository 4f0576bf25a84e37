/*
 * Holds one typed value per schema variable in a vector indexed in schema order. Access by name
 * finds the index through VariableSchema and checks the type before using std::get. Handles
 * resolve their index once and cache it. load_from and store_into copy between a table's current
 * record and the variables whose names match its fields.
 */
#include "declaration/variables.h"


#include "store/table.h"

namespace decl {
namespace {

// The list is a function-local static, so handles defined at namespace scope in any file can
// register during static initialisation without depending on initialisation order.
std::vector<const VarHandle*>& handle_registry() {
  static std::vector<const VarHandle*> handles;
  return handles;
}

// A text gets as many blanks as its width, so a width-0 text is "". Dates and memos start as "".
Variables::Value blank_of(const VarDesc& description) {
  switch (description.type) {
    case VarType::Number: return Decimal();
    case VarType::Logical: return false;
    case VarType::Text: return std::string(static_cast<std::size_t>(description.length), ' ');
    case VarType::Date:
    case VarType::Memo: return std::string();
  }
  return std::string();
}

// A memo can be used as text, but a text cannot be used as a memo, and no other types mix.
bool same_kind(VarType declared, VarType wanted) {
  if (declared == wanted) return true;
  return wanted == VarType::Text && declared == VarType::Memo;  // memos read and write as text
}

[[noreturn]] void unknown(std::string_view name) {
  throw std::logic_error("unknown declaration variable " + std::string(name));
}

}  // namespace

VarHandle::VarHandle(const char* name, VarType type) : name_(name), type_(type) {
  handle_registry().push_back(this);
}

const std::vector<const VarHandle*>& VarHandle::all() { return handle_registry(); }

// The index is cached only after a successful check. A failing handle stays unresolved and throws
// on every use.
std::size_t VarHandle::index() const {
  if (index_ != kUnresolved) return index_;
  const VariableSchema& schema = VariableSchema::get();
  auto found = schema.find(name_);
  if (!found) unknown(name_);
  if (!same_kind(schema.description(*found).type, type_))
    throw std::logic_error(std::string("declaration variable ") + name_ + " is " +
                           type_name(schema.description(*found).type) + ", used as " + type_name(type_));
  index_ = *found;
  return index_;
}

Variables::Variables() { clear_all(); }

// Rebuilt in schema order so that values_[i] always belongs to description(i).
void Variables::clear_all() {
  const VariableSchema& schema = VariableSchema::get();
  values_.clear();
  values_.reserve(schema.size());
  for (const VarDesc& description : schema.descriptions()) values_.push_back(blank_of(description));
}

void Variables::clear(std::string_view name) {
  std::size_t i = index_of(name);
  // Finds the name without a type check, so any type can be cleared.
  values_[i] = blank_of(VariableSchema::get().description(i));
}

std::size_t Variables::index_of(std::string_view name) const {
  auto found = VariableSchema::get().find(name);
  if (!found) unknown(name);
  return *found;
}

// Every typed getter and setter goes through this check, so the std::get that follows cannot fail
// for Text, Memo, Number, Date or Logical.
std::size_t Variables::index_of(std::string_view name, VarType wanted) const {
  std::size_t i = index_of(name);
  VarType declared = VariableSchema::get().description(i).type;
  if (!same_kind(declared, wanted))
    throw std::logic_error("declaration variable " + std::string(name) + " is " + type_name(declared) +
                           ", used as " + type_name(wanted));
  return i;
}

bool Variables::has(std::string_view name) const { return VariableSchema::get().find(name).has_value(); }

VarType Variables::type_of(std::string_view name) const {
  return VariableSchema::get().description(index_of(name)).type;
}

std::string Variables::text(std::string_view name) const {
  return std::get<std::string>(values_[index_of(name, VarType::Text)]);
}
Decimal Variables::number(std::string_view name) const {
  return std::get<Decimal>(values_[index_of(name, VarType::Number)]);
}
std::string Variables::date(std::string_view name) const {
  return std::get<std::string>(values_[index_of(name, VarType::Date)]);
}
bool Variables::logical(std::string_view name) const {
  return std::get<bool>(values_[index_of(name, VarType::Logical)]);
}
void Variables::set_text(std::string_view name, std::string_view value) {
  put_text(index_of(name, VarType::Text), value);
}
// The value is kept exactly; it is rounded only when store_into writes it to a table.
void Variables::set_number(std::string_view name, Decimal value) {
  values_[index_of(name, VarType::Number)] = value;
}
// The string is stored as given, with no check of its form.
void Variables::set_date(std::string_view name, std::string_view dtos) {
  values_[index_of(name, VarType::Date)] = std::string(dtos);
}
void Variables::set_logical(std::string_view name, bool value) {
  values_[index_of(name, VarType::Logical)] = value;
}

// Only fixed-width texts are padded or cut. For width 2, "ABC" becomes "AB" and "A" becomes "A ".
// Memos and width-0 texts keep their length.
void Variables::put_text(std::size_t index, std::string_view value) {
  const VarDesc& description = VariableSchema::get().description(index);
  std::string v(value);
  if (description.type == VarType::Text && description.length > 0) v.resize(static_cast<std::size_t>(description.length), ' ');
  values_[index] = std::move(v);
}

// The variant's alternative must match the slot's current one. A string for a Text still goes
// through put_text for its width.
void Variables::set_value(std::size_t index, const Value& value) {
  if (values_[index].index() != value.index())
    throw std::logic_error("declaration variable " + VariableSchema::get().description(index).name +
                           " given a value of another type");
  if (const auto* s = std::get_if<std::string>(&value);
      s && VariableSchema::get().description(index).type == VarType::Text) {
    put_text(index, *s);
    return;
  }
  values_[index] = value;
}

// Calls `each(field index, variable index, type)` for every field of the table that has a
// variable of the same name.
template <typename Each>
void for_each_variable_field(const store::Table& table, Each each) {
  // Field names are matched without regard to case through VariableSchema::find.
  const VariableSchema& schema = VariableSchema::get();
  const auto& fields = table.fields();
  for (std::size_t f = 0; f < fields.size(); ++f)
    if (auto found = schema.find(fields[f].name)) each(static_cast<int>(f), *found, schema.description(*found).type);
}

void Variables::load_from(const store::Table& table) {
  for_each_variable_field(table, [&](int field, std::size_t i, VarType type) {
    switch (type) {
      case VarType::Text: put_text(i, table.get_text(field)); break;
      case VarType::Memo: values_[i] = table.get_memo(field); break;
      // Decimal::from_field converts the field's decimal value to a Decimal.
      case VarType::Number: values_[i] = Decimal::from_field(table.get_decimal(field)); break;
      case VarType::Date: values_[i] = table.get_date(field); break;
      case VarType::Logical: values_[i] = table.get_logical(field); break;
    }
  });
}

void Variables::store_into(store::Table& table) const {
  for_each_variable_field(table, [&](int field, std::size_t i, VarType type) {
    const Value& v = values_[i];
    switch (type) {
      case VarType::Text: table.put_text(field, std::get<std::string>(v)); break;
      case VarType::Memo: table.put_memo(field, std::get<std::string>(v)); break;
      case VarType::Number:
        // Numbers are rounded to the field's decimals only here, when they are written.
        table.put_decimal(field, std::get<Decimal>(v).fixed(table.fields()[static_cast<std::size_t>(field)].decimals));
        break;
      case VarType::Date: table.put_date(field, std::get<std::string>(v)); break;
      case VarType::Logical: table.put_logical(field, std::get<bool>(v)); break;
    }
  });
}

}  // namespace decl
