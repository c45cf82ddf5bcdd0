/*
 * Collects text lines in one global object, whose list is guarded by a mutex. Trace stores a line
 * only when the atomic switch is on and CreateCodeTrek has already run.
 */
#include "core/code_trek.h"

#include <atomic>

void TXCodeTrek::Clear() {
  std::lock_guard hold(lock_);
  lines_.clear();
}

void TXCodeTrek::Add(const std::string& text) {
  std::lock_guard hold(lock_);
  lines_.push_back(text);
}

// Answers a copy made under the lock, so the caller can walk it while other threads add lines.
std::vector<std::string> TXCodeTrek::Lines() {
  std::lock_guard hold(lock_);
  return lines_;
}

namespace XCode::Trek {

namespace {

std::atomic<bool> g_tracing{false};
// Held through its interface, as the framework holds it.
plat::IRef<IXCodeTrek> g_trek;
TXCodeTrek* g_trek_object = nullptr;

}  // namespace

TXCodeTrek* CodeTrek() { return g_trek_object; }

void CreateCodeTrek() {
  if (g_trek_object) return;
  g_trek_object = plat::New<TXCodeTrek>();
  g_trek = g_trek_object;
}

void FreeCodeTrek() {
  // The plain pointer goes first, so it never outlasts the reference that keeps the object.
  g_trek_object = nullptr;
  g_trek = nullptr;
}

bool Tracing() { return g_tracing.load(std::memory_order_relaxed); }
void SetTracing(bool on) { g_tracing.store(on, std::memory_order_relaxed); }

void Trace(const std::string& text) {
  if (!Tracing()) return;
  if (TXCodeTrek* t = g_trek_object) t->Add(text);
}

}  // namespace XCode::Trek
