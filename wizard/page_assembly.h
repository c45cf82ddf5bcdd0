// The wizard's pages put together: every page's frame and state, made in
// the wizard's page order and added to the page gear. The view gear builds
// the program's wizard with it, and the page-state tests build theirs with
// stand-in frames, so both have the same pages in the same order.
#pragma once

#include <functional>

#include "ui/frames.h"
#include "wizard/page_states.h"

namespace wizard {

// Makes the frame of `frame_class` that pages show; a test may make a
// stand-in of its own in its place.
using TMakePageFrame = std::function<TXCustomFrame*(const plat::TClass& frame_class)>;

// Makes each frame once and each page's state over it, in page order (the
// first page is the one the wizard starts on), adds every state to `gear`
// and subscribes `listener` to all each state says.
void AssemblePages(TXVLMWizardPageGear& gear, IXEngine* engine, const TMakePageFrame& make_frame,
                   const TXObserverMethod& listener);

// The frame `page` shows, as a T; none when the gear lacks the page or the
// frame is of another class.
template <class T>
T* FrameOf(const TXVLMWizardPageGear& gear, TXVLMPageID page) {
  const int index = gear.IndexOf(page);
  return index < 0 ? nullptr : dynamic_cast<T*>(gear.Pages(index)->Control);
}

}  // namespace wizard
