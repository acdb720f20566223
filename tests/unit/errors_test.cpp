// Error texts and settings: GLFW's codes, the environment settings, and the
// screenshot file (its PNG content, its name and how it refuses to overwrite).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "glfw_errors.h"
#include "screenshot.h"
#include "settings.h"
#include "time_zone.h"

namespace {

// --- GLFW ---------------------------------------------------------------------

TEST(GlfwErrors, NamesEveryCode) {
  // Codes 65537 to 65546 each have a text of their own. The codes 0, 65536, 65547 and -1 all fall
  // back to "GLFW error (N)", which prints the number as given, minus sign included.
  const std::pair<int, const char*> cases[] = {
      {65537, "the GLFW library is not initialized"},
      {65538, "there is no current context"},
      {65539, "invalid argument for enum parameter"},
      {65540, "invalid value for parameter"},
      {65541, "out of memory"},
      {65542, "the requested API is unavailable"},
      {65543, "the requested API version is unavailable"},
      {65544, "a platform-specific error occurred"},
      {65545, "the requested format is unavailable"},
      {65546, "the specified window has no context"},
      {0, "GLFW error (0)"},
      {65536, "GLFW error (65536)"},
      {65547, "GLFW error (65547)"},
      {-1, "GLFW error (-1)"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(gameloop::glfwCodeText(code), text) << code;
  }
}

// The joined text is "glfw: ", then the description, then ": ", then the code's text. The unknown
// 70000 takes the fallback text, and an empty description still keeps both separators, giving
// "glfw: : ".
TEST(GlfwErrors, JoinsDescriptionAndCodeText) {
  EXPECT_EQ(gameloop::glfwErrorText(65544, "X11: Failed to open display :99"),
            "glfw: X11: Failed to open display :99: a platform-specific error occurred");
  EXPECT_EQ(gameloop::glfwErrorText(70000, "odd"), "glfw: odd: GLFW error (70000)");
  EXPECT_EQ(gameloop::glfwErrorText(65541, ""), "glfw: : out of memory");
}

// --- Settings -----------------------------------------------------------------

// An environment of its own for each case, so the test's process stays untouched.
class FakeEnvironment {
 public:
  // The map is moved in, so each case owns its variables and the real process environment is never
  // read or changed.
  explicit FakeEnvironment(std::map<std::string, std::string> variables)
      : variables_(std::move(variables)) {}

  // The lambda captures this, so it must not outlive the FakeEnvironment. The c_str() pointers it
  // returns stay valid because nothing changes the map after construction. A missing name gives
  // nullptr, as getenv does for an unset variable; a name that is present with an empty value
  // gives an empty string instead.
  gameloop::EnvironmentLookup lookup() const {
    return [this](const char* name) -> const char* {
      const auto found = variables_.find(name);
      return found == variables_.end() ? nullptr : found->second.c_str();
    };
  }

 private:
  std::map<std::string, std::string> variables_;
};

struct SettingsOutcome {
  gameloop::Error error;
  gameloop::Settings settings;
};

// The environment lives until readSettings has returned, so the captured pointer never dangles
// while it is used. The outcome keeps both the error and whatever settings were filled in.
SettingsOutcome readFrom(std::map<std::string, std::string> variables) {
  const FakeEnvironment environment(std::move(variables));
  SettingsOutcome outcome;
  outcome.error = gameloop::readSettings(environment.lookup(), outcome.settings);
  return outcome;
}

// An empty map leaves every variable unset, so every field must come out at its default.
TEST(Settings, NothingSetGivesTheDefaults) {
  const SettingsOutcome outcome = readFrom({});
  ASSERT_FALSE(outcome.error) << outcome.error.text();
  EXPECT_EQ(outcome.settings.graphicsLibrary, gameloop::GraphicsLibrary::automatic);
  EXPECT_FALSE(outcome.settings.desktopOpenGLOnly);
  EXPECT_EQ(outcome.settings.screenshotKey, gameloop::Settings::noKey);
  EXPECT_EQ(outcome.settings.notice, "");
}

TEST(Settings, AcceptsOnlyAutomaticOrOpenGL) {
  struct Case {
    const char* value;
    const char* expectedError;  // nullptr: accepted
    gameloop::GraphicsLibrary expectedLibrary = gameloop::GraphicsLibrary::automatic;
  };
  // Matching is exact and case-sensitive: only "", "auto" and "opengl" are accepted, and "" means
  // automatic. Three known libraries get a message of their own. Anything else, including "OpenGL"
  // and " opengl", gets the generic message with the value copied verbatim, which is why the
  // leading space shows as two spaces after the colon.
  const Case cases[] = {
      {"", nullptr},
      {"auto", nullptr},
      {"opengl", nullptr, gameloop::GraphicsLibrary::openGL},
      {"directx", "ui: DirectX is not supported in this environment"},
      {"metal", "ui: Metal is not supported in this environment"},
      {"playstation5", "ui: PlayStation 5 is not supported in this environment"},
      {"OpenGL",
       "ui: an unsupported graphics library is specified by the environment variable: OpenGL"},
      {"Auto",
       "ui: an unsupported graphics library is specified by the environment variable: Auto"},
      {"vulkan",
       "ui: an unsupported graphics library is specified by the environment variable: vulkan"},
      {" opengl",
       "ui: an unsupported graphics library is specified by the environment variable:  opengl"},
      {"DirectX",
       "ui: an unsupported graphics library is specified by the environment variable: DirectX"},
  };
  for (const Case& c : cases) {
    const SettingsOutcome outcome = readFrom({{"GAMELOOP_GRAPHICS_LIBRARY", c.value}});
    if (c.expectedError == nullptr) {
      EXPECT_FALSE(outcome.error) << c.value << ": " << outcome.error.text();
      EXPECT_EQ(outcome.settings.graphicsLibrary, c.expectedLibrary) << c.value;
    } else {
      // For refused values only the error is checked, not the settings.
      EXPECT_TRUE(outcome.error) << c.value;
      EXPECT_EQ(outcome.error.text(), c.expectedError);
    }
  }
}

TEST(Settings, SteamEnvMeansDesktopOpenGLOnlyWhenExactlyOne) {
  // Only the exact string "1" switches desktopOpenGLOnly on. "01", "1 " and "true" show that the
  // value is neither parsed as a number nor trimmed, and none of these values is an error.
  const std::pair<const char*, bool> cases[] = {
      {"1", true}, {"", false}, {"0", false}, {"01", false}, {"1 ", false}, {"true", false},
  };
  for (const auto& [value, expected] : cases) {
    const SettingsOutcome outcome = readFrom({{"SteamEnv", value}});
    ASSERT_FALSE(outcome.error) << value;
    EXPECT_EQ(outcome.settings.desktopOpenGLOnly, expected) << '"' << value << '"';
  }
}

TEST(Settings, ScreenshotKeyNamesMapToGlfwKeys) {
  // Codes as in GLFW's glfw3.h.
  const std::pair<const char*, int> cases[] = {
      {"a", 65},      {"Z", 90},       {"m", 77},          {"0", 48},         {"9", 57},
      {"f1", 290},    {"F12", 301},    {"f25", 314},       {"space", 32},     {"Enter", 257},
      {"TAB", 258},   {"escape", 256}, {"backspace", 259}, {"insert", 260},   {"delete", 261},
      {"home", 268},  {"End", 269},    {"PageUp", 266},    {"pagedown", 267}, {"print", 283},
      {"PAUSE", 284},
  };
  // Names match in any letter case ("Z", "F12", "TAB", "PAUSE"). Letters map to their upper-case
  // ASCII codes, so "a" gives 65, the same as "A".
  for (const auto& [name, code] : cases) {
    const SettingsOutcome outcome = readFrom({{"GAMELOOP_SCREENSHOT_KEY", name}});
    ASSERT_FALSE(outcome.error) << name << ": " << outcome.error.text();
    EXPECT_EQ(outcome.settings.screenshotKey, code) << name;
  }
}

TEST(Settings, UnknownScreenshotKeyFailsTheRun) {
  // f0 and f26 lie outside f1 to f25, f01 shows that a leading zero is refused, and "é" is a
  // multi-byte name. Each must fail with the name appended verbatim to the message.
  for (const char* name : {"f0", "f26", "f01", "ctrl", "aa", "page up", "-", "é"}) {
    const SettingsOutcome outcome = readFrom({{"GAMELOOP_SCREENSHOT_KEY", name}});
    EXPECT_TRUE(outcome.error) << name;
    EXPECT_EQ(outcome.error.text(),
              std::string("ui: unknown key name in GAMELOOP_SCREENSHOT_KEY: ") + name);
  }
  // Set but empty: no key, as when unset.
  const SettingsOutcome empty = readFrom({{"GAMELOOP_SCREENSHOT_KEY", ""}});
  EXPECT_FALSE(empty.error);
  EXPECT_EQ(empty.settings.screenshotKey, gameloop::Settings::noKey);
}

TEST(Settings, InternalImagesKeyOnlyBringsANotice) {
  // This key is never bound: setting it brings only a notice, with no error and still no
  // screenshot key. An empty value brings no notice at all.
  const SettingsOutcome set = readFrom({{"GAMELOOP_INTERNAL_IMAGES_KEY", "i"}});
  ASSERT_FALSE(set.error);
  EXPECT_EQ(set.settings.notice,
            "gameloop: GAMELOOP_INTERNAL_IMAGES_KEY is set, but dumping internal images is not "
            "available in this build");
  EXPECT_EQ(set.settings.screenshotKey, gameloop::Settings::noKey);
  EXPECT_EQ(readFrom({{"GAMELOOP_INTERNAL_IMAGES_KEY", ""}}).settings.notice, "");
}

// --- Screenshot file -------------------------------------------------------------

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads an 8-bit RGBA PNG back; nothing when the file is not one.
std::optional<DecodedPng> readPng(const std::string& path) {
  // The simplified libpng API needs version set before the first call. After the header is read,
  // format reports the file's own layout. Anything other than 8-bit RGBA is refused rather than
  // converted, so the test sees exactly what was written.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  if (image.format != PNG_FORMAT_RGBA) {
    png_image_free(&image);
    return std::nullopt;
  }
  DecodedPng decoded;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE is width × height × 4 here, for example 3 × 2 × 4 = 24 bytes. A row stride of 0
  // tells libpng to use packed rows.
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    return std::nullopt;
  }
  return decoded;
}

// Reads the whole file as bytes. A missing file gives an empty string, so a comparison with "keep"
// fails instead of throwing.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Formats as screenshot_20261215165013.png: year down to second, with no separators.
const gameloop::LocalDateTime screenshotTime{2026, 12, 15, 16, 50, 13};

// Runs each test in a fresh working directory of its own.
class ScreenshotFile : public ::testing::Test {
 protected:
  // mkdtemp rewrites the XXXXXX in place, so it gets the string's writable buffer. Changing into
  // the new directory makes the screenshot, which the tests then open by its bare name, land here.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = std::filesystem::temp_directory_path() / "errors_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
  }
  // The working directory is restored before removal. Owner permissions are given back because one
  // test strips write permission from the directory.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(directory_);
  }

  static gameloop::Error save(const std::vector<std::uint8_t>& pixels, int width, int height,
                              const gameloop::LocalDateTime& when, std::string& name) {
    return gameloop::saveScreenshotAt(pixels, width, height, when, name);
  }

  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

TEST_F(ScreenshotFile, HoldsThePixelsWithStraightAlpha) {
  // Premultiplied input; opaque pixels must come back exactly.
  const std::vector<std::uint8_t> premultiplied = {
      255, 0,  0, 255, 26, 28, 44, 255, 0,  0,  0,  0,   // row 0
      64,  32, 0, 128, 0,  0,  0,  180, 10, 20, 30, 40,  // row 1
  };
  // Each colour is divided by alpha and rounded. For example, 64·255/128 = 127.5 gives 128 and
  // 32·255/128 = 63.75 gives 64. Likewise 10, 20, 30 at alpha 40 give 63.75, 127.5 and 191.25,
  // which round to 64, 128 and 191. Transparent and black pixels stay as they are.
  const std::vector<std::uint8_t> straight = {
      255, 0,  0, 255, 26, 28, 44, 255, 0,  0,   0,   0,   // row 0
      128, 64, 0, 128, 0,  0,  0,  180, 64, 128, 191, 40,  // row 1
  };
  std::string name;
  const gameloop::Error error = save(premultiplied, 3, 2, screenshotTime, name);
  ASSERT_FALSE(error) << error.text();
  EXPECT_EQ(name, "screenshot_20261215165013.png");
  EXPECT_EQ(gameloop::screenshotNotice(name), "Saved screenshot: screenshot_20261215165013.png");

  const std::optional<DecodedPng> decoded = readPng(name);
  ASSERT_TRUE(decoded) << "not an 8-bit RGBA PNG";
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_EQ(decoded->rgba, straight);
}

TEST_F(ScreenshotFile, SavesInTheSameSecondUnderNewNames) {
  // In one second the first save takes the plain name and later saves add _2 and _3. The three
  // pictures differ, so the second loop proves that no later save overwrote an earlier file.
  const std::vector<std::vector<std::uint8_t>> images = {
      {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}};
  const char* expectedNames[] = {"screenshot_20261215165013.png", "screenshot_20261215165013_2.png",
                                 "screenshot_20261215165013_3.png"};
  for (std::size_t i = 0; i < images.size(); ++i) {
    std::string name;
    ASSERT_FALSE(save(images[i], 1, 1, screenshotTime, name));
    EXPECT_EQ(name, expectedNames[i]);
  }
  // Each file still holds its own picture.
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::optional<DecodedPng> decoded = readPng(expectedNames[i]);
    ASSERT_TRUE(decoded) << expectedNames[i];
    EXPECT_EQ(decoded->rgba, images[i]) << expectedNames[i];
  }
}

TEST_F(ScreenshotFile, NeverWritesThroughWhatAlreadyHasTheName) {
  struct Case {
    const char* name;
    void (*occupy)(const std::string& fileName);
    // What must still hold afterwards.
    bool (*untouched)(const std::string& fileName);
  };
  // The link to a file checks that its target keeps its contents. The link to nothing checks that
  // the save did not follow the link and create the missing target.
  const Case cases[] = {
      {"a regular file", [](const std::string& file) { std::ofstream(file) << "keep"; },
       [](const std::string& file) { return readText(file) == "keep"; }},
      {"a link to a file",
       [](const std::string& file) {
         std::ofstream("victim-" + file) << "keep";
         std::filesystem::create_symlink("victim-" + file, file);
       },
       [](const std::string& file) {
         return std::filesystem::is_symlink(file) && readText("victim-" + file) == "keep";
       }},
      {"a link to nothing",
       [](const std::string& file) { std::filesystem::create_symlink("absent-" + file, file); },
       [](const std::string& file) {
         return std::filesystem::is_symlink(file) && !std::filesystem::exists("absent-" + file);
       }},
  };
  // Each case uses a minute of its own, so its names never meet the files an earlier case left in
  // the shared directory. Index 1 gives the plain name, which is occupied first; index 2 gives the
  // suffixed name the save must fall back to.
  int minute = 0;
  for (const Case& c : cases) {
    gameloop::LocalDateTime when = screenshotTime;
    when.minute = minute++;
    const std::string taken = gameloop::screenshotFileName(when, 1);
    c.occupy(taken);
    std::string name;
    const gameloop::Error error = save({1, 2, 3, 255}, 1, 1, when, name);
    ASSERT_FALSE(error) << c.name << ": " << error.text();
    EXPECT_EQ(name, gameloop::screenshotFileName(when, 2)) << c.name;
    EXPECT_TRUE(c.untouched(taken)) << c.name;
    EXPECT_TRUE(readPng(name)) << c.name;
  }
}

TEST_F(ScreenshotFile, UsesTheLocalDateAndTimeOfTheWallClock) {
  ::setenv("TZ", "UTC", 1);  // read when the zone is first needed, which is here
  std::string name;
  // This nanosecond count is one short of the next second. The name still reads second 13, so the
  // fraction is dropped, not rounded.
  ASSERT_FALSE(gameloop::saveScreenshot(std::vector<std::uint8_t>{0, 0, 0, 255}, 1, 1,
                                        1797353413'999'999'999, name));
  EXPECT_EQ(name, "screenshot_20261215165013.png");
}

TEST_F(ScreenshotFile, UnwritableDirectoryGivesTheSystemText) {
  // Owner and others keep read and execute, but no one has write permission, so creating a file
  // inside must fail.
  std::filesystem::permissions(
      directory_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                      std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  // This runs in a death-test child, so dropping root does not affect the runner. The group is
  // changed before the user because, after setuid, a non-root process can no longer change its
  // group. Exit code 2 marks a failed drop, which fails the expected code 0.
  EXPECT_EXIT(
      {
        // Root may write anywhere: become nobody first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        std::string name;
        const gameloop::Error error = save({1, 2, 3, 255}, 1, 1, screenshotTime, name);
        std::fputs(error.text().c_str(), stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      ::testing::Matcher<const std::string&>(
          ::testing::Eq(std::string("open screenshot_20261215165013.png: Permission denied"))));
}

TEST_F(ScreenshotFile, FailedWriteGivesTheSystemTextAndRemovesTheFile) {
  // Noise, so the PNG cannot shrink below the file size limit.
  std::vector<std::uint8_t> noise(64 * 64 * 4);
  // A fixed seed gives the same bytes on every run. Every fourth byte is alpha 255, so the pixels
  // are opaque; the colour bytes take the top byte of the state.
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < noise.size(); ++i) {
    state = state * 1103515245U + 12345U;
    noise[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(state >> 24);
  }
  // 1000 bytes is far below the 64 × 64 × 4 = 16384 bytes of noise, so writing the PNG must cross
  // the limit.
  const rlimit limit{1000, 1000};
  // The limit and the ignored signal exist only in the child. " (file left behind)" is appended
  // when the partly written file still exists, so an exact match also proves that the save removed
  // it.
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);  // turn the size limit into EFBIG from write(2)
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
        std::string name;
        const gameloop::Error error = save(noise, 64, 64, screenshotTime, name);
        const bool leftBehind = std::filesystem::exists("screenshot_20261215165013.png");
        std::fputs((error.text() + (leftBehind ? " (file left behind)" : "")).c_str(), stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      ::testing::Matcher<const std::string&>(
          ::testing::Eq(std::string("write screenshot_20261215165013.png: File too large"))));
}

}  // namespace
