#pragma once
// What the checks share: reading a row's fields as trimmed text and exact amounts, and
// collecting the warnings of one phase.
#include <string>
#include <string_view>
#include <vector>

#include "declaration/variables.h"
#include "store/table.h"
#include "tax/checks.h"
#include "util/decimal.h"

namespace tax::check {

using util::Decimal;

inline std::string trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}
inline std::string text(const store::Table& t, std::string_view field) { return trim(t.get_text(field)); }
inline Decimal amount(const store::Table& t, std::string_view field) {
  return Decimal::from_field(t.get_decimal(field));
}
inline int whole(const store::Table& t, std::string_view field) {
  return static_cast<int>(Decimal::from_field(t.get_decimal(field)).to_int());
}
inline std::string var_text(const decl::Variables& v, std::string_view name) { return trim(v.text(name)); }
inline bool yes(const decl::Variables& v, std::string_view name) { return var_text(v, name) == "S"; }
// The digits of a text ("123.456.789-01" → "12345678901").
inline std::string digits(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// The warnings one phase gives.
class Sink {
 public:
  explicit Sink(std::vector<Warning>& out) : out_(out) {}
  // MARCAERRO: a record number above 999 is kept as 0 (the notes table holds three digits).
  void add(int code, std::string suffix, int grade, int screen = 0, std::uint32_t record = 0, int sub_screen = 0,
           int column = 0) {
    out_.push_back({code, std::move(suffix), grade, screen, record > 999 ? 0u : record, sub_screen, column});
  }

 private:
  std::vector<Warning>& out_;
};

// The phases (checks_*.cpp).
void check_computation(const decl::Declaration& d, decl::RowSource& rows, const CheckOptions& o, Sink& sink);
void check_income(const decl::Declaration& d, decl::RowSource& rows, Sink& sink);
void check_dependants(const decl::Declaration& d, decl::RowSource& rows, Sink& sink);
void check_payments(const decl::Declaration& d, decl::RowSource& rows, Sink& sink, CheckResult& result);
void check_assets(const decl::Declaration& d, decl::RowSource& rows, Sink& sink);
void check_capital_gains(const decl::Declaration& d, decl::RowSource& rows, Sink& sink);
void check_registration(const decl::Declaration& d, decl::RowSource& rows, Sink& sink);

}  // namespace tax::check
