#pragma once
// The open declaration: one object holding the declaration variables, the month-by-month
// arrays of the screens, and the state of the session that opened it. Screens, menus and
// computations receive it; the batch commands open the same object without a screen.
// The taxpayer's detail rows live in the terminal's work copies (work_copies.h).
#include <array>
#include <string>
#include <vector>

#include "declaration/variables.h"

namespace decl {

// Month-by-month arrays (rows 1..12 the months, row 13 the totals; index 0 unused so that
// the code reads as the rules do: REC_MENSAL[month][column]).
template <int Rows, int Columns, typename T>
using Grid = std::array<std::array<T, Columns + 1>, Rows + 1>;

struct MonthlyArrays {
  Grid<13, 9, std::string> REC_MENSAL;  // monthly self-employed tax grid, texts as shown
  Grid<13, 3, std::string> CALC_MENS;
  Grid<13, 11, std::string> REC_GANHO;  // monthly gains grid
  std::array<Decimal, 14> TRECRUR{};    // rural receipts by month (13 = total)
  std::array<Decimal, 14> TDESRUR{};    // rural expenses by month
  Grid<12, 2, Decimal> REND_RURAL{};
  std::array<Decimal, 13> MES_NEG{};
  std::array<int, 13> NDEP{};           // dependants counted by month
  Grid<28, 13, Decimal> MRENVAR{};      // variable income by line and month
  Grid<10, 13, Decimal> MRENFIN{};      // real-estate funds by line and month
  std::array<std::string, 10> ARURB;    // rural texts, 9 used
  std::array<std::string, 9> ARURD;     // 8 used
  std::vector<std::string> MATDEP;      // dependants' CPFs and names

  // The starting contents: month labels, blank cells and "Totais" rows.
  void start();
};

// Where the entry screens stand (the screen cycle keeps it up to date).
struct NavigationState {
  int TELA = 1;
  int TELANT = 0;
  int TELVEL = 1;
  int TELMAX = 11;
  int OPCIR_1 = 11;
  int ULTTECLA = 0;
  bool TECLAMUDA = false;
  int PONTEIRO = 1;
  int PONTVERT = 1;
  int QUAL_MES = 1;
  int OPC = 1;
  int OPCOLD = 1;
  int ULTESC = 1;
  int ULTPOS = 1;
  int POSVERMAT = 1;
  int TELA_ATUAL = 1;
};

// The session of one open declaration on this terminal.
struct SessionState {
  bool LESTOUNADECL = false;  // a declaration window is open here
  bool LSAI = false;          // the user is leaving the declaration
  std::string CIGNORE = "N";  // "I": leave without saving
  bool LRECUPERA = false;     // the interrupted opening's work copies are taken up again
  bool PVEZ = false;          // the taxpayer was created just now
  int NPOSMENU = 1;           // menu item the declaration menu opens at
  long INI_DECLA = 0;         // seconds since midnight when loaded (or last saved)
  long TEMGAST = 0;           // seconds spent
  bool SEMHORA = false;       // clock switched off
  long FIM_DECLA = 0;
  int VALDEP = 0;             // dependants when the window opened
  bool new_taxpayer = false;  // not in the register until the first save
};

struct Declaration {
  Variables vars;
  MonthlyArrays arrays;
  NavigationState nav;
  SessionState session;

  std::string cpf() const;  // the taxpayer's CPF, 11 digits
};

}  // namespace decl
