#pragma once
// Driving a web browser: opening a page, filling and submitting its forms for the user
// (the tax authority's portal, the online DARF calculator), and opening an address in
// the desktop's default browser.
//
// Every operation returns false on failure and leaves the reason in last_error(); none
// waits longer than the time allowed in BrowserOptions. Texts are UTF-8.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct BrowserOptions {
  bool headless = false;            // no window (tests); otherwise a window the user works in
  std::string chromium;             // the browser program; empty: $RENDAX_CHROMIUM, else "chromium"
  std::string chromedriver;         // the driver program; empty: $RENDAX_CHROMEDRIVER, else "chromedriver"
  std::string profile_folder;       // the browser's user data; empty: a new temporary folder
  int start_timeout_seconds = 60;   // driver and browser up and answering
  int page_timeout_seconds = 60;    // a page loading (navigate, wait_while_busy)
  int command_timeout_seconds = 30; // any other request to the driver
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A form is named by its name or id attribute; the empty name stands for the page's first
// form. A field is named by its name or id inside the form.
class Browser {
 public:
  virtual ~Browser() = default;

  // Starts the browser, or attaches to the one started earlier when it is still there.
  virtual bool start() = 0;
  // Opens the address and returns once the page has loaded.
  virtual bool navigate(const std::string& url) = 0;
  // Polls every half second until the current page has finished loading.
  virtual bool wait_while_busy() = 0;
  virtual std::string current_url() = 0;  // "" on failure

  // Whether the page has the form; nullopt when the browser could not be asked.
  virtual std::optional<bool> has_form(const std::string& form) = 0;
  // Names (else ids) of the form's fields in page order; nullopt when there is no such form.
  virtual std::optional<std::vector<std::string>> field_names(const std::string& form) = 0;
  virtual bool set_field(const std::string& form, const std::string& field, const std::string& value) = 0;
  virtual std::optional<std::string> field_value(const std::string& form, const std::string& field) = 0;
  virtual bool focus_field(const std::string& form, const std::string& field) = 0;
  virtual bool click(const std::string& form, const std::string& field) = 0;
  // Types the Enter key into the field that has the focus.
  virtual bool type_enter() = 0;
  // Name (else id) of the page element that has the focus; "" when none has.
  virtual std::optional<std::string> focused_field() = 0;

  virtual std::optional<ScreenSize> screen_size() = 0;
  virtual bool set_window_rect(int x, int y, int width, int height) = 0;
  virtual std::optional<WindowRect> window_rect() = 0;

  // Closes the browser window and stops the browser.
  virtual bool close() = 0;

  const std::string& last_error() const { return last_error_; }

 protected:
  bool fail(std::string why) {
    last_error_ = std::move(why);
    return false;
  }
  void clear_error() { last_error_.clear(); }

 private:
  std::string last_error_;
};

// The browser driven through the W3C WebDriver protocol: Chromium and its chromedriver,
// started on a free port of 127.0.0.1. A visible browser stays open for the user when
// this object goes (the user goes on working in it); a headless one is stopped.
std::unique_ptr<Browser> make_webdriver_browser(const BrowserOptions& options = {});

// The visible browser the program's screens share, made at first use (start() it before use).
Browser& desktop_browser();

// Opens `url` in the desktop's default browser (xdg-open) without waiting for it.
// False with the reason in `error` when that could not be started.
bool open_in_default_browser(const std::string& url, std::string* error = nullptr);

}  // namespace platform
