// Faults the environment can throw at the running program: no OpenGL library
// to load, the display server killed under it (with the context made through
// GLX and through EGL), termination signals, a stop and a continue, a
// minimised window, settings that make no sense, and a second monitor. Every
// wait has a deadline, so a hang fails the test instead of blocking it.
//
// Two cases need root: hiding the OpenGL libraries takes a private mount
// namespace, and two monitors take a real X server (Xorg with the dummy video
// driver). They skip with the reason where that is not possible. Test thread
// only.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/caption_frames.h"
#include "support/program.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::int64_t msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// "YYYY/MM/DD HH:MM:SS " before the first line of an error text.
const std::regex datedText(R"(^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}) ([\s\S]*)$)");

// The text of a fatal log line, or nothing when `output` is not exactly one
// dated line.
std::optional<std::string> fatalLineText(const std::string& output) {
  std::smatch m;
  if (!std::regex_match(output, m, datedText)) return std::nullopt;
  std::string text = m[7];
  if (text.empty() || text.back() != '\n') return std::nullopt;
  text.pop_back();
  if (text.find('\n') != std::string::npos) return std::nullopt;
  return text;
}

// The instant a fatal log line shows, read as UTC, or nothing.
std::optional<std::time_t> fatalLineTimeAsUtc(const std::string& output) {
  std::smatch m;
  if (!std::regex_match(output, m, datedText) || !fatalLineText(output)) return std::nullopt;
  std::tm shown{};
  shown.tm_year = std::stoi(m[1]) - 1900;
  shown.tm_mon = std::stoi(m[2]) - 1;
  shown.tm_mday = std::stoi(m[3]);
  shown.tm_hour = std::stoi(m[4]);
  shown.tm_min = std::stoi(m[5]);
  shown.tm_sec = std::stoi(m[6]);
  return timegm(&shown);
}

// Runs a helper command to its end (deadline 20 s); whether it exited with 0.
bool runCommand(const std::vector<std::string>& argv, const Environment& environment = {},
                std::string* standardError = nullptr) {
  ChildProcess command = ChildProcess::start(argv, environment);
  const ExitStatus status = command.wait(20s);
  if (standardError != nullptr) *standardError = command.standardError();
  return status.exited && status.code == 0 && !status.timedOut;
}

// --- No OpenGL library -------------------------------------------------------

// Every file the loader could open for libGLESv2.so* or libGL.so*, links
// resolved, in the usual library directories and LD_LIBRARY_PATH.
std::vector<std::string> openGLLibraryFiles() {
  std::set<std::filesystem::path> directories{"/lib", "/usr/lib", "/lib64", "/usr/lib64",
                                              "/usr/local/lib"};
  for (const char* parent : {"/lib", "/usr/lib"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
      if (entry.path().filename().string().find("-linux-gnu") != std::string::npos) {
        directories.insert(entry.path());
      }
    }
  }
  if (const char* paths = std::getenv("LD_LIBRARY_PATH")) {
    std::stringstream list(paths);
    for (std::string directory; std::getline(list, directory, ':');) {
      if (!directory.empty()) directories.insert(directory);
    }
  }
  std::set<std::string> files;
  for (const auto& directory : directories) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("libGLESv2.so", 0) != 0 && name.rfind("libGL.so", 0) != 0) continue;
      const auto target = std::filesystem::canonical(entry.path(), error);
      if (!error && std::filesystem::is_regular_file(target)) files.insert(target.string());
    }
  }
  return {files.begin(), files.end()};
}

struct NoLibraryCase {
  const char* name;
  Environment environment;
  std::vector<std::string> librariesTried;  // in the order the loader tries them

  friend void PrintTo(const NoLibraryCase& c, std::ostream* out) { *out << c.name; }
};

class NoOpenGL : public testing::TestWithParam<NoLibraryCase> {};

TEST_P(NoOpenGL, EndsWithOneFatalLineNamingEveryLibraryTriedAndNoWindow) {
  const NoLibraryCase& c = GetParam();
  if (geteuid() != 0) {
    GTEST_SKIP() << "hiding the OpenGL libraries takes root (a private mount namespace)";
  }
  std::string unshareReport;
  if (!runCommand({"unshare", "--mount", "true"}, {}, &unshareReport)) {
    GTEST_SKIP() << "no private mount namespace here (unshare --mount): " << unshareReport;
  }
  const std::vector<std::string> hidden = openGLLibraryFiles();
  ASSERT_FALSE(hidden.empty()) << "no libGL.so* or libGLESv2.so* found to hide";

  auto server = startXvfb();
  ASSERT_TRUE(server);
  X11Connection x11(server->display());
  ASSERT_TRUE(x11.ok());
  x11.watchWindows();
  // dlopen of a library bound over with /dev/null fails with "file too short".
  std::vector<std::string> argv{
      "unshare",
      "--mount",
      "sh",
      "-c",
      R"(p=$1; shift; for f; do mount --bind /dev/null "$f" || exit 97; done; exec "$p")",
      "sh",
      programPath()};
  argv.insert(argv.end(), hidden.begin(), hidden.end());
  Environment environment = c.environment;
  environment["DISPLAY"] = server->display();
  ChildProcess program = ChildProcess::start(argv, environment);
  const ExitStatus status = program.wait(20s);
  const std::string output = program.standardError();
  if (status.exited && status.code == 97) GTEST_SKIP() << "mount --bind failed: " << output;

  EXPECT_FALSE(status.timedOut);
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 1);
  EXPECT_EQ(x11.windowsShown(), 0);

  // The date and time once, then the text: its header and the first library on
  // the first line, one more line for each further library.
  std::smatch m;
  ASSERT_TRUE(std::regex_match(output, m, datedText)) << output;
  std::string text = m[7];
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n') << output;
  const std::string header = "gl: failed to load libGL.so and libGLESv2.so: ";
  ASSERT_EQ(text.rfind(header, 0), 0u) << output;
  std::stringstream lines(text.substr(header.size()));
  std::vector<std::string> entries;
  for (std::string line; std::getline(lines, line);) entries.push_back(line);
  ASSERT_EQ(entries.size(), c.librariesTried.size()) << output;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string prefix = "gl: Dlopen failed: name: " + c.librariesTried[i] + ": ";
    EXPECT_EQ(entries[i].rfind(prefix, 0), 0u) << entries[i];
    EXPECT_GT(entries[i].size(), prefix.size()) << "no loader message: " << entries[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, NoOpenGL,
    testing::Values(
        NoLibraryCase{
            "OpenGLESFirst", {}, {"libGLESv2.so", "libGLESv2.so.2", "libGL.so", "libGL.so.1"}},
        // Steam's runtime: desktop OpenGL only.
        NoLibraryCase{"SteamDesktopOnly", {{"SteamEnv", "1"}}, {"libGL.so", "libGL.so.1"}}),
    [](const testing::TestParamInfo<NoLibraryCase>& param) { return param.param.name; });

// --- The display server killed -----------------------------------------------

struct LostDisplayCase {
  const char* name;
  std::vector<std::string> serverOptions;  // beyond the usual Xvfb ones
  const char* mappedLibrary;               // proves which way the context was made
  const char* unmappedLibrary;             // nullptr: no such check

  friend void PrintTo(const LostDisplayCase& c, std::ostream* out) { *out << c.name; }
};

class LostDisplay : public testing::TestWithParam<LostDisplayCase> {};

TEST_P(LostDisplay, EndsTwentyTimesInARowWithTheOneLineNeverAHangOrCrash) {
  const LostDisplayCase& c = GetParam();
  std::vector<std::int64_t> killToExitMs;
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    auto server = startXvfb(0, "1920x1080x24", c.serverOptions);
    ASSERT_TRUE(server);
    auto x11 = std::make_unique<X11Connection>(server->display());
    ChildProcess program = ChildProcess::start({programPath()}, {{"DISPLAY", server->display()}});
    ASSERT_TRUE(x11->waitForWindow(program.pid(), 20s)) << program.standardError();
    std::this_thread::sleep_for(150ms);  // a few frames under way
    EXPECT_TRUE(program.hasMapped(c.mappedLibrary));
    if (c.unmappedLibrary != nullptr) {
      EXPECT_FALSE(program.hasMapped(c.unmappedLibrary));
    }

    x11.reset();  // the test's own connection would die with the server
    const auto killed = Clock::now();
    server->stop(SIGKILL);
    const ExitStatus status = program.wait(10s);
    killToExitMs.push_back(msBetween(killed, Clock::now()));

    ASSERT_FALSE(status.timedOut) << "still running 10 s after the server died";
    ASSERT_TRUE(status.exited) << "ended by signal " << status.code;
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(fatalLineText(program.standardError()),
              std::optional<std::string>("X11: the connection to the display was lost"))
        << program.standardError();
  }
  std::sort(killToExitMs.begin(), killToExitMs.end());
  const std::int64_t median = killToExitMs[killToExitMs.size() / 2];
  const std::int64_t longest = killToExitMs.back();
  RecordProperty("kill_to_exit_median_ms", std::to_string(median));
  RecordProperty("kill_to_exit_max_ms", std::to_string(longest));
  std::printf("%s: from the kill to the exit, median %lld ms, max %lld ms (20 runs)\n", c.name,
              static_cast<long long>(median), static_cast<long long>(longest));
}

INSTANTIATE_TEST_SUITE_P(
    ContextPaths, LostDisplay,
    testing::Values(
        // The OpenGL ES context through GLX, which the server offers.
        LostDisplayCase{"GLX", {}, "libGLX_mesa.so", "libEGL_mesa.so"},
        // A server without GLX offers no OpenGL ES profile there, so the
        // context is made through EGL.
        LostDisplayCase{"EGL", {"-extension", "GLX"}, "libEGL_mesa.so", nullptr}),
    [](const testing::TestParamInfo<LostDisplayCase>& param) { return param.param.name; });

// --- Signals -----------------------------------------------------------------

// Gives a signal its default action and unblocks it in the test process, for
// as long as it lives, so that children inherit neither an ignored nor a
// blocked signal from whatever started the tests.
class DefaultSignalAction {
 public:
  explicit DefaultSignalAction(int signalNumber) : signal_(signalNumber) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(signal_, &action, &previous_);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_);
    sigprocmask(SIG_UNBLOCK, &set, &previousMask_);
  }
  ~DefaultSignalAction() {
    sigaction(signal_, &previous_, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  DefaultSignalAction(const DefaultSignalAction&) = delete;
  DefaultSignalAction& operator=(const DefaultSignalAction&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
  sigset_t previousMask_{};
};

class Signal : public testing::TestWithParam<int> {};

TEST_P(Signal, EndsTheProcessByItsDefaultActionWithNothingOnStandardError) {
  const int signalNumber = GetParam();
  const DefaultSignalAction defaultAction(signalNumber);
  ProgramUnderTest program = ProgramUnderTest::start(programPath());
  ASSERT_TRUE(program.window);
  std::this_thread::sleep_for(200ms);
  program.process->signal(signalNumber);
  const ExitStatus status = program.process->wait(10s);
  EXPECT_FALSE(status.timedOut);
  EXPECT_FALSE(status.exited) << "exited with " << status.code;
  EXPECT_EQ(status.code, signalNumber);
  EXPECT_EQ(program.process->standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(InterruptHangUpTerminate, Signal, testing::Values(SIGINT, SIGHUP, SIGTERM),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

// --- Stopped and continued ---------------------------------------------------

// The value of a "key: value" line of the probe game's report.
std::optional<long long> reportedNumber(const std::string& report, const std::string& key) {
  const std::regex line("(^|\n)" + key + ": (-?\\d+)");
  std::smatch m;
  if (!std::regex_search(report, m, line)) return std::nullopt;
  return std::stoll(m[2]);
}

TEST(Stall, AfterAStopTheLoopRunsOneTickAndDropsTheMissedTime) {
  ProgramUnderTest probe =
      ProgramUnderTest::start(programPath("PROBE_GAME"), {{"PROBE_MODE", "ticks"}});
  ASSERT_TRUE(probe.window);
  std::this_thread::sleep_for(1500ms);  // past the probe's first second
  probe.process->signal(SIGSTOP);
  std::this_thread::sleep_for(2s);
  probe.process->signal(SIGCONT);
  std::this_thread::sleep_for(700ms);
  const ExitStatus status = probe.closeAndWait();
  const std::string report = probe.process->standardError();
  EXPECT_TRUE(status.exited) << report;
  EXPECT_EQ(status.code, 0) << report;

  const auto most = reportedNumber(report, "most ticks in a frame after one second");
  const auto pauseMs = reportedNumber(report, "longest pause between ticks");
  const auto afterPause = reportedNumber(report, "ticks in the frame after it");
  std::smatch total;
  ASSERT_TRUE(most && pauseMs && afterPause) << report;
  ASSERT_TRUE(std::regex_search(report, total, std::regex(R"(\nticks: (\d+) in (\d+) ms)")))
      << report;
  const long long ticks = std::stoll(total[1]);
  const long long tickingMs = std::stoll(total[2]);
  std::printf(
      "after the stop: %lld ticks in the frame after a %lld ms pause; at most %lld in a "
      "frame; %lld ticks in %lld ms\n",
      *afterPause, *pauseMs, *most, ticks, tickingMs);

  EXPECT_GE(*pauseMs, 1900) << "the stop was not seen: " << report;
  EXPECT_EQ(*afterPause, 1) << report;
  // Without a stall a frame runs at most the 4 ticks of 83 ms; a catch-up
  // would run the stop's ~120.
  EXPECT_LE(*most, 4) << report;
  // The stop's time is dropped: about 60 ticks a second of the rest, give or
  // take the few of a frame's rounding, and not the ~120 of the stop.
  EXPECT_LE(ticks, 60 * (tickingMs - *pauseMs) / 1000 + 10) << report;
}

// The window shows an exact 640x480 caption frame drawn at least sinceMs
// into the run (counted from launched), and a close request then ends the
// program with status 0 and nothing on standard error.
void expectCaptionFrameSinceThenCleanClose(ProgramUnderTest& program, Clock::time_point launched,
                                           std::int64_t sinceMs) {
  const Capture capture = program.x11->capture(*program.window);
  ASSERT_EQ(capture.width, 640);
  ASSERT_EQ(capture.height, 480);
  EXPECT_TRUE(showsACaptionFrame(toImage(capture), msBetween(launched, Clock::now()), 0, sinceMs));
  const ExitStatus status = program.closeAndWait();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(program.process->standardError(), "");
}

TEST(Stall, TheProgramShowsACaptionFrameAfterAStopAndClosesCleanly) {
  const auto launched = Clock::now();
  ProgramUnderTest program = ProgramUnderTest::start(programPath());
  ASSERT_TRUE(program.window);
  const auto shown = Clock::now();
  std::this_thread::sleep_for(300ms);
  program.process->signal(SIGSTOP);
  std::this_thread::sleep_for(2s);
  const auto continued = Clock::now();
  program.process->signal(SIGCONT);
  // The first may be the frame the stop caught on its way to the server.
  ASSERT_TRUE(program.x11->waitForFrames(*program.window, 3, 30s));

  // A frame drawn after the continue: at least that long after the start.
  expectCaptionFrameSinceThenCleanClose(program, launched, msBetween(shown, continued));
}

// --- Minimised and restored --------------------------------------------------

TEST(Minimise, TheProgramRunsOnAndShowsACaptionFrameOnceRestored) {
  const auto launched = Clock::now();
  ProgramUnderTest program = ProgramUnderTest::start(programPath());
  ASSERT_TRUE(program.window);
  const auto shown = Clock::now();
  std::this_thread::sleep_for(300ms);
  program.x11->minimize(*program.window);
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(program.process->running());
  const auto restored = Clock::now();
  program.x11->restore(*program.window);
  ASSERT_TRUE(program.x11->waitForFrames(*program.window, 2, 30s));

  const WindowGeometry g = program.x11->geometry(*program.window);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480);
  // Drawn after the restore, not left over from before the minimise.
  expectCaptionFrameSinceThenCleanClose(program, launched, msBetween(shown, restored));
}

// --- Settings that are no errors ---------------------------------------------

TEST(BadSettings, AZoneThatCannotBeLoadedGivesUtc) {
  const auto directory =
      std::filesystem::temp_directory_path() / ("quorvane-zone-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  // The first 44 bytes of a real zone file: the "TZif" header and no more.
  const std::string truncated = (directory / "Truncated").string();
  {
    std::ifstream in("/usr/share/zoneinfo/Asia/Kolkata", std::ios::binary);
    ASSERT_TRUE(in) << "tzdata is not installed";
    char header[44] = {};
    in.read(header, sizeof header);
    std::ofstream(truncated, std::ios::binary).write(header, sizeof header);
  }
  const std::string cases[] = {
      "/usr/share/zoneinfo",         // a directory by path
      "Asia",                        // a directory by name
      "../zoneinfo/Asia/Kolkata",    // a name that climbs out of the zone directories
      "/dev/null",                   // no regular file
      ":/nonexistent/Asia/Kolkata",  // a path to nothing
      truncated,                     // a zone file cut short
  };
  auto server = startXvfb();
  ASSERT_TRUE(server);
  for (const std::string& tz : cases) {
    SCOPED_TRACE("TZ=" + tz);
    const std::time_t before = std::time(nullptr);
    ChildProcess program = ChildProcess::start(
        {programPath()},
        {{"DISPLAY", server->display()}, {"GAMELOOP_GRAPHICS_LIBRARY", "metal"}, {"TZ", tz}});
    const ExitStatus status = program.wait(20s);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(status.code, 1);
    const auto shown = fatalLineTimeAsUtc(program.standardError());
    ASSERT_TRUE(shown) << program.standardError();
    EXPECT_GE(*shown, before);
    EXPECT_LE(*shown, after);
  }
  std::filesystem::remove_all(directory);
}

TEST(BadSettings, AnUnusableXftDpiMeansContentScaleOne) {
  for (const char* dpi : {"abc", "0", "-96"}) {
    SCOPED_TRACE(std::string("Xft.dpi: ") + dpi);
    auto server = startXvfb();
    ASSERT_TRUE(server);
    ASSERT_TRUE(mergeResource(server->display(), std::string("Xft.dpi: ") + dpi));
    X11Connection x11(server->display());
    ChildProcess program = ChildProcess::start({programPath()}, {{"DISPLAY", server->display()}});
    const auto window = x11.waitForWindow(program.pid(), 20s);
    ASSERT_TRUE(window) << program.standardError();
    const WindowGeometry g = x11.geometry(*window);
    // Placed as at scale 1 on the 1920x1080 screen: x = 1280 / 2, y = 600 / 3.
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    EXPECT_EQ(g.x, 640);
    EXPECT_EQ(g.y, 200);
    x11.requestClose(*window);
    const ExitStatus status = program.wait(20s);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(program.standardError(), "");
  }
}

// --- Two monitors ------------------------------------------------------------

// Xorg with the dummy video driver: screen 0 carries two monitors, the primary
// DUMMY0 (1920x1080 at 1024,0) and DUMMY1 (1024x768 at 0,0); screen 1 is a
// second X screen, where the pointer is on no monitor of screen 0.
constexpr const char* twoScreensConfig = R"(Section "ServerLayout"
  Identifier "layout"
  Screen 0 "screen0"
  Screen 1 "screen1" RightOf "screen0"
EndSection
Section "Device"
  Identifier "dummy0"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Device"
  Identifier "dummy1"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen0"
  Device "dummy0"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2160
  EndSubSection
EndSection
Section "Screen"
  Identifier "screen1"
  Device "dummy1"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1024 768
  EndSubSection
EndSection
)";

struct Monitor {
  int x;
  int y;
  int width;
  int height;
};

constexpr Monitor primary{1024, 0, 1920, 1080};
constexpr Monitor second{0, 0, 1024, 768};

struct PointerCase {
  const char* where;
  int screen;
  int x;
  int y;
  Monitor monitor;  // where the window must open
};

TEST(TwoMonitors, TheWindowOpensOnThePointersMonitorElseOnThePrimary) {
  if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver takes root";
  if (!std::filesystem::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so") ||
      !runCommand({"sh", "-c", "command -v Xorg && command -v xrandr"})) {
    GTEST_SKIP() << "needs Xorg with the dummy video driver and xrandr "
                    "(xserver-xorg-core, xserver-xorg-video-dummy, x11-xserver-utils)";
  }
  const auto directory =
      std::filesystem::temp_directory_path() / ("quorvane-xorg-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory / "conf.d");  // none of the system's snippets
  std::ofstream(directory / "xorg.conf") << twoScreensConfig;
  auto server = XServer::start(
      {"Xorg", "-config", (directory / "xorg.conf").string(), "-configdir",
       (directory / "conf.d").string(), "-logfile", (directory / "Xorg.log").string(), "-noreset",
       "-nolisten", "tcp", "-novtswitch"},
      30s);
  if (!server) GTEST_SKIP() << "Xorg did not start; see " << (directory / "Xorg.log").string();
  const Environment screen0{{"DISPLAY", server->display() + ".0"}};
  // Both outputs in one call: xrandr shifts the whole layout so that its
  // top-left output stands at 0,0, which would undo DUMMY0's place if it were
  // moved while alone. The last, plain query makes the server probe its
  // outputs again: GLFW reads the state as last probed, and until then DUMMY1
  // still counts as disconnected there.
  const std::vector<std::vector<std::string>> layout{
      {"xrandr", "--addmode", "DUMMY1", "1024x768"},
      {"xrandr", "--fb", "2944x1080", "--output", "DUMMY0", "--mode", "1920x1080", "--pos",
       "1024x0", "--primary", "--output", "DUMMY1", "--mode", "1024x768", "--pos", "0x0"},
      {"xrandr"},
  };
  std::string report;
  bool laidOut = true;
  for (const auto& step : layout) laidOut = laidOut && runCommand(step, screen0, &report);
  ASSERT_TRUE(laidOut) << "xrandr could not make two monitors: " << report;

  const PointerCase cases[] = {
      {"on the second monitor", 0, 500, 400, second},
      {"on the second monitor's far corner", 0, 1023, 767, second},
      {"on the primary monitor", 0, 2000, 500, primary},
      // At coordinates that screen 0's second monitor covers, but on screen 1.
      {"on another screen, outside every monitor", 1, 500, 400, primary},
  };
  auto x11 = std::make_unique<X11Connection>(server->display());
  ASSERT_TRUE(x11->ok());
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.where);
    x11->movePointerToScreen(c.screen, c.x, c.y);
    ChildProcess program = ChildProcess::start({programPath()}, screen0);
    const auto window = x11->waitForWindow(program.pid(), 20s);
    ASSERT_TRUE(window) << program.standardError();
    const WindowGeometry g = x11->geometry(*window);
    EXPECT_EQ(g.x, c.monitor.x + (c.monitor.width - 640) / 2);
    EXPECT_EQ(g.y, c.monitor.y + (c.monitor.height - 480) / 3);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    x11->requestClose(*window);
    const ExitStatus status = program.wait(20s);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(program.standardError(), "");
  }
  x11.reset();  // before its server goes
  server->stop(SIGTERM);
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace testsupport
