/*
 * Checks how a dialog's place and size are computed, and how the components show, close, keep and
 * free their forms. The placement tests are plain arithmetic and need no window. The component
 * tests use small subclasses that log what reaches them; a modal script acts while the form is up,
 * because the modal call returns only after the close. The fixture adds a language table and a
 * recording message box, which the last two tests do without.
 */
#include "ui/custom_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/language_table.h"
#include "platform/properties.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "ui/testing/recording_dialog.h"
#include "ui/ui_texts.h"

namespace ui {
namespace {

using plat::TDefaultMonitor;
using plat::TPoint;
using plat::TRect;

// ---- placement and size, from their inputs alone

plat::TMonitorInfo Monitor(TRect bounds, TRect work) { return {bounds, work, 96, false}; }

struct PositionCase {
  const char* what;
  uint8_t flags;
  TPoint point;
  std::optional<TRect> relative;
  TDefaultMonitor monitor;
  TPoint expected;
};

TEST(DialogPlacement, FollowsTheFlagsPointAndMonitors) {
  // The primary monitor, and a second one left of it.
  const plat::TMonitorInfo primary = Monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
  // The negative coordinates stretch the desktop to x = -1280, so a point at x = -50 lies on it
  // and is not moved sideways.
  const plat::TMonitorInfo left = Monitor({-1280, 0, 0, 1024}, {-1280, 0, 0, 1024});
  const TRect relative{300, 300, 380, 324};
  // Centring on the primary work area gives (1920 - 200) / 2 = 860 and (1040 - 100) / 2 = 470; on
  // the left monitor, -1280 + (1280 - 200) / 2 = -740 and (1024 - 100) / 2 = 462. With
  // kDlgPosLeftOfX and kDlgPosAboveY the form's size comes off the point: 500 - 200 and 400 - 100.
  // With kDlgPosRelative alone the point is a gap from the control's far corner: 380 + 5 and 324 +
  // 6.
  const PositionCase cases[] = {
      {"no flags: centred on the work area", 0, {}, {}, TDefaultMonitor::dmPrimary, {860, 470}},
      {"centre on the monitor left of the primary",
       kDlgPosCentre,
       {},
       {},
       TDefaultMonitor::dmActiveForm,
       {-740, 462}},
      {"dmDesktop: the monitor holding the point",
       kDlgPosCentre,
       {-100, 10},
       {},
       TDefaultMonitor::dmDesktop,
       {-740, 462}},
      {"at the point, raised to the desktop's top-left",
       kDlgPosAtX | kDlgPosAtY,
       {-50, -50},
       {},
       TDefaultMonitor::dmPrimary,
       {-50, 0}},
      {"left of and above the point",
       kDlgPosLeftOfX | kDlgPosAboveY,
       {500, 400},
       {},
       TDefaultMonitor::dmPrimary,
       {300, 300}},
      {"right of and below the relative control",
       kDlgPosRelative,
       {5, 6},
       relative,
       TDefaultMonitor::dmPrimary,
       {385, 330}},
      {"left of and above the relative control",
       kDlgPosRelative | kDlgPosAtX | kDlgPosAtY,
       {5, 6},
       relative,
       TDefaultMonitor::dmPrimary,
       {295, 194}},
      {"relative without control: the point",
       kDlgPosRelative | kDlgPosAtX,
       {70, 0},
       {},
       TDefaultMonitor::dmPrimary,
       {70, 20}},
      {"off screen", kDlgPosOffScreen, {}, {}, TDefaultMonitor::dmPrimary, {10, 1100}},
  };
  for (const auto& c : cases) {
    XDlg::TXPlacement p;
    p.Flags = c.flags;
    p.Point = c.point;
    // A form of 200 by 100. When the flags set just one axis the other keeps its value from here:
    // x = 10 off screen, y = 20 with the point's x alone.
    p.Form = {10, 20, 210, 120};
    p.Relative = c.relative;
    p.DefaultMonitor = c.monitor;
    // The dmDesktop case names the primary monitor, so its -740 can come only from the monitor
    // that holds the point.
    p.Named = c.monitor == TDefaultMonitor::dmActiveForm ? left : primary;
    p.Monitors = {primary, left};
    const TPoint at = XDlg::DialogPosition(p);
    EXPECT_EQ(at.X, c.expected.X) << c.what;
    EXPECT_EQ(at.Y, c.expected.Y) << c.what;
  }
  // Alone on one monitor, (-50, -50) ends at the desktop's top-left corner.
  XDlg::TXPlacement one;
  // Without the left monitor the desktop begins at x = 0, so x is raised too, where the
  // two-monitor case kept -50.
  one.Flags = kDlgPosAtX | kDlgPosAtY;
  one.Point = {-50, -50};
  one.Form = {10, 20, 210, 120};
  one.Named = primary;
  one.Monitors = {primary};
  EXPECT_EQ(XDlg::DialogPosition(one).X, 0);
  EXPECT_EQ(XDlg::DialogPosition(one).Y, 0);
  // A form larger than the work area stays inside it.
  one.Flags = kDlgPosCentre;
  one.Named = left;
  // Centring alone would give -1280 + (1280 - 1500) / 2 = -1390 and (1024 - 1200) / 2 = -88. The
  // top-left corner is held at the work area's, so the excess runs out to the right and below.
  one.Form = {0, 0, 1500, 1200};
  EXPECT_EQ(XDlg::DialogPosition(one).X, -1280);
  EXPECT_EQ(XDlg::DialogPosition(one).Y, 0);
}

TEST(DialogPlacement, ClientSizeTakesTheRequestThenTheFrameThenTheForm) {
  XDlg::TXSizing s;
  s.Frame = TPoint{400, 150};
  s.ClientWidth = 300;
  s.ClientHeight = 200;
  EXPECT_EQ(XDlg::DialogClientSize(s).X, 400);
  EXPECT_EQ(XDlg::DialogClientSize(s).Y, 150);
  s.Width = 500;
  EXPECT_EQ(XDlg::DialogClientSize(s).X, 500);
  // The requested height is still 0, so without the frame it falls through to the form's 200; the
  // request for 500 affects the width alone.
  s.UseFrameSize = false;
  EXPECT_EQ(XDlg::DialogClientSize(s).Y, 200);
}

// ---- the components

// A content frame 400 by 150 that writes down the messages a row sends it.
class RecordingFrame : public TXContentFrame {
  PLAT_CLASS(RecordingFrame, TXContentFrame)

 public:
  void Construct() override {
    TXContentFrame::Construct();
    SetBounds(0, 0, 400, 150);
  }
  void WndProc(plat::TMessage& m) override {
    if (m.Msg == XM_ROWATTACHED) attached.push_back(m.Msg);
    TXContentFrame::WndProc(m);
  }
  std::vector<plat::UINT> attached;
};

class FramedDialog : public TXCustomDialog {
  PLAT_CLASS(FramedDialog, TXCustomDialog)

 public:
  // Only the classes are named here; the dialog makes the instances along with its form. The base
  // constructor has already chosen TXForm.
  FramedDialog() {
    frame_class_ = &RecordingFrame::StaticClass();
    row_class_ = &TXCmdOK::StaticClass();
  }
  RecordingFrame* Frame() const { return static_cast<RecordingFrame*>(ContentFrame()); }
  std::vector<std::string> log;

 protected:
  void SetupForm() override { log.push_back("setup"); }
  void FormHidden() override { log.push_back("hidden"); }
};

// A form that cannot be made.
class FailingForm : public TXForm {
  PLAT_CLASS(FailingForm, TXForm)

 public:
  void Construct() override { throw std::runtime_error("no form"); }
};

class FailingDialog : public TXCustomDialog {
  PLAT_CLASS(FailingDialog, TXCustomDialog)

 public:
  // Runs after the base constructor and so replaces the TXForm set there; the exception then
  // arises inside the dialog's own form creation.
  FailingDialog() { form_class_ = &FailingForm::StaticClass(); }
};

std::vector<std::string> g_messages;
// Takes the message box's place so that no test waits for a user. Text, icon number and row class
// are joined into one string, so a single comparison covers all three.
int RecordMessage(const std::string& text, const std::string&, const TXMessageIcon& icon, int,
                  const plat::TClass& row) {
  g_messages.push_back(text + "|" + std::to_string(icon.number) + "|" + row.ClassName());
  return 1;
}

struct CustomDialogs : ::testing::Test {
  // The language unit must be up before CurrentLg is used. The message list is emptied because it
  // is global and outlives each test.
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::Lg::InitializeUnit();
    XPulse::Lg::CurrentLg()->Words().AddText(ui::kTxtDialogFailed,
                                             "The window could not be opened.");
    old_proc = std::exchange(MessageBoxProc, &RecordMessage);
    g_messages.clear();
  }
  // A test's local dialogs are destroyed before this runs, so they unregister Localize while the
  // language unit still exists. Waiting messages are handled before the unit and the application
  // go.
  void TearDown() override {
    MessageBoxProc = old_proc;
    plat::Application().ProcessMessages();
    XPulse::Lg::FinalizeUnit();
    plat::testing::ResetApplication();
  }
  TXMessageBoxProc old_proc = nullptr;
};

TEST_F(CustomDialogs, AModalRunSizesByTheFrameAndClosesOnTheRowsResult) {
  plat::Owned<FramedDialog> dialog(plat::New<FramedDialog>(nullptr));
  std::vector<std::string> events;
  struct Handlers {
    std::vector<std::string>* events;
    void Resize(plat::TObject*, int& w, int& h) {
      events->push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    }
    void Realign(plat::TObject*, int& left, int& top) {
      events->push_back("realign");
      left = 33;
      top = 44;
    }
  } handlers{&events};
  dialog->OnResize = TXDialogResizeEvent::Of<&Handlers::Resize>(&handlers);
  dialog->OnRealign = TXDialogRealignEvent::Of<&Handlers::Realign>(&handlers);

  plat::testing::TModalScript script;
  // Differs from the 0 expected later, so that check also proves the inner call ran.
  int nested = -1;
  script.Then([&](plat::TCustomForm& form) {
    FramedDialog& d = *dialog;
    EXPECT_EQ(&form, d.Form());
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.ClientHeight(), 150 + d.CommandRow()->Height());
    EXPECT_EQ(form.Left(), 33);
    EXPECT_EQ(form.Top(), 44);
    // The row made inside the dialog sends its clicks to the content frame.
    EXPECT_EQ(d.CommandRow()->ContentControl(), d.ContentFrame());
    EXPECT_EQ(d.Frame()->attached, std::vector<plat::UINT>{XM_ROWATTACHED});
    nested = d.ExecuteModal();  // already modal: brought to the front only
    // Changes the button's result from 1 to 6, so the click shows that the dialog passes on the
    // row's result and not a fixed OK.
    d.CommandRow()->Perform(XM_RETAGROWBUTTONS, plat::mrOk, 6);
    plat::testing::Click(*d.CommandRow()->Buttons(0));
  });
  EXPECT_FALSE(dialog->Execute());  // 6 is not 1
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(dialog->LastResult(), 6);
  EXPECT_EQ(events, (std::vector<std::string>{"resize 400x150", "realign"}));
  EXPECT_EQ(dialog->log, (std::vector<std::string>{"setup", "hidden"}));
  // Freed after the close: the next run makes all of it anew.
  EXPECT_EQ(dialog->Form(), nullptr);
  EXPECT_EQ(dialog->ContentFrame(), nullptr);

  script.Then([&](plat::TCustomForm&) {
    dialog->IntCommand(nullptr, 0, XEngine::xhtNone, "", kDialogCloseCommand, "abc");
  });
  EXPECT_EQ(dialog->ExecuteModal(), plat::mrCancel);
  EXPECT_EQ(dialog->log.size(), 4u);
  // A failed show also answers 2; the empty list shows that this 2 came from the argument "abc"
  // and not from an error.
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(CustomDialogs, AKeptFormIsMadeAtOnceSetUpOnceAndFreedWhenTheFlagComesBack) {
  plat::Owned<FramedDialog> dialog(plat::New<FramedDialog>(nullptr));
  dialog->SetFreeForm(false);
  // Taken before any show, so comparing it after each run proves that the form was kept and not
  // made again.
  plat::TCustomForm* form = dialog->Form();
  ASSERT_NE(form, nullptr);
  plat::testing::TModalScript script;
  for (int run = 0; run < 2; ++run) {
    script.Then(
        [&](plat::TCustomForm&) { plat::testing::Click(*dialog->CommandRow()->Buttons(0)); });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->Form(), form);
    EXPECT_NE(dialog->ContentFrame(), nullptr);
  }
  EXPECT_EQ(std::count(dialog->log.begin(), dialog->log.end(), "setup"), 1);

  // Switched on while shown, the form goes when it closes; while hidden, at once.
  ASSERT_EQ(dialog->Show(), 1);
  dialog->SetFreeForm(true);
  EXPECT_EQ(dialog->Form(), form);
  dialog->Close(plat::mrOk);
  EXPECT_EQ(dialog->Form(), nullptr);
  dialog->SetFreeForm(false);
  EXPECT_NE(dialog->Form(), nullptr);
  dialog->SetFreeForm(true);
  EXPECT_EQ(dialog->Form(), nullptr);
  // The frame goes with its form, so this pointer must be cleared too or it would refer to a
  // destroyed object.
  EXPECT_EQ(dialog->ContentFrame(), nullptr);
}

TEST_F(CustomDialogs, AFormThatCannotBeMadeAnswersTwoAndIsToldUnlessSilent) {
  plat::Owned<FailingDialog> dialog(plat::New<FailingDialog>(nullptr));
  EXPECT_EQ(dialog->ExecuteModal(), plat::mrCancel);
  EXPECT_EQ(g_messages, std::vector<std::string>{"The window could not be opened.|32515|TXCmdOK"});
  dialog->optSilentError = true;
  EXPECT_FALSE(dialog->Execute());
  // Still the one message from the first run: optSilentError drops the telling, while the result
  // stays a failure.
  EXPECT_EQ(g_messages.size(), 1u);
}

TEST_F(CustomDialogs, CancelingTwiceClosesAndTellsOnce) {
  struct CancelDialog : TXCustomCancelDialog {
    std::vector<int> closed;
    int Close(int result) override {
      closed.push_back(result);
      return TXCustomCancelDialog::Close(result);
    }
  };
  plat::Owned<CancelDialog> dialog(plat::New<CancelDialog>(nullptr));
  int told = 0;
  struct Counter {
    int* n;
    void Told(plat::TObject*) { ++*n; }
  } counter{&told};
  dialog->OnCanceled = plat::TNotifyEvent::Of<&Counter::Told>(&counter);
  dialog->SetCanceled(true);
  // True is already set, so this second assignment is no change and must neither close nor fire
  // the event again.
  plat::SetPropText(*dialog, "Canceled", "True");  // by name, as a form sets it
  EXPECT_EQ(told, 1);
  EXPECT_EQ(dialog->closed, std::vector<int>{plat::mrCancel});
  EXPECT_TRUE(dialog->Canceled());
}

TEST_F(CustomDialogs, ALanguageChangePutsTheCaptionAgain) {
  constexpr uint32_t kTitle = 0x8100ABCD;
  struct TitledDialog : TXCustomDialog {
    // The default caption is fetched before the inherited call, because that call runs
    // UpdateCaption; the other way round the form would keep the old language's text. The literal
    // must equal kTitle.
    void Localize() override {
      default_caption_ = XPulse::Lg::GetText(0x8100ABCD);
      TXCustomDialog::Localize();
    }
  };
  XPulse::Lg::CurrentLg()->Words().AddText(kTitle, "Before");
  // Construction already runs Localize once, so the "Before" text has to be in the table by now.
  plat::Owned<TitledDialog> dialog(plat::New<TitledDialog>(nullptr));
  ASSERT_EQ(dialog->Show(), 1);
  EXPECT_EQ(dialog->Form()->Caption(), "Before");
  XPulse::Lg::CurrentLg()->Words().Clear();
  XPulse::Lg::CurrentLg()->Words().AddText(kTitle, "After");
  XPulse::Lg::LanguageChanged();
  EXPECT_EQ(dialog->Form()->Caption(), "After");
  // A caption set explicitly takes precedence over default_caption_, which served while none was
  // set.
  dialog->SetCaption("Own");
  EXPECT_EQ(dialog->Form()->Caption(), "Own");
  EXPECT_EQ(dialog->Close(1), 1);
  EXPECT_EQ(dialog->Form(), nullptr);
}

TEST(CustomDialog, CommandCloseReadsItsResultAndTwoForANonNumber) {
  plat::Owned<testing::TXRecordingDialog> dialog(plat::New<testing::TXRecordingDialog>(nullptr));
  dialog->IntCommand(nullptr, 0, XEngine::xhtNone, "", kDialogCloseCommand, "6");
  dialog->IntCommand(nullptr, 0, XEngine::xhtNone, "", kDialogCloseCommand, "six");
  dialog->IntCommand(nullptr, 0, XEngine::xhtNone, "", 105, "1");  // not ours
  EXPECT_EQ(dialog->Closed(), (std::vector<int>{6, 2}));
  // Had command 105 been taken for a close, this would be 1.
  EXPECT_EQ(dialog->LastResult(), 2);
}

TEST(CustomDialog, CloseGivesAModalFormItsResultAndHidesAnotherForm) {
  plat::test::EnsureGuiApplication();
  plat::Owned<testing::TXRecordingDialog> dialog(plat::New<testing::TXRecordingDialog>(nullptr));
  EXPECT_EQ(dialog->Close(1), 0);  // no form
  {
    // The inner scope makes the form die before the dialog, which must then drop its pointer
    // through the free notification, or Form() would dangle.
    plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
    dialog->SetForm(form.get());
    form->Show();
    EXPECT_EQ(dialog->Close(7), 1);
    EXPECT_FALSE(form->Visible());

    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm&) {
      // Posted and not called directly, so the close comes after this step has returned, while the
      // modal loop is still running.
      dialog->PostIntCommand(nullptr, 0, XEngine::xhtNone, "", kDialogCloseCommand, "6");
    });
    EXPECT_EQ(form->ShowModal(), 6);
  }
  EXPECT_EQ(dialog->Form(), nullptr);  // forgotten when freed
  plat::testing::ResetApplication();
}

}  // namespace
}  // namespace ui
