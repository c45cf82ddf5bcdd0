/*
 * Holds the one core application in an atomic pointer and carries the end of the program to those
 * who wait for it. A quit message at the engine's window, the end of the message loop and
 * TerminateApp all lead to Terminate, which sets the flag and notifies the engine's observers. The
 * free routines load the pointer on each call and cope with its being null: AppNow then reads the
 * platform clock.
 */
#include "core/core_app.h"

#include <cmath>

#include "platform/clock.h"

namespace {

std::atomic<TXCVCoreApp*> g_core_app{nullptr};

}  // namespace

// --- TXAppEngine

void TXAppEngine::WndProc(plat::TMessage& msg) {
  for (size_t i = 0; i < hooks_.size(); ++i) hooks_[i](msg);
  if (msg.Msg == plat::WM_QUIT) {
    if (app_) app_->Terminate();
  } else if (msg.Msg == plat::WM_TIMECHANGE) {
    NotifyObservers(TXNotification<TXSystemTimeChangedAspect>::Make(
        plat::New<TXSystemTimeChangedAspect>(), this));
  }
  TXEngine::WndProc(msg);
}

// --- TXCVCoreApp

void TXCVCoreApp::DoCreate() {
  TXInitializableObject::DoCreate();
  // Terminate uses the engine without a check, so the engine must exist before the quit handler is
  // added.
  engine_.reset(plat::New<TXAppEngine>(this));
  // The quit message never reaches a window: the loop that takes it tells
  // us, so that work threads polling IsAppTerminated stop.
  plat::AddQuitHandler(plat::TQuitHandler::Of<&TXCVCoreApp::LoopEnded>(this));
}

void TXCVCoreApp::BeforeDestruction() {
  plat::RemoveQuitHandler(plat::TQuitHandler::Of<&TXCVCoreApp::LoopEnded>(this));
  TXInitializableObject::BeforeDestruction();
}

TXCVCoreApp::~TXCVCoreApp() {
  plat::RemoveQuitHandler(plat::TQuitHandler::Of<&TXCVCoreApp::LoopEnded>(this));
}

void TXCVCoreApp::LoopEnded(int) { Terminate(); }

void TXCVCoreApp::Terminate() {
  bool expected = false;
  // The exchange lets one caller through, even when several threads or both quit paths arrive
  // together.
  if (!terminated_.compare_exchange_strong(expected, true)) return;
  engine_->NotifyObservers(
      TXNotification<TXAppTerminatedAspect>::Make(plat::New<TXAppTerminatedAspect>(), this));
}

double TXCVCoreApp::Now() { return plat::NowLocal(); }
double TXCVCoreApp::NowUTC() { return plat::NowUTC(); }
double TXCVCoreApp::Date() { return std::floor(Now()); }

double TXCVCoreApp::Time() {
  // Read once: two readings on either side of midnight would give a wrong fraction.
  const double now = Now();
  return now - std::floor(now);
}

uint32_t TXCVCoreApp::TickCount() { return plat::GetTickCount(); }

void TXCVCoreApp::StartTicks(uint32_t& ticks) { ticks = TickCount(); }

void TXCVCoreApp::ElapsedTicks(uint32_t& ticks) { ticks = TickCount() - ticks; }

// --- Free routines

namespace XCore::App {

TXCVCoreApp* CoreApp() { return g_core_app.load(std::memory_order_acquire); }

void CreateCoreApp(TXCVCoreApp* app) {
  if (CoreApp()) {
    // The routine owns what it is given, so a surplus object is freed and the existing one stays.
    if (app) app->Free();
    return;
  }
  g_core_app.store(app ? app : plat::New<TXCVCoreApp>(), std::memory_order_release);
}

void FreeCoreApp() {
  // The pointer is cleared first, so later CoreApp calls get null while the object is being
  // destroyed.
  if (TXCVCoreApp* app = g_core_app.exchange(nullptr)) app->Free();
}

TXAppEngine* GetAppEngine() {
  TXCVCoreApp* app = CoreApp();
  return app ? &app->Engine() : nullptr;
}

double AppNow() {
  TXCVCoreApp* app = CoreApp();
  return app ? app->Now() : plat::NowLocal();
}

void TerminateApp() {
  if (TXCVCoreApp* app = CoreApp()) app->Terminate();
}

bool IsAppTerminated() {
  TXCVCoreApp* app = CoreApp();
  return app && app->Terminated();
}

}  // namespace XCore::App
