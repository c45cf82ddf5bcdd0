// The core application: the process-wide object that owns the application
// engine (on which every component without an engine of its own posts its
// notifications, and whose hidden window turns the system's quit and
// time-change messages into notifications) and the clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/engine.h"
#include "core/notification_kinds.h"

class TXCVCoreApp;

// The application engine: hooks see every message of its window first.
class TXAppEngine : public TXEngine {
  PLAT_CLASS(TXAppEngine, TXEngine)

 public:
  explicit TXAppEngine(TXCVCoreApp* app = nullptr) : TXEngine("App"), app_(app) {}
  void WndProc(plat::TMessage& msg) override;
  std::vector<plat::TWndMethod>& Hooks() { return hooks_; }

 private:
  TXCVCoreApp* app_;  // the owner
  std::vector<plat::TWndMethod> hooks_;
};

class TXCVCoreApp : public TXInitializableObject {
  PLAT_CLASS(TXCVCoreApp, TXInitializableObject)

 public:
  void DoCreate() override;
  void BeforeDestruction() override;
  ~TXCVCoreApp() override;

  TXAppEngine& Engine() { return *engine_; }
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  // The first call marks the application terminated and tells the
  // application engine's observers at once (TXAppTerminatedAspect).
  void Terminate();

  // Dates: days since 1899-12-30, the time of day as the fraction.
  virtual double Now();
  virtual double NowUTC();
  virtual double Date();
  virtual double Time();
  // The tick count now.
  virtual void StartTicks(uint32_t& ticks);
  // Replaces a value from StartTicks by the milliseconds elapsed since, as
  // the 32-bit difference, so it stays right across one wrap of the counter.
  virtual void ElapsedTicks(uint32_t& ticks);

 protected:
  // The system's tick count; tests put their own clock here.
  virtual uint32_t TickCount();

 private:
  void LoopEnded(int exit_code);

  plat::Owned<TXAppEngine> engine_;
  std::atomic<bool> terminated_{false};
};

namespace XCore::App {

// The singleton, none before unit start-up and after shut-down.
TXCVCoreApp* CoreApp();
// Unit start-up and shut-down: create and free the singleton (on the main
// thread). A program may install a subclass before start-up.
void CreateCoreApp(TXCVCoreApp* app = nullptr);
void FreeCoreApp();

// The application engine; none without the singleton.
TXAppEngine* GetAppEngine();
double AppNow();
void TerminateApp();
// Read from any thread without a lock: a flag that only goes from false to
// true; false without the singleton.
bool IsAppTerminated();

}  // namespace XCore::App
