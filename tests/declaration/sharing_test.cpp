// Terminals in their own processes: a save killed at any moment, and two terminals saving
// two taxpayers at the same time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "declaration/loading.h"
#include "declaration/saving.h"
#include "declaration/start_values.h"
#include "declaration/work_copies.h"
#include "office_fixture.h"

namespace {

using namespace decl_test;

// A worker child process and the read end of the pipe that carries its standard output; both stay
// -1 until start_worker fills them.
struct Worker {
  pid_t pid = -1;
  int out = -1;
};

// Forks a child that runs DECLARATION_WORKER with the office root, terminal, CPF and round count
// as arguments, its standard output sent into the pipe; a failed exec ends the child with status
// 127 so it never returns into the test.
Worker start_worker(const std::string& root, const std::string& terminal, const std::string& cpf, int rounds) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    std::string r = std::to_string(rounds);
    ::execl(DECLARATION_WORKER, DECLARATION_WORKER, root.c_str(), terminal.c_str(), cpf.c_str(), r.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

// Reads exactly six bytes, looping over short reads, and returns false on end of file or a read
// error (a child that died before writing), otherwise true only if the bytes are "ready\n".
bool wait_ready(const Worker& w) {
  char buf[6] = {};
  std::size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = ::read(w.out, buf + got, sizeof buf - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return std::string(buf, 6) == "ready\n";
}

// Reaps the child and closes its pipe, returning its exit code or minus the signal that ended it,
// e.g. -9 after SIGKILL.
int finish(const Worker& w) {
  int status = 0;
  ::waitpid(w.pid, &status, 0);
  ::close(w.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The marks ("terminal + round") of the second field of the taxpayer's rows in a table
// whose second field is a text.
std::set<std::string> marks_of(int table, const std::string& cpf) {
  std::set<std::string> marks;
  for (const std::string& row : rows_of(table, cpf)) {
    // Skips the first 11 characters of the row and keeps the text up to the first '-', e.g.
    // "0125-..." gives "0125"; without a '-' the whole rest is kept.
    std::string second = row.substr(11);
    marks.insert(second.substr(0, second.find('-')));
  }
  return marks;
}

// Tables whose second field is a text wide enough to hold a mark.
bool second_field_is_text(int table) {
  // Index 1 is the second field, which must be of type 'C' and at least 8 wide.
  const store::FieldLayout& f = store::declaration_layout(table)[1];
  return f.type == 'C' && f.length >= 8;
}

class Sharing : public ::testing::Test {
 protected:
  // Taxpayer 3 is snapshotted once here as the baseline that no save of taxpayers 1 or 2 may
  // change.
  void SetUp() override {
    store::set_store_ui(&ui);
    use_office(office.root, "01");
    for (int n = 1; n <= 3; ++n) add_taxpayer(cpf_of(n), "CONTRIBUINTE " + std::to_string(n));
    third = snapshot(3);
  }
  void TearDown() override {
    store::close_all_slots();
    store::close_slot(decl::kSharedTableSlot);
    store::set_store_ui(nullptr);
  }
  std::map<int, std::vector<std::string>> snapshot(int n) {
    std::map<int, std::vector<std::string>> rows;
    for (auto [table, count] : rows_per_table()) rows[table] = rows_of(table, cpf_of(n));
    rows[9] = rows_of(9, cpf_of(n));
    return rows;
  }
  // Each table holds the taxpayer's rows exactly once, all of one save.
  void expect_one_version_of_each_table(int n) {
    for (auto [table, count] : rows_per_table()) {
      EXPECT_EQ(rows_of(table, cpf_of(n)).size(), static_cast<std::size_t>(count)) << "table " << table;
      if (second_field_is_text(table)) {
        EXPECT_EQ(marks_of(table, cpf_of(n)).size(), 1u) << "table " << table;
      }
    }
    EXPECT_EQ(rows_of(9, cpf_of(n)).size(), 1u);
    EXPECT_EQ(rows_of(1, cpf_of(n)).size(), 1u);
  }

  QuietUi ui;
  ScratchOffice office;
  std::map<int, std::vector<std::string>> third;
};

TEST_F(Sharing, ASaveKilledAtAnyMomentIsRecoveredWithEveryRecordOnce) {
  const std::string cpf = cpf_of(2);
  bool saw_saved_round = false;
  for (int run = 0; run < 12; ++run) {
    Worker w = start_worker(office.root, "01", cpf, 0);
    ASSERT_TRUE(wait_ready(w)) << "run " << run;
    // * and % bind left to right, so the delay is 40 + (97*run)%700 ms: run 0 waits 40 ms, run 7
    // waits 719 ms and run 8 waits 116 ms, spreading the kills across the save.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 97 * run % 700));
    ::kill(w.pid, SIGKILL);
    finish(w);

    // As found after the stop, through the catalogue as the program opens the tables.
    expect_one_version_of_each_table(2);
    // Marks other than the lone "A" show that a save had finished before this kill.
    saw_saved_round = saw_saved_round || marks_of(2, cpf) != std::set<std::string>{"A"};
    EXPECT_EQ(snapshot(3), third);
    ASSERT_TRUE(decl::recovery_possible(cpf)) << "run " << run;

    // Recovered and finished: the shared tables hold what the work copies held.
    decl::Declaration d;
    decl::SessionContext c = context("01");
    decl::give_start_values(d, {"20230410", "10:00:00", ""});
    d.vars.set_text("CPF", cpf);
    d.session.LRECUPERA = true;
    ASSERT_TRUE(decl::INIC_VAR(d, c, 1));
    std::map<int, std::multiset<std::string>> in_copies;
    for (auto [table, count] : rows_per_table()) {
      // Each table's work copy lives in slot table + 20, e.g. table 2 in slot 22.
      store::Table& copy = store::area(table + 20);
      std::uint32_t n = copy.record_count();
      for (std::uint32_t r = 1; r <= n; ++r) {
        copy.go_to(r);
        std::string sig;
        // A record's signature joins up to its first four raw fields; the multiset keeps duplicate
        // signatures so a record saved twice would show.
        for (std::size_t f = 0; f < 4 && f < copy.fields().size(); ++f) sig += copy.record().raw(f);
        if (!copy.deleted()) in_copies[table].insert(sig);
      }
    }
    ASSERT_TRUE(decl::SALVATUDO(d, c, 1));
    store::close_all_slots();
    for (auto [table, count] : rows_per_table()) {
      auto rows = rows_of(table, cpf);
      if (table == 4 || table == 5) continue;  // the items were numbered again by the save
      EXPECT_EQ(std::multiset<std::string>(rows.begin(), rows.end()), in_copies[table]) << "table " << table;
    }
    expect_one_version_of_each_table(2);
    EXPECT_EQ(snapshot(3), third);
    // Stops at the first failing run so later runs don't repeat the same failures.
    if (HasFailure()) return;
  }
  EXPECT_TRUE(saw_saved_round) << "no kill came after a completed save";
}

TEST_F(Sharing, TwoTerminalsSavingTwoTaxpayersAtOnceLoseNothing) {
  const int kRounds = 25;
  // Terminals 01 and 02 save taxpayers 1 and 2 for 25 rounds each at the same time; both must
  // report ready and then exit with 0.
  Worker a = start_worker(office.root, "01", cpf_of(1), kRounds);
  Worker b = start_worker(office.root, "02", cpf_of(2), kRounds);
  EXPECT_TRUE(wait_ready(a));
  EXPECT_TRUE(wait_ready(b));
  EXPECT_EQ(finish(a), 0);
  EXPECT_EQ(finish(b), 0);
  for (int n : {1, 2}) {
    expect_one_version_of_each_table(n);
    std::string terminal = n == 1 ? "01" : "02";
    for (auto [table, count] : rows_per_table()) {
      if (second_field_is_text(table)) {
        // The only mark left must be the last round's, e.g. "0125" for terminal 01, so each save
        // fully replaced the one before.
        EXPECT_EQ(marks_of(table, cpf_of(n)), (std::set<std::string>{terminal + std::to_string(kRounds)}))
            << "taxpayer " << n << " table " << table;
      }
    }
  }
  EXPECT_EQ(snapshot(3), third);
}

}  // namespace
