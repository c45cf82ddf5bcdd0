// Requests to end the program from outside (the session ending, a kill,
// Ctrl+C): a thread of their own takes the signals, so that a request
// reaches the program as a call on its main thread instead of interrupting
// whatever runs; a second request ends the process at once.
#pragma once

#include <functional>
#include <memory>

namespace plat {

class TEndSignals {
 public:
  // Made before any other thread, which all inherit the blocked signals.
  // `on_end` runs on the main thread, once a request.
  explicit TEndSignals(std::function<void()> on_end);
  // Stops taking the signals; they are delivered as before again.
  ~TEndSignals();
  TEndSignals(const TEndSignals&) = delete;
  TEndSignals& operator=(const TEndSignals&) = delete;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace plat
