/*
 * Drives real forms through the platform's GUI test layer and checks how they answer system
 * commands, anchoring, skin data, fading, language changes and listing in the application. The
 * fixture brings up the GUI application and the skin unit around each test, and the small helper
 * classes record what the forms send or call. A test sets a form up, provokes it with a setter, a
 * show or a raw window message, then reads the state back. Where an effect arrives through the
 * message queue, the test pumps messages before it looks.
 */
#include "ui/base_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/application.h"
#include "core/language_table.h"
#include "platform/ext_controls.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"

namespace {

// Teardown runs in the reverse order of setup, the skin unit before the application. The forms and
// skin data are locals of the test bodies, so they are gone before either step runs.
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
  // Number and arguments are joined by a space, so command 104 with arguments "2" is recorded as
  // "104 2".
  void DoIntCommand(plat::TObject*, int32_t, XEngine::TXHitType, const std::string&,
                    int32_t command, const std::string& args) override {
    seen.push_back(std::to_string(command) + " " + args);
  }
};

// Stands in for the owner of a form's request events. Each handler records its call and answers
// with the current value of handle, so a test can flip that flag between requests without wiring
// again.
struct Requests {
  std::vector<std::string> seen;
  bool handle = false;
  void Close(plat::TObject*, bool& handled) {
    seen.push_back("close");
    handled = handle;
  }
  void Minimize(plat::TObject*, bool& handled) {
    seen.push_back("min");
    handled = handle;
  }
  void Maximize(plat::TObject*, bool& handled) {
    seen.push_back("max");
    handled = handle;
  }
  // The events keep the address of this object, so it has to be alive whenever the form raises a
  // request.
  void Wire(TXWinForm& f) {
    f.OnRequestClose = TXFormRequestEvent::Of<&Requests::Close>(this);
    f.OnRequestMinimize = TXFormRequestEvent::Of<&Requests::Minimize>(this);
    f.OnRequestMaximize = TXFormRequestEvent::Of<&Requests::Maximize>(this);
  }
};

// An unhandled close hides the form and a handled one leaves it visible, but the owner dialog is
// sent its command in both cases.
TEST_F(BaseForms, CloseRequestPostsTheDialogResultTwoAndClosesUnlessHandled) {
  plat::Owned<RecordingDialog> dialog(plat::New<RecordingDialog>(nullptr));
  plat::Owned<TXWinForm> form(plat::New<TXWinForm>(nullptr));
  form->SetOwnerDialog(dialog.get());
  Requests r;
  r.Wire(*form);
  form->Show();
  form->SysCommand(plat::SC_CLOSE);
  EXPECT_FALSE(form->Visible());
  // The command is posted, not sent: it reaches the dialog when messages are pumped, after
  // SysCommand has already returned.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !dialog->seen.empty(); }));
  EXPECT_EQ(dialog->seen, std::vector<std::string>{"104 2"});

  r.handle = true;
  form->Show();
  form->SysCommand(plat::SC_CLOSE);
  EXPECT_TRUE(form->Visible());
  // A second entry shows that the handler's answer holds back the hiding and not the message to
  // the dialog.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return dialog->seen.size() == 2; }));
  dialog.reset();  // the link is dropped with the dialog
  EXPECT_EQ(form->OwnerDialog(), nullptr);
  // handle is still true and the owner link is null, so this covers a close request with no dialog
  // to post to.
  form->SysCommand(plat::SC_CLOSE);
}

// With handle true the window state must stay normal although both requests were raised; with it
// false the same maximize command takes effect.
TEST_F(BaseForms, HandledMinimiseAndMaximiseStopThereAndSystemBitsAreMasked) {
  plat::Owned<TXWinForm> form(plat::New<TXWinForm>(nullptr));
  Requests r;
  r.Wire(*form);
  r.handle = true;
  form->SysCommand(plat::SC_MINIMIZE);
  // The system uses the low four bits of a system command for itself, so they have to be masked
  // off before comparing: 0xF032 & 0xFFF0 gives 0xF030, the maximize command.
  form->SysCommand(plat::SC_MAXIMIZE | 2);  // a caption double click
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsNormal);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"min", "max"}));
  r.handle = false;
  form->SysCommand(plat::SC_MAXIMIZE | 2);
  EXPECT_EQ(form->WindowState(), plat::TWindowState::wsMaximized);
}

// The anchor point says where the anchored right or bottom edge goes; the size is kept, and an
// edge anchored left or top stays where the bounds put it.
TEST_F(BaseForms, AnchorPointPlacesTheAnchoredEdgesWhenShown) {
  struct Case {
    plat::TAnchors anchors;
    plat::TPoint point;
    plat::TPoint want;
  };
  // The form is 200 by 100 at (10, 20). With point (500, 400) a right anchor gives left 500 - 200
  // = 300 and a bottom anchor gives top 400 - 100 = 300. In the last row the zero Y switches the
  // placement off for both axes, so (10, 20) remains.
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
    // Set before Show, because the placement is done as the form is shown.
    form->AnchorPoint = c.point;
    form->Show();
    EXPECT_EQ(form->Left(), c.want.X);
    EXPECT_EQ(form->Top(), c.want.Y);
  }
}

// The first form keeps the name as given; later ones with the same owner get the first free number
// appended.
TEST_F(BaseForms, NamesAreMadeUniqueAmongTheOwnersComponents) {
  plat::Owned<plat::TComponent> owner(plat::New<plat::TComponent>(nullptr));
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    // Held by a plain pointer since the owner frees its components.
    auto* f = plat::New<TXWinForm>(owner.get());
    f->SetName("Dialog");
    names.push_back(f->Name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Dialog", "Dialog1", "Dialog2"}));
}

// Skin data that paints the frame forces the platform border to bsNone, while the style remembers
// the requested border and uses it for hit testing.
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
  // The request does not reach the platform border, but it decides the first hit test below.
  form->Style().SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->BorderStyle(), plat::TFormBorderStyle::bsNone);

  // Takes a point relative to the form and packs it as screen coordinates, y in the high word and
  // x in the low one. With the form at (100, 50), hit(2, 2) sends y 52 and x 102.
  auto hit = [&](int x, int y) {
    return form->Perform(plat::WM_NCHITTEST, 0, ((50 + y) << 16) | (100 + x));
  };
  EXPECT_EQ(hit(100, 20), plat::HTCLIENT);  // a dialog border does not size
  // With a sizing border the top border of 30 counts: y 20 lies within it and is caption, y 60
  // lies below it and is client area.
  form->Style().SetBorderStyle(plat::TFormBorderStyle::bsSizeable);
  EXPECT_EQ(hit(2, 2), plat::HTTOPLEFT);
  EXPECT_EQ(hit(100, 20), plat::HTCAPTION);
  EXPECT_EQ(hit(100, 60), plat::HTCLIENT);

  data.reset();  // freed: the form is a platform form again
  EXPECT_EQ(form->SkinData(), nullptr);
  form->Style().SetBorderStyle(plat::TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->BorderStyle(), plat::TFormBorderStyle::bsDialog);
}

// Skin data can be reached by name through the form's skin instead of being assigned directly; the
// result on the border is the same.
TEST_F(BaseForms, ANamedSkinDataIsFoundOnTheFormsSkin) {
  plat::Owned<TXForm> form(plat::New<TXForm>(nullptr));
  plat::Owned<TXCustomFormSkinData> data(plat::New<TXCustomFormSkinData>(nullptr));
  data->SetName("Dialog");
  XSkin::DefaultSkin()->SkinData().Add(data.get());
  EXPECT_EQ(XSkin::FindFormSkinData(form.get(), "Dialog", TXCustomFormSkinData::StaticClass()),
            data.get());
  form->Style().SetSkinDataName("Dialog");
  EXPECT_EQ(form->SkinData(), data.get());
  EXPECT_EQ(form->BorderStyle(), plat::TFormBorderStyle::bsNone);
  data->SetPaintType(ptWindows);  // a frame the system paints keeps its border
  form->Style().SetBorderStyle(plat::TFormBorderStyle::bsSingle);
  EXPECT_EQ(form->BorderStyle(), plat::TFormBorderStyle::bsSingle);
}

// Scaling happens in Loaded, so the sizes are set before it and the fake screen exists before
// both. At 120 against the usual 96 the factor is 1.25: 4 becomes 5 and 24 becomes 30.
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
  // Left and top move in by the scaled border; right and bottom stay at 100 because those borders
  // were not set.
  data->AdjustClientRect(*form, r);
  EXPECT_EQ(r, plat::Rect(5, 30, 100, 100));
}

// A form whose fade steps are recorded instead of waited for.
class FadingForm : public TXForm {
  PLAT_CLASS(FadingForm, TXForm)

 public:
  std::vector<int> steps;
  // The number of the step that calls Hide from inside the fade. The default -1 matches no step,
  // since the count is at least 1 when compared.
  int hide_at = -1;
  void FadeTo(uint8_t alpha) override {
    steps.push_back(alpha);
    SetAlphaBlendValue(alpha);
    if (static_cast<int>(steps.size()) == hide_at) Hide();
  }
};

// Hide arrives at the third step. It must not cut the fade-in short: it is kept until the fade-in
// has finished and then starts the fade-out.
TEST_F(BaseForms, AHideDuringTheFadeInIsDoneWhenTheFadeEnds) {
  plat::Owned<FadingForm> form(plat::New<FadingForm>(nullptr));
  form->Fade = true;
  form->TargetAlpha = 250;
  form->hide_at = 3;
  form->Show();
  EXPECT_EQ(form->AlphaBlendValue(), 1);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !form->Fading(); }));
  // Guards the reads of entries 22 and 23 below, which need at least 24 steps.
  ASSERT_GE(form->steps.size(), 24u);
  EXPECT_EQ(form->steps[22], 230);  // the fade-in ran to its end
  EXPECT_FALSE(form->Visible());    // then the hide was done, fading out
  EXPECT_EQ(form->steps[23], 240);
  EXPECT_EQ(form->AlphaBlendValue(), 1);
}

class LocalizedForm : public TXWinForm {
  PLAT_CLASS(LocalizedForm, TXWinForm)

 public:
  // Static, because the last check reads the count after the form has been freed.
  static inline int localized = 0;
  void Localize() override { ++localized; }
};

// Creating a form registers it for language changes and freeing it takes it out, so the second
// change after Free leaves the count at 2.
TEST_F(BaseForms, FormsFollowTheLanguageWhileTheyExist) {
  LocalizedForm::localized = 0;
  auto* form = plat::New<LocalizedForm>(nullptr);
  EXPECT_EQ(LocalizedForm::localized, 1);  // registering runs it once
  XPulse::Lg::LanguageChanged();
  EXPECT_EQ(LocalizedForm::localized, 2);
  form->Free();
  XPulse::Lg::LanguageChanged();
  EXPECT_EQ(LocalizedForm::localized, 2);
}

// A form is in the list while it is visible and its listing flag is set; changing either one
// updates the list at once.
TEST_F(BaseForms, ShownFormsAreListedInTheApplicationWhenTheyAskToBe) {
  XPulse::App::InitializeApp();
  TXComponentList<>& listed = XPulse::App::CVApp()->AppForms();
  {
    plat::Owned<TXWinForm> form(plat::New<TXWinForm>(nullptr));
    form->Show();
    EXPECT_EQ(listed.IndexOf(form.get()), 0);
    form->SetListInApp(false);
    EXPECT_EQ(listed.Count(), 0);
    form->SetListInApp(true);
    form->Hide();
    EXPECT_EQ(listed.Count(), 0);
    form->Show();
    EXPECT_EQ(listed.Count(), 1);
    plat::Owned<TXForm> styled(plat::New<TXForm>(nullptr));
    // Turning this style option off keeps the form out when shown, so the count stays at 1 from
    // the other form.
    styled->Style().SetoptShowTaskBar(false);
    styled->Show();
    EXPECT_EQ(listed.Count(), 1);
  }
  EXPECT_EQ(listed.Count(), 0);  // freed forms leave the list
  XPulse::App::FinalizeApp();
}

// A caption frame as a skin would name it.
class TestCaptionFrame : public plat::TFrame, public IXCaptionFrame {
  PLAT_CLASS(TestCaptionFrame, plat::TFrame)

 public:
  // The height of 24 is what the test below expects the client area to grow by.
  void Construct() override {
    plat::TFrame::Construct();
    SetAlign(plat::TAlign::alTop);
    SetHeight(24);
  }
  void SetPlainFrame(bool value) override { plain = value; }
  // Starts as true, so finding it false proves that the form called SetPlainFrame.
  bool plain = true;
};

// Applies skin data to a form already on screen, checks caption frame, colour, shadow form and
// window shape, then removes the data and expects each of them undone.
TEST_F(BaseForms, AShadowedSkinGivesACaptionFrameAShadowAndAShapedWindow) {
  // Skin data names its caption class by string, so the class must be registered before the data
  // is applied.
  plat::RegisterClass(TestCaptionFrame::StaticClass());
  plat::Owned<TXForm> form(plat::New<TXForm>(nullptr));
  form->SetBounds(100, 50, 300, 200);
  form->SetClientSize(300, 200);
  auto* panel = plat::New<plat::TPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 40, 50, 20);
  plat::Owned<TXCustomFormSkinData> data(plat::New<TXCustomFormSkinData>(nullptr));
  data->CaptionClassName = "TestCaptionFrame";
  data->AlphaStyle = true;
  data->Border()->SetLeft(4);
  data->Color()->colOff = plat::clNavy;
  // The form and its shadow get different alphas, 200 and 90, so a mix-up between the two would
  // show.
  data->Color()->Alpha = 200;
  data->AlphaColor()->Alpha = 90;
  form->Show();
  form->Style().SetSkinData(data.get());

  auto* caption = dynamic_cast<TestCaptionFrame*>(form->CaptionFrame());
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(caption->plain);
  EXPECT_EQ(form->ClientHeight(), 224);  // grown by the caption frame
  EXPECT_EQ(form->Color(), plat::clNavy);
  EXPECT_EQ(form->AlphaBlendValue(), 200);
  ASSERT_NE(form->AlphaForm(), nullptr);
  EXPECT_EQ(form->AlphaForm()->AlphaBlendValue(), 90);
  EXPECT_EQ(form->AlphaForm()->BoundsRect(), form->BoundsRect());
  EXPECT_FALSE(form->AlphaForm()->ListInApp());
  ASSERT_TRUE(form->WindowRegion().has_value());
  // The region holds the border strip, x below 4, and the panel, whose x range 10 to 60 is shifted
  // by 4 to 14 to 64. Its y range stays 40 to 60, as the top border is 0. The point (200, 150)
  // lies in neither.
  EXPECT_TRUE(plat::PtInRegion(*form->WindowRegion(), 1, 150));  // the left border
  EXPECT_TRUE(plat::PtInRegion(*form->WindowRegion(), 30, 50));  // the panel, moved by it
  EXPECT_FALSE(plat::PtInRegion(*form->WindowRegion(), 200, 150));
  // The window itself is shaped and blended so, and its shadow half clear.
  EXPECT_TRUE(plat::testing::WindowShaped(*form));
  EXPECT_TRUE(plat::testing::WindowShapeContains(*form, 1, 150));
  EXPECT_TRUE(plat::testing::WindowShapeContains(*form, 30, 50));
  EXPECT_FALSE(plat::testing::WindowShapeContains(*form, 200, 150));
  // One alpha step is 1/255, about 0.004, so the tolerance absorbs rounding and still tells 200
  // from 90.
  EXPECT_NEAR(plat::testing::WindowOpacity(*form), 200 / 255.0, 0.01);
  EXPECT_NEAR(plat::testing::WindowOpacity(*form->AlphaForm()), 90 / 255.0, 0.01);
  // The frame the skin data paints: the border strip in the form's colour,
  // the client area moved right by it.
  EXPECT_EQ(form->FrameInsets(), plat::Rect(4, 0, 0, 0));
  EXPECT_EQ(form->ClientOrigin().X, form->Left() + 4);

  // Height 224 keeps the grown client area, so removing the caption frame later gives 224 - 24 =
  // 200.
  form->SetBounds(120, 60, 300, 224);
  EXPECT_EQ(form->AlphaForm()->BoundsRect(), form->BoundsRect());

  form->Style().SetSkinData(nullptr);
  EXPECT_EQ(form->CaptionFrame(), nullptr);
  EXPECT_FALSE(form->WindowRegion().has_value());
  EXPECT_FALSE(plat::testing::WindowShaped(*form));
  EXPECT_EQ(form->FrameInsets(), plat::TRect{});
  EXPECT_EQ(form->Color(), plat::clBtnFace);
  EXPECT_EQ(form->AlphaBlendValue(), 255);
  EXPECT_DOUBLE_EQ(plat::testing::WindowOpacity(*form), 1.0);
  EXPECT_EQ(form->ClientHeight(), 200);
  plat::UnregisterClass(TestCaptionFrame::StaticClass());
}

// Writes down the framework's private messages it gets.
class MessageLog : public plat::TPanel {
  PLAT_CLASS(MessageLog, plat::TPanel)

 public:
  // Null until a test sets it; messages that arrive before then are passed on without being
  // recorded.
  std::vector<plat::UINT>* seen = nullptr;
  void WndProc(plat::TMessage& m) override {
    // Limits the log to 0x8000 through 0x80FF, so ordinary window messages do not upset the exact
    // comparisons.
    if (seen && m.Msg >= 0x8000 && m.Msg < 0x8100) seen->push_back(m.Msg);
    plat::TPanel::WndProc(m);
  }
};

TEST_F(BaseForms, SkinnedFormsTellTheirChildrenOfActivationCaptionAndNewControls) {
  plat::Owned<TXForm> form(plat::New<TXForm>(nullptr));
  std::vector<plat::UINT> seen;
  auto* child = plat::New<MessageLog>(form.get());
  // Set before SetParent, because joining the form is what triggers the first expected message.
  child->seen = &seen;
  child->SetParent(form.get());
  EXPECT_EQ(seen, std::vector<plat::UINT>{XM_SKINCHANGED});  // a new control
  seen.clear();
  form->SetCaption("Scan");
  EXPECT_EQ(seen, std::vector<plat::UINT>{XM_FORMTEXTCHANGED});
  seen.clear();

  plat::Owned<TXCustomFormSkinData> data(plat::New<TXCustomFormSkinData>(nullptr));
  data->Color()->colOn = plat::clTeal;
  data->Border()->SetLeft(3);
  data->Border()->SetTop(20);
  form->Style().SetSkinData(data.get());
  // Drops whatever applying the skin data sent, so the next check sees the activation message
  // alone.
  seen.clear();
  form->Perform(plat::WM_NCACTIVATE, 1);
  EXPECT_TRUE(form->IsActive());
  EXPECT_EQ(form->Color(), plat::clTeal);
  EXPECT_EQ(seen, std::vector<plat::UINT>{XM_FORMACTIVECHANGED});
  plat::TRect client = plat::Rect(0, 0, 300, 200);
  // With a zero wParam, lParam points to a plain rectangle that the form changes in place: (0, 0)
  // becomes (3, 20) by the left and top borders.
  form->Perform(plat::WM_NCCALCSIZE, 0, reinterpret_cast<plat::LPARAM>(&client));
  EXPECT_EQ(client, plat::Rect(3, 20, 300, 200));
  form->Perform(plat::WM_NCPAINT);  // paints the frame without a window of its own

  form->SetEnabled(false);
  // Asks the form to enable itself again after a cancelled mode; the test pumps messages because
  // this need not have happened when Perform returns.
  form->ReEnableAfterCancelMode = true;
  form->Perform(plat::WM_CANCELMODE);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return form->Enabled(); }));
}

}  // namespace
