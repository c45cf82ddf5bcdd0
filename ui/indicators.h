// Progress bars in marquee mode keep moving: the platform's progress-bar
// hook paints a marquee bar still, so every progress bar gets this hook,
// which steps a chunk across the bar on its own timer; the bar's window is
// painted by it. The chunk and timer
// rules are pure routines, so they hold whatever draws the bar.
#pragma once

#include <cstdint>

#include "platform/ext_controls.h"
#include "platform/graphics.h"
#include "platform/themes.h"
#include "platform/timer.h"

namespace XPulse::VCL::Indicators {

inline constexpr int MarqueeSteps = 10;
inline constexpr uint32_t MarqueeInterval = 200;  // ms per step

// The bar rectangle the chunk moves in: the hook's, one pixel in on every side.
plat::TRect MarqueeBarRect(const plat::TRect& hook_bar_rect);
// The chunk of a horizontal bar at step: a tenth of the bar's width (rounded),
// its left edge at step x the chunk's width, the bar's top and bottom.
plat::TRect MarqueeChunk(const plat::TRect& bar, int step);
// 0..9, then 0 again.
int NextMarqueeStep(int step);
// Whether the chunk should move: a visible marquee bar under an available style.
bool MarqueeRuns(bool marquee, bool visible, bool style_available);

using plat::PBM_SETMARQUEE;

}  // namespace XPulse::VCL::Indicators

class TXProgressBar : public plat::TProgressBar {
  PLAT_CLASS(TXProgressBar, plat::TProgressBar)

 public:
  TXProgressBar() = default;
  explicit TXProgressBar(plat::TComponent* owner) : plat::TProgressBar(owner) {}
};

class TXProgressBarStyleHook : public plat::TProgressBarStyleHook {
  PLAT_CLASS(TXProgressBarStyleHook, plat::TProgressBarStyleHook)

 public:
  using plat::TProgressBarStyleHook::TProgressBarStyleHook;
  void Construct() override;

  int Step() const { return step_; }
  plat::TTimer& Timer() const { return *timer_; }
  // Showing, hiding and the switch to marquee start or stop the timer, so a
  // bar shown again or made marquee later moves at once.
  void WndProc(plat::TMessage& message) override;
  // One timer step: the chunk moves on and the bar is repainted at once, or
  // the timer stops when the bar no longer runs.
  void Tick(plat::TObject* sender);
  // The chunk the bar shows, in the bar's coordinates.
  const plat::TRect& LastChunk() const { return last_chunk_; }

 protected:
  void PaintBar(plat::TCanvas& canvas) override;

 private:
  bool Runs() const;
  void UpdateTimer();
  int step_ = 0;
  plat::Owned<plat::TTimer> timer_;
  plat::TRect last_chunk_;
};

namespace XPulse::VCL::Indicators {

// Unit start-up and shut-down: the hook registered for every progress bar;
// unregistered.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::VCL::Indicators
