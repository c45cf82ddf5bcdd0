// udisks2 as far as our client asks it, on a private message bus that the
// test starts (dbus-daemon) and names as the system bus while it lives, so
// that the desktop user's way to a block device runs without the real
// service, polkit or root.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace plat::test {

// What the stand-in answers to OpenDevice with mode "r" (other modes fail).
enum class TUdisksAnswer {
  Grant,          // a read-only descriptor of the image
  CanObtain,      // a probe is told the desktop could ask; a read is granted
  NotAuthorized,  // refused, however asked
  Writable,       // a descriptor of the image opened for writing
  Foreign,        // a descriptor of another file
  Silent,         // no answer at all
};

class TUdisksStandIn {
 public:
  // Starts the bus in `dir` (a folder of the test's) and serves on it. The
  // application object must exist (plat::test::EnsureGuiApplication).
  explicit TUdisksStandIn(const std::string& dir);
  ~TUdisksStandIn();
  TUdisksStandIn(const TUdisksStandIn&) = delete;
  TUdisksStandIn& operator=(const TUdisksStandIn&) = delete;

  // False when dbus-daemon did not start (the test then skips).
  bool Running() const;
  std::string Address() const;

  std::atomic<TUdisksAnswer> Answer{TUdisksAnswer::Grant};
  // What a granted open opens, and another file for a foreign descriptor.
  std::string Image;
  std::string Foreign;
  // Descriptors handed out, and OpenDevice calls that let the desktop ask.
  std::atomic<int> Opened{0};
  std::atomic<int> InteractiveAsks{0};
  std::atomic<int> Probes{0};

  // The service leaves the bus; the bus stays.
  void Withdraw();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::string previous_address_;
  bool had_address_ = false;
};

}  // namespace plat::test
