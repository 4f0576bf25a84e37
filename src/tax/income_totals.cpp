/*
 * Totals the income rows into declaration variables. `FI1_T` seeds every line it owns with zero in
 * a `Sums` accumulator and walks the rows once, adding columns to their lines. It then stores all
 * sums before reading variables back for the combined totals, the official social security,
 * `SOMA_TRIBENAO` and the holder's shares. `social_security_payments` is a separate pass over the
 * kind P rows.
 */
#include "tax/income_totals.h"

#include <string>
#include <utility>
#include <vector>

#include "tax/annual.h"
#include "store/table.h"
#include "tax/declaration_rows.h"
#include "tax/self_employed.h"
#include "util/text.h"

namespace tax {
namespace {

using util::Decimal;

const decl::Number kI13_01{"I13_01"}, kI13_02{"I13_02"}, kI13_05{"I13_05"}, kI13_06{"I13_06"};
const decl::Number kI13_10{"I13_10"}, kI13_17{"I13_17"}, kI13_25{"I13_25"}, kI13_27{"I13_27"};
const decl::Number kI13_28{"I13_28"}, kI13_34{"I13_34"}, kI13_44{"I13_44"}, kI13_45{"I13_45"};
const decl::Number kI13_10A{"I13_10A"}, kI13_10B{"I13_10B"}, kI13_25A{"I13_25A"}, kI13_25B{"I13_25B"};
const decl::Number kI13_34A{"I13_34A"}, kI13_34B{"I13_34B"};
const decl::Number kEXGSUSP{"EXGSUSP"}, kVARIA{"VARIA"};
const decl::Text kCGCPAGADOR{"CGCPAGADOR"};

// Company-income columns and the exempt or exclusive line they are summed into.
struct ColumnLine {
  const char* column;
  const char* line;
};
// `I1_17` and `I1_43` both feed `I3_06`, so the exempt pension and the exempt 13th salary share
// one line.
constexpr ColumnLine kExemptColumns[] = {
    {"I1_29", "I3_01"}, {"I1_24", "I3_15"}, {"I1_30", "I3_03"}, {"I1_15", "I3_05"}, {"I1_17", "I3_06"},
    {"I1_43", "I3_06"}, {"I1_37", "I3_08"}, {"I1_16", "I3_09"}, {"I1_23", "I3_10"}, {"I1_31", "I3_12"},
    {"I1_13", "I3_13"}, {"I1_14", "I3_14"}, {"I1_26", "I3_17"}, {"I1_27", "I3_18"}, {"I1_28", "I3_19"},
    {"I1_9", "I3_24"},  {"I1_44", "I3_26"}};
constexpr ColumnLine kExclusiveColumns[] = {
    {"I1_38", "I4_04"}, {"I1_32", "I4_08"}, {"I1_33", "I4_09"}, {"I1_34", "I4_10"}};

// The lines this total owns: zeroed first, then summed.
std::vector<std::string> owned_lines() {
  std::vector<std::string> out;
  for (int n : {1, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 24, 25, 26}) out.push_back("I3_" + util::two_digits(n));
  for (int n : {1, 4, 5, 6, 7, 8, 9, 10}) out.push_back("I4_" + util::two_digits(n));
  return out;
}

Decimal at_least_zero(Decimal x) { return x.sign() < 0 ? Decimal() : x; }

// The running sums, keyed by variable name, stored at the end in the order first touched.
class Sums {
 public:
  // The linear search keeps insertion order, so `store` writes the variables in the order they
  // were first added.
  void add(const std::string& name, Decimal value) {
    for (auto& [n, v] : sums_)
      if (n == name) {
        v += value;
        return;
      }
    sums_.emplace_back(name, value);
  }
  Decimal operator[](const std::string& name) const {
    for (const auto& [n, v] : sums_)
      if (n == name) return v;
    return {};
  }
  void store(decl::Variables& vars, Lines& lines) const {
    for (const auto& [name, value] : sums_) lines.set_named(vars, name, value);
  }

 private:
  std::vector<std::pair<std::string, Decimal>> sums_;
};

const decl::Number kCARNEINSS{"CARNEINSS"}, kCARNEDEPEN{"CARNEDEPEN"};

}  // namespace

Lines social_security_payments(decl::Variables& vars, decl::RowSource& rows) {
  Decimal holder, dependants;
  rows.for_each_row(2, [&](const store::Table& t) {
    std::string kind = t.get_text("I1_1"), flag = t.get_text("I1_11");
    // Only kinds starting with P count. A row whose `I1_11` starts with N is a dependant's; any
    // other flag, blank included, counts for the holder.
    if (kind.empty() || kind[0] != 'P') return;
    (!flag.empty() && flag[0] == 'N' ? dependants : holder) += Decimal::from_field(t.get_decimal("I1_4"));
  });
  Lines lines;
  lines.set(vars, kCARNEINSS, holder);
  lines.set(vars, kCARNEDEPEN, dependants);
  return lines;
}

IncomeTotals FI1_T(decl::Declaration& d, decl::RowSource& rows) {
  IncomeTotals out;
  decl::Variables& v = d.vars;
  Sums s;
  // Every owned total starts from zero, even when no row adds to it.
  for (const std::string& line : owned_lines()) s.add(line, 0);
  for (const decl::Number* total : {&kI13_01, &kI13_02, &kI13_05, &kI13_06, &kI13_17, &kI13_27, &kI13_28,
                                    &kEXGSUSP, &kI13_10A, &kI13_10B, &kI13_25A, &kI13_25B, &kI13_34A,
                                    &kI13_34B, &kVARIA})
    s.add(total->name(), 0);

  // The monthly social-security payments, when screen 2 is filled from detail rows.
  const int leao = leao_mode(v);
  // The payments are merged only in the individual and cash-book modes; other modes leave
  // `CARNEINSS` and `CARNEDEPEN` untouched here.
  if (leao == kIndividual || leao == kCashBookMode) out.lines.merge(social_security_payments(v, rows));

  Decimal largest_income;
  std::string largest_payer;
  for (const IncomeRow& row : read_income(rows)) {
    // J rows are the holder's and D rows a dependant's. `CGCPAGADOR` gets the payer of the
    // holder's row with the largest `I1_4`, the first on ties. It is not set when no holder row
    // has a positive income.
    if (row.kind == "J" || row.kind == "D") {
      const bool holder = row.kind == "J";
      if (holder && row["I1_4"] > largest_income) {
        largest_income = row["I1_4"];
        largest_payer = row.payer;
      }
      s.add(holder ? "I13_01" : "I13_02", row["I1_4"]);
      s.add(holder ? "I13_27" : "I13_28", row["I1_5"]);
      (holder ? out.holder_contribution : out.dependants_contribution) += row["I1_6"];
      (holder ? out.holder_13th : out.dependants_13th) += row["I1_7"];

      Decimal exempt, exclusive;
      if (!row["I1_18"].is_zero()) {
        // A pension for serious illness makes the row's 13th salary exempt as well.
        s.add("I3_07", row["I1_7"] + row["I1_18"]);
        s.add("I13_27", row["I1_39"]);
        exempt += row["I1_7"] + row["I1_18"];
      } else {
        // Only the dependants' 13th enters `dependants_exclusive`, because the holder's `I4_01` is
        // subtracted at the end.
        s.add(holder ? "I4_01" : "I4_06", row["I1_7"]);
        if (!holder) exclusive += row["I1_7"];
      }
      for (const ColumnLine& c : kExemptColumns) {
        s.add(c.line, row[c.column]);
        exempt += row[c.column];
      }
      for (const ColumnLine& c : kExclusiveColumns) {
        s.add(c.line, row[c.column]);
        exclusive += row[c.column];
      }
      if (!holder) {
        out.dependants_exempt += exempt;
        out.dependants_exclusive += exclusive;
      }
      // Example: `I1_19` of 500 and `I1_20` of 200 add 300 to `EXGSUSP`; a larger `I1_20` makes
      // the addition negative.
      s.add("EXGSUSP", row["I1_19"] - row["I1_20"]);
    } else if (row.kind == "A") {
      // Taxation N sends the net amount to the exclusive lines, while any other taxation adds the
      // gross to the accumulated lines.
      if (row.taxation == "N") {
        // Taxed exclusively at source: what is left after its deductions, never below zero.
        Decimal net = at_least_zero(row["I1_25"] - row["I1_5"] - row["I1_6"] - row["I1_12"]);
        // Example: `I1_25` of 1000 minus 300, 200 and 600 gives -100, which is stored as 0.
        s.add(row.holder ? "I4_05" : "I4_07", net);
        s.add(row.holder ? "I13_25A" : "I13_25B", row["I1_20"]);
        s.add(row.holder ? "I13_34A" : "I13_34B", row["I1_5"]);
        if (!row.holder) out.dependants_exclusive += net;
      } else {
        s.add(row.holder ? "I13_05" : "I13_06", row["I1_4"]);
        s.add(row.holder ? "I13_27" : "I13_28", row["I1_5"]);
        s.add(row.holder ? "I13_10A" : "I13_10B", row["I1_6"]);
        s.add("I13_17", row["I1_12"]);
        s.add("I3_06", row["I1_17"]);
      }
      s.add("I3_24", row["I1_9"]);
      s.add("I3_25", row["I1_42"]);
    } else if (row.kind == "V") {
      s.add("VARIA", row["I1_4"]);
    }
  }
  s.store(v, out.lines);
  if (!largest_payer.empty()) out.lines.set(v, kCGCPAGADOR, largest_payer);

  out.lines.merge(official_social_security(d, rows));
  // These read variables just written by `s.store`, so they must follow it. The A and B parts were
  // seeded with zero, so they are always written.
  out.lines.set(v, kI13_34, v[kI13_34A] + v[kI13_34B]);
  out.lines.set(v, kI13_10, v[kI13_10A] + v[kI13_10B]);
  out.lines.set(v, kI13_25, v[kI13_25A] + v[kI13_25B]);
  out.lines.merge(SOMA_TRIBENAO(v));
  // Example: `I13_44` of 5000 with 6000 of dependants' exempt gives a holder share of 0, not
  // -1000.
  out.holder_exempt_share = at_least_zero(v[kI13_44] - out.dependants_exempt);
  // `I4_01` comes from the sums, and it holds the holder's 13th salaries that were not made
  // exempt.
  out.holder_exclusive_share = at_least_zero(v[kI13_45] - out.dependants_exclusive - s["I4_01"]);
  return out;
}

}  // namespace tax
