/*
 * Moves a chunk across marquee progress bars from a timer and paints it. Each tick works out the
 * chunk for the current step, advances the step and repaints; PaintBar then draws the stored
 * chunk. Whether the timer runs follows from the bar's state, tested again at each relevant
 * message and at each tick. InitializeUnit has to run before a bar can pick the hook up.
 */
#include "ui/indicators.h"

#include <cmath>

namespace XPulse::VCL::Indicators {

plat::TRect MarqueeBarRect(const plat::TRect& r) {
  return plat::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
}

plat::TRect MarqueeChunk(const plat::TRect& bar, int step) {
  // A bar 200 wide gives a chunk of 20, so step 9 spans 180 to 200.
  int width = static_cast<int>(std::nearbyint(bar.Width() * 0.1));
  return plat::Rect(step * width, bar.Top, step * width + width, bar.Bottom);
}

int NextMarqueeStep(int step) { return step >= MarqueeSteps - 1 ? 0 : step + 1; }

bool MarqueeRuns(bool marquee, bool visible, bool style_available) {
  return marquee && visible && style_available;
}

void InitializeUnit() {
  plat::TStyleManager::RegisterStyleHook(plat::TProgressBar::StaticClass(),
                                         TXProgressBarStyleHook::StaticClass());
}

void FinalizeUnit() {
  plat::TStyleManager::UnRegisterStyleHook(plat::TProgressBar::StaticClass(),
                                           TXProgressBarStyleHook::StaticClass());
}

}  // namespace XPulse::VCL::Indicators

using namespace XPulse::VCL::Indicators;

void TXProgressBarStyleHook::Construct() {
  plat::TProgressBarStyleHook::Construct();
  timer_ = plat::MakeOwned<plat::TTimer>();
  timer_->SetEnabled(false);
  timer_->SetInterval(MarqueeInterval);
  timer_->SetOnTimer(plat::TNotifyEvent::Of<&TXProgressBarStyleHook::Tick>(this));
  // Last, once the handler and interval are set, as a bar that is already a visible marquee starts
  // the timer here.
  UpdateTimer();
}

bool TXProgressBarStyleHook::Runs() const {
  // The cast gives null for any other control, which then counts as not running.
  auto* bar = dynamic_cast<plat::TProgressBar*>(Control());
  return bar && MarqueeRuns(bar->Style() == plat::TProgressBarStyle::pbstMarquee,
                            bar->Visible() && bar->Showing(), plat::StyleServices().Available());
}

void TXProgressBarStyleHook::UpdateTimer() { timer_->SetEnabled(Runs()); }

void TXProgressBarStyleHook::WndProc(plat::TMessage& message) {
  switch (message.Msg) {
    case plat::CM_SHOWINGCHANGED:
    case plat::CM_VISIBLECHANGED:
    case PBM_SETMARQUEE: UpdateTimer(); break;
    default: break;
  }
}

void TXProgressBarStyleHook::Tick(plat::TObject*) {
  if (!Runs()) {
    timer_->SetEnabled(false);
    return;
  }
  // The chunk is taken before the step advances, so step_ is always the one to show next.
  last_chunk_ = MarqueeChunk(MarqueeBarRect(BarRect()), step_);
  step_ = NextMarqueeStep(step_);
  Control()->Repaint();
}

void TXProgressBarStyleHook::PaintBar(plat::TCanvas& canvas) {
  auto* bar = dynamic_cast<plat::TProgressBar*>(Control());
  if (!bar || bar->Style() != plat::TProgressBarStyle::pbstMarquee ||
      !plat::StyleServices().Available()) {
    // Ordinary bars, and marquee bars without a style, keep the inherited painting.
    plat::TProgressBarStyleHook::PaintBar(canvas);
    return;
  }
  // Before the first tick the chunk stands at the start.
  const plat::TRect chunk =
      last_chunk_.Width() <= 0 ? MarqueeChunk(MarqueeBarRect(BarRect()), step_) : last_chunk_;
  canvas.Brush.Style = plat::TBrushStyle::bsSolid;
  canvas.Brush.Color = plat::clHighlight;
  canvas.FillRect(chunk);
}
