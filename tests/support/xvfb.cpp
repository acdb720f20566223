// support/xvfb.cpp - private X servers for tests.
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace testsupport {

using Clock = std::chrono::steady_clock;

std::unique_ptr<XServer> XServer::start(std::vector<std::string> argv,
                                        std::chrono::milliseconds deadline) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the exec'd server; dup2 below gives descriptor 3 a copy
  // without that flag, so only fd 3 survives the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  // With -displayfd the server picks a free display number and writes it, ending in a newline, to
  // descriptor 3.
  argv.insert(argv.end(), {"-displayfd", "3"});
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 3);  // -displayfd writes the chosen number here once the server is ready
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // With the parent's write end closed, read returns end-of-file if the server exits without
  // writing.
  close(fds[1]);
  std::unique_ptr<XServer> server(new XServer);
  server->pid_ = pid;

  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  const auto end = Clock::now() + deadline;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // Reads one byte at a time until newline, end-of-file, an error or the deadline: "12\n" gives
    // number "12" and display ":12".
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return nullptr;  // the destructor ends what did start
  server->display_ = ":" + number;
  return server;
}

XServer::~XServer() {
  kill();
}

void XServer::kill() {
  stop(SIGKILL);
}

void XServer::stop(int signalNumber) {
  if (pid_ <= 0) return;
  ::kill(pid_, signalNumber);
  const auto end = Clock::now() + std::chrono::seconds(10);
  // Polls every 2 ms for up to 10 s, then escalates to SIGKILL and a blocking wait; pid_ = -1
  // afterwards makes any later stop, including the destructor's, do nothing.
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (Clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = -1;
  // A killed server cannot remove its lock and socket; leave nothing behind.
  if (!display_.empty()) {
    // ":12" gives "12", so /tmp/.X12-lock and /tmp/.X11-unix/X12 are removed.
    const std::string number = display_.substr(1);
    unlink(("/tmp/.X" + number + "-lock").c_str());
    unlink(("/tmp/.X11-unix/X" + number).c_str());
  }
}

std::unique_ptr<XServer> startXvfb(int dpi, const std::string& screen,
                                   const std::vector<std::string>& extraOptions) {
  // -noreset keeps the server from resetting when its last client disconnects, and -nolisten tcp
  // keeps it to local connections.
  std::vector<std::string> argv{"Xvfb", "-noreset", "-nolisten", "tcp", "-screen", "0", screen};
  argv.insert(argv.end(), extraOptions.begin(), extraOptions.end());
  std::unique_ptr<XServer> server = XServer::start(argv);
  if (server == nullptr) {
    ADD_FAILURE() << "Xvfb did not start (is the xvfb package installed?)";
    return nullptr;
  }
  if (dpi > 0 && !mergeResource(server->display(), "Xft.dpi: " + std::to_string(dpi))) {
    ADD_FAILURE() << "xrdb could not set Xft.dpi";
    return nullptr;
  }
  return server;
}

bool mergeResource(const std::string& display, const std::string& line) {
  // The line reaches xrdb on its standard input through the shell; pclose yields xrdb's wait
  // status, 0 on success.
  const std::string command = "DISPLAY=" + display + " xrdb -merge";
  FILE* xrdb = popen(command.c_str(), "w");
  if (xrdb == nullptr) return false;
  fputs((line + "\n").c_str(), xrdb);
  return pclose(xrdb) == 0;
}

}  // namespace testsupport
