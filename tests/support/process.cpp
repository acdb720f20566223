// support/process.cpp - child processes for tests.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

ChildProcess ChildProcess::start(
    const std::vector<std::string>& argv,
    const std::map<std::string, std::optional<std::string>>& environment,
    StandardError standardError) {
  ChildProcess child;
  // mkstemp swaps the trailing X's for a unique suffix in place, so the template has to be a
  // writable array; the path is kept so standardError can reopen the file and the destructor can
  // unlink it.
  char pathTemplate[] = "/tmp/quorvane-stderr-XXXXXX";
  int stderrFd = mkstemp(pathTemplate);
  child.stderrPath_ = pathTemplate;
  // With pipeWithoutReader the temporary file still exists and is still unlinked later, but it
  // stays empty because the child's standard error is the pipe's write end instead.
  if (standardError == StandardError::pipeWithoutReader) {
    int fds[2];
    if (pipe(fds) == 0) {
      close(fds[0]);  // nobody will ever read: a write raises SIGPIPE
      close(stderrFd);
      stderrFd = fds[1];
    }
  }

  // The environment changes below run only in the forked child, so the test process's own
  // environment is never touched.
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [key, value] : environment) {
      if (value) {
        setenv(key.c_str(), value->c_str(), 1);
      } else {
        unsetenv(key.c_str());
      }
    }
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    // With closed, descriptor 2 is simply absent in the child, so its writes to standard error
    // fail instead of landing in the file.
    if (standardError == StandardError::closed) {
      close(2);
    } else {
      dup2(stderrFd, 2);
    }
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // 127 reports a failed exec; _exit skips the atexit handlers and stdio buffers the child
    // copied from the test process.
    _exit(127);
  }
  // The parent drops its copy, leaving the child as the only writer of the file or pipe.
  close(stderrFd);
  child.pid_ = pid;
  return child;
}

// The moved-from object gets pid -1 and an empty path, so its destructor neither kills nor unlinks
// anything.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), stderrPath_(std::move(other.stderrPath_)), status_(other.status_) {
  other.pid_ = -1;
  other.stderrPath_.clear();
}

ChildProcess::~ChildProcess() {
  // Only a child not yet reaped is killed, then reaped, so no zombie is left; once running or wait
  // has stored status_, the child is left alone.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!stderrPath_.empty()) unlink(stderrPath_.c_str());
}

// For a signal death exited stays false and code holds the signal number, so SIGKILL gives {false,
// 9}; any other status keeps the defaults.
static ExitStatus decode(int status) {
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.code = WTERMSIG(status);
  }
  return result;
}

bool ChildProcess::running() {
  if (status_) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs; the decoded status is cached because a
  // pid can be reaped only once.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = decode(status);
    return false;
  }
  return true;
}

ExitStatus ChildProcess::wait(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  // Polls every 5 ms; at the deadline the blocking waitpid collects the killed child, so status_
  // is always set when the loop ends.
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      status_ = decode(status);
      status_->timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return *status_;
}

void ChildProcess::signal(int signalNumber) const {
  if (pid_ > 0) ::kill(pid_, signalNumber);
}

std::string ChildProcess::standardError() const {
  // Reopens the file on each call, so each result holds everything written up to that moment.
  std::ifstream in(stderrPath_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ChildProcess::hasMapped(std::string_view name) const {
  std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

}  // namespace testsupport
