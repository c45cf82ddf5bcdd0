#include "platform/themes.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/std_controls.h"

namespace plat {

namespace {
struct HookTable {
  std::mutex m;
  std::map<const TClass*, std::vector<const TClass*>> hooks;
};
HookTable& Table() {
  static auto* table = new HookTable;
  return *table;
}
}  // namespace

TCustomStyleServices& StyleServices() {
  static auto* services = New<TCustomStyleServices>();
  return *services;
}

void TStyleManager::RegisterStyleHook(const TClass& control, const TClass& hook) {
  auto& t = Table();
  std::lock_guard hold(t.m);
  auto& list = t.hooks[&control];
  if (std::find(list.begin(), list.end(), &hook) == list.end()) list.push_back(&hook);
}

void TStyleManager::UnRegisterStyleHook(const TClass& control, const TClass& hook) {
  auto& t = Table();
  std::lock_guard hold(t.m);
  auto it = t.hooks.find(&control);
  if (it != t.hooks.end()) std::erase(it->second, &hook);
}

std::vector<const TClass*> TStyleManager::StyleHooks(const TClass& control) {
  auto& t = Table();
  std::lock_guard hold(t.m);
  auto it = t.hooks.find(&control);
  return it == t.hooks.end() ? std::vector<const TClass*>{} : it->second;
}

}  // namespace plat

namespace plat {

TRect TProgressBarStyleHook::BarRect() const {
  return Control() ? Control()->ClientRect() : TRect{};
}

bool TStyleHook::HandleMessage(TMessage& message) {
  Handled = false;
  WndProc(message);
  return Handled;
}

TThemedButton TCheckBoxStyleHook::GetDrawState(TCheckBoxState state) const {
  const int row = state == TCheckBoxState::cbUnchecked ? 0 : state == TCheckBoxState::cbChecked ? 1 : 2;
  return static_cast<TThemedButton>(static_cast<int>(TThemedButton::tbCheckBoxUncheckedNormal) +
                                    row * 4 + DrawStateColumn());
}

}  // namespace plat
