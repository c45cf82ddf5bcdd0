/*
 * Tests the composer that makes labels and lays them out on a parent control, starting from an
 * origin given to BeginCompose. Add places a label to the right of the last one, and the NewLine
 * calls go back to the origin's left edge and move down. Finish turns the height used into a
 * parent's client height, and Reset frees what was made. The tests check this with a faked screen
 * density, with no parent, and with the parent and the composer freed in either order. The last
 * test looks up compose functions by name.
 */
#include "ui/composer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/screen_metrics.h"
#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "ui/labels.h"
#include "ui/shared_fonts.h"
#include "ui/testing/form_fixture.h"

namespace {

using plat::New;

class Composer : public ui::testing::TWithForm {
 protected:
  static TXComposableRef Label(const std::string& text) {
    return TXComposableRef(New<TXComposableLabel>(text));
  }
};

TEST_F(Composer, LabelsFollowEachOtherAndNewLinesGoBackToTheOriginScaledOrNot) {
  for (int ppi : {96, 120}) {
    SCOPED_TRACE(ppi);
    plat::testing::TFakeScreen screen(ppi);
    auto* composer = New<TXComposer>(form_.get());
    EXPECT_EQ(composer->GetParent(), form_.get());  // a windowed owner is the parent
    // The last argument, 0 here, leaves the composition unscaled and BeginCompose answers false.
    // The next test passes 1 and gets true.
    EXPECT_FALSE(composer->BeginCompose(form_.get(), {12, 6}, 0));
    composer->Add(Label("A"))->Add(Label("B"));
    const auto* a = static_cast<plat::TControl*>(composer->Controls().Items(0));
    const auto* b = static_cast<plat::TControl*>(composer->Controls().Items(1));
    EXPECT_EQ(a->Left(), 12);
    EXPECT_EQ(a->Top(), 6 + 5);  // the label's gap is not scaled here
    EXPECT_EQ(b->Left(), a->Left() + a->Width());
    EXPECT_EQ(composer->GetMaxWidth(), b->Left() + b->Width());

    composer->NewLine15()->Add(Label("C"));
    const auto* c = static_cast<plat::TControl*>(composer->Controls().Items(2));
    EXPECT_EQ(c->Left(), 12);
    // The line step is scaled even though the gap of 5 is not: at 120 ppi 15 * 120 / 96 = 18.75,
    // rounded to 19, so the top is 6 + 19 + 5 = 30.
    EXPECT_EQ(c->Top(), 6 + (ppi == 96 ? 15 : 19) + 5);
    composer->NewLine(7);
    // NewLine takes its 7 as it is, while NewLine15 scaled its step: 6 + 19 + 7 = 32 at 120 ppi.
    EXPECT_EQ(composer->Position().Y, 6 + XCore::Screen::Scaled(15) + 7);
    // Freed within the pass, while the fake screen is still in place, rather than left to the
    // owning form.
    composer->Free();
  }
}

TEST_F(Composer, AScaledCompositionScalesTheLabelsGap) {
  plat::testing::TFakeScreen screen(120);
  plat::Owned<TXComposer> composer(New<TXComposer>(nullptr));
  EXPECT_TRUE(composer->BeginCompose(form_.get(), {0, 0}, 1));
  composer->Add(Label("A"));
  // The gap of 5 becomes 5 * 120 / 96 = 6.25, rounded to 6.
  EXPECT_EQ(static_cast<plat::TControl*>(composer->Controls().Items(0))->Top(), 6);
}

TEST_F(Composer, FinishSetsTheClientHeightOfTheFirstParentThatIsNotClientAligned) {
  auto* top = New<plat::TPanel>(form_.get());
  top->SetParent(form_.get());
  top->SetAlign(plat::TAlign::alTop);
  top->SetBevelOuter(plat::TBevelCut::bvNone);
  auto* inner = New<plat::TPanel>(form_.get());
  inner->SetParent(top);
  inner->SetAlign(plat::TAlign::alClient);
  inner->SetBevelOuter(plat::TBevelCut::bvNone);
  // The client-aligned panel sits below the top panel's border.
  top->SetBorderWidth(4);

  plat::Owned<TXComposer> composer(New<TXComposer>(nullptr));
  composer->BeginCompose(inner, {0, 10}, 0);
  composer->Add(Label("A"))->NewLine(30)->Finish();
  EXPECT_EQ(inner->Top(), 4);
  // The composition ends at 10 + 30 = 40 inside the inner panel. That panel is client-aligned, so
  // the height goes to the top panel, with the inner panel's offset added: 4 + 40 = 44.
  EXPECT_EQ(top->ClientHeight(), inner->Top() + 40);

  // Every control up the chain client-aligned: nothing is set.
  top->SetAlign(plat::TAlign::alClient);
  form_->SetAlign(plat::TAlign::alClient);
  const int before = form_->ClientHeight();
  // The position goes on from 40 to 90, so a height set by mistake would differ from the one noted
  // before.
  composer->NewLine(50)->Finish();
  EXPECT_EQ(form_->ClientHeight(), before);
}

TEST_F(Composer, ResetFreesTheControlsAndStartsAgainAtTheOrigin) {
  plat::Owned<TXComposer> composer(New<TXComposer>(nullptr));
  composer->BeginCompose(form_.get(), {3, 4}, 0);
  composer->Add(Label("A"))->NewLine15()->Add(Label("B"));
  EXPECT_EQ(form_->ControlCount(), 2);
  composer->Reset();
  EXPECT_EQ(form_->ControlCount(), 0);
  // Reset goes back to the origin given to BeginCompose, not to 0, 0.
  EXPECT_EQ(composer->Position(), (plat::TPoint{3, 4}));
  composer->Add(Label("C"));
  EXPECT_EQ(form_->Controls(0)->Left(), 3);
  // A new composition frees the last one's controls too.
  composer->BeginCompose(form_.get(), {0, 0}, 0);
  EXPECT_EQ(form_->ControlCount(), 0);
}

TEST_F(Composer, WithoutAParentNothingIsMadeAndThePositionStays) {
  plat::Owned<TXComposer> composer(New<TXComposer>(nullptr));
  composer->BeginCompose(nullptr, {5, 5}, 0);
  composer->Add(Label("A"));
  EXPECT_EQ(composer->Position(), (plat::TPoint{5, 5}));
  EXPECT_EQ(composer->GetMaxWidth(), 5);
  // The label still takes a place in the list, with a null entry, so code walking Controls must
  // allow for null.
  ASSERT_EQ(composer->Controls().Count(), 1);
  EXPECT_EQ(composer->Controls().Items(0), nullptr);
}

TEST_F(Composer, ParentAndComposerMayGoInEitherOrder) {
  for (bool parent_first : {true, false}) {
    SCOPED_TRACE(parent_first);
    auto* parent = New<plat::TPanel>(form_.get());
    parent->SetParent(form_.get());
    auto* composer = New<TXComposer>(nullptr);
    composer->BeginCompose(parent, {0, 0}, 0);
    composer->Add(Label("A"))->Add(Label("B"));
    if (parent_first) {
      // Freeing the parent takes its labels along. The composer must drop both, or its own Free
      // would touch freed controls.
      parent->Free();
      EXPECT_EQ(composer->Controls().Count(), 0);
      EXPECT_EQ(composer->GetParent(), nullptr);
      composer->Add(Label("C"));  // no parent any more: nothing made
      composer->Free();
    } else {
      composer->Free();
      EXPECT_EQ(parent->ControlCount(), 0);
      parent->Free();
    }
  }
}

// Only its address matters here; the test compares pointers and does not call it.
void ComposeMain(IXComposer* composer) { composer->NewLine(1); }

TEST_F(Composer, ComposeMethodsAreFoundByTheirExactName) {
  TXComposeMethods methods;
  methods.Add("Main", &ComposeMain);
  EXPECT_EQ(methods.Find("Main"), &ComposeMain);
  EXPECT_EQ(methods.Find("main"), nullptr);
  EXPECT_EQ(methods.Find("Disk"), nullptr);
}

}  // namespace
