// The interfaces of notifications, observables, commands, gears and engines:
// what the framework's parts know of each other when they wire behaviour by
// notifications instead of direct calls.
#pragma once

#include <cstdint>
#include <string>

#include "core/object_model.h"
#include "platform/interfaces.h"
#include "platform/message_queue.h"
#include "platform/method.h"
#include "platform/object.h"

class IXNotification;
class IXObserverKeeper;
class IXEngine;

// The kind of a notification: the class of its aspect object.
using TXAspectClass = const plat::TClass*;
template <class T>
TXAspectClass AspectClass() {
  return &T::StaticClass();
}

// An observer: a method of the observing object, called with the
// notification (which lives at least as long as the call).
using TXObserverMethod = plat::TMethod<void(IXNotification* notification)>;
// Told, with the observable's owner, that a kept subscription's observable
// is going away.
using TXKeeperReleaseMethod = plat::TMethod<void(plat::TObject* owner)>;

// The common type of everything an engine queue carries: notifications and
// commands.
class IXMessage : public virtual plat::IInterface {};

class TXCustomAspect;

class IXNotification : public virtual IXMessage {
  PLAT_INTERFACE(IXNotification, "{5BC47003-9CEE-4E80-91C8-D767148DAD08}")

 public:
  // The notification's name, compared by name filters.
  virtual std::string GetText() = 0;
  virtual plat::TObject* GetSender() = 0;
  virtual TXCustomAspect* GetAspect() = 0;
};
using TXNotificationRef = plat::IRef<IXNotification>;

class IXObserverKeeper : public virtual plat::IInterface {
 public:
  virtual void Detach() = 0;
};

class IXObservable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXObservable, "{B20EF935-64CA-4664-8996-8386C69F511A}")

 public:
  // Adds the subscription unless one with the same class and method exists.
  virtual void SubscribeNamed(const std::string& name_filter, TXAspectClass aspect,
                              TXObserverMethod method) = 0;
  virtual void Subscribe(TXAspectClass aspect, TXObserverMethod method) = 0;
  // Every notification.
  virtual void SubscribeAll(TXObserverMethod method) = 0;
  // A subscription that ends when the last reference to `keeper` goes;
  // `release` learns when the observable goes first.
  virtual void SubscribeNamedKept(const std::string& name_filter, TXAspectClass aspect,
                                  plat::IRef<IXObserverKeeper>& keeper,
                                  TXKeeperReleaseMethod release, TXObserverMethod method) = 0;
  virtual void SubscribeKept(TXAspectClass aspect, plat::IRef<IXObserverKeeper>& keeper,
                             TXKeeperReleaseMethod release, TXObserverMethod method) = 0;
  virtual void SubscribeAllKept(plat::IRef<IXObserverKeeper>& keeper, TXKeeperReleaseMethod release,
                                TXObserverMethod method) = 0;
  virtual void Unsubscribe(TXAspectClass aspect, TXObserverMethod method) = 0;
  virtual void UnsubscribeCallback(TXObserverMethod method) = 0;
  virtual void UnsubscribeObserver(plat::TObject* observer) = 0;
  virtual void UnsubscribeInterface(plat::IInterface* observer) = 0;
  virtual void UnsubscribeKeeper(IXObserverKeeper* keeper) = 0;
  // Delivers at once on the calling thread.
  virtual void NotifyObservers(const TXNotificationRef& notification) = 0;
  // Through the engine's queue, drained on the calling thread (at once
  // without an engine).
  virtual void Send(const TXNotificationRef& notification) = 0;
  // Through the engine's queue, drained on the engine's thread (at once
  // without an engine).
  virtual void Notify(const TXNotificationRef& notification) = 0;
  virtual plat::TObject* GetOwner() = 0;
};

class IXCommand : public virtual IXMessage {
  PLAT_INTERFACE(IXCommand, "{07F40CAB-175D-4210-AC33-BDF9EA8B157E}")

 public:
  virtual bool CanExecute() = 0;
  virtual int32_t GetResult() = 0;
  virtual void Execute() = 0;
  virtual void Cancel() = 0;
};
using TXCommandRef = plat::IRef<IXCommand>;

class IXGearable : public virtual IXObservable {
  PLAT_INTERFACE(IXGearable, "{3BD733B8-803C-4773-8654-AB0F7F6D64E9}")

 public:
  virtual void ExecuteCommand(const TXCommandRef& command) = 0;
  virtual void PostCommand(const TXCommandRef& command) = 0;
  virtual void SendCommand(const TXCommandRef& command) = 0;
};

class IXGear : public virtual IXGearable {
 public:
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  // A service of the gear by key; none here.
  virtual bool QueryService(const plat::TGUID& key, plat::IInterface*& service) = 0;
  virtual std::string GetName() = 0;
  virtual bool GetActive() = 0;
  virtual void SetActive(bool active) = 0;
};

class TXGearList;

class IXEngine : public virtual IXGear {
  PLAT_INTERFACE(IXEngine, "{C0552465-21F3-4214-A458-EE828D7C2B4F}")

 public:
  // Drops every queued message for `target`.
  virtual void RemoveFor(plat::TObject* target) = 0;
  virtual void Send(plat::TObject* target, const plat::IRef<IXMessage>& message) = 0;
  virtual void Post(plat::TObject* target, const plat::IRef<IXMessage>& message) = 0;
  // The first gear of that exact (case-sensitive) name; none when absent.
  virtual IXGear* FindGear(const std::string& name) = 0;
  virtual bool FindGearInterface(const std::string& name, plat::IInterface*& out) = 0;
  virtual TXGearList& GetGears() = 0;

  using IXObservable::Send;
};

class IXHandle : public virtual plat::IInterface {
 public:
  virtual plat::HWND GetHandle() = 0;
};
