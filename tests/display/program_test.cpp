// The real program and the platform's frame loop under a private Xvfb: the
// window's title, size and place, the clean end after a close request, and the
// order and threads of the game's callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/program.h"

namespace testsupport {
namespace {

struct ScaleCase {
  int dpi;
  int width;
  int height;
  int x;
  int y;
};

class ProgramWindow : public testing::TestWithParam<ScaleCase> {};

TEST_P(ProgramWindow, OpensTitledSizedAndPlacedThenClosesCleanly) {
  const ScaleCase c = GetParam();
  ProgramUnderTest program = ProgramUnderTest::start(programPath(), {}, c.dpi);
  ASSERT_TRUE(program.window);

  EXPECT_EQ(program.x11->title(*program.window), "Quorvane Games");
  EXPECT_EQ(program.x11->iconName(*program.window), "Quorvane Games");
  const WindowGeometry g = program.x11->geometry(*program.window);
  EXPECT_EQ(g.width, c.width);
  EXPECT_EQ(g.height, c.height);
  EXPECT_EQ(g.x, c.x);  // no window manager: it lands where it was put
  EXPECT_EQ(g.y, c.y);

  const ExitStatus status = program.closeAndWait();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(program.process->standardError(), "");
}

// On the 1920x1080 screen: W, H = 1920/s, 1080/s; x = (W-640)/2 * s, y = (H-480)/3 * s.
INSTANTIATE_TEST_SUITE_P(ContentScales, ProgramWindow,
                         testing::Values(ScaleCase{96, 640, 480, 640, 200},
                                         ScaleCase{144, 960, 720, 480, 120},
                                         ScaleCase{192, 1280, 960, 320, 40}));

TEST(Program, IgnoresItsCommandLine) {
  ProgramUnderTest program =
      ProgramUnderTest::start(programPath(), {}, 0, true, {"--help", "-x", "whatever"});
  ASSERT_TRUE(program.window);
  EXPECT_EQ(program.x11->title(*program.window), "Quorvane Games");
  const ExitStatus status = program.closeAndWait();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(program.process->standardError(), "");
}

TEST(Program, KeepsRunningUntilClosed) {
  ProgramUnderTest program = ProgramUnderTest::start(programPath());
  ASSERT_TRUE(program.window);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(program.process->running());
  EXPECT_EQ(program.closeAndWait().code, 0);
}

TEST(FrameLoop, CallbacksRunOffTheInitialThreadAndTheFirstFrameUpdatesOnce) {
  ProgramUnderTest program = ProgramUnderTest::start(programPath("PROBE_GAME"), {}, 0, false);
  ASSERT_TRUE(program.process);
  const ExitStatus status = program.process->wait(std::chrono::seconds(20));
  const std::string report = program.process->standardError();
  EXPECT_TRUE(status.exited) << report;
  EXPECT_EQ(status.code, 0) << report;  // a wrapped termination ends the run with no error
  EXPECT_NE(report.find("result: none\n"), std::string::npos) << report;
  EXPECT_NE(report.find("on initial thread: no\n"), std::string::npos) << report;
  // The first frame: Layout, exactly one Update, Draw. The second runs its due ticks.
  EXPECT_NE(report.find("first frames: LUD | L"), std::string::npos) << report;
}

}  // namespace
}  // namespace testsupport
