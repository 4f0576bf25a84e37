#pragma once
// Age shown in the details of a taxpayer and the notice of a birthday close to today.
#include <string>

#include "util/date.h"

namespace registry {

struct AgeNotice {
  bool shown = false;  // false: blank age fields (no birth date, or born after the base year)
  int years = 0;       // base year - birth year
  int months = 0;      // 12 - birth month
  std::string notice;  // CP850; empty when no birthday is near
};

AgeNotice age_and_birthday(util::Date birth, util::Date today, int base_year);

}  // namespace registry
