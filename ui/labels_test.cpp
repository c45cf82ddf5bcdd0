/*
 * Puts labels on a form and checks their measured bounds, drawn pixels, shortened text, composed
 * placement and behaviour on a click. Make creates a label on the form the fixture inherits, and
 * TShownLabel opens the protected text preparation to a test. LinkClicks adds the application
 * engine and the system unit for the tests that click links. There a recording launcher catches
 * what would be opened, and the event handlers write to one log, so a test can check both what
 * happened and in which order.
 */
#include "ui/labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_app.h"
#include "core/system.h"
#include "platform/draw_text.h"
#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/recording_launcher.h"
#include "ui/shared_fonts.h"
#include "ui/testing/form_fixture.h"

namespace {

using plat::New;

class Labels : public ui::testing::TWithForm {
 protected:
  // The form owns the label, so the raw pointer is good until form_ is reset and must not be
  // deleted by the test.
  template <class T>
  T* Make(const std::string& caption) {
    auto* label = New<T>(form_.get());
    label->SetParent(form_.get());
    label->SetCaption(caption);
    return label;
  }
};

TEST_F(Labels, AnEffectLabelIsItsShadowDistanceWiderAndHigherThanAPlainOne) {
  auto* plain = Make<TXLabel>("Recover your photos");
  auto* effect = Make<TXEffectLabel>("Recover your photos");
  // At the default distance of 0 both labels measure alike, so the 2 pixels found below can only
  // come from the shadow.
  EXPECT_EQ(effect->Width(), plain->Width());
  effect->SetShadowDistance(2);
  EXPECT_EQ(effect->Width(), plain->Width() + 2);
  EXPECT_EQ(effect->Height(), plain->Height() + 2);
}

TEST_F(Labels, AGlowIsDrawnRoundTheText) {
  // The glow is looked for by its exact colour, so the background must differ from clWindow; the
  // zero count before the glow is set confirms that nothing else on the label has it.
  form_->SetColor(plat::clNavy);
  auto* label = Make<TXLabel>("Glowing");
  label->SetBounds(10, 10, 120, 30);
  label->SetAutoSize(false);
  form_->Show();
  // clWindow names a system colour, while a grabbed pixel holds a real RGB value, so it is
  // resolved before the two are compared.
  const plat::TColor glow = plat::ColorToRGB(plat::clWindow);
  // Grabs the label anew on each call, so it must be called again after a change to see its
  // effect.
  auto glowing = [&] {
    plat::TBitmap grab;
    plat::testing::GrabControl(*label, grab);
    int n = 0;
    for (int y = 0; y < label->Height(); ++y)
      for (int x = 0; x < label->Width(); ++x) n += grab.Canvas().Pixel(x, y) == glow;
    return n;
  };
  EXPECT_EQ(glowing(), 0);
  label->SetGlowSize(2);
  // A lower bound and not an exact count, since the number of glow pixels depends on the font.
  EXPECT_GT(glowing(), 20);
}

TEST_F(Labels, VerticalAutoSizeFollowsTheTextOnlyInHeight) {
  auto* label = Make<TXLabel>("");
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  // The height of 5 is less than a line of text, so any fitting of the height shows as growth.
  label->SetBounds(10, 10, 80, 5);
  label->SetVerticalAutoSize(true);
  // An empty caption is measured as a blank, which makes this the height of one line and not 0.
  const int one_line = label->Height();
  EXPECT_GT(one_line, 5);
  label->SetCaption("a text long enough to need several lines at this width");
  EXPECT_EQ(label->Width(), 80);
  EXPECT_GT(label->Height(), 2 * one_line);
}

TEST_F(Labels, ARightJustifiedAutoSizedLabelKeepsItsRightEdge) {
  auto* label = Make<TXLabel>("short");
  label->SetAlignment(plat::TAlignment::taRightJustify);
  label->SetLeft(200);
  // Taken once the alignment and Left are set. From here a wider text has to move Left: growing
  // from 30 to 100 pixels, a label at 200 goes to 130 and its right edge stays at 230.
  const int right = label->Left() + label->Width();
  label->SetCaption("a good deal longer");
  EXPECT_GT(label->Width(), 40);
  EXPECT_EQ(label->Left() + label->Width(), right);
}

// Shows what a label would draw.
class TShownLabel : public TXLabel {
 public:
  // `flags` goes in as the drawing flags and comes back as PrepareText changed them. The canvas
  // comes back with the label's font, ready for measuring the result.
  std::string Shown(unsigned& flags) {
    plat::TCanvas& canvas = Scratch();
    return PrepareText(canvas, ClientRect(), flags);
  }
  // Made on first use and then kept, so the font set by Shown is still selected when the test
  // measures with the same canvas.
  plat::TCanvas& Scratch() {
    if (!scratch_) scratch_ = plat::MakeOwned<plat::TCanvas>();
    return *scratch_;
  }

 private:
  plat::Owned<plat::TCanvas> scratch_;
};

TEST_F(Labels, WrappedTextWithAnEllipsisIsCutAtWordsUntilItFits) {
  auto* label = Make<TShownLabel>("");
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetEllipsis(xepEndEllipsis);
  label->SetBounds(0, 0, 120, 40);
  const std::string text =
      "The card holds more pictures than this label has room for, so its end goes";
  label->SetCaption(text);
  unsigned flags = plat::DT_WORDBREAK | plat::DT_EXPANDTABS;
  const std::string shown = label->Shown(flags);
  EXPECT_TRUE(flags & plat::DT_END_ELLIPSIS);
  EXPECT_FALSE(flags & plat::DT_EXPANDTABS);
  // Must stop the test here: for a shorter string, size() - 3 would wrap round and substr would
  // throw.
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // A backward search from position 0 can match only there, so the result is 0 for a prefix and
  // npos for anything else.
  EXPECT_EQ(text.rfind(shown.substr(0, shown.size() - 3), 0), 0u);  // a start of the text
  plat::TRect rect = label->ClientRect();
  // DT_CALCRECT draws nothing and only fits the rectangle to the text, wrapped at the label's
  // width of 120.
  plat::DrawText(label->Scratch(), shown, rect, flags | plat::DT_CALCRECT);
  EXPECT_LE(rect.Height(), 40);

  // Auto-sized labels are never cut.
  label->SetAutoSize(true);
  // Starts from fresh flags, because the first call left its ellipsis flag in the other variable.
  unsigned plain = plat::DT_WORDBREAK;
  EXPECT_EQ(label->Shown(plain), text);
}

TEST_F(Labels, AComposedLabelEndsInOneBlankAndMovesThePositionByItsWidth) {
  plat::Owned<TXComposer> composer(New<TXComposer>(nullptr));
  composer->BeginCompose(form_.get(), {8, 0}, 0);
  composer->Add(TXComposableRef(New<TXComposableLabel>("Found", &XSkinData::UIBoldFont())));
  composer->Add(TXComposableRef(New<TXComposableLinkLabel>("help", "https://corvane.example/")));
  // The casts are unchecked and rely on the controls being listed in the order of the Add calls:
  // the plain label, then the link.
  auto* label = static_cast<TXLabel*>(composer->Controls().Items(0));
  auto* link = static_cast<TXLinkLabel*>(composer->Controls().Items(1));
  EXPECT_EQ(label->Caption(), "Found ");
  EXPECT_EQ(label->Font().Style(), XSkinData::UIBoldFont().Style());
  // Composing began at 8, so a label 40 pixels wide puts the link at 48, and a link 30 pixels wide
  // leaves the position at 78.
  EXPECT_EQ(link->Left(), 8 + label->Width());
  EXPECT_EQ(composer->Position().X, link->Left() + link->Width());
  EXPECT_EQ(link->Caption(), "help ");
  EXPECT_EQ(link->Link(), "https://corvane.example/");
  EXPECT_EQ(link->Cursor(), plat::crHandPoint);
}

TEST_F(Labels, ALinkLabelKeepsTheSharedLinkFontWhenScaled) {
  auto* link = Make<TXLinkLabel>("Visit us");
  // 120/96 would make an ordinary font a quarter larger; the link label must end up with the
  // shared font's height instead.
  link->ScaleBy(120, 96);
  EXPECT_EQ(link->Font().Height(), XSkinData::UILinkFont().Height());
  EXPECT_EQ(link->Font().Color(), XSkinData::kLinkColor);
}

TEST_F(Labels, ALinkIsUnderlinedWhileTheMouseIsOverIt) {
  auto* link = Make<TXLinkLabel>("Visit us");
  form_->Show();
  plat::testing::WindowManagerEnter(*link);
  // Style is a set of bits, so only the underline is tested, whatever else the link font has.
  EXPECT_TRUE(link->Font().Style() & plat::fsUnderline);
  plat::testing::WindowManagerLeave(*link);
  EXPECT_FALSE(link->Font().Style() & plat::fsUnderline);
}

TEST_F(Labels, OnlyMailtoLinksAndBareAddressesCountAsMail) {
  struct Case {
    const char* link;
    bool mail;
  };
  // "@" decides only when the link has no scheme, "mailto:" counts in any case of letters, and an
  // "@" in the query or user part of another scheme does not make it mail.
  const Case cases[] = {
      {"a@b.org", true},
      {"mailto:a@b.org", true},
      {"MAILTO:a@b.org", true},
      {"https://x.org/?u=a@b", false},
      {"ftp://user@x.org/", false},
      {"https://x.org/", false},
      {"x.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(XPulse::VCL::Labels::IsMailLink(c.link), c.mail) << c.link;
}

class LinkClicks : public Labels {
 protected:
  void SetUp() override {
    Labels::SetUp();
    XCore::App::CreateCoreApp();
    XPlatform::System::InitializeUnit();
  }
  // Undoes SetUp in reverse order, after the form has gone.
  void TearDown() override {
    form_.reset();  // the labels' skins are bound to the application engine
    XPlatform::System::FinalizeUnit();
    XCore::App::FreeCoreApp();
    Labels::TearDown();
  }

 public:
  // Both handlers append here, so the order of the entries is the order of the events. The members
  // are public because each test is a class derived from this one, and such a class may not form
  // &LinkClicks::Clicked for a protected member.
  std::vector<std::string> log_;
  void Clicked(plat::TObject*) { log_.push_back("OnClick"); }
  void Action(IXNotification* n) {
    log_.push_back("action " + std::to_string(AspectOf<TXActionAspect>(n)->Action));
  }
};

TEST_F(LinkClicks, MailLinksGoToTheMailProgramAndOthersToTheDesktop) {
  struct Case {
    const char* link;
    const char* opened;
  };
  // A bare address gets "mailto:" put in front; a link that already has it is passed on in its own
  // spelling.
  const Case cases[] = {
      {"a@b.org", "mailto:a@b.org"},
      {"mailto:a@b.org", "mailto:a@b.org"},
      {"MAILTO:a@b.org", "MAILTO:a@b.org"},
      {"https://x.org/?u=a@b", "https://x.org/?u=a@b"},
  };
  for (const auto& c : cases) {
    // A new launcher for each case, so that Launches() holds that case's launch alone.
    plat::testing::TRecordingLauncher desktop;
    auto* link = Make<TXLinkLabel>("link");
    link->SetLink(c.link);
    link->OnClick = plat::TNotifyEvent::Of<&LinkClicks::Clicked>(this);
    log_.clear();
    link->Click();
    // Has to be an assertion, since the next line reads element 0.
    ASSERT_EQ(desktop.Launches().size(), 1u) << c.link;
    EXPECT_EQ(desktop.Launches()[0].program, c.opened);
    EXPECT_EQ(log_, std::vector<std::string>{"OnClick"});
  }
}

TEST_F(LinkClicks, AnActionCodeReachesTheApplicationsObserversAfterOnClick) {
  plat::testing::TRecordingLauncher desktop;
  XCore::App::GetAppEngine()->Subscribe(AspectClass<TXActionAspect>(),
                                        TXObserverMethod::Of<&LinkClicks::Action>(this));
  auto* link = Make<TXLinkLabel>("About");
  link->OnClick = plat::TNotifyEvent::Of<&LinkClicks::Clicked>(this);
  link->Click();
  EXPECT_EQ(log_, std::vector<std::string>{"OnClick"});  // neither link nor action

  link->SetActionCode(acAbout);
  log_.clear();
  form_->Show();
  plat::testing::Click(*link);
  // The click and the action may need messages to be processed before they arrive, so the log is
  // compared only when it holds both entries.
  plat::testing::PumpUntil([&] { return log_.size() == 2; });
  EXPECT_EQ(log_, (std::vector<std::string>{"OnClick", "action " + std::to_string(acAbout)}));
  EXPECT_TRUE(desktop.Launches().empty());
  // The subscription points at this fixture and must end before it does; the same method and
  // object identify it.
  XCore::App::GetAppEngine()->Unsubscribe(AspectClass<TXActionAspect>(),
                                          TXObserverMethod::Of<&LinkClicks::Action>(this));
}

}  // namespace
