// Engines, gears and commands. An engine is an observable that owns a message
// queue and a hidden window; observables and gears that name it as their
// engine send and post through its queue, which is how notifications and
// commands travel from work threads to the main thread:
//   - Send queues the message and drains the whole queue on the calling
//     thread (so messages posted earlier go first);
//   - Post queues it and posts WM_APP+200 to the engine's window, whose
//     procedure drains the queue on the thread that made the engine.
// Gears are the named parts of an engine; they execute commands and observe
// one another.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/notifications.h"
#include "platform/message_queue.h"

// The private window message that drains an engine's queue.
inline constexpr plat::UINT WM_XENGINE_DRAIN = plat::WM_APP + 200;

// A FIFO of (target, message) pairs. The lock is held only to enqueue,
// dequeue or filter; messages are dispatched outside it.
class TXMessageQueue : public TXObject {
  PLAT_CLASS(TXMessageQueue, TXObject)

 public:
  struct TXQueuedMessage {
    plat::TObject* Target = nullptr;
    plat::IRef<IXMessage> Message;
    uint64_t Serial = 0;  // order of arrival
  };

  void Send(plat::TObject* target, const plat::IRef<IXMessage>& message);
  void Post(plat::TObject* target, const plat::IRef<IXMessage>& message, plat::HWND wnd);
  // Dispatches until the queue is empty.
  void Drain();
  // Dispatches what was queued when it began; what comes meanwhile waits for
  // the drain that its own post asks for, so a steady poster cannot keep one
  // drain going.
  void DrainQueued();
  // A notification to an observable target, a command to a gearable one;
  // anything else is dropped.
  static void Dispatch(plat::TObject* target, IXMessage* message);
  void RemoveFor(plat::TObject* target);
  void Clear();
  int Count();

 private:
  void Enqueue(plat::TObject* target, const plat::IRef<IXMessage>& message);
  void DrainBefore(uint64_t serial);

  std::mutex lock_;
  std::deque<TXQueuedMessage> items_;
  uint64_t next_serial_ = 1;
};

// A hidden message-only window of the constructing thread whose messages go
// to the given method; destroyed with the object.
class TXHandleManager : public TXManagedObject, public virtual IXHandle {
  PLAT_CLASS(TXHandleManager, TXManagedObject)

 public:
  TXHandleManager() = default;
  explicit TXHandleManager(plat::TWndMethod proc) : proc_(proc) {}
  void DoCreate() override;
  ~TXHandleManager() override;
  plat::HWND GetHandle() override { return handle_; }

 private:
  plat::TWndMethod proc_;
  plat::HWND handle_ = 0;
};

// The named base of commands.
class TXCommandNotification : public TXNamedPersistent {
  PLAT_CLASS(TXCommandNotification, TXNamedPersistent)
};

// A command that a gear executes on the thread that drains its engine.
// Created counted (commands live in queues); by default with atomic counts,
// since a command may be posted from a work thread.
class TXCommand : public TXCommandNotification, public virtual IXCommand {
  PLAT_CLASS(TXCommand, TXCommandNotification)

 public:
  TXCommand() { PreConstruct(core::rcInterlocked); }
  explicit TXCommand(uint8_t mode) { PreConstruct(mode); }

  bool CanExecute() override { return true; }
  int32_t GetResult() override { return 0; }
  void Execute() override {}
  void Cancel() override {}
};

// The gears of an engine, by reference (not owned).
class TXGearList {
 public:
  void Add(IXGear* gear);
  void Remove(IXGear* gear);
  int Count() const { return static_cast<int>(items_.size()); }
  IXGear* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  void Clear() { items_.clear(); }

 private:
  std::vector<IXGear*> items_;
};

class TXCustomGear : public TXObservable, public virtual IXGear {
  PLAT_CLASS(TXCustomGear, TXObservable)

 public:
  explicit TXCustomGear(IXEngine* engine = nullptr, std::string name = {})
      : TXObservable(engine), name_(std::move(name)) {}

  // Executes the command when its CanExecute answers true.
  void ExecuteCommand(const TXCommandRef& command) override;
  void PostCommand(const TXCommandRef& command) override;
  void SendCommand(const TXCommandRef& command) override;

  void Activate() override {}
  void Deactivate() override {}
  bool QueryService(const plat::TGUID&, plat::IInterface*& service) override {
    service = nullptr;
    return false;
  }
  std::string GetName() override { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  bool GetActive() override { return active_; }
  void SetActive(bool active) override {
    if (active != active_) active_ = active;
  }

  using TXObservable::Send;

 private:
  std::string name_;
  bool active_ = false;
};

// The concrete gear.
class TXGear : public TXCustomGear {
  PLAT_CLASS(TXGear, TXCustomGear)

 public:
  using TXCustomGear::TXCustomGear;
};

// An engine: its own engine, with a queue and a list of gears. Without a
// window of its own, posted messages wait for the next Send or Drain.
class TXCustomEngine : public TXCustomGear, public virtual IXEngine {
  PLAT_CLASS(TXCustomEngine, TXCustomGear)

 public:
  explicit TXCustomEngine(std::string name = {});
  ~TXCustomEngine() override;

  void RemoveFor(plat::TObject* target) override { queue_->RemoveFor(target); }
  // Delivers on the calling thread; only the engine's own thread sends (the
  // test build stops a work thread that does), work threads post.
  void Send(plat::TObject* target, const plat::IRef<IXMessage>& message) override;
  void Post(plat::TObject* target, const plat::IRef<IXMessage>& message) override;
  IXGear* FindGear(const std::string& name) override;
  bool FindGearInterface(const std::string& name, plat::IInterface*& out) override;
  TXGearList& GetGears() override { return gears_; }

  void Activate() override;
  void Deactivate() override;

  // Adds a gear that the engine frees when it goes.
  template <class G>
  G* AddGear(G* gear) {
    owned_gears_.emplace_back(gear);
    gears_.Add(gear);
    return gear;
  }

  virtual plat::HWND GetHandle();
  virtual void WndProc(plat::TMessage& msg);
  TXMessageQueue& Queue() { return *queue_; }

  using TXObservable::Send;

 protected:
  plat::IRef<IXHandle> handle_;

 private:
  plat::Owned<TXMessageQueue> queue_;
  plat::TThreadID owner_thread_;
  TXGearList gears_;
  std::vector<plat::Owned<TXObject>> owned_gears_;
};

// The engine with a hidden window on the thread that creates it: posted
// messages are delivered there.
class TXEngine : public TXCustomEngine {
  PLAT_CLASS(TXEngine, TXCustomEngine)

 public:
  explicit TXEngine(std::string name = {}) : TXCustomEngine(std::move(name)) {}
  void DoCreate() override;
  ~TXEngine() override;
  void BeforeDestruction() override;

 private:
  plat::Owned<TXHandleManager> handle_manager_;
};
