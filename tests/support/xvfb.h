// support/xvfb.h - a private X server for tests that need a display.
//
// Each XvfbServer is its own Xvfb (-noreset, a free display number found by
// the server itself, one 1920x1080x24 screen, no TCP), so tests never touch
// the developer's display. Xft.dpi, when given, is set with xrdb after the
// server is up; -noreset keeps it when the last client leaves.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace testsupport {

class XvfbServer {
 public:
  // Starts a server; dpi > 0 sets Xft.dpi to it. Fails the calling test (and
  // returns nullptr) when the server cannot start.
  static std::unique_ptr<XvfbServer> start(int dpi = 0, const std::string& screen = "1920x1080x24");

  ~XvfbServer();  // ends the server
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  pid_t pid() const { return pid_; }

  // Ends the server at once (SIGKILL) and reaps it.
  void kill();

 private:
  XvfbServer() = default;
  std::string display_;
  pid_t pid_ = -1;
};

// Sets an X resource (for example "Xft.dpi: 144") on a display with xrdb -merge.
bool mergeResource(const std::string& display, const std::string& line);

}  // namespace testsupport
