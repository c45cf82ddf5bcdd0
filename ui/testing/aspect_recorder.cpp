/*
 * Notes each notification's aspect class and sender in two parallel lists, with an empty name
 * where there is no aspect.
 */
#include "ui/testing/aspect_recorder.h"

namespace ui::testing {

// A null observable leaves the recorder unsubscribed, its lists empty.
TAspectRecorder::TAspectRecorder(IXObservable* observable) {
  if (observable) observable->SubscribeAll(TXObserverMethod::Of<&TAspectRecorder::Seen>(this));
}

void TAspectRecorder::Seen(IXNotification* notification) {
  TXCustomAspect* aspect = notification->GetAspect();
  Names.push_back(aspect ? aspect->ClassName() : std::string());
  Senders.push_back(notification->GetSender());
}

}  // namespace ui::testing
