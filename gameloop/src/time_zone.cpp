// time_zone.cpp - zone files, POSIX TZ rules and civil dates.
//
// Pure computation apart from reading zone files; nothing here touches the C
// library's own zone state. Any thread.
#include "time_zone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace gameloop {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Rounds towards minus infinity, unlike C++ division: floorDivide(-1, 86400) is -1, so the second
// before the epoch falls on 1969-12-31, where -1 / 86400 would give day 0.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12; readDay limits the months of rules to that range.
int daysInMonth(std::int64_t year, int month) {
  static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return lengths[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, so the leap day ends the year and January and February belong to
  // the year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDivide(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // March is 0 and February 11; (153 * m + 2) / 5 gives the days before each shifted month, 31 for
  // April (m = 1).
  const std::int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
  const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  // Each 400-year era has 146097 days, and 719468 is 1970-01-01 counted from 0000-03-01. Example:
  // 1970-01-01 gives year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 584388 +
  // 135080 - 719468 = 0.
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floorDivide(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  // The divisions by 1460, 36524 and 146096 take out the leap days of every 4, 100 and 400 years
  // before dividing by 365. Example: days 0 gives dayOfEra 135080, yearOfEra 369, dayOfYear 306,
  // month 1, day 1, year 369 + 1600 + 1 = 1970.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 is Sunday; 1970-01-01 was a Thursday.
int weekdayOfDays(std::int64_t days) {
  // floorDivide keeps the result within 0 to 6 for days before the epoch: day -1 gives 3, a
  // Wednesday.
  return static_cast<int>(days + 4 - floorDivide(days + 4, 7) * 7);
}

// Days since the epoch of a rule's transition day in year.
std::int64_t ruleDay(const PosixZoneRule::Day& rule, std::int64_t year) {
  const std::int64_t newYear = daysFromCivil(year, 1, 1);
  switch (rule.kind) {
    case PosixZoneRule::Day::Kind::julianWithoutLeapDay:
      // J60 is always March 1, so a leap year shifts every day from 60 on.
      return newYear + rule.dayOfYear - 1 + (isLeapYear(year) && rule.dayOfYear >= 60 ? 1 : 0);
    case PosixZoneRule::Day::Kind::zeroBasedDayOfYear:
      // "n" counts from 0 and includes February 29, so 59 is February 29 in a leap year and March
      // 1 otherwise.
      return newYear + rule.dayOfYear;
    case PosixZoneRule::Day::Kind::monthWeekDay:
      break;
  }
  const std::int64_t firstOfMonth = daysFromCivil(year, rule.month, 1);
  // Finds the first weekday d on or after the 1st and adds w - 1 weeks. Week 5 may run past the
  // month, and the loop steps back a week, which makes 5 the last. Example: M3.5.0 in 2024, where
  // March 1 is a Friday (5): 1 + 2 + 28 = 31, March 31.
  int dayOfMonth = 1 + (rule.weekday - weekdayOfDays(firstOfMonth) + 7) % 7 + 7 * (rule.week - 1);
  while (dayOfMonth > daysInMonth(year, rule.month)) dayOfMonth -= 7;
  return firstOfMonth + dayOfMonth - 1;
}

// A cursor over a POSIX TZ text.
class RuleReader {
 public:
  explicit RuleReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return position_ == text_.size(); }
  // Returns '\0' at the end, which no letter, digit or sign test accepts, so the scanning loops
  // stop there without checking bounds themselves.
  char peek() const { return atEnd() ? '\0' : text_[position_]; }
  bool accept(char expected) {
    if (atEnd() || peek() != expected) return false;
    ++position_;
    return true;
  }

  // A zone abbreviation: three or more letters, or "<...>" of letters, digits and signs.
  bool readName() {
    // The brackets do not count towards the three characters: "<+03>" has length 3, and "<+3>"
    // fails.
    std::size_t length = 0;
    if (accept('<')) {
      while (!atEnd() && peek() != '>') {
        const char c = peek();
        const bool allowed = isLetter(c) || isDigit(c) || c == '+' || c == '-';
        if (!allowed) return false;
        ++position_;
        ++length;
      }
      return accept('>') && length >= 3;
    }
    while (isLetter(peek())) {
      ++position_;
      ++length;
    }
    return length >= 3;
  }

  // Unsigned decimal number within [0, maximum].
  bool readNumber(int maximum, int& value) {
    if (!isDigit(peek())) return false;
    // Checked after each digit, so a long run of digits fails before it can overflow; leading
    // zeros are allowed. Example: with maximum 24, "25" fails at its second digit.
    long long number = 0;
    while (isDigit(peek())) {
      number = number * 10 + (peek() - '0');
      if (number > maximum) return false;
      ++position_;
    }
    value = static_cast<int>(number);
    return true;
  }

  // [+-]hh[:mm[:ss]] as signed seconds, hours up to maxHours.
  bool readDuration(int maxHours, std::int32_t& seconds) {
    int sign = 1;
    if (accept('-')) {
      sign = -1;
    } else {
      accept('+');
    }
    int hours = 0;
    int minutes = 0;
    int secs = 0;
    if (!readNumber(maxHours, hours)) return false;
    if (accept(':')) {
      if (!readNumber(59, minutes)) return false;
      if (accept(':') && !readNumber(59, secs)) return false;
    }
    // Example: "-1" gives -3600 and "5:30" gives 19800; a ':' with no digits after it fails. 167
    // hours is 601200 seconds, well within int.
    seconds = sign * (hours * 3600 + minutes * 60 + secs);
    return true;
  }

  // Separates an optional daylight offset after the daylight name from the ',' that starts the
  // transition days.
  bool startsDuration() const {
    const char c = peek();
    return isDigit(c) || c == '+' || c == '-';
  }

  bool readDay(PosixZoneRule::Day& day) {
    using Kind = PosixZoneRule::Day::Kind;
    // "J0" is rejected. For "M", week (1 to 5) and weekday (0 to 6) are bounded by the maxima
    // given to readNumber. Fields not used by the chosen kind keep their earlier values, and
    // ruleDay never reads them.
    if (accept('J')) {
      day.kind = Kind::julianWithoutLeapDay;
      if (!readNumber(365, day.dayOfYear) || day.dayOfYear < 1) return false;
    } else if (accept('M')) {
      day.kind = Kind::monthWeekDay;
      if (!readNumber(12, day.month) || day.month < 1) return false;
      if (!accept('.') || !readNumber(5, day.week) || day.week < 1) return false;
      if (!accept('.') || !readNumber(6, day.weekday)) return false;
    } else {
      day.kind = Kind::zeroBasedDayOfYear;
      if (!readNumber(365, day.dayOfYear)) return false;
    }
    // The change happens at 02:00 local time unless "/time" follows.
    day.secondsIntoDay = 7200;
    // Version 3 zone files allow times from -167 to 167 hours.
    if (accept('/') && !readDuration(167, day.secondsIntoDay)) return false;
    return true;
  }

 private:
  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t position_ = 0;
};

// Big-endian reader over zone file bytes.
class ZoneDataReader {
 public:
  explicit ZoneDataReader(std::span<const std::uint8_t> data) : data_(data) {}

  // Written as size minus position, so no addition can overflow. byte(), u32() and u64() check no
  // bounds themselves: fromZoneData checks the size of the whole block before it reads any of it.
  bool has(std::size_t count) const { return data_.size() - position_ >= count; }
  std::size_t remaining() const { return data_.size() - position_; }
  void skip(std::size_t count) { position_ += count; }

  std::uint8_t byte() { return data_[position_++]; }
  std::uint32_t u32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
    return value;
  }
  std::uint64_t u64() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | byte();
    return value;
  }
  std::string_view rest() const {
    return {reinterpret_cast<const char*>(data_.data() + position_), remaining()};
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
};

// The six counts of a TZif header, in the order the file stores them.
struct ZoneHeader {
  char version = 0;
  std::uint32_t utLocalCount = 0;
  std::uint32_t standardWallCount = 0;
  std::uint32_t leapCount = 0;
  std::uint32_t transitionCount = 0;
  std::uint32_t typeCount = 0;
  std::uint32_t designationBytes = 0;
};

bool readHeader(ZoneDataReader& reader, ZoneHeader& header) {
  // The header is 44 bytes: the magic, one version byte (0 for version 1), 15 reserved bytes and
  // six 32-bit counts.
  if (!reader.has(44)) return false;
  const char magic[4] = {static_cast<char>(reader.byte()), static_cast<char>(reader.byte()),
                         static_cast<char>(reader.byte()), static_cast<char>(reader.byte())};
  if (std::string_view(magic, 4) != "TZif") return false;
  header.version = static_cast<char>(reader.byte());
  if (header.version != 0 && (header.version < '2' || header.version > '9')) return false;
  reader.skip(15);
  header.utLocalCount = reader.u32();
  header.standardWallCount = reader.u32();
  header.leapCount = reader.u32();
  header.transitionCount = reader.u32();
  header.typeCount = reader.u32();
  header.designationBytes = reader.u32();
  // At least one type is needed because offsetAt falls back to types_[0]; each indicator count
  // must be zero or one per type.
  if (header.typeCount == 0) return false;
  if (header.utLocalCount != 0 && header.utLocalCount != header.typeCount) return false;
  if (header.standardWallCount != 0 && header.standardWallCount != header.typeCount) return false;
  return true;
}

// Bytes of the data block that follows a header, with times of timeSize bytes.
std::uint64_t dataBlockSize(const ZoneHeader& header, std::uint64_t timeSize) {
  // Each transition takes a time and a type byte, each type 6 bytes, and each leap record a time
  // and a 4-byte correction. The sum is computed in 64 bits, so counts near 2^32 cannot wrap.
  // Example: 8-byte times, 2 transitions, 1 type and 4 designation bytes give 18 + 6 + 4 = 28.
  return std::uint64_t{header.transitionCount} * (timeSize + 1) +
         std::uint64_t{header.typeCount} * 6 + header.designationBytes +
         std::uint64_t{header.leapCount} * (timeSize + 4) + header.standardWallCount +
         header.utLocalCount;
}

// The largest file read as a zone file; real ones are a few kilobytes.
constexpr std::size_t maximumZoneFileSize = 10 << 20;

bool hasDotDotComponent(std::string_view name) {
  std::size_t start = 0;
  // Splits on '/', counting empty parts, so "a/../b" and a bare ".." are caught but "..." and
  // "a.." are not.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

ZoneOffset PosixZoneRule::offsetAt(std::int64_t unixSeconds) const {
  const ZoneOffset standard{standardOffsetSeconds, false};
  if (!hasDaylightTime) return standard;
  // Both changes of a year fall in the same standard-time year.
  const std::int64_t year =
      civilFromDays(floorDivide(unixSeconds + standardOffsetSeconds, secondsPerDay)).year;
  const std::int64_t start = ruleDay(daylightStart, year) * secondsPerDay +
                             daylightStart.secondsIntoDay - standardOffsetSeconds;
  const std::int64_t end = ruleDay(daylightEnd, year) * secondsPerDay + daylightEnd.secondsIntoDay -
                           daylightOffsetSeconds;
  // When start falls after end within the year, as in southern-hemisphere zones, daylight time is
  // every instant outside [end, start).
  const bool daylight = start < end ? (unixSeconds >= start && unixSeconds < end)
                                    : !(unixSeconds >= end && unixSeconds < start);
  return daylight ? ZoneOffset{daylightOffsetSeconds, true} : standard;
}

std::optional<PosixZoneRule> parsePosixZoneRule(std::string_view text) {
  RuleReader reader(text);
  PosixZoneRule rule;
  std::int32_t westOffset = 0;
  // "CET-1" reads a west offset of -3600, which is stored as +3600. A text that ends here, such as
  // "UTC0", has no daylight time.
  if (!reader.readName() || !reader.readDuration(24, westOffset)) return std::nullopt;
  rule.standardOffsetSeconds = -westOffset;
  if (reader.atEnd()) return rule;

  if (!reader.readName()) return std::nullopt;
  rule.hasDaylightTime = true;
  // Daylight time is one hour ahead of standard time unless an offset follows its name.
  rule.daylightOffsetSeconds = rule.standardOffsetSeconds + 3600;
  if (reader.startsDuration()) {
    if (!reader.readDuration(24, westOffset)) return std::nullopt;
    rule.daylightOffsetSeconds = -westOffset;
  }
  if (reader.atEnd()) {
    // No rule given: the United States' rule, as the C library assumes.
    rule.daylightStart = {PosixZoneRule::Day::Kind::monthWeekDay, 0, 3, 2, 0, 7200};
    rule.daylightEnd = {PosixZoneRule::Day::Kind::monthWeekDay, 0, 11, 1, 0, 7200};
    return rule;
  }
  if (!reader.accept(',') || !reader.readDay(rule.daylightStart)) return std::nullopt;
  if (!reader.accept(',') || !reader.readDay(rule.daylightEnd)) return std::nullopt;
  // Anything left after the end day rejects the whole rule.
  if (!reader.atEnd()) return std::nullopt;
  return rule;
}

std::optional<TimeZone> TimeZone::fromZoneData(std::span<const std::uint8_t> data) {
  ZoneDataReader reader(data);
  ZoneHeader header;
  if (!readHeader(reader, header)) return std::nullopt;
  // A version 1 file has only 32-bit times and no footer.
  std::uint64_t timeSize = 4;
  if (header.version != 0) {
    // The 32-bit block is only for old readers: skip to the 64-bit one.
    const std::uint64_t oldBlock = dataBlockSize(header, 4);
    if (reader.remaining() < oldBlock) return std::nullopt;
    reader.skip(static_cast<std::size_t>(oldBlock));
    if (!readHeader(reader, header) || header.version == 0) return std::nullopt;
    timeSize = 8;
  }
  // The whole block is checked once here, which keeps every unchecked read below within data.
  if (reader.remaining() < dataBlockSize(header, timeSize)) return std::nullopt;

  TimeZone zone;
  zone.transitionTimes_.reserve(header.transitionCount);
  for (std::uint32_t i = 0; i < header.transitionCount; ++i) {
    const std::int64_t time = timeSize == 8 ? static_cast<std::int64_t>(reader.u64())
                                            : std::int64_t{static_cast<std::int32_t>(reader.u32())};
    // Times must rise strictly, as upper_bound in offsetAt needs them sorted; a file that breaks
    // this is rejected.
    if (!zone.transitionTimes_.empty() && time <= zone.transitionTimes_.back()) return std::nullopt;
    zone.transitionTimes_.push_back(time);
  }
  zone.transitionTypes_.reserve(header.transitionCount);
  for (std::uint32_t i = 0; i < header.transitionCount; ++i) {
    const std::uint8_t type = reader.byte();
    // Every type index must name a type in the file, so the lookups in offsetAt stay within
    // types_.
    if (type >= header.typeCount) return std::nullopt;
    zone.transitionTypes_.push_back(type);
  }
  // Drops the UTC entry a default TimeZone starts with, so that types_[0] is the file's first
  // type.
  zone.types_.clear();
  for (std::uint32_t i = 0; i < header.typeCount; ++i) {
    const auto offset = static_cast<std::int32_t>(reader.u32());
    const std::uint8_t isDaylight = reader.byte();
    reader.byte();  // designation index: abbreviations are never shown
    if (isDaylight > 1) return std::nullopt;
    zone.types_.push_back({offset, isDaylight == 1});
  }
  // Designations, leap seconds (the wall clock here counts none) and the
  // standard/UT indicators (only used to build rules from old files).
  reader.skip(static_cast<std::size_t>(dataBlockSize(header, timeSize) -
                                       std::uint64_t{header.transitionCount} * (timeSize + 1) -
                                       std::uint64_t{header.typeCount} * 6));

  if (timeSize == 8) {
    // Footer: "\n" TZ-rule "\n". A rule that cannot be parsed is ignored and
    // the last transition stays in force, as for a version 1 file.
    const std::string_view rest = reader.rest();
    if (rest.size() >= 2 && rest.front() == '\n') {
      const std::size_t end = rest.find('\n', 1);
      // An empty rule (end == 1) or a missing second line feed leaves footerRule_ unset.
      if (end != std::string_view::npos && end > 1) {
        zone.footerRule_ = parsePosixZoneRule(rest.substr(1, end - 1));
      }
    }
  }
  return zone;
}

ZoneOffset TimeZone::offsetAt(std::int64_t unixSeconds) const {
  // At or after the last transition, or when there are none, the footer rule decides if there is
  // one.
  if (transitionTimes_.empty() || unixSeconds >= transitionTimes_.back()) {
    if (footerRule_) return footerRule_->offsetAt(unixSeconds);
    if (transitionTimes_.empty()) return types_[0];
    return types_[transitionTypes_.back()];
  }
  // Example: with transitions at 100 and 200, instant 150 finds 200, index 0, the type of the
  // first transition; instant 50 finds the first element and gets types_[0].
  const auto after =
      std::upper_bound(transitionTimes_.begin(), transitionTimes_.end(), unixSeconds);
  if (after == transitionTimes_.begin()) return types_[0];
  const auto index = static_cast<std::size_t>(after - transitionTimes_.begin()) - 1;
  return types_[transitionTypes_[index]];
}

std::optional<TimeZone> loadZoneFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> data;
  struct stat status {};
  // Only regular files: a FIFO or device in a zone directory could block for ever.
  bool readable = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  while (readable) {
    std::uint8_t buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      readable = count == 0;
      break;
    }
    data.insert(data.end(), buffer, buffer + count);
    // Stops once the limit is passed, so at most one buffer beyond it is held.
    if (data.size() > maximumZoneFileSize) readable = false;
  }
  ::close(fd);
  // A failed open, stat or read, a file that is not regular or one too large gives nothing.
  if (!readable) return std::nullopt;
  return TimeZone::fromZoneData(data);
}

std::vector<std::string> zoneFileCandidates(const char* tzValue, std::string_view localtimeFile,
                                            std::span<const std::string_view> zoneDirectories) {
  // Example: ":Europe/Paris" gives "/usr/share/zoneinfo/Europe/Paris" and so on through
  // "/etc/zoneinfo/Europe/Paris", where a '/' is added because that directory lacks one.
  if (tzValue == nullptr) return {std::string(localtimeFile)};
  std::string_view name(tzValue);
  if (name.empty() || name == ":" || name == "UTC") return {};
  if (name.front() == ':') name.remove_prefix(1);
  if (name.empty()) return {};
  if (name.front() == '/') return {std::string(name)};
  // Keeps a relative name from reaching outside the zone directories.
  if (hasDotDotComponent(name)) return {};
  std::vector<std::string> candidates;
  for (const std::string_view directory : zoneDirectories) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    candidates.push_back(std::move(path));
  }
  return candidates;
}

TimeZone resolveTimeZone(const char* tzValue, std::string_view localtimeFile,
                         std::span<const std::string_view> zoneDirectories) {
  // Candidates are tried in order; those after the first that loads are never opened.
  for (const std::string& path : zoneFileCandidates(tzValue, localtimeFile, zoneDirectories)) {
    if (std::optional<TimeZone> zone = loadZoneFile(path)) return std::move(*zone);
  }
  return TimeZone();
}

const TimeZone& localTimeZone() {
  // Never destroyed: threads still running while the process exits may use it.
  static const TimeZone* const zone =
      new TimeZone(resolveTimeZone(std::getenv("TZ"), systemLocaltimeFile, systemZoneDirectories));
  return *zone;
}

LocalDateTime toLocalDateTime(const TimeZone& zone, std::int64_t wallNs) {
  // Example in UTC: wallNs -1 gives second -1, day -1 and 86399 seconds into it, so 1969-12-31
  // 23:59:59. The offset is the one in force at that UTC instant.
  const std::int64_t unixSeconds = floorDivide(wallNs, 1'000'000'000);
  const std::int64_t localSeconds = unixSeconds + zone.offsetAt(unixSeconds).utcOffsetSeconds;
  const std::int64_t days = floorDivide(localSeconds, secondsPerDay);
  const auto secondsIntoDay = static_cast<int>(localSeconds - days * secondsPerDay);
  const CivilDate date = civilFromDays(days);
  return {date.year,          date.month, date.day, secondsIntoDay / 3600, secondsIntoDay / 60 % 60,
          secondsIntoDay % 60};
}

}  // namespace gameloop
