// A scan announces found files to its worker's observers one after another,
// each under the observer list's monitor, and the main thread delivers what
// they post through that same list: a run of thousands (the deleted files
// that wait for the last live one, the carved files held to the end) would
// keep it out for as long as the run lasts, and the window with it, while
// every file announced and not yet taken by the results page holds its
// picture. The pacer lets a scan run only a few files ahead of the
// deliveries: past that it waits, outside every lock, until the main thread
// has caught up and its loop has had a moment to itself. A main thread that delivers nothing for a
// while (one that waits for the scan itself) is not waited for again until it delivers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

class TXAnnouncePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int64_t kAhead = 16;
  static constexpr auto kStep = std::chrono::milliseconds(1);
  static constexpr auto kPatience = std::chrono::milliseconds(500);

  // `behind`: how many files were announced and not yet delivered;
  // `stopped`: whether the scan is ending. A sleep of the caller's (tests).
  TXAnnouncePacer(std::function<int64_t()> behind, std::function<bool()> stopped,
                  std::function<void(Clock::duration)> sleep = nullptr);

  // After each announcement.
  void Announced();
  bool GaveUp() const { return gave_up_; }

 private:
  std::function<int64_t()> behind_;
  std::function<bool()> stopped_;
  std::function<void(Clock::duration)> sleep_;
  bool gave_up_ = false;
  int64_t gave_up_at_ = 0;  // how many waited then
};
