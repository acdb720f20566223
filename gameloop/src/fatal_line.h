// fatal_line.h - the text of the fatal log line.
//
// Pure formatting, no clock and no I/O: "YYYY/MM/DD hh:mm:ss text\n" from a
// local date and time already worked out by the caller. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gameloop {

// A civil date and time of day in some zone, whole seconds only.
struct LocalDateTime {
  std::int64_t year = 1970;
  int month = 1;   // 1 to 12
  int day = 1;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
};

// The date (year zero-padded to at least four digits), a blank, the time, a
// blank, text unchanged, and a line feed unless text already ends in one.
// Any thread.
std::string formatFatalLine(const LocalDateTime& when, std::string_view text);

}  // namespace gameloop
