/*
 * Delivers messages between an engine and its gears through one locked queue. Send queues a
 * message and drains at once on the calling thread, while Post queues it and wakes the engine's
 * window, whose procedure drains later. Delivery passes notifications to the target's observers
 * and commands to the target gear. The engine records the thread that builds it as the one allowed
 * to send. On teardown the window goes first, then the gears, and the queue last.
 */
#include "core/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace {

// The interface a gear is asked for by FindGearInterface.
constexpr plat::TGUID kGearInterfaceIID =
    plat::TGUID::Parse("{5C54418D-6C9B-46BF-AC70-82ECE7AB4E4C}");

}  // namespace

// --- TXMessageQueue

void TXMessageQueue::Enqueue(plat::TObject* target, const plat::IRef<IXMessage>& message) {
  // The serial is issued under the same lock as the push, so serials rise from front to back;
  // DrainBefore relies on this when it looks only at the front.
  std::lock_guard hold(lock_);
  items_.push_back(TXQueuedMessage{target, message, next_serial_++});
}

void TXMessageQueue::Send(plat::TObject* target, const plat::IRef<IXMessage>& message) {
  // Messages queued earlier are delivered first, so a Send can run handlers that have nothing to
  // do with its own message.
  Enqueue(target, message);
  Drain();
}

void TXMessageQueue::Post(plat::TObject* target, const plat::IRef<IXMessage>& message,
                          plat::HWND wnd) {
  Enqueue(target, message);
  // Without a window the message simply waits for the next drain.
  if (wnd) plat::PostMessage(wnd, WM_XENGINE_DRAIN, 0, 0);
}

void TXMessageQueue::Drain() { DrainBefore(UINT64_MAX); }

// Delivers only what was queued at the time of the call. If the next serial is 5, messages up to 4
// go out, and one that a handler posts meanwhile gets 5 or more and waits. A handler that keeps
// posting therefore cannot hold the window procedure forever.
void TXMessageQueue::DrainQueued() {
  uint64_t before;
  {
    std::lock_guard hold(lock_);
    before = next_serial_;
  }
  DrainBefore(before);
}

void TXMessageQueue::DrainBefore(uint64_t serial) {
  for (;;) {
    TXQueuedMessage next;
    {
      std::lock_guard hold(lock_);
      if (items_.empty() || items_.front().Serial >= serial) return;
      // Taken out of the queue before delivery, and the lock is released before Dispatch, so
      // handlers may queue or remove messages themselves.
      next = std::move(items_.front());
      items_.pop_front();
    }
    Dispatch(next.Target, next.Message.Get());
  }
}

void TXMessageQueue::Dispatch(plat::TObject* target, IXMessage* message) {
  if (!target || !message) return;
  // Tested before the command case, so a message that is both goes to observers only. A
  // notification whose target cannot be observed is dropped.
  if (auto* n = plat::Supports<IXNotification>(static_cast<plat::IInterface*>(message))) {
    if (auto* o = plat::Supports<IXObservable>(target)) o->NotifyObservers(TXNotificationRef(n));
    return;
  }
  if (auto* c = plat::Supports<IXCommand>(static_cast<plat::IInterface*>(message))) {
    if (auto* g = plat::Supports<IXGearable>(target)) g->ExecuteCommand(TXCommandRef(c));
  }
}

void TXMessageQueue::RemoveFor(plat::TObject* target) {
  std::deque<TXQueuedMessage> dropped;  // released outside the lock
  // Declared after `dropped` and so destroyed before it: the lock is free by the time the messages
  // are released. Clear depends on the same order.
  std::lock_guard hold(lock_);
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->Target == target) {
      dropped.push_back(std::move(*it));
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
}

void TXMessageQueue::Clear() {
  std::deque<TXQueuedMessage> dropped;
  std::lock_guard hold(lock_);
  dropped.swap(items_);
}

int TXMessageQueue::Count() {
  std::lock_guard hold(lock_);
  return static_cast<int>(items_.size());
}

// --- TXHandleManager

void TXHandleManager::DoCreate() {
  TXManagedObject::DoCreate();
  handle_ = plat::AllocateHWnd(proc_);
}

TXHandleManager::~TXHandleManager() { plat::DeallocateHWnd(handle_); }

// --- TXGearList

void TXGearList::Add(IXGear* gear) {
  if (gear) items_.push_back(gear);
}

void TXGearList::Remove(IXGear* gear) { std::erase(items_, gear); }

// --- TXCustomGear

void TXCustomGear::ExecuteCommand(const TXCommandRef& command) {
  // The check is made on delivery, not when the command was queued, so a command may have become
  // unavailable in between and is then skipped.
  if (command && command->CanExecute()) command->Execute();
}

void TXCustomGear::SendCommand(const TXCommandRef& command) {
  // A gear without an engine drops the command silently; PostCommand does the same.
  if (IXEngine* e = GetEngine()) e->Send(this, plat::IRef<IXMessage>(command.Get()));
}

void TXCustomGear::PostCommand(const TXCommandRef& command) {
  if (IXEngine* e = GetEngine()) e->Post(this, plat::IRef<IXMessage>(command.Get()));
}

// --- TXCustomEngine

TXCustomEngine::TXCustomEngine(std::string name)
    : TXCustomGear(nullptr, std::move(name)),
      queue_(plat::New<TXMessageQueue>()),
      owner_thread_(plat::CurrentThreadId()) {
  BecomeOwnEngine(this);
}

TXCustomEngine::~TXCustomEngine() {
  // From here GetHandle answers 0, so a late Post only queues and wakes no window.
  handle_ = nullptr;
  // Emptied before the owned gears are destroyed, so the list never refers to a gear that is gone.
  gears_.Clear();
  // Gears drop their queued messages as they go, so the queue outlives them.
  while (!owned_gears_.empty()) owned_gears_.pop_back();
  queue_->Clear();
}

void TXCustomEngine::Send(plat::TObject* target, const plat::IRef<IXMessage>& message) {
  // A send from a work thread would drain the whole queue there, running
  // observers meant for the engine's thread.
  assert(plat::CurrentThreadId() == owner_thread_ && "Send from a work thread: Post instead");
  queue_->Send(target, message);
}

void TXCustomEngine::Post(plat::TObject* target, const plat::IRef<IXMessage>& message) {
  queue_->Post(target, message, GetHandle());
}

// Returns the first match in list order, so a later gear with the same name is not reached.
IXGear* TXCustomEngine::FindGear(const std::string& name) {
  for (int i = 0; i < gears_.Count(); ++i)
    if (gears_.Items(i)->GetName() == name) return gears_.Items(i);
  return nullptr;
}

bool TXCustomEngine::FindGearInterface(const std::string& name, plat::IInterface*& out) {
  // Cleared first, so that every false return leaves a null result.
  out = nullptr;
  IXGear* gear = FindGear(name);
  if (!gear) return false;
  void* p = nullptr;
  if (gear->QueryInterface(kGearInterfaceIID, &p) != plat::S_OK || !p) return false;
  out = static_cast<plat::IInterface*>(p);
  return true;
}

void TXCustomEngine::Activate() {
  // The engine goes first and its gears follow in list order; Deactivate keeps this same order.
  TXCustomGear::Activate();
  for (int i = 0; i < gears_.Count(); ++i) gears_.Items(i)->Activate();
}

void TXCustomEngine::Deactivate() {
  TXCustomGear::Deactivate();
  for (int i = 0; i < gears_.Count(); ++i) gears_.Items(i)->Deactivate();
}

plat::HWND TXCustomEngine::GetHandle() { return handle_ ? handle_->GetHandle() : 0; }

void TXCustomEngine::WndProc(plat::TMessage& msg) {
  if (msg.Msg != WM_XENGINE_DRAIN) {
    msg.Result = plat::DefWindowProc(GetHandle(), msg.Msg, msg.WParam, msg.LParam);
    return;
  }
  // Any number of posts costs one drain; a quit request met on the way is
  // handed back to the loop.
  plat::TMsg m;
  while (plat::PeekMessage(m, GetHandle(), WM_XENGINE_DRAIN, WM_XENGINE_DRAIN, plat::PM_REMOVE)) {
    if (m.message == plat::WM_QUIT) {
      plat::PostQuitMessage(static_cast<int>(m.wParam));
      // Needed because the quit request was just posted again, and another peek would fetch it
      // endlessly.
      break;
    }
  }
  // Runs after the wake-up messages are removed. In the other order, the wake-up for a message
  // posted by a handler would be thrown away while that message still waited.
  queue_->DrainQueued();
}

// --- TXEngine

void TXEngine::DoCreate() {
  TXCustomEngine::DoCreate();
  // The window calls back into this object, so the manager has to be gone before the engine is;
  // `handle_` only borrows it.
  handle_manager_.reset(plat::New<TXHandleManager>(plat::TWndMethod::Of<&TXEngine::WndProc>(this)));
  handle_ = handle_manager_.get();
}

void TXEngine::BeforeDestruction() {
  TXCustomEngine::BeforeDestruction();
  // Cleared before the manager is freed, so GetHandle cannot reach a destroyed object.
  handle_ = nullptr;
  handle_manager_.reset();
}

TXEngine::~TXEngine() {
  handle_ = nullptr;
  // Does nothing when BeforeDestruction has already released the manager; otherwise the window
  // goes here, before the base destructor takes down gears and queue.
  handle_manager_.reset();
}
