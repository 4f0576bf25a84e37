/*
 * Sets the declaration's variables and monthly arrays to their starting values. give_start_values
 * blanks every variable and array and resets the navigation and session state. It then writes the
 * defaults and the values taken from the start moment. LIMPVAR writes a narrower set of defaults
 * over the taxpayer's own variables and leaves the session, most arrays and every unlisted
 * variable as they are. Every name goes through the checked setters of Variables, so a misspelt or
 * wrongly typed name throws std::logic_error when the function runs.
 */
#include "declaration/start_values.h"

#include <cstdio>

#include "util/decimal.h"

namespace decl {
namespace {

// One misspelt name in the list throws at that name, and the names before it have already been
// set.
void set_all_text(Variables& v, std::initializer_list<const char*> names, const char* value) {
  for (const char* n : names) v.set_text(n, value);
}
void set_all_number(Variables& v, std::initializer_list<const char*> names, int value) {
  for (const char* n : names) v.set_number(n, value);
}
void clear_all_of(Variables& v, std::initializer_list<const char*> names) {
  for (const char* n : names) v.clear(n);
}

// `I13_01` … `I13_51`, `I3_01` … `I3_26`, `I4_01` … `I4_12`.
void clear_summary_lines(Variables& v) {
  // These are set to zero rather than cleared, which gives the same Decimal() a clear would give
  // each number.
  for (int i = 1; i <= 51; ++i) v.set_number("I13_" + util::STRZERO(i, 2), 0);
  for (int i = 1; i <= 26; ++i) v.set_number("I3_" + util::STRZERO(i, 2), 0);
  for (int i = 1; i <= 12; ++i) v.set_number("I4_" + util::STRZERO(i, 2), 0);
}

}  // namespace

// Expects "YYYYMMDD". For example, "20240215" gives year 2024 and month 2; 28 becomes 29 because
// 2024 is divisible by 4 and not by 100, so the result is "20240229". For "19000210", 1900 is
// divisible by 100 and not by 400, so it stays "19000228".
std::string last_day_of_month(const std::string& dtos) {
  int year = std::stoi(dtos.substr(0, 4));
  int month = std::stoi(dtos.substr(4, 2));
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = days[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) last = 29;
  return dtos.substr(0, 6) + util::STRZERO(last, 2);
}

const Text kCPF{"CPF"};

// The handle resolves and checks the CPF variable on its first use and reuses that index
// afterwards.
std::string Declaration::cpf() const { return vars[kCPF]; }

// Rows 1 to 12 are the months and row 13 the totals. For m = 1, CALC_MENS[1][1] becomes "01-Jan"
// and REC_GANHO[1][3] becomes "01-Janeiro".
void MonthlyArrays::start() {
  static const char* const kMonths[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  // Every cell is emptied first, so the cells the loops below do not reach, such as row 0, end up
  // as empty strings rather than blanks.
  for (auto& row : REC_MENSAL) row.fill(std::string());
  for (auto& row : CALC_MENS) row.fill(std::string());
  for (auto& row : REC_GANHO) row.fill(std::string());
  for (int m = 1; m <= 12; ++m) {
    // Month names are kept in CP850 like every text of the screens ("Março" has ç = 0x87).
    std::string name = kMonths[m - 1];
    if (m == 3) name = std::string("Mar\x87o");
    CALC_MENS[m][1] = util::STRZERO(m, 2) + "-" + name.substr(0, 3);
    REC_GANHO[m][3] = util::STRZERO(m, 2) + "-" + name;
  }
  CALC_MENS[13][1] = "Totais";
  REC_GANHO[13][3] = "<- Totais ->";
  for (int m = 1; m <= 13; ++m) {
    for (int c = 2; c <= 3; ++c) CALC_MENS[m][c] = std::string(11, ' ');
    for (int c = 2; c <= 9; ++c) REC_MENSAL[m][c] = std::string(11, ' ');
    // Column 3 holds the month label set above. Column 4 gets 2 blanks and every other column 14.
    for (int c = 1; c <= 10; ++c)
      if (c != 3) REC_GANHO[m][c] = std::string(c == 4 ? 2 : 14, ' ');
  }
  // The numeric arrays go back to zero and MATDEP is emptied.
  TRECRUR.fill(Decimal());
  TDESRUR.fill(Decimal());
  for (auto& row : REND_RURAL) row.fill(Decimal());
  MES_NEG.fill(Decimal());
  NDEP.fill(0);
  for (auto& row : MRENVAR) row.fill(Decimal());
  for (auto& row : MRENFIN) row.fill(Decimal());
  ARURB.fill(std::string());
  ARURD.fill(std::string());
  MATDEP.clear();
}

// clear_all comes first so that every variable of the schema starts blank, zero or false. The
// defaults below are then written over it.
void give_start_values(Declaration& d, const StartMoment& moment) {
  Variables& v = d.vars;
  v.clear_all();
  d.arrays.start();
  d.nav = NavigationState{};
  d.session = SessionState{};

  v.set_number("ESTATUS", 2);
  set_all_number(v, {"CAL_AUTO", "TIPOCONTA"}, 1);
  v.set_number("INDALERTA", 10);
  set_all_text(v, {"USAPADRAO", "SO_SIMPLES", "EBRASIL", "I9_6", "DECJUDI", "BEMBRASIL", "I1_11"}, "S");
  set_all_text(v, {"EXTERIOR", "I9_4", "I9_5", "TEMRURAL", "E_INVALIDO", "USA_ART31", "USU_440", "INDSOBRE",
                   "INDPES", "INDSFIM", "DECFINAL", "DECSAIDA", "MORTE2", "INVCONJ", "PEQ_VALOR", "VEN_VISTA",
                   "OPT_20", "OPT_20E"},
               "N");
  v.set_text("TIPO_PF", "A");
  // These four are logicals, so they are set with set_logical. set_text would throw for them.
  for (const char* flag : {"SO_REC", "NEW1", "ESPERA", "SO_TOTAL"}) v.set_logical(flag, true);
  v.set_text("DAY_TRADE", "1");
  set_all_number(v, {"TIPO_BEM", "BEM_NRO", "RVAR_NRO"}, 1);
  v.set_text("CATVATUAL", "S");
  v.set_text("SIMB_MOED", "R$ ");
  v.set_text("PIC_USU", "@Ez 99,999,999,999.9999");
  v.set_number("LCAL", 5);
  v.set_number("CCAL", 10);
  v.set_date("DATA_CUST", moment.today);
  v.set_date("DATAFIM", moment.today);
  v.set_text("HORAFIM", moment.now);
  v.set_text("SEM_SALV", moment.now);
  v.set_text("CTEMPOI", moment.now);
  // For example, a today of "20230415" gives "20230430".
  v.set_date("DF_PAGTO", last_day_of_month(moment.today));
  // put_text pads or cuts the last CPF to the field's width, if CPF has one.
  v.set_text("CPF", moment.last_cpf);
}

// Does not call clear_all. Columns 1 and 9 of REC_MENSAL, the other arrays, and the session keep
// their values.
void LIMPVAR(Declaration& d, int mode) {
  Variables& v = d.vars;
  v.set_number("I9_3", 0);
  v.set_text("I9_4", "N");
  v.set_text("I9_5", "N");
  v.set_text("I9_6", "S");
  clear_all_of(v, {"CPFINVENT", "ENDINVENT", "DATAPARTI", "DATADECIS", "NROPROCES", "VARACIVIL", "COMARCA",
                   "UFPROCES", "DATALAVRA", "NOMECARTO", "CNPJCARTO", "MUNICARTO", "LIVRCARTO", "FOLHCARTO",
                   "ANOOBITO"});
  v.set_logical("NEW1", true);
  clear_all_of(v, {"RETIFICA", "CONJUNTA"});
  // Any mode other than 0 keeps the taxpayer's name.
  if (mode == 0) v.clear("NOMECONTR");
  clear_all_of(v, {"TIPOEND",  "ENDERECO",   "NUMERO",   "COMPLEM", "BAIRRO",  "CEP",     "REGPROF",
                   "NIT_TIT",  "PROCBRASIL", "CODMUNI",  "MUNICIPIO", "UF",    "DDDTEL",  "TELEFO",
                   "DDDFAX",   "NROFAX",     "EMAIL",    "NASCIMENTO", "CGCPAGADOR", "OCUPACAO", "TELSECR",
                   "DESCRAT",  "CODAT",      "CDPRO",    "CPFCONJU", "NOVOEND", "TITULO",  "BANCO",
                   "AGENCIA",  "CONTACO",    "FONE_CONT", "CONJPAD", "LOCAGRIX"});
  v.set_text("EBRASIL", "S");
  v.set_text("EXTERIOR", "N");
  v.set_text("TEMRURAL", "N");
  clear_all_of(v, {"ATV_BRASIL", "AGRIX_EXTER"});
  v.set_number("CAL_AUTO", 1);
  v.set_logical("NOVREG", false);
  v.clear("NUSUAT");
  v.set_text("E_INVALIDO", "N");
  set_all_number(v, {"I13_2C", "I13_5C", "EXGSUSP", "TAM_USO", "DESPALIM", "IMPPGRE", "INDGAS"}, 0);
  v.clear("DESPINST");
  clear_all_of(v, {"NRORECIBO", "RECIBOATU", "RECIBOANT", "EMPRESA", "CODACESSO", "SENACESSO", "VALIDSENA",
                   "ULTRESI", "ULTIMOV", "NROBEN1", "NROBEN2"});
  // Only columns 2 to 8 are blanked here, while MonthlyArrays::start blanks 2 to 9.
  for (int month = 1; month <= 13; ++month)
    for (int column = 2; column <= 8; ++column) d.arrays.REC_MENSAL[month][column] = std::string(11, ' ');
  clear_summary_lines(v);
  v.set_number("QTD_QUOTA", 0);
  // Each part and its "C" twin are zeroed, e.g. I3_04GCPV and I3_04GCPVC.
  for (const char* part : {"I3_04GCPV", "I3_04UNIC", "I3_04REDU", "I3_04EXTR"}) {
    v.set_number(part, 0);
    v.set_number(std::string(part) + "C", 0);
  }
  set_all_number(v, {"EXTRDEV", "EXTRPAGO"}, 0);
  // 60 blanks, the width I3_OUTI has in the schema.
  v.set_text("I3_OUTI", std::string(60, ' '));
  v.set_number("ESTATUS", 2);
  v.set_logical("SO_REC", true);
  v.set_text("SO_SIMPLES", "S");
  v.clear("SOMAG");
  set_all_number(v, {"VALFUTUR", "DESPNAO", "EMPREST", "LUCRRVA", "CARTAOCRE", "OUTREC"}, 0);
  v.set_number("INDALERTA", 10);
  v.set_text("USAPADRAO", "S");
  v.set_number("NRETIF", 0);
  // Each rural result and its "_BR" twin are zeroed, e.g. TRIB_EX and TRIB_EX_BR.
  for (const char* name : {"TRIB_EX", "NTRIB_EX", "PREJU_EX", "DIVAD_EX", "DIVPG_EX", "DIVAN_EX"}) {
    v.set_number(name, 0);
    v.set_number(std::string(name) + "_BR", 0);
  }
  v.set_logical("JA_CALC", false);
}

}  // namespace decl
