// screenshot.h - saving the logical screen as a PNG file.
//
// The file goes into the working directory as screenshot_YYYYMMDDhhmmss.png in
// local time, with "_2", "_3", ... before ".png" when that name is taken. It is
// created exclusively, so an existing file, or a link in its place, is never
// written through. Runs on whichever thread holds the read-back pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fatal_line.h"
#include "gameloop/error.h"

namespace gameloop {

// The file name for a moment and attempt (1 for the plain name, 2 for "_2", ...).
// Any thread.
std::string screenshotFileName(const LocalDateTime& when, int attempt);

// Writes width x height premultiplied RGBA pixels (rows top to bottom) as an
// 8-bit RGBA PNG with straight alpha, named from wallNs (nanoseconds since the
// epoch) in the local zone. On success savedName holds the file's name. Errors
// carry the operating system's text ("open NAME: Permission denied"); a
// partly written file is removed. Any thread.
Error saveScreenshot(std::span<const std::uint8_t> rgbaPremultiplied, int width, int height,
                     std::int64_t wallNs, std::string& savedName);

// The same, named from an already converted local date and time. Any thread.
Error saveScreenshotAt(std::span<const std::uint8_t> rgbaPremultiplied, int width, int height,
                       const LocalDateTime& when, std::string& savedName);

// "Saved screenshot: NAME", the notice for standard error (the caller adds the
// line feed). Any thread.
std::string screenshotNotice(const std::string& name);

}  // namespace gameloop
