// The real program with its real window: what it says without a display, and two copies
// (two terminals on one base folder) running together under a virtual X display, driven
// by key presses sent through the X server.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs a shell command; its standard output (and error, when asked) and exit status.
std::string capture(const std::string& command, int* status = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool have(const char* program) { return !capture(std::string("command -v ") + program).empty(); }

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/rendax_window_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path path;
};

}  // namespace

TEST(ProgramWindow, WithoutADisplayTheProgramSaysSoInOneLine) {
  TempFolder base;
  int status = -1;
  const std::string output = capture("cd " + base.path.string() + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DRendax2023=" +
                                         base.path.string() + " TERMINAL=04 '" + RENDAX_APP_PATH + "' 2>&1",
                                     &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_EQ(output.rfind("rendax2023: no graphical display", 0), 0u) << output;
  EXPECT_NE(output.find("xvfb-run"), std::string::npos) << output;
  // Nothing was made in the base folder.
  EXPECT_TRUE(fs::is_empty(base.path));
}

// Two set-up workstations started together under a virtual display (xvfb-run finds a
// free display and waits for the server): both main windows come up while the other copy runs; each
// is then driven by keys sent through the X server (Enter answers the start-up notices,
// the bound Alt+T asks to leave and Enter confirms) and ends normally.
const char kTwoCopies[] = R"(set -u
app=$1; base=$2
export DRendax2023=$base RENDAX_UPDATE_URL=http://127.0.0.1:9/ QT_QPA_PLATFORM=xcb
# the sanitizers' leak report leaves out the system libraries' own (the toolkit's D-Bus, fonts)
export LSAN_OPTIONS=suppressions=$3
cd "$base"
# The two workstations were set up before, one after the other.
"$app" --headless --answers=OK,OK 01 > /dev/null 2>&1
"$app" --headless --answers=OK,OK 02 > /dev/null 2>&1
openbox > /dev/null 2>&1 & wm=$!
"$app" 01 > first.log 2>&1 & p1=$!
"$app" 02 > second.log 2>&1 & p2=$!
w1=$(timeout 60 xdotool search --all --sync --onlyvisible --pid $p1 --name '^Rendax2023$' | head -1)
w2=$(timeout 60 xdotool search --all --sync --onlyvisible --pid $p2 --name '^Rendax2023$' | head -1)
[ -n "$w1" ] && [ -n "$w2" ] && kill -0 $p1 2>/dev/null && kill -0 $p2 2>/dev/null && echo "together"
drive() {
  pid=$1; main=$2
  for i in $(seq 30); do
    kill -0 $pid 2>/dev/null || return 0
    box=$(xdotool search --all --onlyvisible --pid $pid --name '^(Aviso|ERRO|Saida do Programa)$' | tail -1)
    if [ -n "$box" ]; then xdotool windowactivate --sync $box key --clearmodifiers Return
    else xdotool windowactivate --sync $main key --clearmodifiers alt+t; fi
    # the next box of this copy, if any, or the copy's end
    timeout 2 xdotool search --all --sync --onlyvisible --pid $pid --name '^(Aviso|ERRO)$' >/dev/null 2>&1
  done
}
drive $p1 "$w1"
drive $p2 "$w2"
wait $p1; echo "first=$?"
wait $p2; echo "second=$?"
kill $wm
)";

TEST(ProgramWindow, TwoTerminalsRunTogetherOnOneBaseFolder) {
  if (!have("xvfb-run") || !have("xdotool") || !have("openbox"))
    GTEST_SKIP() << "needs xvfb-run, xdotool and openbox (scripts/bootstrap.sh)";
  TempFolder base;
  const std::string b = base.path.string();
  {
    std::ofstream script(base.path / "two.sh");
    script << kTwoCopies;
  }
  const std::string out = capture("timeout 240 xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp' bash " + b +
                                  "/two.sh '" + RENDAX_APP_PATH + "' " + b + " " + RENDAX_LSAN_SUPPRESSIONS + " 2>&1");
  EXPECT_NE(out.find("together\n"), std::string::npos) << out;
  EXPECT_NE(out.find("first=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("second=0\n"), std::string::npos) << out;
  // Both terminals stored their configuration in the one shared table.
  const std::string terminals = capture("/usr/bin/python3 -c \"import dbfread,sys\nprint(sorted(r['NRO_TERM'] for r in "
                                        "dbfread.DBF(sys.argv[1])))\" " + b + "/CONFIG.DBF 2>&1");
  EXPECT_EQ(terminals, "['01', '02']\n");
}
