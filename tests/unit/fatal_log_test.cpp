// The fatal log line: its text, the real fatal() in a child process, the choice
// of the local zone from TZ, zone files and the conversion to local time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fatal_line.h"
#include "gameloop/fatal_log.h"
#include "time_zone.h"

namespace {

using gameloop::LocalDateTime;
using gameloop::TimeZone;
using gameloop::ZoneOffset;

std::string show(const LocalDateTime& t) {
  return gameloop::formatFatalLine(t, "");  // "YYYY/MM/DD hh:mm:ss \n" reads well in failures
}

// Owns a fresh directory under the system temporary directory and deletes it, with everything
// inside, on destruction. Copying is deleted, so only one owner ever removes it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fatal_log_test.XXXXXX");
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryDirectory() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Missing parent directories are created first, so a nested path such as first/Region/City needs a
// single call.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// --- Zone files made for the tests ---------------------------------------

struct ZoneFileContents {
  char version = '2';  // 0 for a version 1 file
  // transitionTypes[i] is the index into types that starts at transitions[i]. Both go only into
  // the last block that is written.
  std::vector<std::int64_t> transitions;
  std::vector<std::uint8_t> transitionTypes;
  std::vector<ZoneOffset> types;
  std::string footer;  // the TZ rule between the footer's line feeds
  // For version 2 and later: the types of the 32-bit block, which readers of
  // the 64-bit block must ignore. Empty: the same as types, no transitions.
  std::vector<ZoneOffset> oldBlockTypes;
};

// Gives version '2' contents; oldBlockTypes stays empty, so the 32-bit block repeats types.
ZoneFileContents zoneContents(std::vector<std::int64_t> transitions,
                              std::vector<std::uint8_t> transitionTypes,
                              std::vector<ZoneOffset> types, std::string footer = "") {
  ZoneFileContents zone;
  zone.transitions = std::move(transitions);
  zone.transitionTypes = std::move(transitionTypes);
  zone.types = std::move(types);
  zone.footer = std::move(footer);
  return zone;
}

// Writes the lowest bytes of value, most significant first. With bytes 4 the shifts are 24, 16, 8
// and 0, so 0x01020304 comes out as 01 02 03 04. A negative offset cast to unsigned comes out in
// two's complement.
void appendBigEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFFU);
  }
}

// Writes one TZif header and its data: the magic, the version byte, 15 reserved zero bytes, then
// six 4-byte counts. Only the transition count, the type count and 4 abbreviation bytes are
// nonzero. Times take timeSize bytes each. Each type is a 4-byte offset, a daylight byte and
// abbreviation index 0, which points at the shared "ZZZ".
void appendBlock(std::string& out, char version, int timeSize,
                 const std::vector<std::int64_t>& transitions,
                 const std::vector<std::uint8_t>& transitionTypes,
                 const std::vector<ZoneOffset>& types) {
  out += "TZif";
  out += version;
  out.append(15, '\0');
  for (const std::size_t count : {std::size_t{0}, std::size_t{0}, std::size_t{0},
                                  transitions.size(), types.size(), std::size_t{4}}) {
    appendBigEndian(out, count, 4);
  }
  for (const std::int64_t time : transitions) {
    appendBigEndian(out, static_cast<std::uint64_t>(time), timeSize);
  }
  for (const std::uint8_t type : transitionTypes) out += static_cast<char>(type);
  for (const ZoneOffset& type : types) {
    appendBigEndian(out, static_cast<std::uint32_t>(type.utcOffsetSeconds), 4);
    out += static_cast<char>(type.isDaylightTime ? 1 : 0);
    out += '\0';
  }
  out.append("ZZZ\0", 4);
}

// Version 0 writes one 32-bit block, the layout of a version 1 file, with no footer. Later
// versions write a 32-bit block with no transitions and oldTypes, then the real 64-bit block, then
// the footer between line feeds. A reader that took types from the first block would therefore
// report the old types' offsets.
std::string makeZoneFile(const ZoneFileContents& zone) {
  std::string out;
  if (zone.version == 0) {
    appendBlock(out, 0, 4, zone.transitions, zone.transitionTypes, zone.types);
    return out;
  }
  const std::vector<ZoneOffset>& oldTypes =
      zone.oldBlockTypes.empty() ? zone.types : zone.oldBlockTypes;
  appendBlock(out, zone.version, 4, {}, {}, oldTypes);
  appendBlock(out, zone.version, 8, zone.transitions, zone.transitionTypes, zone.types);
  out += '\n' + zone.footer + '\n';
  return out;
}

// A zone file of one fixed offset.
std::string fixedZoneFile(std::int32_t offsetSeconds) {
  return makeZoneFile(zoneContents({}, {}, {{offsetSeconds, false}}));
}

// Passes the string's bytes as unsigned bytes with their length. Both reinterpretation and size
// are needed because the data holds zero bytes.
std::optional<TimeZone> parseZone(const std::string& bytes) {
  return TimeZone::fromZoneData(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// toLocalDateTime takes nanoseconds since the epoch, so whole seconds are scaled by this.
constexpr std::int64_t nsPerSecond = 1'000'000'000;

// --- The line's text --------------------------------------------------------

struct LineCase {
  const char* name;
  LocalDateTime when;
  std::string text;
  std::string expected;
};

TEST(FatalLine, FormatsDateTimeAndText) {
  const LocalDateTime when{2026, 12, 15, 16, 50, 13};
  // The year is padded to at least four digits, and wider years are kept whole; the other fields
  // take two digits. Exactly one line feed is added unless the text already ends in one, so
  // "a\n\n" stays as it is and "" gives the stamp, a space and a line feed. %s and %d are copied,
  // not expanded.
  const LineCase cases[] = {
      {"plain", when, "gl: glClear is missing", "2026/12/15 16:50:13 gl: glClear is missing\n"},
      {"single digits padded", {2026, 1, 2, 3, 4, 5}, "x", "2026/01/02 03:04:05 x\n"},
      {"midnight", {2027, 1, 1, 0, 0, 0}, "x", "2027/01/01 00:00:00 x\n"},
      {"several lines", when,
       "gl: failed to load libGL.so and libGLESv2.so: \ngl: Dlopen failed: name: libGL.so: "
       "no\ngl: Dlopen failed: name: libGLESv2.so: no",
       "2026/12/15 16:50:13 gl: failed to load libGL.so and libGLESv2.so: \ngl: Dlopen failed: "
       "name: libGL.so: no\ngl: Dlopen failed: name: libGLESv2.so: no\n"},
      {"already ends in a line feed", when, "done\n", "2026/12/15 16:50:13 done\n"},
      {"only a line feed", when, "\n", "2026/12/15 16:50:13 \n"},
      {"ends in two line feeds", when, "a\n\n", "2026/12/15 16:50:13 a\n\n"},
      {"empty", when, "", "2026/12/15 16:50:13 \n"},
      {"text kept unchanged", when, "  spaced\ttab %s %d ",
       "2026/12/15 16:50:13   spaced\ttab %s %d \n"},
      {"year below 1000", {999, 3, 4, 5, 6, 7}, "x", "0999/03/04 05:06:07 x\n"},
      {"year 7", {7, 3, 4, 5, 6, 7}, "x", "0007/03/04 05:06:07 x\n"},
      {"year above 9999", {12345, 3, 4, 5, 6, 7}, "x", "12345/03/04 05:06:07 x\n"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(gameloop::formatFatalLine(c.when, c.text), c.expected) << c.name;
  }
}

// --- The real fatal() -------------------------------------------------------

std::int64_t wallSecondsNow() {
  // Whole seconds of CLOCK_REALTIME; the nanoseconds are dropped, matching the whole seconds the
  // matcher converts.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// Standard error of a child that called fatal() must be exactly one fatal line
// for text, stamped in zone with some second from earliest to the match. The
// matcher is made before the child runs, so the latest second is read when it
// matches, after the child has ended.
class IsFatalLine {
 public:
  IsFatalLine(TimeZone zone, std::string text, std::int64_t earliest)
      : zone_(std::move(zone)), text_(std::move(text)), earliest_(earliest) {}

  using is_gtest_matcher = void;

  // Tries every second from earliest up to now. With earliest 100 and the match running at 102,
  // the lines for 100, 101 and 102 are each formatted and compared. The whole output must equal
  // one of them, so any extra output fails.
  bool MatchAndExplain(const std::string& output, std::ostream*) const {
    const std::int64_t latest = wallSecondsNow();
    for (std::int64_t second = earliest_; second <= latest; ++second) {
      const LocalDateTime when = gameloop::toLocalDateTime(zone_, second * nsPerSecond);
      if (output == gameloop::formatFatalLine(when, text_)) return true;
    }
    return false;
  }
  // Only the earliest stamp can be shown, since the latest is known only while matching.
  void DescribeTo(std::ostream* out) const {
    *out << "is the fatal line for \"" << text_ << "\" stamped "
         << show(gameloop::toLocalDateTime(zone_, earliest_ * nsPerSecond));
  }
  void DescribeNegationTo(std::ostream* out) const { *out << "is not that line"; }

 private:
  TimeZone zone_;
  std::string text_;
  std::int64_t earliest_;
};

TEST(FatalDeathTest, WritesOneLineInUtcAndExitsWithStatusOne) {
  const std::int64_t before = wallSecondsNow();
  // TZ is set inside the child, before fatal() needs a zone. The matcher's default TimeZone is the
  // one these tests use as UTC, and the status must be exactly 1.
  EXPECT_EXIT(
      {
        ::setenv("TZ", "UTC", 1);
        gameloop::fatal(gameloop::Error::failure("ui: Metal is not supported in this environment"));
      },
      ::testing::ExitedWithCode(1),
      ::testing::Matcher<const std::string&>(
          IsFatalLine(TimeZone(), "ui: Metal is not supported in this environment", before)));
}

TEST(FatalDeathTest, StampsTheLineInTheZoneNamedByTz) {
  const TemporaryDirectory directory;
  const std::filesystem::path zoneFile = directory.path() / "Plus0530";
  // A fixed +05:30 zone is reached by an absolute path. The parent loads the same file for the
  // matcher, so both sides convert with one zone. The text already ends in a line feed, so the
  // line must not get a second one.
  writeFile(zoneFile, fixedZoneFile(5 * 3600 + 30 * 60));
  const std::optional<TimeZone> zone = gameloop::loadZoneFile(zoneFile);
  ASSERT_TRUE(zone);

  const std::string text = "first line\nsecond line\n";
  const std::int64_t before = wallSecondsNow();
  EXPECT_EXIT(
      {
        ::setenv("TZ", zoneFile.c_str(), 1);
        gameloop::fatal(text);
      },
      ::testing::ExitedWithCode(1),
      ::testing::Matcher<const std::string&>(IsFatalLine(*zone, text, before)));
}

TEST(FatalDeathTest, EndsTheProcessFromAnotherThreadWithoutWaiting) {
  const std::int64_t before = wallSecondsNow();
  // If fatal() ended only its own thread, or waited for others, join() would return and _Exit(0)
  // would give status 0 instead of 1.
  EXPECT_EXIT(
      {
        ::setenv("TZ", "UTC", 1);
        std::thread failing(
            [] { gameloop::fatal(gameloop::Error::failure("gamepad: Read failed")); });
        // fatal() must end the process while this thread still waits in join().
        failing.join();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1),
      ::testing::Matcher<const std::string&>(
          IsFatalLine(TimeZone(), "gamepad: Read failed", before)));
}

TEST(FatalDeathTest, RunsNoExitHandlers) {
  const std::int64_t before = wallSecondsNow();
  // If fatal() ran atexit handlers, "atexit ran" would follow the fatal line and the exact match
  // would fail. A failed write exits with 2, which also fails.
  EXPECT_EXIT(
      {
        ::setenv("TZ", "UTC", 1);
        std::atexit([] {
          if (::write(STDERR_FILENO, "atexit ran\n", 11) < 0) std::_Exit(2);
        });
        gameloop::fatal("x");
      },
      ::testing::ExitedWithCode(1),
      ::testing::Matcher<const std::string&>(IsFatalLine(TimeZone(), "x", before)));
}

// How a child that calls fatal() ends when standard error cannot take the line.
TEST(FatalWithBrokenStandardError, EndsByStatusOneOrTheBrokenPipeSignal) {
  struct Case {
    const char* name;
    bool pipeWithoutReader;  // otherwise standard error is closed
    bool expectSignal;
  };
  // The test forks by hand so the child's standard error can be closed, or pointed at a pipe,
  // before fatal() runs.
  for (const Case c : {Case{"closed standard error", false, false},
                       Case{"pipe whose reader has gone", true, true}}) {
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its read end, so in the pipe case descriptor 2 is a write end with no
    // reader left in the child. In the other case descriptor 2 is simply closed.
    if (child == 0) {
      ::signal(SIGPIPE, SIG_DFL);  // the runner may have inherited it ignored
      ::close(pipeEnds[0]);
      if (c.pipeWithoutReader) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
      } else {
        ::close(STDERR_FILENO);
      }
      ::close(pipeEnds[1]);
      ::setenv("TZ", "UTC", 1);
      gameloop::fatal("nobody reads this");
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // Writing to a closed descriptor fails, and fatal() must still exit with 1. Writing to a pipe
    // without a reader raises SIGPIPE, whose default action ends the child, so the parent sees the
    // signal instead of an exit status.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.expectSignal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
      EXPECT_EQ(WTERMSIG(status), SIGPIPE) << c.name;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
    }
  }
}

// --- Which zone files TZ names ---------------------------------------------

struct CandidateCase {
  const char* tz;  // nullptr: unset
  std::vector<std::string> expected;
};

TEST(ZoneFileCandidates, FollowTheTzRules) {
  // A relative name is tried in these four directories, in this order.
  const auto inEveryDirectory = [](const std::string& name) {
    return std::vector<std::string>{"/usr/share/zoneinfo/" + name,
                                    "/usr/share/lib/zoneinfo/" + name, "/usr/lib/locale/TZ/" + name,
                                    "/etc/zoneinfo/" + name};
  };
  // Unset TZ means /etc/localtime. Empty, ":" and exactly "UTC" give no files at all, while "utc"
  // is looked up like any other name. One leading colon is dropped, so "::Europe/Berlin" looks up
  // ":Europe/Berlin". An absolute path is the only candidate. A relative name with a ".."
  // component is refused, but ".." inside a component, as in "..Odd/Name..", is kept.
  const CandidateCase cases[] = {
      {nullptr, {"/etc/localtime"}},
      {"", {}},
      {":", {}},
      {"UTC", {}},
      {"Europe/Berlin", inEveryDirectory("Europe/Berlin")},
      {":Europe/Berlin", inEveryDirectory("Europe/Berlin")},
      {"::Europe/Berlin", inEveryDirectory(":Europe/Berlin")},
      {":UTC", inEveryDirectory("UTC")},
      {"utc", inEveryDirectory("utc")},
      {"/srv/zones/Home", {"/srv/zones/Home"}},
      {":/srv/zones/Home", {"/srv/zones/Home"}},
      {"..", {}},
      {"../etc/passwd", {}},
      {"Europe/../../secret", {}},
      {"Europe/..", {}},
      {"..Odd/Name..", inEveryDirectory("..Odd/Name..")},
  };
  for (const CandidateCase& c : cases) {
    EXPECT_EQ(gameloop::zoneFileCandidates(c.tz, gameloop::systemLocaltimeFile,
                                           gameloop::systemZoneDirectories),
              c.expected)
        << "TZ=" << (c.tz == nullptr ? "(unset)" : c.tz);
  }
}

// Four zone directories and some files around them, each zone file with an
// offset of its own so a test sees which one was loaded.
class ZoneResolution : public ::testing::Test {
 protected:
  // Each zone file has a distinct whole-hour offset, so the offset read back tells which file was
  // loaded. In the first directory NotAZone holds text and Directory is a directory, so resolution
  // must move on to the second directory for those names.
  void SetUp() override {
    const std::filesystem::path& root = directory_.path();
    // One directory without a trailing slash, as "/etc/zoneinfo" has none.
    directories_ = {(root / "first/").string(), (root / "second/").string(),
                    (root / "third/").string(), (root / "fourth").string()};
    for (const std::string& d : directories_) std::filesystem::create_directories(d);
    writeFile(root / "first/Both", fixedZoneFile(1 * 3600));
    writeFile(root / "second/Both", fixedZoneFile(2 * 3600));
    writeFile(root / "third/OnlyThird", fixedZoneFile(3 * 3600));
    writeFile(root / "fourth/OnlyFourth", fixedZoneFile(4 * 3600));
    writeFile(root / "first/NotAZone", "# not a zone file\n");
    writeFile(root / "second/NotAZone", fixedZoneFile(-2 * 3600));
    std::filesystem::create_directories(root / "first/Directory");
    writeFile(root / "second/Directory", fixedZoneFile(-3 * 3600));
    writeFile(root / "first/UTC", fixedZoneFile(5 * 3600));
    writeFile(root / "first/Region/City", fixedZoneFile(6 * 3600));
    writeFile(root / "Outside", fixedZoneFile(7 * 3600));
    writeFile(root / "absolute", fixedZoneFile(8 * 3600));
    writeFile(root / "absolute-broken", "TZif2");
    writeFile(root / "localtime", fixedZoneFile(9 * 3600));
  }

  // Resolves against this fixture's directories and localtime file instead of the system ones. The
  // offset is read at time 0, which for these fixed zones equals the offset at any time.
  std::int32_t offsetFor(const char* tz, const std::string& localtimeName) const {
    const std::string localtime = (directory_.path() / localtimeName).string();
    const std::vector<std::string_view> directories(directories_.begin(), directories_.end());
    return gameloop::resolveTimeZone(tz, localtime, directories).offsetAt(0).utcOffsetSeconds;
  }

  // An absolute path inside the test directory, with an optional prefix such as ":".
  std::string inRoot(const char* prefix, const char* name) const {
    return prefix + (directory_.path() / name).string();
  }

  TemporaryDirectory directory_;
  std::vector<std::string> directories_;
};

TEST_F(ZoneResolution, LoadsTheFirstZoneFileThatWorks) {
  struct Case {
    std::optional<std::string> tz;
    const char* localtime;
    std::int32_t expectedHours;
  };
  // 0 hours means resolution fell back to UTC. "Both" exists in two directories and the first one
  // wins with 1. NotAZone and Directory skip the first directory's unusable entries and give -2
  // and -3. first/../absolute is accepted because ".." is refused only in relative names.
  const Case cases[] = {
      {std::nullopt, "localtime", 9},
      {std::nullopt, "missing-localtime", 0},
      {"", "localtime", 0},
      {":", "localtime", 0},
      {"UTC", "localtime", 0},  // not looked up, though first/UTC exists
      {"Both", "localtime", 1},
      {"OnlyThird", "localtime", 3},
      {"OnlyFourth", "localtime", 4},
      {":OnlyFourth", "localtime", 4},
      {"Region/City", "localtime", 6},
      {"NotAZone", "localtime", -2},
      {"Directory", "localtime", -3},
      {"Nowhere", "localtime", 0},
      {"../Outside", "localtime", 0},  // would reach a file outside the directories
      {inRoot("", "absolute"), "localtime", 8},
      {inRoot(":", "absolute"), "localtime", 8},
      {inRoot("", "absolute-broken"), "localtime", 0},
      {inRoot("", "first/../absolute"), "localtime", 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(offsetFor(c.tz ? c.tz->c_str() : nullptr, c.localtime), c.expectedHours * 3600)
        << "TZ=" << c.tz.value_or("(unset)") << " localtime=" << c.localtime;
  }
}

// --- Zone file contents -----------------------------------------------------

TEST(ZoneData, RefusesWhatIsNoZoneFile) {
  // A real zone file serves both as a known-good case and as material to cut short.
  std::string berlin;
  {
    std::ifstream in("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
    berlin.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(berlin.size(), 1000U) << "the tests need the tzdata package";
  std::string badMagic = fixedZoneFile(3600);
  badMagic[0] = 'X';
  std::string badVersion = fixedZoneFile(3600);
  // Byte 4 is the version byte, and '1' is refused as unknown.
  badVersion[4] = '1';
  // Default contents have no types, so the type count is zero.
  std::string noTypes = makeZoneFile(ZoneFileContents{});
  // There is one type, index 0, but the transition points at type 1.
  std::string typeOutOfRange = makeZoneFile(zoneContents({100}, {1}, {{0, false}}));
  // Transition times must increase; 200 followed by 100 does not.
  std::string unordered = makeZoneFile(zoneContents({200, 100}, {0, 0}, {{0, false}}));

  // find("TZif", 4) skips the first magic and lands on the second header. Keeping 20 bytes past it
  // stops inside that header.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"text", "Europe/Berlin\n"},
      {"magic alone", "TZif"},
      {"wrong magic", badMagic},
      {"unknown version", badVersion},
      {"no local time types", noTypes},
      {"transition to a type that does not exist", typeOutOfRange},
      {"transitions out of order", unordered},
      {"real file cut in its first block", berlin.substr(0, 100)},
      {"real file cut in its second header", berlin.substr(0, berlin.find("TZif", 4) + 20)},
      {"real file cut in its second block", berlin.substr(0, berlin.size() - 100)},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(parseZone(bytes)) << name;
  }
  EXPECT_TRUE(parseZone(berlin));
}

TEST(ZoneData, FollowsTransitionsAndTheFooterRule) {
  // Offsets before, between and after two transitions at 1000 and 2000.
  const ZoneFileContents stepped =
      zoneContents({1000, 2000}, {1, 2}, {{100, false}, {200, true}, {300, false}});
  // wrongOldBlock gives the 32-bit block an offset of -999, which a correct reader never reports.
  // "<-05>5" is five hours west of UTC.
  ZoneFileContents versionOne = stepped;
  versionOne.version = 0;
  ZoneFileContents wrongOldBlock = stepped;
  wrongOldBlock.oldBlockTypes = {{-999, false}};
  ZoneFileContents withFooter = stepped;
  withFooter.footer = "<-05>5";
  ZoneFileContents badFooter = stepped;
  badFooter.footer = "not a rule";
  const ZoneFileContents onlyFooter = zoneContents({}, {}, {{100, false}}, "<+0330>-3:30");
  ZoneFileContents versionFour = stepped;
  versionFour.version = '4';

  struct Case {
    const char* name;
    ZoneFileContents zone;
    std::int64_t at;
    std::int32_t expectedOffset;
  };
  // Before the first transition type 0 applies, and at exactly 1000 the new type is already in
  // force. The footer rule takes over at the last transition, 2000, and not before. An unreadable
  // footer is ignored without failing the file. With no transitions the footer rules every time,
  // and type 100 goes unused.
  const Case cases[] = {
      {"version 1 before the first transition", versionOne, 999, 100},
      {"version 1 at the first transition", versionOne, 1000, 200},
      {"version 1 after the last transition", versionOne, 5000, 300},
      {"version 2 ignores its 32-bit block", wrongOldBlock, 1500, 200},
      {"version 2 before any transition uses type 0", wrongOldBlock, -5000, 100},
      {"version 4", versionFour, 1999, 200},
      {"footer rule from the last transition on", withFooter, 2000, -5 * 3600},
      {"footer rule not before it", withFooter, 1999, 200},
      {"unreadable footer keeps the last transition", badFooter, 9000, 300},
      {"footer alone rules all times", onlyFooter, -1'000'000, 3 * 3600 + 30 * 60},
  };
  for (const Case& c : cases) {
    const std::optional<TimeZone> zone = parseZone(makeZoneFile(c.zone));
    ASSERT_TRUE(zone) << c.name;
    EXPECT_EQ(zone->offsetAt(c.at).utcOffsetSeconds, c.expectedOffset) << c.name;
  }
}

// --- POSIX TZ rules ----------------------------------------------------------

TEST(PosixZoneRule, GivesTheOffsetInForce) {
  struct Case {
    const char* rule;
    std::int64_t at;  // seconds since the epoch
    std::int32_t expectedOffset;
    bool expectedDaylight;
  };
  // The POSIX sign is inverted, so CET-1 is 3600, one hour east. A daylight name with no offset is
  // one hour ahead of standard time. Mm.w.d is month, week (5 means the last) and weekday (0 is
  // Sunday). With no /time the change is at 02:00 local, so 1901149200, which is 01:00Z or 02:00
  // CET, starts daylight time.
  const Case cases[] = {
      // 2030-03-31 is the last Sunday of March, 2030-10-27 of October.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1901149199, 3600, false},  // 00:59:59Z
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1901149200, 7200, true},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1919293199, 7200, true},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1919293200, 3600, false},
      {"EST5EDT,M3.2.0,M11.1.0", 1899356399, -5 * 3600, false},  // 2030-03-10 06:59:59Z
      {"EST5EDT,M3.2.0,M11.1.0", 1899356400, -4 * 3600, true},
      // No rule given: the United States' rule.
      {"EST5EDT", 1919915999, -4 * 3600, true},  // 2030-11-03 05:59:59Z
      {"EST5EDT", 1919916000, -5 * 3600, false},
      // J60 is March 1 even in a leap year; zero-based 59 is February 29 then.
      {"XXX0YYY,J60,J300", 1835488799, 0, false},  // 2028-03-01 01:59:59Z
      {"XXX0YYY,J60,J300", 1835488800, 3600, true},
      {"XXX0YYY,59,300", 1835402399, 0, false},  // 2028-02-29 01:59:59Z
      {"XXX0YYY,59,300", 1835402400, 3600, true},
      {"XXX0YYY,59,300", 1803816000, 0, false},    // 2027-02-28 12:00Z
      {"XXX0YYY,59,300", 1803866400, 3600, true},  // 2027-03-01 02:00Z
      // Southern hemisphere: daylight time across the new year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1894665600, 11 * 3600, true},   // 2030-01-15
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1910304000, 10 * 3600, false},  // 2030-07-15
      // A negative change time, the evening before.
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 1901149199, -2 * 3600, false},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 1901149200, -1 * 3600, true},
      {"<+0330>-3:30", 1906502400, 3 * 3600 + 30 * 60, false},
      {"<-03>3", 1906502400, -3 * 3600, false},
      {"XXX-5:45:10", 0, 5 * 3600 + 45 * 60 + 10, false},
  };
  for (const Case& c : cases) {
    const std::optional<gameloop::PosixZoneRule> rule = gameloop::parsePosixZoneRule(c.rule);
    ASSERT_TRUE(rule) << c.rule;
    const ZoneOffset offset = rule->offsetAt(c.at);
    EXPECT_EQ(offset.utcOffsetSeconds, c.expectedOffset) << c.rule << " at " << c.at;
    EXPECT_EQ(offset.isDaylightTime, c.expectedDaylight) << c.rule << " at " << c.at;
  }
}

TEST(PosixZoneRule, RefusesMalformedRules) {
  // Each text breaks one rule: empty, no offset, a two-letter name, no name, a single change rule,
  // month 13, week 6, day 7, J0, day 366, trailing text after the time, a trailing comma, an
  // unclosed or space-holding <...> name, 60 minutes and 25 hours.
  for (const char* text : {"", "CET", "CE-1", "-1", "CET-1CEST,M3.5.0", "CET-1CEST,M13.1.0,M10.5.0",
                           "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0",
                           "CET-1CEST,J0,J300", "CET-1CEST,366,300", "CET-1CEST,M3.5.0,M10.5.0/3x",
                           "CET-1CEST,M3.5.0,M10.5.0,", "<+03", "<+0 3>-3", "CET-1:60", "CET-25"}) {
    EXPECT_FALSE(gameloop::parsePosixZoneRule(text)) << text;
  }
}

// --- Local date and time in real zones --------------------------------------

struct ConversionCase {
  const char* zone;
  std::int64_t unixSeconds;
  LocalDateTime expected;
};

TEST(LocalDateTime, ConvertsInRealZones) {
  const ConversionCase cases[] = {
      // Both changes of 2026 in Berlin, a few seconds either side.
      {"Europe/Berlin", 1774745999, {2026, 3, 29, 1, 59, 59}},
      {"Europe/Berlin", 1774746000, {2026, 3, 29, 3, 0, 0}},
      {"Europe/Berlin", 1792889999, {2026, 10, 25, 2, 59, 59}},
      {"Europe/Berlin", 1792890000, {2026, 10, 25, 2, 0, 0}},
      // Far beyond the file's last transition, from its footer rule.
      {"Europe/Berlin", 7265725199, {2200, 3, 30, 1, 59, 59}},
      {"Europe/Berlin", 7265725200, {2200, 3, 30, 3, 0, 0}},
      {"Europe/Berlin", 7273800000, {2200, 7, 1, 14, 0, 0}},
      // Double summer time of 1945, and a time before 1901 that only the
      // 64-bit block of the file can tell.
      {"Europe/Berlin", -775872000, {1945, 6, 1, 3, 0, 0}},
      {"Europe/Berlin", -2164406400, {1901, 6, 1, 1, 0, 0}},
      {"America/New_York", 1793512799, {2026, 11, 1, 1, 59, 59}},
      {"America/New_York", 1793512800, {2026, 11, 1, 1, 0, 0}},
      {"Australia/Sydney", 1768435200, {2026, 1, 15, 11, 0, 0}},
      {"Australia/Sydney", 1784073600, {2026, 7, 15, 10, 0, 0}},
      {"Australia/Sydney", 8837164800, {2250, 1, 15, 11, 0, 0}},
      // Zones off the whole hour.
      {"Asia/Kolkata", 1797353413, {2026, 12, 15, 22, 20, 13}},
      {"Asia/Kathmandu", 1797353413, {2026, 12, 15, 22, 35, 13}},
  };
  // Each zone is loaded from the system zone data, and formatted lines are compared so failures
  // read as dates. In Berlin 01:59:59 is followed by 03:00:00 in spring, and 02:59:59 daylight
  // time by 02:00:00 standard time in autumn.
  for (const ConversionCase& c : cases) {
    const std::optional<TimeZone> zone =
        gameloop::loadZoneFile(std::string("/usr/share/zoneinfo/") + c.zone);
    ASSERT_TRUE(zone) << c.zone << ": the tests need the tzdata package";
    EXPECT_EQ(show(gameloop::toLocalDateTime(*zone, c.unixSeconds * nsPerSecond)), show(c.expected))
        << c.zone << " at " << c.unixSeconds;
  }
}

TEST(LocalDateTime, DropsTheFractionTowardsThePast) {
  const TimeZone utc;
  // A default TimeZone serves as UTC. Nanoseconds are floored, not truncated towards zero: -1 ns
  // is the last second of 1969, and -1'000'000'001 ns falls to 23:59:58. The int64 extremes check
  // both ends of the range without overflow.
  const std::pair<std::int64_t, LocalDateTime> cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {999'999'999, {1970, 1, 1, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59}},
      {-1'000'000'001, {1969, 12, 31, 23, 59, 58}},
      {1797353413'999'999'999, {2026, 12, 15, 16, 50, 13}},
      {951782400LL * nsPerSecond, {2000, 2, 29, 0, 0, 0}},
      {INT64_MAX, {2262, 4, 11, 23, 47, 16}},
      {INT64_MIN, {1677, 9, 21, 0, 12, 43}},
  };
  for (const auto& [ns, expected] : cases) {
    EXPECT_EQ(show(gameloop::toLocalDateTime(utc, ns)), show(expected)) << ns;
  }
}

}  // namespace
