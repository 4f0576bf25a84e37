// The checks of the capital gains and of the registration data (screen 6, sub-screen 61).
#include "tax/check_rows.h"
#include "tax/constants.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"

namespace tax::check {

void check_capital_gains(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  const auto& v = d.vars;
  const Decimal inheritances = v.number("I3_10");
  if (inheritances.sign() > 0) {
    sink.add(79, "", kGradeFromList);
    if (inheritances >= Decimal(30000)) sink.add(87, "", kGradeFromList);
  }
  if (!yes(v, "RETIFICA")) {
    Decimal assets, assets_last_year, debts, debts_last_year;
    rows.for_each_row(4, [&](const store::Table& t) {
      assets += amount(t, "I7_3");
      assets_last_year += amount(t, "I7_9");
    });
    rows.for_each_row(5, [&](const store::Table& t) {
      debts += amount(t, "I8_3");
      debts_last_year += amount(t, "I8_6");
    });
    if (assets != assets_last_year) sink.add(40, "", kGradeDanger, 4, 0, 41, 1);
    if (debts != debts_last_year) sink.add(41, "", kGradeDanger, 4, 0, 41, 1);
  } else if (var_text(v, "NRORECIBO").empty()) {
    sink.add(53, "", kGradeError, 6, 0, 61, 1);
  }
  int operations = 0;
  rows.for_each_row(7, [&](const store::Table&) { ++operations; });
  if (v.number("I4_02").sign() > 0 && operations == 0) sink.add(6, "", kGradeFromList);
}

void check_registration(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  (void)rows;
  const auto& v = d.vars;
  auto blank = [&](const char* name) { return var_text(v, name).empty(); };
  auto here = [&](int code, std::string suffix, int grade = kGradeError) {
    sink.add(code, std::move(suffix), grade, 6, 0, 61, 1);
  };
  if (blank("ENDERECO") || blank("CEP") || blank("MUNICIPIO") || blank("UF")) here(21, "");
  if (blank("TITULO") && !is_final(v)) here(8, "");
  const bool refund = v.number("I13_38").sign() > 0, to_pay = v.number("I13_36").sign() > 0;
  if (to_pay && blank("DEBITAUT")) here(83, " se deseja ou nao debito automatico", kGradeFromList);
  if (v.number("SALDO").sign() < 0) sink.add(22, "", kGradeError, 10, 0, 101, 1);
  if (blank("CODMUNI")) here(34, "");
  if (blank("RECIBOANT")) here(54, " 20" + std::to_string(kBaseYear % 100));
  if (blank("EBRASIL")) {
    here(83, " se o Declarante esta no Brasil ou Exterior");
  } else if (yes(v, "EXTERIOR")) {
    if (blank("PROCBRASIL")) here(83, " o cpf do procurador no Brasil");
    if (blank("CODPAIS")) here(83, u8" o País do contribuinte"_cp);
    if (blank("CODEMB")) here(83, " a embaixada no País");
  }
  if (yes(v, "NOVOEND") && blank("EMAIL")) here(83, " o email (opcional)");
  if (!blank("TELCELU") && blank("DDDTEL")) here(kFreeText, "Falta colocar o DDD do celular");
  const bool pix = v.number("TIPOCONTA").to_int() == 4;
  if (!pix && (refund || (to_pay && yes(v, "DEBITAUT")))) {
    const std::string for_what = refund ? " para a Devolucao" : " para o Debito automatico";
    if (blank("BANCO")) here(83, " o Nome do Banco" + for_what);
    if (blank("AGENCIA")) here(83, " o Nome da Agencia" + for_what);
    if (blank("CONTACO")) here(83, " o Nro da Conta" + for_what);
  }
}

}  // namespace tax::check
