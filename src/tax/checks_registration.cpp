// The checks of the capital gains and of the registration data (screen 6, sub-screen 61).
#include "tax/check_rows.h"
#include "tax/constants.h"
#include "tax/patrimony.h"
#include "tax/progressive_tax.h"
#include "util/codepage.h"
#include "util/text.h"

namespace tax::check {
namespace {

// One capital-gain operation (table 07): the instalments of a sale in instalments, the
// address of a property sold and the cost of shares.
void capital_gain_operation(const store::Table& t, Sink& sink) {
  const std::string n = std::to_string(whole(t, "BEM_NRO"));
  if (text(t, "VEN_PRAZO") == "S") {
    if (amount(t, "VAL_ALI").is_zero()) sink.add(83, " o valor da venda no GCAP " + n, kGradeFromList);
    // Only a sale in instalments ("S") needs a sale value, at least one month with a received
    // amount and a receipt day for each such month.
    bool received = false;
    std::string months_without_day;
    for (int month = 1; month <= 12; ++month) {
      if (amount(t, "REC_MES" + util::two_digits(month)).is_zero()) continue;
      received = true;
      if (whole(t, "DIA_REC" + util::two_digits(month)) == 0)
        months_without_day += (months_without_day.empty() ? "" : ",") + util::two_digits(month);
    }
    if (!received) sink.add(kFreeText, "Venda parcelada no GCAP " + n + " sem valor recebido?", kGradeFromList);
    if (!months_without_day.empty())
      sink.add(kFreeText, "No GCAP " + n + " falta o dia de recebimento no(s) mes(es) " + months_without_day,
               kGradeFromList);
  }
  const int kind = whole(t, "TIPO_BEM");
  // A kind 1 property needs all three of its address, postal code and municipality.
  if (kind == 1 && (text(t, "ENDEIMO").empty() || text(t, "CEPIMO").empty() || text(t, "MUNICIMO").empty()))
    sink.add(20, "", kGradeFromList);
  // A kind 3 operation needs a current cost unless VENDAANT is "S".
  if (kind == 3 && text(t, "VENDAANT") != "S" && amount(t, "CUS_ATUAL").is_zero()) sink.add(23, "", kGradeFromList);
}

// The rural properties of a declaration with rural activity (table 16, screen 12).
void rural_properties(const decl::Variables& v, decl::RowSource& rows, Sink& sink) {
  // Without TEMRURAL, no rural check runs, even when table 16 has rows.
  if (!yes(v, "TEMRURAL")) return;
  int properties = 0;
  rows.for_each_row(16, [&](const store::Table& t) {
    ++properties;
    const std::uint32_t rec = t.recno();
    const Decimal share = amount(t, "I2R_04");
    if (whole(t, "I2R_07") == 0) sink.add(66, "", kGradeError, 12, rec, 121, 1);
    if (share.is_zero()) sink.add(67, "", kGradeError, 12, rec, 121, 2);
    if (whole(t, "I2R_05") == 0) sink.add(68, "", kGradeError, 12, rec, 121, 3);
    if (text(t, "I2R_01").empty()) sink.add(69, "", kGradeError, 12, rec, 121, 4);
    if (text(t, "I2R_06").empty()) sink.add(70, "", kGradeError, 12, rec, 121, 5);
    if (amount(t, "I2R_02").is_zero()) sink.add(71, "", kGradeError, 12, rec, 121, 6);
    if (text(t, "I2R_03").empty()) sink.add(72, "", kGradeError, 12, rec, 121, 7);
    // A share strictly between 0 and 100 means partners exist, so at least one partner's CPF and
    // name is required.
    if (share.sign() > 0 && share < Decimal(100) && text(t, "CPF_NOME").empty())
      sink.add(kFreeText, "Necessario colocar pelo menos um cpf e nome do participante", kGradeError, 12, rec, 121, 8);
  });
  // Reported once, at record 0, when TEMRURAL is set but table 16 is empty.
  if (properties == 0) sink.add(65, "", kGradeError, 12, 0, 121, 1);
}

}  // namespace

void check_capital_gains(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  const auto& v = d.vars;
  const Decimal inheritances = v.number("I3_10");
  if (inheritances.sign() > 0) {
    sink.add(79, "", kGradeFromList);
    // Inheritances above zero give one notice, and from 30000 up a second one as well.
    if (inheritances >= Decimal(30000)) sink.add(87, "", kGradeFromList);
  }
  // An original declaration must have its previous-year asset and debt totals match their stored
  // original totals; a rectifying one must instead carry NRORECIBO.
  if (!yes(v, "RETIFICA")) {
    const AssetTotals assets = asset_totals(rows);
    const DebtTotals debts = debt_totals(rows);
    if (assets.previous != assets.original) sink.add(40, "", kGradeDanger, 4, 0, 41, 1);
    if (debts.previous != debts.original) sink.add(41, "", kGradeDanger, 4, 0, 41, 1);
  } else if (var_text(v, "NRORECIBO").empty()) {
    sink.add(53, "", kGradeError, 6, 0, 61, 1);
  }
  int operations = 0;
  // Every operation row is counted and checked; the count matters only for the I4_02 test below.
  rows.for_each_row(7, [&](const store::Table& t) {
    ++operations;
    capital_gain_operation(t, sink);
  });
  if (v.number("I4_02").sign() > 0 && operations == 0) sink.add(6, "", kGradeFromList);
}

void check_registration(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  const auto& v = d.vars;
  // blank takes a variable as missing when its text is empty; here places every message at the
  // location arguments 6, 0, 61, 1, with error as the default grade.
  auto blank = [&](const char* name) { return var_text(v, name).empty(); };
  auto here = [&](int code, std::string suffix, int grade = kGradeError) {
    sink.add(code, std::move(suffix), grade, 6, 0, 61, 1);
  };
  if (blank("ENDERECO") || blank("CEP") || blank("MUNICIPIO") || blank("UF")) here(21, "");
  // A missing TITULO is reported only while is_final is false.
  if (blank("TITULO") && !is_final(v)) here(8, "");
  const bool refund = v.number("I13_38").sign() > 0, to_pay = v.number("I13_36").sign() > 0;
  if (to_pay && blank("DEBITAUT")) here(83, " se deseja ou nao debito automatico", kGradeFromList);
  if (v.number("SALDO").sign() < 0) sink.add(22, "", kGradeError, 10, 0, 101, 1);
  if (blank("CODMUNI")) here(34, "");
  // The suffix is " 20" plus the last two digits of kBaseYear: " 2022" for 2022.
  if (blank("RECIBOANT")) here(54, " 20" + std::to_string(kBaseYear % 100));
  // The abroad fields are checked only when EBRASIL is filled and EXTERIOR is set.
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
  // With 4 marking PIX, as in the payment checks; here bank, agency and account are each reported
  // on their own.
  if (!pix && (refund || (to_pay && yes(v, "DEBITAUT")))) {
    const std::string for_what = refund ? " para a Devolucao" : " para o Debito automatico";
    if (blank("BANCO")) here(83, " o Nome do Banco" + for_what);
    if (blank("AGENCIA")) here(83, " o Nome da Agencia" + for_what);
    if (blank("CONTACO")) here(83, " o Nro da Conta" + for_what);
  }
  // The rural checks run last and place their messages at their own locations.
  rural_properties(v, rows, sink);
}

}  // namespace tax::check
