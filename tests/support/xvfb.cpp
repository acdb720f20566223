// support/xvfb.cpp - a private X server for tests.
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

std::unique_ptr<XvfbServer> XvfbServer::start(int dpi, const std::string& screen) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return nullptr;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 3);  // -displayfd writes the chosen number here once the server is ready
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0",
           screen.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::unique_ptr<XvfbServer> server(new XvfbServer);
  server->pid_ = pid;

  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  while (poll(&ready, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    ADD_FAILURE() << "Xvfb did not start (is the xvfb package installed?)";
    return nullptr;
  }
  server->display_ = ":" + number;
  if (dpi > 0 && !mergeResource(server->display_, "Xft.dpi: " + std::to_string(dpi))) {
    ADD_FAILURE() << "xrdb could not set Xft.dpi";
    return nullptr;
  }
  return server;
}

XvfbServer::~XvfbServer() {
  kill();
}

void XvfbServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  // A killed server cannot remove its lock and socket; leave nothing behind.
  const std::string number = display_.substr(1);
  unlink(("/tmp/.X" + number + "-lock").c_str());
  unlink(("/tmp/.X11-unix/X" + number).c_str());
}

bool mergeResource(const std::string& display, const std::string& line) {
  const std::string command = "DISPLAY=" + display + " xrdb -merge";
  FILE* xrdb = popen(command.c_str(), "w");
  if (xrdb == nullptr) return false;
  fputs((line + "\n").c_str(), xrdb);
  return pclose(xrdb) == 0;
}

}  // namespace testsupport
