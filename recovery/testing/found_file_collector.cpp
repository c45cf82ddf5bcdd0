/*
 * Subscribes to a worker's found-file notifications and, for each, records the item's extension
 * and hands the item to Files.AddCopy; notifications without that aspect are ignored.
 */
#include "recovery/testing/found_file_collector.h"

namespace recovery::testing {

void TFoundFileCollector::Listen(TXWorker& worker) {
  worker.Subscribe(AspectClass<TXDRFoundFileAspect>(),
                   TXObserverMethod::Of<&TFoundFileCollector::On>(this));
}

void TFoundFileCollector::On(IXNotification* notification) {
  if (auto* found = AspectOf<TXDRFoundFileAspect>(notification)) {
    Announced.push_back(found->Item()->Extension);
    Files.AddCopy(*found->Item());
  }
}

}  // namespace recovery::testing
