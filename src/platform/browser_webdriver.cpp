// The browser through the W3C WebDriver protocol: chromedriver is started on a free port
// of 127.0.0.1 and told over HTTP (JSON) to start Chromium and work its pages.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/browser.h"
#include "platform/http.h"

extern char** environ;

namespace platform {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Upper bound, in bytes, on one answer read from the driver (8 MiB, 8388608 bytes); it is passed
// to every http_request that call() makes.
constexpr std::size_t kMaxAnswer = 8 * 1024 * 1024;
// The key under which WebDriver hands out a page element.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// The form, and the field inside it, found by name or id; the empty form name is the first form.
constexpr const char* kFindForm = R"JS(
  var name = arguments[0];
  var f = name === '' ? document.forms[0] : document.forms[name];
  if (f && !f.tagName && f.length) f = f[0];
  return f || null;
)JS";
// Looks the form up the same way kFindForm does, then the field by name or id inside it. When a
// name matches several elements the page gives a collection, which has no tagName but a length, so
// its first element is taken. Null comes back when either the form or the field is absent.
constexpr const char* kFindField = R"JS(
  var name = arguments[0];
  var f = name === '' ? document.forms[0] : document.forms[name];
  if (f && !f.tagName && f.length) f = f[0];
  if (!f) return null;
  var e = f.elements[arguments[1]];
  if (e && !e.tagName && e.length) e = e[0];
  return e || null;
)JS";

// A variable that is set but empty counts as unset, so RENDAX_CHROMIUM="" still falls back to
// "chromium".
std::string env_or(const char* variable, const std::string& fallback) {
  const char* v = std::getenv(variable);
  return v && *v ? std::string(v) : fallback;
}

// The program's full path: a name with '/' as it is, otherwise searched in PATH.
std::optional<std::string> find_program(const std::string& name) {
  // A name containing '/' is only checked for execute permission, never searched for in PATH.
  if (name.find('/') != std::string::npos)
    return access(name.c_str(), X_OK) == 0 ? std::optional<std::string>(name) : std::nullopt;
  // This fallback path is used when PATH is unset or empty.
  std::string path = env_or("PATH", "/usr/local/bin:/usr/bin:/bin");
  std::size_t start = 0;
  // The "<=" makes the entry after the last colon get visited too; for "/a::/b" the candidates are
  // "/a", "" and "/b", and the empty one is skipped by the end > start test.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// A port of 127.0.0.1 that nobody listens on at this moment.
int free_local_port() {
  // Returns 0 on any failure; the caller treats port 0 as "no free port".
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 0;
  socklen_t len = sizeof addr;
  // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; the socket
  // is then closed so that the driver can bind the port itself.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

// Gives the last non-empty line of the file, or "" when it cannot be read; the driver's log
// supplies the reason it ended.
std::string last_line_of(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

class WebDriverBrowser : public Browser {
 public:
  explicit WebDriverBrowser(BrowserOptions options) : options_(std::move(options)) {}
  // Headless: close() ends the session, the driver's whole process group and the work folder.
  // Visible: only the driver is stopped, the detached window stays, and the work folder with its
  // profile is kept.
  ~WebDriverBrowser() override {
    // A visible browser is the user's now: only the driver goes.
    if (options_.headless) close();
    else stop_driver();
  }

  bool start() override {
    clear_error();
    if (!session_.empty()) {
      // An existing session is probed with a cheap GET of the current address; when it answers,
      // the running browser is reused and nothing is started.
      if (driver_alive() && call("GET", session_path("/url"), nullptr, options_.command_timeout_seconds)) return true;
      // The user closed the window or the driver went away: start again.
      clear_error();
      session_.clear();
      stop_driver();
    }
    auto chromium = find_program(options_.chromium.empty() ? env_or("RENDAX_CHROMIUM", "chromium") : options_.chromium);
    if (!chromium) return fail("the browser program (chromium) was not found");
    auto driver = find_program(options_.chromedriver.empty() ? env_or("RENDAX_CHROMEDRIVER", "chromedriver")
                                                             : options_.chromedriver);
    if (!driver) return fail("the browser driver (chromedriver, package chromium-driver) was not found");
    // The work folder is kept across restarts because make_work_folder returns early once it
    // exists, so a restarted browser finds the same profile.
    if (!make_work_folder()) return false;
    // The free port may be taken between finding it and the driver binding it: a driver
    // that ended at once is tried again on another port.
    for (int attempt = 1;; ++attempt) {
      bool ended_at_start = false;
      if (start_driver(*driver, ended_at_start)) break;
      if (!ended_at_start || attempt == 3) return false;
    }
    return new_session(*chromium);
  }

  bool navigate(const std::string& url) override {
    if (!require_session()) return false;
    // Ten seconds more than the page timeout, so that the driver's own page-load timeout (set to
    // the same seconds in new_session) runs out first and reports its own error.
    return call("POST", session_path("/url"), json{{"url", url}}, options_.page_timeout_seconds + 10).has_value();
  }

  bool wait_while_busy() override {
    if (!require_session()) return false;
    auto deadline = Clock::now() + std::chrono::seconds(options_.page_timeout_seconds);
    for (;;) {
      // A failed script ends the wait with that script's error rather than waiting on until the
      // deadline.
      auto state = script("return document.readyState;", json::array());
      if (!state) return false;
      if (state->is_string() && *state == "complete") return true;
      if (Clock::now() >= deadline) return fail("the page did not finish loading in time");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }

  std::string current_url() override {
    if (!require_session()) return "";
    auto v = call("GET", session_path("/url"), nullptr, options_.command_timeout_seconds);
    // A failed request or an answer that is not a string both give "".
    return v && v->is_string() ? v->get<std::string>() : std::string();
  }

  std::optional<bool> has_form(const std::string& form) override {
    if (!require_session()) return std::nullopt;
    auto v = script(kFindForm, json::array({form}));
    if (!v) return std::nullopt;
    // kFindForm returns an element reference object when the form exists and null otherwise.
    return !v->is_null();
  }

  std::optional<std::vector<std::string>> field_names(const std::string& form) override {
    if (!require_session()) return std::nullopt;
    auto v = script(kFindForm, json::array({form}));
    if (!v) return std::nullopt;
    if (v->is_null()) {
      fail("no form \"" + form + "\" on the page");
      return std::nullopt;
    }
    // The form's element reference from the first script is passed back as an argument, and the
    // driver turns it into the page element again.
    auto names = script(R"JS(
      var f = arguments[0], out = [];
      for (var i = 0; i < f.elements.length; ++i) out.push(f.elements[i].name || f.elements[i].id || '');
      return out;)JS",
                        json::array({*v}));
    if (!names || !names->is_array()) return std::nullopt;
    std::vector<std::string> out;
    // Elements with neither name nor id come back as "", keeping each name at its page position.
    for (const auto& n : *names) out.push_back(n.is_string() ? n.get<std::string>() : std::string());
    return out;
  }

  bool set_field(const std::string& form, const std::string& field, const std::string& value) override {
    auto e = element(form, field);
    if (!e) return false;
    // Events as typing gives them, for pages that check their fields as they change.
    return script(R"JS(
      var e = arguments[0];
      e.value = arguments[1];
      e.dispatchEvent(new Event('input', {bubbles: true}));
      e.dispatchEvent(new Event('change', {bubbles: true}));
      return true;)JS",
                  json::array({*e, value}))
        .has_value();
  }

  std::optional<std::string> field_value(const std::string& form, const std::string& field) override {
    auto e = element(form, field);
    if (!e) return std::nullopt;
    auto v = script("return arguments[0].value;", json::array({*e}));
    if (!v) return std::nullopt;
    // A value that is not a string, such as null, is returned as "".
    return v->is_string() ? v->get<std::string>() : std::string();
  }

  bool focus_field(const std::string& form, const std::string& field) override {
    auto e = element(form, field);
    if (!e) return false;
    // The focus is checked through document.activeElement, because focus() on an element that
    // cannot take it fails silently.
    auto v = script("arguments[0].focus(); return document.activeElement === arguments[0];", json::array({*e}));
    if (!v) return false;
    return *v == true ? true : fail("field \"" + field + "\" cannot take the focus");
  }

  bool click(const std::string& form, const std::string& field) override {
    auto e = element(form, field);
    if (!e) return false;
    // The click goes through the driver's element click command rather than a script, with the
    // page timeout because a click may load a new page.
    std::string id = (*e)[kElementKey].get<std::string>();
    return call("POST", session_path("/element/" + id + "/click"), json::object(),
                options_.page_timeout_seconds + 10)
        .has_value();
  }

  bool type_enter() override {
    if (!require_session()) return false;
    const std::string enter = "\xEE\x80\x87";  // U+E007, WebDriver's Enter key
    // One key input source named "keyboard" presses and releases Enter; the browser delivers it to
    // whatever element has the focus.
    json actions = {{"actions",
                     json::array({{{"type", "key"},
                                   {"id", "keyboard"},
                                   {"actions", json::array({{{"type", "keyDown"}, {"value", enter}},
                                                            {{"type", "keyUp"}, {"value", enter}}})}}})}};
    return call("POST", session_path("/actions"), actions, options_.page_timeout_seconds + 10).has_value();
  }

  std::optional<std::string> focused_field() override {
    if (!require_session()) return std::nullopt;
    // document.body holding the focus is reported as no focused field.
    auto v = script(R"JS(
      var e = document.activeElement;
      if (!e || e === document.body) return '';
      return e.name || e.id || '';)JS",
                    json::array());
    if (!v) return std::nullopt;
    return v->is_string() ? v->get<std::string>() : std::string();
  }

  std::optional<ScreenSize> screen_size() override {
    if (!require_session()) return std::nullopt;
    auto v = script("return [screen.width, screen.height];", json::array());
    // When the script call itself failed its error is already kept, so a new reason is set only
    // for an answer of the wrong shape.
    if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
      if (v) fail("the page did not tell the screen size");
      return std::nullopt;
    }
    return ScreenSize{(*v)[0].get<int>(), (*v)[1].get<int>()};
  }

  bool set_window_rect(int x, int y, int width, int height) override {
    if (!require_session()) return false;
    json rect = {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    return call("POST", session_path("/window/rect"), rect, options_.command_timeout_seconds).has_value();
  }

  std::optional<WindowRect> window_rect() override {
    if (!require_session()) return std::nullopt;
    auto v = call("GET", session_path("/window/rect"), nullptr, options_.command_timeout_seconds);
    if (!v) return std::nullopt;
    if (!v->is_object() || !(*v)["width"].is_number() || !(*v)["height"].is_number()) {
      fail("the browser did not tell its window's place");
      return std::nullopt;
    }
    // Missing x or y default to 0; width and height were checked to be numbers above.
    return WindowRect{v->value("x", 0), v->value("y", 0), (*v)["width"].get<int>(), (*v)["height"].get<int>()};
  }

  bool close() override {
    clear_error();
    bool ok = true;
    // The session is deleted only while the driver still runs; ok stays true when there was no
    // session.
    if (!session_.empty() && driver_alive())
      ok = call("DELETE", session_path(""), nullptr, options_.command_timeout_seconds).has_value();
    session_.clear();
    stop_driver();
    // The work folder holds the browser's profile: kept while a browser may still use it.
    if ((options_.headless || ok) && !work_folder_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(work_folder_, ec);
      work_folder_.clear();
    }
    return ok;
  }

 private:
  // Clearing first makes last_error() describe only the call that is now running.
  bool require_session() {
    clear_error();
    return session_.empty() ? fail("the browser was not started") : true;
  }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // session_path("") gives "/session/<id>", the address close() sends DELETE to.
  std::string session_path(const std::string& rest) const { return "/session/" + session_ + rest; }

  // One request to the driver; the answer's "value", or nullopt with the reason kept.
  std::optional<json> call(const std::string& method, const std::string& path, const json& body, int timeout) {
    // A null body (GET, DELETE) is sent empty and without a Content-Type header.
    std::string text = body.is_null() ? std::string() : body.dump();
    std::vector<std::string> headers;
    if (!text.empty()) headers.push_back("Content-Type: application/json; charset=utf-8");
    HttpResult r = http_request(method, base_url() + path, text, headers, kMaxAnswer, timeout);
    if (!r.ok) {
      fail(r.timed_out ? "the browser did not answer in time" : "the browser driver cannot be reached: " + r.error);
      return std::nullopt;
    }
    // Parsing without exceptions: malformed JSON yields a discarded value instead of throwing.
    json answer = json::parse(r.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object() || !answer.contains("value")) {
      fail("the browser driver gave an unreadable answer (HTTP " + std::to_string(r.status) + ")");
      return std::nullopt;
    }
    json value = answer["value"];
    // Any status other than 200 carries a WebDriver error object; its "error" is dumped as JSON
    // and so keeps its quotes, and only the first line of "message" is kept.
    if (r.status != 200) {
      std::string error = value.is_object() && value.contains("error") ? value["error"].dump() : "";
      std::string message = value.is_object() && value.value("message", json()).is_string()
                                ? value["message"].get<std::string>()
                                : std::string();
      fail("browser error " + error + ": " + message.substr(0, message.find('\n')));
      return std::nullopt;
    }
    return value;
  }

  // Runs the code synchronously in the page; it reads its inputs from arguments[] and its return
  // value comes back as JSON.
  std::optional<json> script(const std::string& code, const json& args) {
    return call("POST", session_path("/execute/sync"), json{{"script", code}, {"args", args}},
                options_.command_timeout_seconds);
  }

  // The field as a WebDriver element reference; nullopt (with the reason) when missing.
  std::optional<json> element(const std::string& form, const std::string& field) {
    if (!require_session()) return std::nullopt;
    auto v = script(kFindField, json::array({form, field}));
    if (!v) return std::nullopt;
    if (!v->is_object() || !v->contains(kElementKey)) {
      fail("no field \"" + field + "\" in form \"" + form + "\"");
      return std::nullopt;
    }
    return v;
  }

  bool make_work_folder() {
    if (!work_folder_.empty()) return true;
    std::string pattern = (std::filesystem::temp_directory_path() / "rendax-browser-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place inside the string's own buffer, which then holds the
    // created folder's path.
    if (!mkdtemp(pattern.data())) return fail("cannot create a temporary folder for the browser");
    work_folder_ = pattern;
    return true;
  }

  bool start_driver(const std::string& driver, bool& ended_at_start) {
    // A fresh port for each attempt, so a retry does not hit the port that was just taken.
    port_ = free_local_port();
    if (port_ == 0) return fail("no free port on 127.0.0.1 for the browser driver");
    std::string log = work_folder_ + "/chromedriver.log";
    std::vector<std::string> args = {driver, "--port=" + std::to_string(port_), "--allowed-ips=127.0.0.1",
                                     "--log-path=" + log};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The driver's standard streams are sent to /dev/null; only its log file records what it did.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // Its own process group, so that a headless browser can be stopped with it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Process group 0 puts the driver in a new group whose id equals its pid, so kill(-pid) in
    // stop_driver reaches the driver and every browser it started.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    // environ passes the program's whole environment on, PATH and the display variables included.
    int rc = posix_spawn(&pid, driver.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return fail("cannot start " + driver + ": " + std::strerror(rc));
    driver_pid_ = pid;

    auto deadline = Clock::now() + std::chrono::seconds(options_.start_timeout_seconds);
    // Polls every 100 ms, each probe allowed 2 seconds, until the driver's status says "ready":
    // true or the start timeout runs out.
    while (Clock::now() < deadline) {
      // A driver that has already exited marks ended_at_start, which lets start() try again on
      // another port.
      if (!driver_alive()) {
        std::string why = last_line_of(log);
        ended_at_start = true;
        return fail("the browser driver ended at start" + (why.empty() ? "" : ": " + why));
      }
      HttpResult r = http_request("GET", base_url() + "/status", "", {}, 65536, 2);
      if (r.ok && r.status == 200) {
        json status = json::parse(r.body, nullptr, false);
        if (!status.is_discarded() && status.is_object() && status["value"].is_object() &&
            status["value"].value("ready", false))
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A driver that never became ready is stopped, so no process is left behind.
    stop_driver();
    return fail("the browser driver did not come up in time");
  }

  bool new_session(const std::string& chromium) {
    std::string profile = options_.profile_folder.empty() ? work_folder_ + "/profile" : options_.profile_folder;
    json args = json::array({"--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
                             "--disable-dev-shm-usage"});
    if (options_.headless) args.push_back("--headless=new");
    if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium refuses root otherwise
    json chrome = {{"binary", chromium}, {"args", args}};
    if (!options_.headless) chrome["detach"] = true;  // the window outlives the driver
    // Seconds to the milliseconds WebDriver expects: 60 gives 60000, for both the page-load and
    // script timeouts.
    long page_ms = static_cast<long>(options_.page_timeout_seconds) * 1000;
    json capabilities = {{"capabilities",
                          {{"alwaysMatch",
                            {{"browserName", "chrome"},
                             {"pageLoadStrategy", "normal"},
                             {"timeouts", {{"pageLoad", page_ms}, {"script", page_ms}}},
                             {"goog:chromeOptions", chrome}}}}}};
    auto v = call("POST", "/session", capabilities, options_.start_timeout_seconds + 10);
    if (!v) {
      // The reason is read before fail() overwrites last_error().
      std::string why = last_error();
      stop_driver();
      return fail("the browser could not be started: " + why);
    }
    if (!v->is_object() || !(*v)["sessionId"].is_string()) {
      stop_driver();
      return fail("the browser driver gave no session");
    }
    session_ = (*v)["sessionId"].get<std::string>();
    return true;
  }

  bool driver_alive() {
    if (driver_pid_ <= 0) return false;
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child runs; any other result, an exit or an error,
    // counts as ended and reaps it.
    if (waitpid(driver_pid_, &status, WNOHANG) == 0) return true;
    driver_pid_ = 0;  // ended (and reaped)
    return false;
  }

  void stop_driver() {
    if (driver_pid_ <= 0) return;
    // A headless browser goes with the driver's process group; a visible one stays.
    pid_t target = options_.headless ? -driver_pid_ : driver_pid_;
    kill(target, SIGTERM);
    // SIGTERM first, checked every 50 ms; after 5 seconds SIGKILL and a blocking wait, so the
    // child is always reaped.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(driver_pid_, &status, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        kill(target, SIGKILL);
        waitpid(driver_pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    driver_pid_ = 0;
  }

  BrowserOptions options_;
  // Empty until make_work_folder succeeds and again after close() removes it.
  std::string work_folder_;
  // 0 while no driver runs; driver_alive and stop_driver reset it.
  pid_t driver_pid_ = 0;
  int port_ = 0;
  // Empty means no session; require_session refuses every page operation then.
  std::string session_;
};

}  // namespace

std::unique_ptr<Browser> make_webdriver_browser(const BrowserOptions& options) {
  // The object keeps its own copy of the options.
  return std::make_unique<WebDriverBrowser>(options);
}

Browser& desktop_browser() {
  // Made at the first call with the default, visible options and kept until the program exits,
  // when its destructor stops only the driver.
  static std::unique_ptr<Browser> browser = make_webdriver_browser();
  return *browser;
}

}  // namespace platform
