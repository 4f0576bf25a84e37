/*
 * Runs a Calculator against a scripted Io: key hands out queued codes one at a time, show records
 * the last displayed value and operator, and beep counts rejected keys. The tests feed key chains
 * and check the confirmed flag, the result, the beep count, the display mask after a division, and
 * that arrow keys go to io.move without touching the chain.
 */
#include "util/calculator.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using util::Calculator;
using util::Decimal;

// Ctrl+Enter confirms, so run returns true; Esc leaves without confirming, as in the case "7" then
// Esc giving false and 0.
constexpr int kCtrlEnter = 10, kEsc = 27, kEnter = 13, kBackspace = 8;

struct Outcome {
  bool confirmed = false;
  Decimal result, last_shown;
  int beeps = 0;
  char last_op = ' ';
};

// Types the keys (text characters, then the codes in `tail`) into a fresh calculator.
Outcome type(const std::string& text, std::vector<int> tail = {kCtrlEnter}) {
  std::deque<int> keys(text.begin(), text.end());
  keys.insert(keys.end(), tail.begin(), tail.end());
  Outcome run;
  Calculator calc;
  Calculator::Io io;
  io.key = [&] {
    // Answering Esc once the queue is empty still ends a run whose tail has no closing key,
    // unconfirmed.
    if (keys.empty()) return kEsc;
    int k = keys.front();
    keys.pop_front();
    return k;
  };
  io.show = [&](const Calculator& c) {
    run.last_shown = c.shown();
    run.last_op = c.shown_operator();
  };
  io.beep = [&] { ++run.beeps; };
  run.confirmed = calc.run(io);
  run.result = calc.result();
  return run;
}

Decimal dec(const char* s) { return *Decimal::parse(s); }

TEST(Calculator, KeysGiveTheResultsOfTheChain) {
  struct Case {
    const char* keys;
    std::vector<int> tail;
    bool confirmed;
    const char* result;
    int beeps;
  } cases[] = {
      {"12+3=", {kCtrlEnter}, true, "15", 0},
      {"12+3", {kEnter, kCtrlEnter}, true, "15", 0},  // Enter counts as "="
      {"2*3+4=", {kCtrlEnter}, true, "10", 0},
      {"10/4=", {kCtrlEnter}, true, "2.5", 0},
      {"1,5*2=", {kCtrlEnter}, true, "3", 0},  // "," is the decimal point
      {"5/0=", {kCtrlEnter}, false, "10000000000000000000000", 1},
      {"7", {kCtrlEnter}, true, "7", 0},     // a typed number confirmed is the result
      {"7", {kEsc}, false, "0", 0},
      {"9i+1=", {kCtrlEnter}, true, "-8", 0},  // "I" changes the sign
      {"123", {kBackspace, '4', '=', kCtrlEnter}, true, "4", 0},
      {"12345678901=", {kCtrlEnter}, true, "1234567890", 1},  // an eleventh digit
      {"1.23456=", {kCtrlEnter}, true, "1.2345", 1},            // a fifth decimal
      {"1.2.3=", {kCtrlEnter}, true, "1.23", 1},                // a second point
      {"8=m+c5+mr=", {kCtrlEnter}, true, "13", 0},            // memory: 8 kept, recalled
      {"3+4q=", {kCtrlEnter}, true, "7", 1},                  // an unknown key beeps
  };
  // Each case gets a fresh calculator through type, so no memory or chain carries over from one
  // case to the next.
  for (const Case& c : cases) {
    Outcome r = type(c.keys, c.tail);
    EXPECT_EQ(r.confirmed, c.confirmed) << c.keys;
    EXPECT_EQ(r.result, dec(c.result)) << c.keys;
    EXPECT_EQ(r.beeps, c.beeps) << c.keys;
  }
}

TEST(Calculator, TheDisplayShowsTheResultAndTheDivisionMask) {
  Outcome r = type("12+3=", {kEsc});
  EXPECT_EQ(r.last_shown, dec("15"));
  Calculator calc;
  // This key callback has no empty-queue guard, so the list must end with a key that stops run,
  // here Esc.
  std::deque<int> keys{'1', '/', '8', '=', kEsc};
  Calculator::Io io;
  io.key = [&] {
    int k = keys.front();
    keys.pop_front();
    return k;
  };
  std::string mask_at_end;
  io.show = [&](const Calculator& c) { mask_at_end = c.mask(); };
  calc.run(io);
  EXPECT_EQ(mask_at_end, "@Ez 99,999,999,999.9999");
  EXPECT_EQ(calc.result(), dec("0.125"));
}

TEST(Calculator, ArrowKeysGoToTheWindowAndChangeNothing) {
  Calculator calc;
  std::deque<int> keys{'4', 5, 24, '+', 19, 4, '1', '=', kCtrlEnter};
  int moves = 0;
  Calculator::Io io;
  io.key = [&] {
    int k = keys.front();
    keys.pop_front();
    return k;
  };
  // Only codes 5, 24, 19 and 4 are taken as moves. With them skipped, 4 + 1 = 5 is the result and
  // moves ends at 4.
  io.move = [&](int k) {
    bool arrow = k == 5 || k == 24 || k == 19 || k == 4;
    moves += arrow;
    return arrow;
  };
  EXPECT_TRUE(calc.run(io));
  EXPECT_EQ(calc.result(), 5);
  EXPECT_EQ(moves, 4);
}

}  // namespace
