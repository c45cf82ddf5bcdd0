/*
 * Runs the frame factory through a real composer on a form, once with a proper frame class and
 * once with a label class. The composer's list, its position and the form's control count together
 * show what was made, where the flow went on and who frees the result.
 */
#include "ui/composable_frame.h"

#include <gtest/gtest.h>

#include "ui/frames.h"
#include "ui/labels.h"
#include "ui/testing/form_fixture.h"

namespace {

using plat::New;

class WideFrame : public TXCustomFrame {
  PLAT_CLASS(WideFrame, TXCustomFrame)

 protected:
  void BuildDesign() override {
    TXCustomFrame::BuildDesign();
    // Set after the base has built its design; the 120 is the left edge expected of the label that
    // follows.
    SetBounds(0, 0, 120, 30);
  }
};

class ComposableFrame : public ui::testing::TWithForm {};

TEST_F(ComposableFrame, TheFrameStandsWhereTheFlowIsAndTheFlowGoesOnPastIt) {
  auto* composer = New<TXComposer>(form_.get());
  composer->BeginCompose(form_.get(), {0, 0}, 0);
  composer->Add(TXComposableRef(New<TXComposableFrame>(WideFrame::StaticClass())))
      ->Add(TXComposableRef(New<TXComposableLabel>("after")));
  ASSERT_EQ(composer->Controls().Count(), 2);
  auto* frame = dynamic_cast<WideFrame*>(composer->Controls().Items(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Parent(), form_.get());
  EXPECT_EQ(frame->Owner(), nullptr);
  EXPECT_EQ(frame->Left(), 0);  // at the left of the composer's parent
  EXPECT_EQ(frame->Top(), 0);
  const auto* label = static_cast<plat::TControl*>(composer->Controls().Items(1));
  EXPECT_EQ(label->Left(), 120);

  // The composer keeps the frame: a new composition frees it.
  composer->Reset();
  EXPECT_EQ(composer->Controls().Count(), 0);
  // Freeing the frame and the label also takes them off the form.
  EXPECT_EQ(form_->ControlCount(), 0);
}

TEST_F(ComposableFrame, AClassThatIsNoFrameComposesNothing) {
  auto* composer = New<TXComposer>(form_.get());
  composer->BeginCompose(form_.get(), {5, 5}, 0);
  composer->Add(TXComposableRef(New<TXComposableFrame>(TXLabel::StaticClass())));
  ASSERT_EQ(composer->Controls().Count(), 1);
  // The failed factory holds its place as a null entry, and x stays at the 5 it began with.
  EXPECT_EQ(composer->Controls().Items(0), nullptr);
  EXPECT_EQ(composer->Position().X, 5);
  EXPECT_EQ(form_->ControlCount(), 0);
}

}  // namespace
