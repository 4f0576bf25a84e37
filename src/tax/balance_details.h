#pragma once
// What each line of the balance is made of: the drill-down windows of screen 10
// (Alt-F1 … Alt-F9), as lines of a label and a value.
#include <functional>
#include <string>
#include <vector>

#include "declaration/row_source.h"
#include "declaration/variables.h"
#include "util/decimal.h"

namespace tax {

struct DetailLine {
  std::string label;  // code page 850
  util::Decimal value;
};

struct BalanceDetail {
  std::string title;  // code page 850
  std::vector<DetailLine> lines;
  bool with_shares = false;  // the expenses: also the share of the expenses and of the receipts
};

// The name of a payment code (the office's payment-code table), "" when unknown.
using PaymentCodeName = std::function<std::string(int code)>;

// Window n (1 … 9); lines whose value is zero are left out, except the totals.
BalanceDetail balance_detail(int n, const decl::Variables& vars, decl::RowSource& rows,
                             const PaymentCodeName& code_name = {});

}  // namespace tax
