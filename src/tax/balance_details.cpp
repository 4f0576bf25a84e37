/*
 * Builds the breakdowns behind the balance screen. balance_detail picks one of nine details by
 * number; any other number gives an empty one. Most details go through add and omit zero values;
 * the spouse and asset details always list every line. Only the expense detail sets the third
 * field true.
 */
#include "tax/balance_details.h"

#include <map>

#include "store/table.h"
#include "tax/annual.h"
#include "tax/balance.h"
#include "tax/patrimony.h"
#include "util/codepage.h"
#include "util/text.h"

namespace tax {
namespace {

using util::Decimal;

void add(BalanceDetail& d, std::string label, Decimal value) {
  if (!value.is_zero()) d.lines.push_back({std::move(label), value});
}

BalanceDetail taxable(const decl::Variables& v) {
  BalanceDetail d{u8"Rendimentos tributáveis"_cp, {}, false};
  add(d, u8"Pessoa jurídica - titular"_cp, v.number("I13_01"));
  add(d, u8"Pessoa jurídica - dependentes"_cp, v.number("I13_02"));
  add(d, u8"Pessoa física - titular"_cp, v.number("I13_03"));
  add(d, u8"Pessoa física - dependentes"_cp, v.number("I13_04"));
  add(d, "Exterior - titular", v.number("I13_49"));
  add(d, "Exterior - dependentes", v.number("I13_50"));
  add(d, "Acumulados - titular", v.number("I13_05"));
  add(d, "Acumulados - dependentes", v.number("I13_06"));
  add(d, "Atividade rural", v.number("I13_07"));
  return d;
}

BalanceDetail lines_of(const decl::Variables& v, std::string title, const char* prefix, int last) {
  BalanceDetail d{std::move(title), {}, false};
  // Labels run "Linha 01" to the last line, each read from prefix plus the same two digits.
  for (int n = 1; n <= last; ++n) add(d, "Linha " + util::two_digits(n), v.number(prefix + util::two_digits(n)));
  return d;
}

BalanceDetail spouse(const decl::Variables& v) {
  BalanceDetail d{u8"Cônjuge"_cp, {}, false};
  // Official income: base plus exempt plus withheld income, less the taxes paid; the last line
  // compares it with the spouse's balance I9_3.
  const Decimal official = v.number("I13_1C") + v.number("I13_2C") + v.number("I13_3C") - v.number("I13_4C");
  d.lines = {{u8"+ Base de cálculo"_cp, v.number("I13_1C")},
             {u8"+ Rendimentos Isentos e Não Tributados"_cp, v.number("I13_2C")},
             {"+ Rendimentos Tributados na fonte", v.number("I13_3C")},
             {"- Total dos impostos pagos", v.number("I13_4C")},
             {"Total rendimento oficial do conjuge", official},
             {u8"Outras rendas do cônjuge"_cp, v.number("I9_2")},
             {u8"Saldo no balanço do cônjuge"_cp, v.number("I9_3")},
             {u8"Diferença entre Rendimento e Saldo"_cp, official - v.number("I9_3")}};
  return d;
}

BalanceDetail assets(decl::RowSource& rows) {
  const AssetTotals a = asset_totals(rows);
  const DebtTotals t = debt_totals(rows);
  BalanceDetail d{u8"Bens e dívidas"_cp, {}, false};
  // Assets 100 → 150 and debts 20 → 30 with 5 paid give (150 + 20) − (100 + 30) − 5 = 35.
  d.lines = {{"Bens em 31/12/2021", a.previous},
             {"Bens em 31/12/2022", a.base},
             {u8"Dívidas em 31/12/2021"_cp, t.previous},
             {u8"Dívidas em 31/12/2022"_cp, t.base},
             {u8"Dívidas pagas no ano"_cp, t.paid},
             {u8"Variação patrimonial"_cp, (a.base + t.previous) - (a.previous + t.base) - t.paid}};
  return d;
}

BalanceDetail expenses(const decl::Variables& v, decl::RowSource& rows, const PaymentCodeName& code_name) {
  BalanceDetail d{u8"Despesas lançadas"_cp, {}, true};
  const bool simplified = uses_simplified(v);
  // The same switch as balance_parts, so the detail matches the total it explains.
  if (simplified && v.text("SO_SIMPLES").rfind('S', 0) == 0) {
    add(d, u8"Desconto simplificado"_cp, v.number("DESPADRAO"));
    add(d, u8"Pagamentos não dedutíveis"_cp, v.number("DESPSIMP"));
    return d;
  }
  add(d, u8"Previdência oficial"_cp, v.number("I13_09"));
  if (!simplified) add(d, u8"Previdência privada"_cp, v.number("I13_12"));
  add(d, "Livro-caixa", v.number("I13_18"));
  std::map<int, Decimal> by_code;
  // Table 6 is summed per payment code as amount less reimbursement; std::map lists the codes in
  // ascending order.
  rows.for_each_row(6, [&](const store::Table& t) {
    const int code = static_cast<int>(t.get_number("I6_3"));
    by_code[code] += Decimal::from_field(t.get_decimal("I6_4")) - Decimal::from_field(t.get_decimal("I6_5"));
  });
  for (const auto& [code, value] : by_code) {
    // Without a name callback, or with an empty name, the code is shown as "Pagamento".
    std::string name = code_name ? code_name(code) : "";
    add(d, util::two_digits(code) + " " + (name.empty() ? "Pagamento" : name), value);
  }
  return d;
}

}  // namespace

BalanceDetail balance_detail(int n, const decl::Variables& v, decl::RowSource& rows, const PaymentCodeName& code_name) {
  switch (n) {
    case 1: return taxable(v);
    case 2: return lines_of(v, "Rendimentos isentos", "I3_", 26);
    case 3: return lines_of(v, "Rendimentos tributados na fonte", "I4_", 12);
    case 4: {
      BalanceDetail d{u8"Renda variável"_cp, {}, false};
      add(d, "Lucros", v.number("LUCRRVA"));
      // Shown negative because the balance subtracts it.
      add(d, "Lucros isentos (linha 20)", -v.number("I3_20"));
      add(d, u8"Prejuízos"_cp, v.number("PREJRVA"));
      return d;
    }
    case 5: return spouse(v);
    case 6: {
      BalanceDetail d{"Ganho de capital", {}, false};
      add(d, "Entradas", v.number("ENTRADGP"));
      // Shown negative for the same reason.
      add(d, "Abatimento isentos/tributados", -v.number("ISENTNAO"));
      add(d, "Custo dos bens vendidos", v.number("CUSTOANT"));
      add(d, "Custo dos bens adquiridos", v.number("CUSTOANO"));
      return d;
    }
    case 7: return assets(rows);
    case 8: {
      BalanceDetail d{"Impostos pagos", {}, false};
      add(d, "Imposto pago (linha 35)", v.number("I13_35"));
      add(d, "Linha 46", v.number("I13_46"));
      add(d, "Linha 47", v.number("I13_47"));
      add(d, "Linha 48", v.number("I13_48"));
      return d;
    }
    case 9: return expenses(v, rows, code_name);
    default: return {};
  }
}

}  // namespace tax
