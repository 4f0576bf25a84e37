#pragma once

#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "shell/screen/context.h"
#include "shell/screen/text_windows.h"
#include "shell/screen/window_layer.h"
#include "util/codepage.h"

// The screens seen while the keys were read: each wait for a key keeps the rows on screen, so
// that a window closed before the end of the run can be looked at.
class RecordingConsole : public platform::HeadlessConsole {
 public:
  platform::Event wait_event(int timeout_ms) override {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(screen().row_text(r));
    seen.push_back(std::move(rows));
    return HeadlessConsole::wait_event(timeout_ms);
  }
  // Whether some screen showed `utf8` on row `row` starting at column `col` (after the
  // blanks a number is aligned with).
  bool showed(int row, int col, const std::string& utf8) const {
    const std::string text = util::utf8_to_cp850(utf8);
    for (const auto& rows : seen) {
      const std::string& line = rows[static_cast<std::size_t>(row)];
      std::size_t at = line.find_first_not_of(' ', static_cast<std::size_t>(col));
      if (at != std::string::npos && line.compare(at, text.size(), text) == 0) return true;
    }
    return false;
  }
  // Whether some screen showed `utf8` anywhere on row `row`.
  bool showed_in_row(int row, const std::string& utf8) const {
    const std::string text = util::utf8_to_cp850(utf8);
    for (const auto& rows : seen)
      if (rows[static_cast<std::size_t>(row)].find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::vector<std::string>> seen;
};

// Makes `console` the program's console, with the window layer and the text windows started
// anew over it (as a fixture's set-up does for its own console).
inline void use_recording_console(RecordingConsole& console) {
  shell::reset_window_layer();
  shell::set_console(&console);
  shell::start_window_layer();
  shell::reset_text_windows();
}
