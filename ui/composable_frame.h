// A whole frame as one step of a composition: the composer makes a frame of
// the given class where its flow stands and goes on to the right of it (the
// main window's share buttons come this way).
#pragma once

#include <string>

#include "ui/composer.h"

class TXComposableFrame : public TXComposableControl {
  PLAT_CLASS(TXComposableFrame, TXComposableControl)

 public:
  // `frame_class` must descend from TXCustomFrame; another class composes
  // nothing.
  explicit TXComposableFrame(const plat::TClass& frame_class) : frame_class_(&frame_class) {}

  const plat::TClass& FrameClass() const { return *frame_class_; }

 protected:
  // The frame has no owner: the composer keeps it with its other controls.
  plat::TControl* CreateControl(IXComposer* composer, plat::TWinControl* parent,
                                plat::TPoint& position, const std::string& skin_name) override;

 private:
  const plat::TClass* frame_class_;
};
