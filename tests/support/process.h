// support/process.h - child processes for tests: spawn with extra environment,
// capture standard error, wait with a deadline, signal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise by a signal
  int code = 0;         // exit status, or the signal number
  bool timedOut = false;
};

// Where the child's standard error goes.
enum class StandardError { captured, closed, pipeWithoutReader };

class ChildProcess {
 public:
  // Starts argv[0] with the current environment plus `environment` (an empty
  // value unsets the variable; the key "-" unsets nothing). Standard error goes
  // to a private file, standard output to /dev/null.
  static ChildProcess start(const std::vector<std::string>& argv,
                            const std::map<std::string, std::optional<std::string>>& environment,
                            StandardError standardError = StandardError::captured);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();  // kills the child if it is still running

  pid_t pid() const { return pid_; }

  // Waits until the child ends or the deadline passes (then kills it with
  // SIGKILL and reports timedOut).
  ExitStatus wait(std::chrono::milliseconds deadline);

  // Whether the child has ended, without waiting.
  bool running();

  void signal(int signalNumber) const;

  // Everything the child has written to standard error so far.
  std::string standardError() const;

  // Whether the running child has mapped a file whose path contains `name`
  // (from /proc/PID/maps), such as "libEGL_mesa.so".
  bool hasMapped(std::string_view name) const;

 private:
  ChildProcess() = default;
  pid_t pid_ = -1;
  std::string stderrPath_;
  std::optional<ExitStatus> status_;
};

}  // namespace testsupport
