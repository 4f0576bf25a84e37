#pragma once
// The starting values of the declaration routine and the clearing step run at the start of
// every loading.
#include <string>

#include "declaration/declaration.h"

namespace decl {

struct StartMoment {
  std::string today;     // "YYYYMMDD"
  std::string now;       // "hh:mm:ss"
  std::string last_cpf;  // ULT_CPF: the last CPF used on this terminal
};

// Given once per run of the declaration routine, not once per taxpayer.
void give_start_values(Declaration& d, const StartMoment& moment);

// `LIMPVAR`: mode 0 also clears the name.
void LIMPVAR(Declaration& d, int mode);

// "DD/MM/YYYY"-free helpers used by the start values: the last day of the month of a date.
std::string last_day_of_month(const std::string& dtos);

}  // namespace decl
