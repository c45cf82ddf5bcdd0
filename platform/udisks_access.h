// udisks2 as the desktop's disk tools use it: a desktop user who may not open
// a block device asks the system's disk service, over the system D-Bus, for a
// read-only descriptor of it, and polkit decides (perhaps by asking the user).
#pragma once

#include <atomic>
#include <string>

namespace plat {

enum class TUdisksResult {
  Opened,       // a read-only descriptor of the path's own device
  CanObtain,    // a probe: the desktop would ask the user when a read comes
  Refused,      // not authorised, dismissed, or a descriptor not to be kept
  Unavailable,  // no bus, no service, no answer in time
  Cancelled,    // the reader stopped while the desktop was asking
};

struct TUdisksRequest {
  // A read (scan, image copy) lets the desktop ask the user; a probe never does.
  bool Interactive = false;
  // Ends an interactive wait: the worker's cancel.
  const std::atomic<bool>* Cancel = nullptr;
  // How long a probe waits for the service.
  int ProbeTimeoutMs = 5000;
};

// Asks udisks2 on the system bus (DBUS_SYSTEM_BUS_ADDRESS when set) to open
// `path` with mode "r". A descriptor is kept (in `fd`, owned by the caller)
// only when it is read-only and names the device and inode of `path`.
TUdisksResult OpenWithUdisks(const std::string& path, const TUdisksRequest& request, int& fd);

// What opening a refused block device may do on this thread: a work thread
// that reads a source lets the desktop ask, for as long as this lives.
class TScopedDeviceAsking {
 public:
  explicit TScopedDeviceAsking(const std::atomic<bool>* cancel);
  ~TScopedDeviceAsking();
  TScopedDeviceAsking(const TScopedDeviceAsking&) = delete;
  TScopedDeviceAsking& operator=(const TScopedDeviceAsking&) = delete;

 private:
  TUdisksRequest previous_;
};

// The request this thread's device opens make.
const TUdisksRequest& CurrentUdisksRequest();

}  // namespace plat
