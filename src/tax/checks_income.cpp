// The checks of the income rows from companies and of accumulated income (screen 1), and
// of the income from individuals (screen 2).
#include "tax/check_rows.h"

namespace tax::check {
namespace {

struct Column {
  const char* field;
  // Column is not used by the checks below.
  int holder_column;  // the column of the holder's list (the dependants' list is one to the right)
};

// The rows of screen 1: kind label, sub-screen and the list's column shift.
struct RowPlace {
  std::string label;
  int sub_screen = 11;
  int shift = 0;
};

RowPlace place_of(const store::Table& t) {
  std::string kind = text(t, "I1_1");
  // A row counts as the dependants' when its kind is D or I1_11 is "N", even with kind J or A.
  bool dependant = kind == "D" || text(t, "I1_11") == "N";
  // Accumulated rows go to sub-screens 12 and 14, other rows to 11 and 13. Shift 1 moves every
  // list column one to the right for dependants.
  if (kind == "A") return {" Acumulado", dependant ? 14 : 12, dependant ? 1 : 0};
  return {dependant ? " (Dep.)" : " (Tit.)", dependant ? 13 : 11, dependant ? 1 : 0};
}

// A value of exactly 0.01 left as a placeholder.
struct Placeholder {
  const char* field;
  int column;
  const char* suffix;
  bool with_name;
};
// Each field holding exactly 0.01 gives one code-83 warning. The column is the holder list's,
// shifted by col() for dependants.
const Placeholder kPlaceholders[] = {
    {"I1_4", 2, " o Rend. Tributado - ", true},
    {"I1_15", 11, " o Lucro distribuido - ", true},
    {"I1_16", 19, " o rend. do socio - ", true},
    {"I1_17", 12, " o rendimento da aposentadoria maior de 65 anos", false},
    {"I1_18", 13, " o rendimento da aposentadoria por molestia", false},
    {"I1_32", 16, " o Juros capital - ", true},
    {"I1_33", 17, " a Particao nos Lucros - ", true},
    {"I1_37", 14, " o rend. da Poupanca - ", true},
    {"I1_38", 15, " o rend. da Aplicacao - ", true},
};

// The values that need the payer's name (81) and the payer's document (84).
struct NeedsPayer {
  const char* field;
  const char* without_name;      // code 81
  const char* without_document;  // code 84
};
// A null without_document, as for I1_9, means the field is tested only for code 81.
const NeedsPayer kNeedsPayer[] = {
    {"I1_4", " Pagadora Pessoa Juridica ", "- rendimento Pessoa Juridica"},
    {"I1_9", " Outros Isento ", nullptr},
    {"I1_14", " da incorporacao de Reservas", "- Incorporacao do capital"},
    {"I1_15", " da distribuicao de lucros/Divendos", "- Lucro Real"},
    {"I1_16", " do socio ou titular da empresa", "- Socio/titular de ME/EPP"},
    {"I1_17", " da aposentadoria maior 65 anos", "- aposen. maior de 65 anos"},
    {"I1_18", " da aposentadoria por molestia", "- aposentadoria por molestia"},
    {"I1_23", " ou nome do doador/Espolio", "- na doacao/heranca recebida"},
    {"I1_24", " bolsa medico", "- na bolsa de medico residente"},
    {"I1_29", " Bolsa de Estudo", "- Bolsa de Estudo"},
    {"I1_30", " Indenizacoes", "- Indenizacoes"},
    {"I1_31", " Imposto compensado", "- Imposto compensado"},
    {"I1_32", " Juros capital ", "- Juros capital "},
    {"I1_33", " Participacao Lucro", "- Participacao Lucro"},
    {"I1_34", " Outros tributado", "- Outros Tributado"},
    {"I1_37", " Poupanca ", "- Poupanca "},
    {"I1_38", " Aplicacao ", "- Aplicacao "},
};

// Every amount of the row is zero (the months included).
bool all_zero(const store::Table& t) {
  for (const auto& f : t.fields()) {
    // Only numeric fields count, and I1_21 and REFBEM are ignored, so a row with only those filled
    // still counts as empty.
    if (f.type != 'N' || f.name == "I1_21" || f.name == "REFBEM") continue;
    if (!amount(t, f.name).is_zero()) return false;
  }
  return true;
}

void company_row(const store::Table& t, Sink& sink) {
  const RowPlace p = place_of(t);
  const std::uint32_t rec = t.recno();
  const std::string name = text(t, "I1_2"), document = text(t, "I1_3");
  auto col = [&](int c) { return c + p.shift; };
  // The code-82 checks for other exempt and other taxable income apply only while I1_35 is blank.
  if (text(t, "I1_35").empty()) {
    if (amount(t, "I1_9").sign() > 0) sink.add(82, p.label + " Outros isento da - " + name, kGradeError, 1, rec, p.sub_screen, 24);
    if (amount(t, "I1_34").sign() > 0) sink.add(82, p.label + " Outros Tributado - " + name, kGradeError, 1, rec, p.sub_screen, 24);
  }
  for (const Placeholder& h : kPlaceholders)
    if (amount(t, h.field) == Decimal::from_field("0.01"))
      sink.add(83, p.label + h.suffix + (h.with_name ? name : ""), kGradeError, 1, rec, p.sub_screen, col(h.column));
  if (amount(t, "I1_4").sign() > 0 && amount(t, "I1_18").sign() > 0)
    sink.add(kFreeText, "Nao pode colocar na mesma linha rend. tributavel e aposen. Molestia", kGradeError, 1, rec,
             p.sub_screen, 1);
  // Every listed field with a positive value gives its own code-81 warning when the payer name is
  // blank, so one row can give several.
  for (const NeedsPayer& n : kNeedsPayer)
    if (name.empty() && amount(t, n.field).sign() > 0)
      sink.add(81, std::string(n.without_name) + p.label, kGradeDanger, 1, rec, p.sub_screen, 1);
  // A named payer on a row whose amounts are all zero gives code 26.
  if (!name.empty() && all_zero(t)) sink.add(26, p.label + " - " + name, kGradeDanger, 1, rec, p.sub_screen, 1);
  // Code 84 follows the same field list but uses the document column, and skips fields whose
  // without_document is null.
  for (const NeedsPayer& n : kNeedsPayer)
    if (n.without_document && document.empty() && amount(t, n.field).sign() > 0)
      sink.add(84, p.label + n.without_document, kGradeError, 1, rec, p.sub_screen, col(7));
  // Code 14 is given when I1_5 exceeds I1_4, unless I1_18 has a value.
  if (amount(t, "I1_5") > amount(t, "I1_4") && amount(t, "I1_18").is_zero())
    sink.add(14, p.label, kGradeError, 1, rec, p.sub_screen, col(4));
  // I1_8 is required only on the dependants' rows.
  if (p.shift == 1 && text(t, "I1_8").empty()) sink.add(45, "", kGradeError, 1, rec, p.sub_screen, 1);
  // Distributed profit requires a trimmed document of at least 18 characters.
  if (amount(t, "I1_15").sign() > 0 && document.size() < 18) sink.add(74, "", kGradeError, 1, rec, p.sub_screen, col(6));
  if (text(t, "I1_1") == "A") {
    std::string mode = text(t, "TIPOCR");
    // An empty TIPOCR is reported first. Only "N" then goes on to require a value in I1_21.
    if (mode.empty()) sink.add(83, " com S ou N o campo AA/EF no acumulado", kGradeError, 1, rec, p.sub_screen, 8);
    else if (mode == "N" && amount(t, "I1_21").is_zero()) sink.add(75, "", kGradeError, 1, rec, p.sub_screen, 7);
  }
}

}  // namespace

void check_income(const decl::Declaration& d, decl::RowSource& rows, Sink& sink) {
  (void)d;
  rows.for_each_row(2, [&](const store::Table& t) {
    std::string kind = text(t, "I1_1");
    // Rows of any other kind are not checked here.
    if (kind == "J" || kind == "D" || kind == "A") company_row(t, sink);
  });
}

}  // namespace tax::check
