/*
 * Maps control classes to the hook classes registered for them, makes hooks from that table and
 * paints the progress bar. Registration and lookup share one table behind a mutex. CreateStyleHook
 * climbs from the control's class through its ancestors, and the hook it makes draws through the
 * control it is bound to.
 */
#include "platform/themes.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ext_controls.h"
#include "platform/std_controls.h"

namespace plat {

namespace {
struct HookTable {
  std::mutex m;
  std::map<const TClass*, std::vector<const TClass*>> hooks;
};
// Created on first use and never destroyed, so it can be used during static initialization and
// program exit.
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
  // Order matters, since CreateStyleHook takes the last entry. Registering a hook again leaves it
  // in its old place.
  if (std::find(list.begin(), list.end(), &hook) == list.end()) list.push_back(&hook);
}

void TStyleManager::UnRegisterStyleHook(const TClass& control, const TClass& hook) {
  auto& t = Table();
  std::lock_guard hold(t.m);
  auto it = t.hooks.find(&control);
  // The list may become empty but stays in the table; CreateStyleHook then goes on to the parent
  // class.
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

TStyleHook* TStyleManager::CreateStyleHook(TWinControl& control) {
  for (const TClass* cls = &control.ClassType(); cls; cls = cls->ClassParent()) {
    const std::vector<const TClass*> hooks = StyleHooks(*cls);
    if (hooks.empty()) continue;
    TObject* made = hooks.back()->NewInstance();
    // Registration accepts any class, so the type is checked here. On a mismatch no earlier hook
    // or ancestor is tried.
    auto* hook = dynamic_cast<TStyleHook*>(made);
    if (!hook) {
      delete made;
      return nullptr;
    }
    hook->control_ = &control;
    return Finish(hook);
  }
  return nullptr;
}

void TProgressBarStyleHook::Paint(TCanvas& canvas) {
  PaintFrame(canvas);
  PaintBar(canvas);
}

void TProgressBarStyleHook::PaintFrame(TCanvas& canvas) {
  if (!Control()) return;
  const TRect r = Rect(0, 0, Control()->Width(), Control()->Height());
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clWindow;
  // Filled before the frame is drawn, or the fill would cover it.
  canvas.FillRect(r);
  canvas.Brush.Color = clBtnShadow;
  canvas.FrameRect(r);
}

void TProgressBarStyleHook::PaintBar(TCanvas& canvas) {
  auto* bar = dynamic_cast<TProgressBar*>(Control());
  if (!bar) return;
  TRect r = BarRect();
  r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  if (bar->Style() == TProgressBarStyle::pbstNormal) {
    // At least 1, so that Max equal to Min does not divide by zero. With a width of 100, Min 0,
    // Max 200 and Position 50, the filled part is 100 * 50 / 200 = 25 wide. The product is 64-bit
    // because it can exceed an int.
    const int span = std::max(1, bar->Max() - bar->Min());
    r.Right = r.Left + static_cast<int>(static_cast<int64_t>(r.Width()) *
                                        (bar->Position() - bar->Min()) / span);
  }
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clHighlight;
  canvas.FillRect(r);
}

TRect TProgressBarStyleHook::BarRect() const {
  return Control() ? Control()->ClientRect() : TRect{};
}

bool TStyleHook::HandleMessage(TMessage& message) {
  // Cleared first, so that the answer for an earlier message does not carry over.
  Handled = false;
  WndProc(message);
  return Handled;
}

TThemedButton TCheckBoxStyleHook::GetDrawState(TCheckBoxState state) const {
  const int row = state == TCheckBoxState::cbUnchecked ? 0
                  : state == TCheckBoxState::cbChecked ? 1
                                                       : 2;
  // Relies on the enum's order, four elements to a row: checked and hot is 1 + 1 * 4 + 1 = 6,
  // tbCheckBoxCheckedHot.
  return static_cast<TThemedButton>(static_cast<int>(TThemedButton::tbCheckBoxUncheckedNormal) +
                                    row * 4 + DrawStateColumn());
}

}  // namespace plat
