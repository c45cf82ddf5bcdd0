/*
 * Checks the share frame on a form: what each click launches, that the pictures are drawn, the
 * padding at two screen densities, and the place a composer gives the frame. Most tests make the
 * frame through the fixture, which uses the form as both owner and parent; the composer test
 * instead hands over the class and lets the composer create the frame. Launches are caught by a
 * recorder and compared with the full address.
 */
#include "wizard/share_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/gui_testing.h"
#include "platform/testing/recording_launcher.h"
#include "ui/composable_frame.h"
#include "ui/testing/form_fixture.h"

namespace {

using plat::New;

class ShareFrame : public ui::testing::TWithForm {
 protected:
  TXVLMShareFrm* Make() {
    auto* frame = New<TXVLMShareFrm>(form_.get());
    frame->SetParent(form_.get());
    return frame;
  }
};

TEST_F(ShareFrame, EachButtonOpensItsSharingPageAsOneAddress) {
  struct Case {
    // A pointer to member, so the table can be built before the frame exists.
    TXShareToolButton* TXVLMShareFrm::*button;
    const char* hint;
    const char* address;
  };
  const Case cases[] = {
      {&TXVLMShareFrm::ToolButton1, "Share on FaceBook", "https://corvane.example/share-vlm-fb"},
      {&TXVLMShareFrm::ToolButton2, "Share on Google+", "https://corvane.example/share-vlm-gplus"},
      {&TXVLMShareFrm::ToolButton3, "Tweet on Twitter!", "https://corvane.example/share-vlm-twitt"},
      {&TXVLMShareFrm::ToolButton4, "Pin to Pinterest!", "https://corvane.example/share-vlm-pinto"},
  };
  TXVLMShareFrm* frame = Make();
  form_->Show();
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    TXShareToolButton& button = *(frame->*c.button);
    EXPECT_EQ(button.Hint(), c.hint);
    EXPECT_EQ(button.ImageIndex, index++);
    EXPECT_EQ(button.Width(), 32);
    EXPECT_EQ(button.Height(), 29);
    // One recorder per case, so a size of 1 below speaks for this click alone.
    plat::testing::TRecordingLauncher launcher;
    plat::testing::Click(button);
    ASSERT_EQ(launcher.Launches().size(), 1u);
    EXPECT_EQ(launcher.Launches()[0].program, c.address);
    EXPECT_TRUE(launcher.Launches()[0].args.empty());
    EXPECT_TRUE(launcher.Launches()[0].document);
  }
}

TEST_F(ShareFrame, TheGlyphsComeDrawnAndTheHotOnesDiffer) {
  TXVLMShareFrm* frame = Make();
  for (const plat::TImageList* list : {&frame->Images(), &frame->HotImages()}) {
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Width(), 23);
    EXPECT_EQ(list->Height(), 23);
  }
  // Whole pictures are compared byte by byte: 529 pixels times the list's bytes per pixel.
  const size_t bytes = 23 * 23 * static_cast<size_t>(frame->Images().BytesPerPixel());
  for (int i = 0; i < 4; ++i) {
    const std::string plain(reinterpret_cast<const char*>(frame->Images().Pixels(i)), bytes);
    const std::string hot(reinterpret_cast<const char*>(frame->HotImages().Pixels(i)), bytes);
    EXPECT_NE(plain, std::string(bytes, '\0')) << i;  // not blank
    EXPECT_NE(plain, hot) << i;
  }
}

TEST_F(ShareFrame, TheButtonsSitLowerAwayFrom96PixelsPerInch) {
  for (auto [ppi, top] : {std::pair{96, 1}, std::pair{144, 6}}) {
    // The frame reads the density while it is made, so the fake screen has to stand first. At 144
    // the top is 4 * 144 / 96 = 6.
    plat::testing::TFakeScreen screen(ppi);
    TXVLMShareFrm* frame = Make();
    EXPECT_EQ(frame->Padding().Top, top) << ppi;
    frame->Free();
  }
}

TEST_F(ShareFrame, ComposedItStandsAtTheLeftOfTheComposersPanel) {
  auto* panel = New<plat::TPanel>(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(0, 0, 600, 40);
  panel->SetBevelOuter(plat::TBevelCut::bvNone);
  auto* composer = New<TXComposer>(form_.get());
  composer->BeginCompose(panel, {0, 0}, 0);
  composer->Add(TXComposableRef(New<TXComposableFrame>(TXVLMShareFrm::StaticClass())));
  auto* frame = dynamic_cast<TXVLMShareFrm*>(composer->Controls().Items(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Parent(), panel);
  EXPECT_EQ(frame->Left(), 0);
  EXPECT_EQ(frame->Top(), 0);
  // The composer started at 0 and has advanced by exactly the frame's width.
  EXPECT_EQ(composer->Position().X, frame->Width());
}

}  // namespace
