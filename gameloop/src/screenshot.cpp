// screenshot.cpp - saving the logical screen as a PNG file.
//
// The PNG is encoded into memory first, so libpng's longjmp error path never
// crosses a file operation, and the file is then written with plain write(2)
// calls whose errno becomes the error text. Any thread.
#include "screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "time_zone.h"

namespace gameloop {
namespace {

std::string systemErrorText(int errorNumber) {
  char buffer[256];
  // The GNU strerror_r, which may return a static text instead of filling buffer.
  return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

void appendDigits(std::string& out, std::int64_t value, int digits) {
  std::string text = std::to_string(value);
  if (text.size() < static_cast<std::size_t>(digits)) {
    out.append(static_cast<std::size_t>(digits) - text.size(), '0');
  }
  out += text;
}

// Straight (not premultiplied) alpha, as PNG stores it; exact for opaque pixels.
std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> premultiplied) {
  std::vector<std::uint8_t> straight(premultiplied.begin(), premultiplied.end());
  for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
    const unsigned alpha = straight[i + 3];
    if (alpha == 255) continue;
    for (std::size_t channel = 0; channel < 3; ++channel) {
      const unsigned value = straight[i + channel];
      straight[i + channel] =
          alpha == 0
              ? 0
              : static_cast<std::uint8_t>(std::min(255U, (value * 255U + alpha / 2) / alpha));
    }
  }
  return straight;
}

void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// libpng reports failures by longjmp; stay quiet and let encodePng() return false.
[[noreturn]] void failPng(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void ignorePngWarning(png_structp, png_const_charp) {}

bool encodePng(const std::vector<std::uint8_t>& rgba, int width, int height,
               std::vector<std::uint8_t>& out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // NOTE: nothing with a destructor may live between here and the longjmp.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int row = 0; row < height; ++row) {
    png_write_row(png, rgba.data() + static_cast<std::size_t>(row) * stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Creates the first free name for when; never opens an existing file or link.
Error createScreenshotFile(const LocalDateTime& when, int& fd, std::string& name) {
  for (int attempt = 1;; ++attempt) {
    name = screenshotFileName(when, attempt);
    do {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return {};
    if (errno != EEXIST && errno != ELOOP) {
      return Error::failure("open " + name + ": " + systemErrorText(errno));
    }
  }
}

Error writeAll(int fd, const std::vector<std::uint8_t>& bytes, const std::string& name) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Error::failure("write " + name + ": " + systemErrorText(errno));
    written += static_cast<std::size_t>(count);
  }
  return {};
}

}  // namespace

std::string screenshotFileName(const LocalDateTime& when, int attempt) {
  std::string name = "screenshot_";
  appendDigits(name, when.year, 4);
  appendDigits(name, when.month, 2);
  appendDigits(name, when.day, 2);
  appendDigits(name, when.hour, 2);
  appendDigits(name, when.minute, 2);
  appendDigits(name, when.second, 2);
  if (attempt > 1) name += "_" + std::to_string(attempt);
  name += ".png";
  return name;
}

Error saveScreenshotAt(std::span<const std::uint8_t> rgbaPremultiplied, int width, int height,
                       const LocalDateTime& when, std::string& savedName) {
  if (width <= 0 || height <= 0 ||
      rgbaPremultiplied.size() !=
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return Error::failure("screenshot: the pixels do not fill a " + std::to_string(width) + "x" +
                          std::to_string(height) + " image");
  }
  std::vector<std::uint8_t> png;
  if (!encodePng(unpremultiply(rgbaPremultiplied), width, height, png)) {
    return Error::failure("screenshot: PNG encoding failed");
  }

  int fd = -1;
  std::string name;
  if (Error error = createScreenshotFile(when, fd, name)) return error;
  Error result = writeAll(fd, png, name);
  if (::close(fd) != 0 && !result && errno != EINTR) {
    result = Error::failure("close " + name + ": " + systemErrorText(errno));
  }
  if (result) {
    ::unlink(name.c_str());
    return result;
  }
  savedName = std::move(name);
  return {};
}

Error saveScreenshot(std::span<const std::uint8_t> rgbaPremultiplied, int width, int height,
                     std::int64_t wallNs, std::string& savedName) {
  return saveScreenshotAt(rgbaPremultiplied, width, height,
                          toLocalDateTime(localTimeZone(), wallNs), savedName);
}

std::string screenshotNotice(const std::string& name) {
  return "Saved screenshot: " + name;
}

}  // namespace gameloop
