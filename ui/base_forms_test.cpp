#include "ui/base_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"

namespace {

struct BaseForms : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XSkin::InitializeUnit();
  }
  void TearDown() override {
    XSkin::FinalizeUnit();
    plat::testing::ResetApplication();
  }
};

// A dialog component that records the commands it gets.
class RecordingDialog : public XEngine::TXGear {
  PLAT_CLASS(RecordingDialog, XEngine::TXGear)

 public:
  std::vector<std::string> seen;
  void DoIntCommand(plat::TObject*, int32_t, XEngine::TXHitType, const std::string&,
                    int32_t command, const std::string& args) override {
    seen.push_back(std::to_string(command) + " " + args);
  }
};

struct Requests {
  std::vector<std::string> seen;
  bool handle = false;
  void Close(plat::TObject*, bool& handled) { seen.push_back("close"); handled = handle; }
  void Minimize(plat::TObject*, bool& handled) { seen.push_back("min"); handled = handle; }
  void Maximize(plat::TObject*, bool& handled) { seen.push_back("max"); handled = handle; }
  void Wire(TXWinForm& f) {
    f.OnRequestClose = TXFormRequestEvent::Of<&Requests::Close>(this);
    f.OnRequestMinimize = TXFormRequestEvent::Of<&Requests::Minimize>(this);
    f.OnRequestMaximize = TXFormRequestEvent::Of<&Requests::Maximize>(this);
  }
};

TEST_F(BaseForms, CloseRequestPostsTheDialogResultTwoAndClosesUnlessHandled) {
  plat::Owned<RecordingDialog> dialog(plat::New<RecordingDialog>(nullptr));
  plat::Owned<TXWinForm> form(plat::New<TXWinForm>(nullptr));
  form->SetOwnerDialog(dialog.get());
  Requests r;
  r.Wire(*form);
  form->Show();
  form->SysCommand(plat::SC_CLOSE);
  EXPECT_FALSE(form->Visible());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !dialog->seen.empty(); }));
  EXPECT_EQ(dialog->seen, std::vector<std::string>{"104 2"});

  r.handle = true;
  form->Show();
  form->SysCommand(plat::SC_CLOSE);
  EXPECT_TRUE(form->Visible());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return dialog->seen.size() == 2; }));
  dialog.reset();  // the link is dropped with the dialog
  EXPECT_EQ(form->OwnerDialog(), nullptr);
  form->SysCommand(plat::SC_CLOSE);
}

TEST_F(BaseForms, HandledMinimiseAndMaximiseStopThereAndSystemBitsAreMasked) {
  plat::Owned<TXWinForm> form(plat::New<TXWinForm>(nullptr));
  Requests r;
  r.Wire(*form);
  r.handle = true;
  form->SysCommand(plat::SC_MINIMIZE);
  form->SysCommand(plat::SC_MAXIMIZE | 2);  // a caption double click
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsNormal);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"min", "max"}));
  r.handle = false;
  form->SysCommand(plat::SC_MAXIMIZE | 2);
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsMaximized);
}

TEST_F(BaseForms, AnchorPointPlacesTheAnchoredEdgesWhenShown) {
  struct Case { plat::TAnchors anchors; plat::TPoint point; plat::TPoint want; };
  const Case cases[] = {
      {plat::akRight | plat::akBottom, {500, 400}, {300, 300}},
      {plat::akLeft | plat::akBottom, {500, 400}, {10, 300}},
      {plat::akRight | plat::akTop, {500, 400}, {300, 20}},
      {plat::akRight | plat::akBottom, {500, 0}, {10, 20}},  // needs both coordinates
  };
  for (const auto& c : cases) {
    plat::Owned<TXWinForm> form(plat::New<TXWinForm>(nullptr));
    form->SetBounds(10, 20, 200, 100);
    form->SetAnchors(c.anchors);
    form->AnchorPoint = c.point;
    form->Show();
    EXPECT_EQ(form->Left(), c.want.X);
    EXPECT_EQ(form->Top(), c.want.Y);
  }
}

TEST_F(BaseForms, NamesAreMadeUniqueAmongTheOwnersComponents) {
  plat::Owned<plat::TComponent> owner(plat::New<plat::TComponent>(nullptr));
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    auto* f = plat::New<TXWinForm>(owner.get());
    f->SetName("Dialog");
    names.push_back(f->Name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Dialog", "Dialog1", "Dialog2"}));
}

TEST_F(BaseForms, PaintingSkinDataTakesTheBorderAndAnswersTheHitTest) {
  plat::Owned<TXForm> form(plat::New<TXForm>(nullptr));
  EXPECT_EQ(form->AlphaBlendValue(), 255);
  EXPECT_EQ(form->FormSkin(), XSkin::DefaultSkin());
  EXPECT_EQ(form->SkinData(), nullptr);  // no skin carries "Form"
  form->SetBounds(100, 50, 200, 100);
  plat::Owned<TXCustomFormSkinData> data(plat::New<TXCustomFormSkinData>(nullptr));
  data->Border()->SetTop(30);
  form->Style().SetSkinData(data.get());
  EXPECT_EQ(form->BorderStyle(), plat::TFormBorderStyle::bsNone);
  form->Style().SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->BorderStyle(), plat::TFormBorderStyle::bsNone);

  auto hit = [&](int x, int y) {
    return form->Perform(plat::WM_NCHITTEST, 0, ((50 + y) << 16) | (100 + x));
  };
  EXPECT_EQ(hit(100, 20), plat::HTCLIENT);  // a dialog border does not size
  form->Style().SetBorderStyle(plat::TFormBorderStyle::bsSizeable);
  EXPECT_EQ(hit(2, 2), plat::HTTOPLEFT);
  EXPECT_EQ(hit(100, 20), plat::HTCAPTION);
  EXPECT_EQ(hit(100, 60), plat::HTCLIENT);

  data.reset();  // freed: the form is a platform form again
  EXPECT_EQ(form->SkinData(), nullptr);
  form->Style().SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->BorderStyle(), plat::TFormBorderStyle::bsDialog);
}

TEST_F(BaseForms, FormSkinDataScalesItsBorderWhenLoaded) {
  plat::testing::TFakeScreen screen(120);
  plat::Owned<TXCustomFormSkinData> data(plat::New<TXCustomFormSkinData>(nullptr));
  data->Border()->SetLeft(4);
  data->Border()->SetTop(24);
  data->Loaded();
  EXPECT_EQ(data->Border()->Left(), 5);
  EXPECT_EQ(data->Border()->Top(), 30);
  plat::TRect r = plat::Rect(0, 0, 100, 100);
  plat::Owned<TXForm> form(plat::New<TXForm>(nullptr));
  data->AdjustClientRect(*form, r);
  EXPECT_EQ(r, plat::Rect(5, 30, 100, 100));
}

// A form whose fade steps are recorded instead of waited for.
class FadingForm : public TXForm {
  PLAT_CLASS(FadingForm, TXForm)

 public:
  std::vector<int> steps;
  int hide_at = -1;
  void FadeTo(uint8_t alpha) override {
    steps.push_back(alpha);
    SetAlphaBlendValue(alpha);
    if (static_cast<int>(steps.size()) == hide_at) Hide();
  }
};

TEST_F(BaseForms, AHideDuringTheFadeInIsDoneWhenTheFadeEnds) {
  plat::Owned<FadingForm> form(plat::New<FadingForm>(nullptr));
  form->Fade = true;
  form->TargetAlpha = 250;
  form->hide_at = 3;
  form->Show();
  EXPECT_EQ(form->AlphaBlendValue(), 1);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !form->Fading(); }));
  ASSERT_GE(form->steps.size(), 24u);
  EXPECT_EQ(form->steps[22], 230);  // the fade-in ran to its end
  EXPECT_FALSE(form->Visible());    // then the hide was done, fading out
  EXPECT_EQ(form->steps[23], 240);
  EXPECT_EQ(form->AlphaBlendValue(), 1);
}

}  // namespace
