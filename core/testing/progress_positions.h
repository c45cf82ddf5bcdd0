// Records what a progress announces: the positions of its progress-changed
// notifications, each notification's kind and the thread it came on.
#pragma once

#include <string>
#include <vector>

#include "core/notifications.h"
#include "platform/thread_identity.h"

namespace testing_support {

struct ProgressPositions : plat::TObject {
  std::vector<int32_t> got;
  std::vector<plat::TThreadID> threads;
  std::vector<std::string> kinds;
  void Seen(IXNotification* n);
  TXObserverMethod M() { return TXObserverMethod::Of<&ProgressPositions::Seen>(this); }
};

}  // namespace testing_support
