// Opening an address in the desktop's default browser.
#include "platform/browser.h"
#include "platform/program_runner.h"

namespace platform {

bool open_in_default_browser(const std::string& url, std::string* error) {
  RunResult r = run_program({"xdg-open", url}, false);
  if (!r.started && error) *error = "cannot open the default browser (xdg-open): " + r.error;
  return r.started;
}

}  // namespace platform
