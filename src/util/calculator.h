#pragma once
// The four-function calculator with one memory: the keys, the numbers as typed, the chain
// of operations and the result, in exact decimals. Drawing and the window's moves are the
// caller's (given as callbacks), so the same engine runs in a window and in tests.
#include <functional>
#include <string>

#include "util/decimal.h"

namespace util {

class Calculator {
 public:
  struct Io {
    std::function<int()> key;                         // the next key (PC key codes)
    std::function<void(const Calculator&)> show;      // after every change of the display
    std::function<void()> beep;                       // a refused key, a division by zero
    std::function<bool(int key)> move;                // arrow keys move the window: true when taken
  };

  static constexpr int kMaxWhole = 10;     // digits before the decimal point
  static constexpr int kMaxDecimals = 4;   // digits after it

  // `CALCULADORA`: runs until "X", Esc or Ctrl-Enter; true for Ctrl-Enter without a
  // division by zero. The memory starts at 0 each time.
  bool run(const Io& io);

  Decimal result() const { return result_; }
  Decimal memory() const { return memory_; }
  bool error() const { return error_; }
  // The display: the number shown, its operator mark ("÷" drawn for "/"), and the mask.
  Decimal shown() const { return shown_; }
  char shown_operator() const { return shown_op_; }
  const char* mask() const;
  bool memory_mark() const { return !memory_.is_zero(); }

  // The error value of a division by zero.
  static Decimal error_value();

 private:
  int read_number(const Io& io, int previous);  // `GETNUM`: the key that ended it
  void calculate(int op, const Io& io);          // `CALCULATE`
  Decimal entry_value() const;
  void display(const Io& io, Decimal value, char op);

  Decimal result_, memory_, shown_;
  std::string entry_ = "0";
  char shown_op_ = ' ';
  bool decimal_mask_ = false;
  bool error_ = false;
};

}  // namespace util
