/*
 * Appends one name and one sender per notification, with an empty name when there is no aspect, so
 * both vectors keep the same length.
 */
#include "ui/testing/notification_recorder.h"

namespace ui::testing {

TNotificationRecorder::TNotificationRecorder(IXObservable* observable) {
  if (observable)
    observable->SubscribeAll(TXObserverMethod::Of<&TNotificationRecorder::Seen>(this));
}

void TNotificationRecorder::Seen(IXNotification* notification) {
  TXCustomAspect* aspect = notification->GetAspect();
  Names.push_back(aspect ? aspect->ClassName() : std::string());
  Senders.push_back(notification->GetSender());
}

}  // namespace ui::testing
