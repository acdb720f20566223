// support/xvfb.h - private X servers for tests that need a display.
//
// An XServer is an X server process of the test's own that picks a free
// display number itself (-displayfd), so tests never touch the developer's
// display. startXvfb() gives the usual one: Xvfb with -noreset, one
// 1920x1080x24 screen and no TCP; Xft.dpi, when given, is set with xrdb after
// the server is up (-noreset keeps it when the last client leaves). Other
// servers (Xvfb without GLX, Xorg with the dummy driver) start from their
// command line with XServer::start().
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class XServer {
 public:
  // Starts the command line argv with "-displayfd 3" appended; nullptr when
  // no display number came within the deadline.
  static std::unique_ptr<XServer> start(
      std::vector<std::string> argv, std::chrono::milliseconds deadline = std::chrono::seconds(20));

  ~XServer();  // ends the server at once
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  pid_t pid() const { return pid_; }

  // Ends the server with signalNumber (SIGTERM lets it clean up, with SIGKILL
  // after 10 s), reaps it and removes what a killed server leaves behind.
  void stop(int signalNumber);
  void kill();  // stop(SIGKILL)

 private:
  XServer() = default;
  std::string display_;
  pid_t pid_ = -1;
};

// The tests' usual private Xvfb, with extraOptions after the usual ones;
// dpi > 0 sets Xft.dpi to it. Fails the calling test (and returns nullptr)
// when the server cannot start.
std::unique_ptr<XServer> startXvfb(int dpi = 0, const std::string& screen = "1920x1080x24",
                                   const std::vector<std::string>& extraOptions = {});

// Sets an X resource (for example "Xft.dpi: 144") on a display with xrdb -merge.
bool mergeResource(const std::string& display, const std::string& line);

}  // namespace testsupport
