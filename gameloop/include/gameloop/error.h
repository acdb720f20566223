// gameloop/error.h - the error value that platform operations and games return.
//
// Failures are returned, never thrown. An Error is either none (the default),
// a failure with a text, or the termination value a game returns from Update
// to end the run as if the window had been closed.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace gameloop {

class [[nodiscard]] Error {
 public:
  // No error.
  Error() = default;

  // A failure with the given text, shown to the user unchanged. Any thread.
  static Error failure(std::string text) { return Error(Kind::failure, std::move(text)); }

  // The termination value: ends the run like a close, and the run returns no error.
  // Any thread.
  static Error termination() { return Error(Kind::termination, "game ended by termination"); }

  // "context: inner text". Wrapping keeps the kind, so a wrapped termination
  // still ends the run normally. Wrapping no error gives no error. Any thread.
  static Error wrap(std::string_view context, const Error& inner) {
    if (inner.kind_ == Kind::none) return {};
    std::string text(context);
    text += ": ";
    text += inner.text_;
    return Error(inner.kind_, std::move(text));
  }

  explicit operator bool() const { return kind_ != Kind::none; }
  bool isTermination() const { return kind_ == Kind::termination; }
  const std::string& text() const { return text_; }

 private:
  enum class Kind { none, failure, termination };
  Error(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_ = Kind::none;
  std::string text_;
};

}  // namespace gameloop
