// What the running program shows, captured from its window on a private Xvfb
// and compared whole with the reference rasteriser: an exact caption frame at
// content scales 1, 1.5 and 2 and at inside sizes a window manager may impose,
// and the screenshot key's PNG.
//
// The capture's moment is not known to the millisecond, so the test looks for
// the elapsed time whose frame the capture is (support/caption_frames.h).
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <thread>

#include "support/caption_frames.h"
#include "support/program.h"
#include "support/reference_raster.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

struct PictureCase {
  int dpi;
  int imposedWidth;  // 0: the size the program chose
  int imposedHeight;
  int width;
  int height;
  int tolerance;  // 0 where sampling is nearest; filtered pictures within 2 levels
};

class Picture : public testing::TestWithParam<PictureCase> {};

TEST_P(Picture, IsACaptionFrame) {
  const PictureCase c = GetParam();
  const auto launched = std::chrono::steady_clock::now();
  ProgramUnderTest program = ProgramUnderTest::start(programPath(), {}, c.dpi);
  ASSERT_TRUE(program.window);
  ASSERT_TRUE(program.x11->waitForFrames(*program.window, 1, 30s));
  if (c.imposedWidth != 0) program.x11->resize(*program.window, c.imposedWidth, c.imposedHeight);
  // A frame in flight at the resize may still have the old size.
  ASSERT_TRUE(program.x11->waitForFrames(*program.window, 3, 30s));

  const Capture capture = program.x11->capture(*program.window);
  const auto maxMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - launched)
                         .count();
  ASSERT_EQ(capture.width, c.width);
  ASSERT_EQ(capture.height, c.height);
  EXPECT_TRUE(showsACaptionFrame(toImage(capture), maxMs, c.tolerance));
  EXPECT_EQ(program.closeAndWait().code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    ScalesAndSizes, Picture,
    testing::Values(PictureCase{96, 0, 0, 640, 480, 0},      // as drawn
                    PictureCase{144, 0, 0, 960, 720, 2},     // 1.5, smoothed
                    PictureCase{192, 0, 0, 1280, 960, 0},    // 2, nearest
                    PictureCase{96, 960, 600, 960, 600, 2},  // 1.25 with 80-pixel bars
                    PictureCase{96, 640, 600, 640, 600, 0},  // 1 with 60-pixel bars
                    PictureCase{96, 320, 240, 320, 240, 2}   // halved, linear
                    ));

TEST(Picture, BarsAreBlack) {
  ProgramUnderTest program = ProgramUnderTest::start(programPath());
  ASSERT_TRUE(program.window);
  ASSERT_TRUE(program.x11->waitForFrames(*program.window, 1, 30s));
  program.x11->resize(*program.window, 960, 600);
  ASSERT_TRUE(program.x11->waitForFrames(*program.window, 3, 30s));
  const RgbaImage window = toImage(program.x11->capture(*program.window));
  int nonBlack = 0;
  for (int y = 0; y < 600; ++y) {
    for (const int x : {0, 40, 79, 880, 920, 959}) {
      if (window.pixel(x, y) != gameloop::Color{0, 0, 0, 255}) ++nonBlack;
    }
  }
  EXPECT_EQ(nonBlack, 0);
  EXPECT_EQ(program.closeAndWait().code, 0);
}

std::optional<RgbaImage> readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
  return RgbaImage(static_cast<int>(image.width), static_cast<int>(image.height), std::move(bytes));
}

TEST(Screenshot, TheKeySavesTheLogicalScreenAsDrawn) {
  const auto directory =
      std::filesystem::temp_directory_path() / ("quorvane-shot-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string programFile = std::filesystem::absolute(programPath()).string();
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);  // the program saves into its working directory

  const auto launched = std::chrono::steady_clock::now();
  // At content scale 1.5 the window is smoothed, but the file holds the logical screen.
  ProgramUnderTest program =
      ProgramUnderTest::start(programFile, {{"GAMELOOP_SCREENSHOT_KEY", "f12"}}, 144);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(program.window);

  Display* display = program.x11->display();
  XEvent press{};
  press.xkey.type = KeyPress;
  press.xkey.display = display;
  press.xkey.window = *program.window;
  press.xkey.root = DefaultRootWindow(display);
  press.xkey.same_screen = True;
  press.xkey.keycode = XKeysymToKeycode(display, XK_F12);
  XSendEvent(display, *program.window, True, KeyPressMask, &press);
  XFlush(display);

  std::vector<std::filesystem::path> files;
  for (int wait = 0; wait < 100 && files.empty(); ++wait) {
    std::this_thread::sleep_for(50ms);
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      files.push_back(entry.path());
  }
  const auto maxMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - launched)
                         .count();
  ASSERT_EQ(files.size(), 1u);
  std::this_thread::sleep_for(200ms);  // the file is complete before the notice is written
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(screenshot_\d{14}\.png)"))) << name;
  const auto png = readPng(files[0]);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 640);
  EXPECT_EQ(png->height(), 480);
  EXPECT_TRUE(showsACaptionFrame(*png, maxMs, 0));

  EXPECT_EQ(program.closeAndWait().code, 0);
  EXPECT_EQ(program.process->standardError(), "Saved screenshot: " + name + "\n");
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace testsupport
