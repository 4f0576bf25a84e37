#pragma once
// What the table store tells the user, shown by the shell: the status line, the framed
// progress message in window 10, message boxes, Esc during lock waits.
#include "store/catalog.h"

namespace shell {

class ShellStoreUi : public store::StoreUi {
 public:
  void status(const std::string& text, bool centred) override;
  void clear_status() override;
  void progress(const std::string& text) override;
  void close_progress() override;
  void information(const std::vector<std::string>& lines, const std::string& title) override;
  void error(const std::vector<std::string>& lines, const std::string& title) override;
  bool ask_yes_no(const std::vector<std::string>& lines, const std::string& title) override;
  void report(const store::StoreError& e) override;
  bool esc_pressed() override;
  void wait_half_second() override;
};

// What the user reads about a failure of the store, in Portuguese: the file (as the user
// knows it) and the real cause (no permission, disk full, not found, in use, ...).
std::vector<std::string> store_error_lines(const store::StoreError& e);
// The cause of a failure of the system (errno) in Portuguese.
std::string system_error_text(int error);
// How many failures of the store the user has been told of so far in this run: lets a
// caller that only sees "it failed" avoid naming a cause of its own over the real one.
int store_failures_reported();

// True when Esc is waiting in the keyboard (other keys are kept for the next read).
// Polled during lock waits and network waits.
bool esc_pressed_now();

// Installs the shell's interface for the store (once per run).
void install_store_ui();

}  // namespace shell
