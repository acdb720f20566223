// fatal_line.cpp - the text of the fatal log line.
//
// Built with plain character arithmetic rather than printf or streams so the
// result does not depend on the process's locale. Any thread.
#include "fatal_line.h"

namespace gameloop {
namespace {

// Appends value in decimal, zero-padded to at least minimumDigits digits.
void appendPadded(std::string& out, std::int64_t value, int minimumDigits) {
  // Work on the magnitude as unsigned so the most negative year still prints.
  const bool negative = value < 0;
  std::uint64_t magnitude =
      negative ? 0U - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10U);
    magnitude /= 10U;
  } while (magnitude != 0U);
  while (count < minimumDigits) digits[count++] = '0';
  if (negative) out += '-';
  while (count > 0) out += digits[--count];
}

}  // namespace

std::string formatFatalLine(const LocalDateTime& when, std::string_view text) {
  std::string line;
  line.reserve(21 + text.size());
  appendPadded(line, when.year, 4);
  line += '/';
  appendPadded(line, when.month, 2);
  line += '/';
  appendPadded(line, when.day, 2);
  line += ' ';
  appendPadded(line, when.hour, 2);
  line += ':';
  appendPadded(line, when.minute, 2);
  line += ':';
  appendPadded(line, when.second, 2);
  line += ' ';
  line += text;
  if (text.empty() || text.back() != '\n') line += '\n';
  return line;
}

}  // namespace gameloop
