#pragma once
// What loading and saving a declaration need from the program around them: the terminal,
// the clock, the progress bar, and the recomputations that the tax layers provide.
// Messages and questions go through the store's user interface (store::store_ui()).
#include <cstdint>
#include <functional>
#include <string>

namespace decl {

struct Declaration;

struct SessionContext {
  std::string terminal = "00";  // NUSU
  std::string user;             // NOMEAG, the terminal's user name
  int command = 11;             // the main-menu command that opened the declaration
  // Transfer to the official program after finishing (OPTTRAN 1, or 2 with the status
  // SOESTE); the transfer itself is the caller's.
  bool transfer_after_finishing = false;

  // Clock: seconds since midnight and today's "YYYYMMDD" (the machine's unless a test sets them).
  std::function<std::int64_t()> seconds_now;
  std::function<std::string()> today;
  // The progress bar: `blocks` more of its 53 (MOSTRADOR).
  std::function<void(int blocks)> progress;
  // Totals and the tax after loading and before saving (BALANCO, CALC …); unset: nothing
  // is recomputed.
  std::function<void(Declaration&)> recompute;

  std::int64_t now() const;
  std::string now_hms() const;
  std::string today_dtos() const;
  void advance(int blocks) const {
    if (progress) progress(blocks);
  }
};

}  // namespace decl
