// How the real program fails: each way ends with its one fatal line and status
// 1 (or the window system's own report when it cannot even start), and never
// hangs, crashes or leaves a window open.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <thread>

#include "support/program.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// "YYYY/MM/DD HH:MM:SS " then the text; nothing before, exactly one line feed at the end.
const std::regex fatalLine(R"(^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}) ([^\n]*)\n$)");

// Broken-down time exactly as printed: no zone is applied, and the other tm fields stay zero.
struct FatalLine {
  std::tm time{};
  std::string text;
};

std::optional<FatalLine> parseFatalLine(const std::string& output) {
  std::smatch m;
  // regex_match needs the whole output to match, so any extra line, such as a printed GLFW report,
  // gives nullopt.
  if (!std::regex_match(output, m, fatalLine)) return std::nullopt;
  FatalLine line;
  // struct tm counts years from 1900 and months from 0.
  line.time.tm_year = std::stoi(m[1]) - 1900;
  line.time.tm_mon = std::stoi(m[2]) - 1;
  line.time.tm_mday = std::stoi(m[3]);
  line.time.tm_hour = std::stoi(m[4]);
  line.time.tm_min = std::stoi(m[5]);
  line.time.tm_sec = std::stoi(m[6]);
  line.text = m[7];
  return line;
}

// Starts the program on a private display, watching for windows.
struct FinishedRun {
  ProgramUnderTest program;
  ExitStatus status;
  std::string standardError;
  int windowsShown = 0;
};

// The test's connection watches before the child starts, so a window shown at once is still
// counted.
FinishedRun runToEnd(Environment environment) {
  FinishedRun run;
  run.program.server = startXvfb();
  run.program.x11 = std::make_unique<X11Connection>(run.program.server->display());
  run.program.x11->watchWindows();
  environment["DISPLAY"] = run.program.server->display();
  run.program.process.emplace(ChildProcess::start({programPath()}, environment));
  // The 20 s wait bounds a hang instead of letting it block the test.
  run.status = run.program.process->wait(20s);
  run.standardError = run.program.process->standardError();
  run.windowsShown = run.program.x11->windowsShown();
  return run;
}

// Named libraries get their own text; any other value, including the differently cased OpenGL,
// gets the generic text that names it.
TEST(Failure, UnsupportedGraphicsLibraryGivesOneLineAndNoWindow) {
  struct Case {
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {"directx", "ui: DirectX is not supported in this environment"},
      {"metal", "ui: Metal is not supported in this environment"},
      {"playstation5", "ui: PlayStation 5 is not supported in this environment"},
      {"vulkan",
       "ui: an unsupported graphics library is specified by the environment variable: vulkan"},
      {"OpenGL",
       "ui: an unsupported graphics library is specified by the environment variable: OpenGL"},
  };
  for (const Case& c : cases) {
    const FinishedRun run = runToEnd({{"GAMELOOP_GRAPHICS_LIBRARY", c.value}});
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(run.status.exited);
    EXPECT_EQ(run.status.code, 1);
    const auto line = parseFatalLine(run.standardError);
    // ASSERT returns from the whole test, skipping the remaining cases.
    ASSERT_TRUE(line) << run.standardError;
    EXPECT_EQ(line->text, c.text);
    // No window means the value is rejected before one is created.
    EXPECT_EQ(run.windowsShown, 0);
  }
}

TEST(Failure, AcceptedGraphicsLibrariesOpenTheWindow) {
  for (const char* value : {"", "auto", "opengl"}) {
    ProgramUnderTest program =
        ProgramUnderTest::start(programPath(), {{"GAMELOOP_GRAPHICS_LIBRARY", value}});
    ASSERT_TRUE(program.window) << value;
    EXPECT_EQ(program.closeAndWait().code, 0) << value;
    // Empty output means even the non-fatal platform lines that onGlfwError would print must not
    // appear.
    EXPECT_EQ(program.process->standardError(), "") << value;
  }
}

TEST(Failure, TheLineIsInTheLocalTimeZone) {
  struct Case {
    const char* tz;
    long offsetSeconds;  // of the zone from UTC
  };
  // An unloadable zone and a file that is no zone file both mean UTC.
  const Case cases[] = {{"UTC", 0},
                        {"", 0},
                        {"Nowhere/Land", 0},
                        {"/etc/hostname", 0},
                        {"Asia/Kolkata", 5 * 3600 + 1800},
                        {":Asia/Kolkata", 5 * 3600 + 1800}};
  // Example: a line printed as 12:00:00 under Asia/Kolkata is read by timegm as 12:00:00 UTC, and
  // moving it 19800 s earlier gives 06:30:00, the true instant. That instant must lie between the
  // whole seconds read before and after the run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    const std::time_t before = std::time(nullptr);
    const FinishedRun run = runToEnd({{"GAMELOOP_GRAPHICS_LIBRARY", "metal"}, {"TZ", c.tz}});
    const std::time_t after = std::time(nullptr);
    auto line = parseFatalLine(run.standardError);
    ASSERT_TRUE(line) << run.standardError;
    const std::time_t shown = timegm(&line->time) - c.offsetSeconds;
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, after);
  }
}

// No private server here: std::nullopt removes DISPLAY, and :4095 names a display nothing serves.
// Only a non-zero status and the window system's text somewhere in the output are required.
TEST(Failure, NoDisplayStopsBeforeAnyWindowWithTheWindowSystemsText) {
  struct Case {
    std::optional<std::string> display;
    const char* text;
  };
  const Case cases[] = {{std::nullopt, "X11: The DISPLAY environment variable is missing"},
                        {":4095", "X11: Failed to open display :4095"}};
  for (const Case& c : cases) {
    ChildProcess process = ChildProcess::start({programPath()}, {{"DISPLAY", c.display}});
    const ExitStatus status = process.wait(20s);
    const std::string output = process.standardError();
    EXPECT_TRUE(status.exited);
    EXPECT_NE(status.code, 0);
    EXPECT_NE(output.find(c.text), std::string::npos) << output;
  }
}

TEST(Failure, ALostDisplayEndsWithOneLineNeverAHang) {
  // Repeated because where the program is when the server dies differs from run to run.
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE(attempt);
    ProgramUnderTest program = ProgramUnderTest::start(programPath());
    ASSERT_TRUE(program.window);
    // Lets the program run its frames before the server goes.
    std::this_thread::sleep_for(300ms);
    program.x11.reset();  // the test's own connection would die with the server
    program.server->kill();
    const ExitStatus status = program.process->wait(10s);
    // A hang would show as a timeout after 10 s, not as an exit.
    EXPECT_FALSE(status.timedOut);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 1);
    const auto line = parseFatalLine(program.process->standardError());
    ASSERT_TRUE(line) << program.process->standardError();
    // The exact text onXIOError passes to fatal.
    EXPECT_EQ(line->text, "X11: the connection to the display was lost");
  }
}

TEST(Failure, AWindowDestroyedByAnotherClientEndsWithOneLine) {
  ProgramUnderTest program = ProgramUnderTest::start(programPath());
  ASSERT_TRUE(program.window);
  std::this_thread::sleep_for(200ms);
  program.x11->destroy(*program.window);
  const ExitStatus status = program.process->wait(10s);
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 1);
  const auto line = parseFatalLine(program.process->standardError());
  ASSERT_TRUE(line) << program.process->standardError();
  // Only the prefix is fixed, since the rest is the server's error description and request numbers
  // as onXError formats them; rfind at 0 is a starts-with test.
  EXPECT_EQ(line->text.rfind("X11: ", 0), 0u) << line->text;
}

TEST(Failure, StandardErrorClosedOrWithoutReader) {
  auto server = startXvfb();
  const Environment environment{{"DISPLAY", server->display()},
                                {"GAMELOOP_GRAPHICS_LIBRARY", "metal"}};
  // With standard error closed the line cannot be written, yet the status is still 1.
  ChildProcess closed = ChildProcess::start({programPath()}, environment, StandardError::closed);
  const ExitStatus closedStatus = closed.wait(20s);
  EXPECT_TRUE(closedStatus.exited);
  EXPECT_EQ(closedStatus.code, 1);

  ChildProcess broken =
      ChildProcess::start({programPath()}, environment, StandardError::pipeWithoutReader);
  const ExitStatus brokenStatus = broken.wait(20s);
  // A pipe with no reader makes the write raise SIGPIPE with its default action, so the child dies
  // by the signal and code carries its number.
  EXPECT_FALSE(brokenStatus.exited);
  EXPECT_EQ(brokenStatus.code, SIGPIPE);
}

}  // namespace
}  // namespace testsupport
