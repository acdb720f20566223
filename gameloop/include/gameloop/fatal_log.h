// gameloop/fatal_log.h - the fatal log line.
//
// One line on standard error, in one write: the local date and time, a blank and
// the error's text ("2026/12/15 16:50:13 gl: ... is missing"), then the process
// ends with exit status 1 at once, running no destructors and waiting for no
// other thread.
#pragma once

#include <string_view>

#include "gameloop/error.h"

namespace gameloop {

// Writes the fatal log line for error and ends the process with status 1.
// Any thread.
[[noreturn]] void fatal(const Error& error);

// The same for a bare text. Any thread.
[[noreturn]] void fatal(std::string_view text);

}  // namespace gameloop
