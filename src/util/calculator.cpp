/*
 * The calculator's key loop. run resets the state and alternates two steps. read_number edits the
 * typed entry text key by key until an operator key arrives, and calculate applies the pending
 * operator to result_. read_number also handles the sign flip, Backspace and the memory keys.
 * Every change goes through display, which is the only writer of shown_ and shown_op_ and which
 * calls the caller's show callback.
 */
#include "util/calculator.h"

#include <cctype>

namespace util {
namespace {

// Key codes as Io::key delivers them; normalised turns Enter into "=".
constexpr int kEnter = 13, kEsc = 27, kCtrlEnter = 10, kBackspace = 8;
constexpr int kHome = 1, kEnd = 6, kCtrlLeft = 26, kCtrlRight = 2;

bool is_operator(int k) {
  return k == '+' || k == '-' || k == '*' || k == '/' || k == '=' || k == 'X' || k == 'C' || k == kEsc ||
         k == kCtrlEnter;
}

// Operators that end a chain of operations.
bool ends_chain(int k) { return k == 'X' || k == 'C' || k == kEsc || k == kCtrlEnter; }

bool ends_calculator(int k) { return k == 'X' || k == kEsc || k == kCtrlEnter; }

int normalised(int k) {
  if (k >= 'a' && k <= 'z') k = std::toupper(k);
  if (k == ',') k = '.';
  if (k == kEnter) k = '=';
  return k;
}

}  // namespace

// Division by zero stores this value as the result.
Decimal Calculator::error_value() { return *Decimal::parse("10000000000000000000000"); }

const char* Calculator::mask() const {
  return decimal_mask_ ? "@Ez 99,999,999,999.9999" : "@Ez 99,999,999,999";
}

Decimal Calculator::entry_value() const { return Decimal::parse(entry_).value_or(Decimal()); }

void Calculator::display(const Io& io, Decimal value, char op) {
  shown_ = value;
  shown_op_ = op;
  if (io.show) io.show(*this);
}

int Calculator::read_number(const Io& io, int previous) {
  entry_ = "0";
  // After "=" the result stays on screen until the next key; otherwise the display starts at zero.
  if (previous != '=') display(io, Decimal(), shown_op_);
  auto beep = [&] {
    if (io.beep) io.beep();
  };
  for (;;) {
    int k = io.key();
    // The move callback sees every key first; window navigation keys are then dropped.
    if (io.move && io.move(k)) continue;
    if (k == kCtrlLeft || k == kCtrlRight || k == kHome || k == kEnd) continue;
    k = normalised(k);
    std::size_t point = entry_.find('.');
    bool negative = entry_[0] == '-';
    if (k >= '0' && k <= '9') {
      // The whole-digit count leaves out the minus sign: for "-123.4", point is 4, so whole is 3
      // and decimals is 1.
      std::size_t whole = (point == std::string::npos ? entry_.size() : point) - (negative ? 1 : 0);
      std::size_t decimals = point == std::string::npos ? 0 : entry_.size() - point - 1;
      // A lone zero is replaced rather than extended, and its sign is kept: "-0" followed by 7
      // gives "-7".
      if (entry_ == "0" || entry_ == "-0") entry_ = std::string(negative ? "-" : "") + static_cast<char>(k);
      else if (point == std::string::npos ? whole >= kMaxWhole : decimals >= kMaxDecimals) beep();
      else entry_ += static_cast<char>(k);
    } else if (k == '.') {
      if (point != std::string::npos) beep();
      else {
        entry_ += '.';
        // Once a point is typed, the mask shows four decimals until Backspace or the next run.
        decimal_mask_ = true;
      }
    } else if (k == 'I') {
      entry_ = negative ? entry_.substr(1) : "-" + entry_;
    } else if (k == kBackspace) {
      // Backspace clears the whole entry, not just the last digit.
      entry_ = "0";
      decimal_mask_ = false;
    } else if (k == 'M') {
      display(io, entry_value(), 'M');
      // M reads one more key. M+ and M- add or subtract result_, not the entry. MR copies the
      // memory into the entry. Any other key does nothing.
      int m = normalised(io.key());
      if (m == '+') memory_ += result_;
      else if (m == '-') memory_ -= result_;
      else if (m == 'R') entry_ = memory_.str();
      else if (m == 'C') memory_ = Decimal();
    } else if (is_operator(k)) {
      return k;
    } else {
      beep();
    }
    display(io, entry_value(), shown_op_);
  }
}

void Calculator::calculate(int op, const Io& io) {
  Decimal entry = entry_value();
  switch (op) {
    case '+': result_ += entry; break;
    case '-': result_ -= entry; break;
    case '*': result_ = result_ * entry; break;
    case '/':
      decimal_mask_ = true;
      if (entry.is_zero()) {
        if (io.beep) io.beep();
        // error_ stays set for the rest of the run, so run returns false.
        result_ = error_value();
        error_ = true;
      } else {
        result_ = result_ / entry;
      }
      break;
  }
}

bool Calculator::run(const Io& io) {
  result_ = memory_ = Decimal();
  error_ = false;
  decimal_mask_ = false;
  shown_op_ = ' ';
  int op = 0, previous = 0;
  display(io, Decimal(), ' ');
  while (!ends_calculator(op)) {
    previous = op;
    op = read_number(io, previous);
    // "=" or a chain-ending key stops the chain here; this path also covers a number that was
    // typed with no operator.
    if (op == '=' || ends_chain(op)) {
      // A typed number confirmed or left without "=" is the result (the chain was ended
      // by "=" when the previous operator was "=").
      if (op == '=' || ((op == 'X' || op == kCtrlEnter) && previous != '=')) result_ = entry_value();
      display(io, result_, static_cast<char>(op == '=' ? '=' : ' '));
      continue;
    }
    // The chain's first number becomes the running result.
    result_ = entry_value();
    for (;;) {
      display(io, result_, static_cast<char>(op));
      previous = op;
      op = read_number(io, previous);
      if (ends_chain(op)) break;
      // This applies the operator typed before the number just entered: for 2 + 3 *, pressing "*"
      // computes 2 + 3 = 5.
      calculate(previous, io);
      display(io, result_, static_cast<char>(op));
      if (op == '=') break;
    }
  }
  return op == kCtrlEnter && !error_;
}

}  // namespace util
