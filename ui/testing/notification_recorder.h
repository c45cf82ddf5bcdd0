// Records the notifications an observable delivers, by aspect class name and
// in order, so that tests of skinned controls can say exactly what their
// observers were told. Make the recorder before the observed control, so the
// control goes first.
#pragma once

#include <string>
#include <vector>

#include "core/notifications.h"

namespace ui::testing {

class TNotificationRecorder {
 public:
  // Subscribes to every notification of the observable (none: nothing).
  explicit TNotificationRecorder(IXObservable* observable);

  std::vector<std::string> Names;
  // The senders, one per name.
  std::vector<plat::TObject*> Senders;
  void Clear() {
    Names.clear();
    Senders.clear();
  }

 private:
  void Seen(IXNotification* notification);
};

}  // namespace ui::testing
