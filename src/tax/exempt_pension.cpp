#include "tax/exempt_pension.h"

#include <algorithm>

#include "store/table.h"
#include "tax/constants.h"
#include "tax/declaration_rows.h"
#include "tax/deductions.h"
#include "util/codepage.h"
#include "util/picture.h"
#include "util/text.h"

namespace tax {
namespace {

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

Decimal number(const store::Table& t, const char* field) { return Decimal::from_field(t.get_decimal(field)); }

// The person the row belongs to.
struct PensionPerson {
  bool holder = true;
  std::string cpf;
  std::string birth;  // "YYYYMMDD" or ""
  int code = 0;       // CODIDEPEN of a dependant
};

PensionPerson person_of(const decl::Declaration& d, decl::RowSource& rows, const PensionRow& row) {
  PensionPerson p;
  p.holder = row.holder;
  if (row.holder) {
    p.birth = d.vars.date("NASCIMENTO");
    return p;
  }
  p.cpf = trimmed(row.dependant_cpf);
  for (const Person& person : read_people(rows))
    if (is_dependant(person) && trimmed(person.cpf) == p.cpf) {
      p.birth = person.birth;
      p.code = person.code;
    }
  return p;
}

// The 65-or-more pensions and exempt 13th salaries of the person's other company-income rows.
Decimal other_rows_of(decl::RowSource& rows, const PensionRow& row, const std::string& cpf) {
  Decimal sum;
  rows.for_each_row(2, [&](const store::Table& t) {
    if (t.recno() == row.recno && row.recno != 0) return;
    const std::string kind = trimmed(t.get_text("I1_1"));
    if (kind != "J" && kind != "D") return;
    const bool holder = trimmed(t.get_text("I1_11")) != "N";
    if (holder != row.holder || (!holder && trimmed(t.get_text("I1_8")) != cpf)) return;
    sum += number(t, "I1_17") + number(t, "I1_43");
  });
  return sum;
}

std::string money(Decimal x) { return x.format_br(2); }

}  // namespace

std::vector<std::string> exempt_13th_limit_message() {
  return {u8"o Valor máximo desse rendimento é R$ R$ "_cp + money(NVALAPOSE)};
}

PensionOutcome LIMIT3(const decl::Declaration& d, decl::RowSource& rows, const PensionRow& row, Decimal value,
                      const PensionDialog& dialog) {
  auto ask = [&](const std::vector<std::string>& lines) { return dialog.ask && dialog.ask(lines); };
  auto tell = [&](const std::vector<std::string>& lines, int mode) {
    if (dialog.tell) dialog.tell(lines, mode);
  };
  PensionOutcome out{.pension = value, .exempt_13th = row.exempt_13th, .income = row.income};
  const std::string who = row.holder ? "contribuinte" : "dependente";

  // 1. An emptied value takes the row's exempt 13th with it, unless the user keeps the pension.
  if (value.sign() <= 0) {
    out.pension = 0;
    if (!row.exempt_13th.is_zero() && !row.pension.is_zero()) {
      if (!ask({u8"Existe(m) valore(s) lançando(s) no 13ro Isento"_cp, u8"que serão zerados. Confira se existe outra(s)"_cp,
                u8"aponsentadoria(s) lançada(s)"_cp})) {
        out.pension = row.pension;
        return out;
      }
      out.exempt_13th = 0;
    }
    return out;
  }

  // 2. Only a person aged 65 or more on 31 December of the base year.
  const PensionPerson person = person_of(d, rows, row);
  if (!row.holder && person.birth.empty()) {
    tell({"Falta data do nascimento do dependente."}, 8);
    out.pension = 0;
    return out;
  }
  const ExemptPensionLimit limit = exempt_pension_limit(person.birth);
  if (!limit.eligible) {
    tell({"O " + who + " tem menos de 65 anos", u8"e não pode usar desse benefício!"_cp}, 8);
    out.pension = 0;
    return out;
  }

  // 3. The person's other rows.
  const Decimal others = other_rows_of(rows, row, person.cpf);

  // 4. The holder's nature of occupation tells a retired person.
  if (row.holder && trimmed(d.vars.text("CODAT")) != "61") {
    if (!ask({u8"ATENÇÃO! Esse campo só pode ser usado por"_cp, " aposentados, reformados ou pensionistas.",
              u8"A situação é essa mesmo com o código errado? "_cp})) {
      out.pension = 0;
      return out;
    }
  }

  // 5. The limit: lower in the year the person turned 65.
  std::string remark;
  if (limit.turned_65_month != 0)
    remark = u8"Obs. O limite é menor pois o "_cp + who + u8" fez 65 anos no mês "_cp + util::two_digits(limit.turned_65_month);

  // 6. Above the limit.
  bool excess_moved = false;
  if (value + others > limit.limit) {
    if (!row.holder && person.code == 31) {
      const Decimal shown = std::min(limit.limit, NVALAPOSA);
      tell({"O dependente " + util::TRANSFORM(person.cpf, "@R 999.999.999-99") + " tem o rendimento maior que",
            "o limite R$ " + money(shown) + u8" permitido para ser dependente."_cp,
            u8"Ele não pode ser dependente e deve ser retirado dessa declaração"_cp},
           8);
      out.pension = 0;
      return out;
    }
    const Decimal excess = value + others - limit.limit;
    out.exempt_13th = limit.limit_13th;
    std::vector<std::string> question{u8"O limite para esse ano é de R$ "_cp + money(limit.limit) + " e o excedente",
                                      "de R$ " + money(excess + NVALAPOSE) + " deve ser " + u8" rendimento tributável"_cp,
                                      u8"Deseja que o programa faça isso?"_cp};
    if (!remark.empty()) question.push_back(remark);
    if (ask(question)) {
      out.pension = std::max(Decimal(), value - excess);
      out.add_row = true;
      if (excess == NVALAPOSE) out.new_row_exempt_13th = excess;
      else out.new_row_income = excess;
      excess_moved = true;
    } else {
      out.pension = std::max(Decimal(), limit.limit - others);
    }
  }

  // 7. The row's exempt 13th salary, at most the monthly limit; when the excess was moved,
  // the 13th goes with it to taxable income.
  const Decimal proposed = std::min(out.exempt_13th, NVALAPOSE);
  Decimal thirteenth = proposed;
  if (dialog.ask_13th) {
    // Asked again until it fits; giving up keeps the proposed value.
    while (true) {
      thirteenth = dialog.ask_13th(thirteenth);
      if (LIM_13ROISEN(thirteenth)) break;
      tell(exempt_13th_limit_message(), 8);
      thirteenth = proposed;
    }
  }
  if (excess_moved) {
    out.income += thirteenth;
    out.exempt_13th = 0;
  } else {
    out.exempt_13th = thirteenth;
  }
  return out;
}

}  // namespace tax
