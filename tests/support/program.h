// support/program.h - the program under test in its own private X server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/x11_window.h"
#include "support/xvfb.h"

namespace testsupport {

// The path a test's environment gives for a built program ("QUORVANE_TITLE").
inline std::string programPath(const char* variable = "QUORVANE_TITLE") {
  const char* path = std::getenv(variable);
  return path != nullptr ? path : "";
}

using Environment = std::map<std::string, std::optional<std::string>>;

// A started program, its display and, once it has shown one, its window.
struct ProgramUnderTest {
  std::unique_ptr<XServer> server;
  std::unique_ptr<X11Connection> x11;
  std::optional<ChildProcess> process;
  std::optional<Window> window;

  // Starts an Xvfb (dpi > 0 sets Xft.dpi) and the program on it. Waits for the
  // window unless expectWindow is false.
  static ProgramUnderTest start(const std::string& path, Environment environment = {}, int dpi = 0,
                                bool expectWindow = true, std::vector<std::string> arguments = {}) {
    ProgramUnderTest p;
    p.server = startXvfb(dpi);
    if (!p.server) return p;
    p.x11 = std::make_unique<X11Connection>(p.server->display());
    environment["DISPLAY"] = p.server->display();
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    p.process.emplace(ChildProcess::start(argv, environment));
    if (expectWindow) {
      p.window = p.x11->waitForWindow(p.process->pid(), std::chrono::seconds(20));
      EXPECT_TRUE(p.window) << "no window appeared; stderr:\n" << p.process->standardError();
    }
    return p;
  }

  ExitStatus closeAndWait() {
    if (window) x11->requestClose(*window);
    return process->wait(std::chrono::seconds(20));
  }
};

}  // namespace testsupport
