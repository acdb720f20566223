// error_slot.h - the first error that ends the run.
//
// Errors can arise on any of the three threads (GLFW's error callback runs on
// whichever thread called GLFW; Xlib's handlers on whichever thread read the
// reply). The first recorded one wins; the frame loop checks the slot once per
// step and ends the run with it. Any thread.
#pragma once

#include <atomic>
#include <mutex>

#include "gameloop/error.h"

namespace gameloop {

class ErrorSlot {
 public:
  // Keeps error unless an earlier one is already kept. Any thread.
  void record(Error error) {
    const std::lock_guard lock(mutex_);
    if (!first_) {
      first_ = std::move(error);
      recorded_.store(true, std::memory_order_release);
    }
  }

  // Whether an error has been recorded; cheap enough for every frame. Any thread.
  bool hasError() const { return recorded_.load(std::memory_order_acquire); }

  // The first error recorded, or none. Any thread.
  Error first() const {
    const std::lock_guard lock(mutex_);
    return first_;
  }

 private:
  mutable std::mutex mutex_;
  Error first_;
  std::atomic<bool> recorded_{false};
};

}  // namespace gameloop
