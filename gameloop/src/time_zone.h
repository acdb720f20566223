// time_zone.h - the local time zone, and wall-clock time as local date and time.
//
// Zone files (TZif, versions 1 to 4) and their POSIX TZ footer rules are parsed
// here, without tzset() or localtime_r(): the fatal log line may be written
// while other threads still run, and changing the C library's zone state then
// would race with them. Every function may run on any thread; a TimeZone is
// immutable once built.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fatal_line.h"

namespace gameloop {

// One local time type: its offset east of UTC and whether it is daylight time.
struct ZoneOffset {
  std::int32_t utcOffsetSeconds = 0;
  bool isDaylightTime = false;
};

// A POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3", with offsets stored
// east of UTC (the reverse of the text's sign).
struct PosixZoneRule {
  // A transition day: "Jn" (1 to 365, February 29 never counted), "n" (0 to 365,
  // counting February 29) or "Mm.w.d" (weekday d of week w, 5 meaning the last,
  // of month m).
  struct Day {
    enum class Kind { julianWithoutLeapDay, zeroBasedDayOfYear, monthWeekDay };
    Kind kind = Kind::monthWeekDay;
    int dayOfYear = 0;  // the n of "Jn" or of "n"
    int month = 1;
    int week = 1;
    int weekday = 0;                     // 0 is Sunday
    std::int32_t secondsIntoDay = 7200;  // local time of the change, may be negative
  };

  std::int32_t standardOffsetSeconds = 0;
  bool hasDaylightTime = false;
  std::int32_t daylightOffsetSeconds = 0;
  Day daylightStart;  // given in standard time
  Day daylightEnd;    // given in daylight time

  // The offset in force at an instant. Any thread.
  ZoneOffset offsetAt(std::int64_t unixSeconds) const;
};

// Parses a POSIX TZ rule; nothing when the text is not one. Any thread.
std::optional<PosixZoneRule> parsePosixZoneRule(std::string_view text);

// A time zone: UTC when default-constructed, otherwise the contents of a zone file.
class TimeZone {
 public:
  TimeZone() = default;

  // Parses the contents of a zone file; nothing when it is no valid zone file.
  // Any thread.
  static std::optional<TimeZone> fromZoneData(std::span<const std::uint8_t> data);

  // The offset in force at an instant, in seconds since the Unix epoch. Any thread.
  ZoneOffset offsetAt(std::int64_t unixSeconds) const;

 private:
  std::vector<std::int64_t> transitionTimes_;    // ascending, seconds since the epoch
  std::vector<std::uint8_t> transitionTypes_;    // index into types_ for each transition
  std::vector<ZoneOffset> types_{ZoneOffset{}};  // types_[0] also rules before the first one
  std::optional<PosixZoneRule> footerRule_;      // rules after the last transition
};

// Reads and parses one zone file; nothing when it cannot be read or is no zone
// file. Any thread.
std::optional<TimeZone> loadZoneFile(const std::string& path);

// Where the system keeps its zone data.
inline constexpr std::string_view systemLocaltimeFile = "/etc/localtime";
inline constexpr std::array<std::string_view, 4> systemZoneDirectories = {
    "/usr/share/zoneinfo/", "/usr/share/lib/zoneinfo/", "/usr/lib/locale/TZ/", "/etc/zoneinfo"};

// The zone files to try, in order, for a value of TZ (nullptr when unset); the
// first that loads is the zone. Empty means UTC without loading anything. An
// unset TZ gives localtimeFile; "", ":" and "UTC" give UTC; otherwise, less one
// leading ':', an absolute path is tried alone and a zone name in each of
// zoneDirectories. A name that is empty or has a ".." component gives UTC.
// Any thread.
std::vector<std::string> zoneFileCandidates(const char* tzValue, std::string_view localtimeFile,
                                            std::span<const std::string_view> zoneDirectories);

// The zone for a value of TZ by the rules of zoneFileCandidates(), UTC when no
// candidate loads. Any thread.
TimeZone resolveTimeZone(const char* tzValue, std::string_view localtimeFile,
                         std::span<const std::string_view> zoneDirectories);

// The process's local zone, chosen from TZ the first time it is asked for and
// kept for the life of the process. Any thread.
const TimeZone& localTimeZone();

// A wall-clock time in nanoseconds since the Unix epoch as date and time in
// zone, whole seconds (the fraction dropped towards the past). Any thread.
LocalDateTime toLocalDateTime(const TimeZone& zone, std::int64_t wallNs);

}  // namespace gameloop
