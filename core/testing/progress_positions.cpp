/*
 * Notes the aspect's class name and the calling thread for each notification, but a position just
 * for progress changes, so `got` can be shorter than the other two lists.
 */
#include "core/testing/progress_positions.h"

#include "core/notification_kinds.h"

namespace testing_support {

void ProgressPositions::Seen(IXNotification* n) {
  kinds.push_back(n->GetAspect()->ClassName());
  threads.push_back(plat::CurrentThreadId());
  if (auto* p = AspectOf<TXProgressChangedAspect>(n)) got.push_back(p->Position);
}

}  // namespace testing_support
