// Forms under a real window manager: its maximise, restore, resize and close
// reach the form's veto, its Resize and the layer's Align and Anchors layout,
// and the Keldane window fills the screen on its results page.
#include <gtest/gtest.h>

#include "core/error_registry.h"
#include "core/screen_metrics.h"
#include "desktop/x_input.h"
#include "platform/ext_controls.h"
#include "platform/list_view.h"
#include "platform/std_controls.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"
#include "ui/folder_dialog.h"
#include "wizard/disk_page.h"
#include "wizard/images_page.h"
#include "wizard/keldane_program.h"
#include "wizard/main_module.h"
#include "wizard/main_window.h"
#include "wizard/page_states.h"
#include "wizard/testing/keldane_setting.h"

namespace {

using plat::testing::PumpUntil;
using namespace plat;
namespace pt = plat::testing;

class OnTheDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop::OnDesktop()) GTEST_SKIP() << "runs under scripts/with-desktop";
  }
  void TearDown() override { pt::ResetApplication(); }
};

// A sizeable form whose client is a panel holding a button anchored to its
// bottom right corner.
struct AnchoredForm {
  AnchoredForm() : form(New<TForm>(nullptr)) {
    form->SetCaption("Anchored");
    form->SetBounds(100, 100, 400, 300);
    panel = New<TPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(TAlign::alClient);
    button = New<TButton>(form.get());
    button->SetParent(panel);
    button->SetBounds(310, 265, 75, 25);
    button->SetAnchors(akRight | akBottom);
  }
  // The button's distance from the panel's right and bottom edges.
  std::pair<int, int> Margins() const {
    return {panel->ClientWidth() - button->Left() - button->Width(),
            panel->ClientHeight() - button->Top() - button->Height()};
  }
  Owned<TForm> form;
  TPanel* panel;
  TButton* button;
};

TEST_F(OnTheDesktop, TheWindowManagersMaximiseAndRestoreReachTheLayout) {
  AnchoredForm f;
  f.form->Show();
  ASSERT_TRUE(desktop::WaitActive(*f.form));
  pt::PumpFor(200);  // where the window manager placed it
  const TRect normal = f.form->BoundsRect();
  ASSERT_EQ(normal.Width(), 400);
  desktop::XKeys({"super+Up"});
  ASSERT_TRUE(PumpUntil([&] {
    return f.form->WindowState() == TWindowState::wsMaximized &&
           f.form->Width() > Screen().Width() - 64;
  }));
  pt::PumpFor(200);
  EXPECT_EQ(f.form->Width(), pt::WindowSize(*f.form).cx);
  EXPECT_EQ(f.form->Height(), pt::WindowSize(*f.form).cy);
  EXPECT_EQ(f.panel->Width(), f.form->ClientWidth());
  EXPECT_EQ(f.Margins(), std::make_pair(15, 10));

  desktop::XKeys({"super+Down"});
  ASSERT_TRUE(PumpUntil([&] {
    return f.form->WindowState() == TWindowState::wsNormal && f.form->Width() == normal.Width();
  }));
  pt::PumpFor(200);
  EXPECT_EQ(f.form->Width(), normal.Width());
  EXPECT_EQ(f.form->Height(), normal.Height());
  EXPECT_EQ(pt::WindowSize(*f.form), (TSize{normal.Width(), normal.Height()}));
  EXPECT_EQ(f.button->BoundsRect(), Bounds(310, 265, 75, 25));
}

TEST_F(OnTheDesktop, AUsersResizeOfTheFolderChooserMovesItsAnchoredButtons) {
  const pt::TScene* scene = nullptr;
  for (const auto& s : pt::Scenes())
    if (s.Name == "folder_chooser") scene = &s;
  ASSERT_NE(scene, nullptr);
  Owned<TCustomForm> form(scene->Build());
  auto& chooser = dynamic_cast<TXFolderFrm&>(*form);
  form->Show();
  ASSERT_TRUE(desktop::WaitActive(*form));
  pt::PumpFor(200);
  const int width = form->Width(), height = form->Height();
  const int ok_right = width - chooser.OKBtn->Left(), ok_bottom = height - chooser.OKBtn->Top();
  const int edit_margin = width - chooser.FolderEdit->Width();
  // The window manager's resize, in the server's pixels.
  desktop::XDoTool({"windowsize", desktop::WindowId(*form),
                    std::to_string(pt::ServerPixels(*form, width + 200)),
                    std::to_string(pt::ServerPixels(*form, height + 120))});
  ASSERT_TRUE(
      PumpUntil([&] { return form->Width() > width + 150 && form->Height() > height + 80; }));
  pt::PumpFor(200);
  EXPECT_EQ(form->Width() - chooser.OKBtn->Left(), ok_right);
  EXPECT_EQ(form->Height() - chooser.OKBtn->Top(), ok_bottom);
  EXPECT_EQ(chooser.CancelBtn->Left() - chooser.OKBtn->Left(), 82);
  EXPECT_EQ(form->Width() - chooser.FolderEdit->Width(), edit_margin);
  EXPECT_TRUE(chooser.FolderEdit->Focused());  // where typing starts
}

TEST_F(OnTheDesktop, AClosedFromTheWindowManagerAsksTheFormFirst) {
  struct Asker {
    int asked = 0;
    void Query(TObject*, bool& can_close) { can_close = ++asked > 1; }
  } asker;
  AnchoredForm f;
  f.form->OnCloseQuery = TCloseQueryEvent::Of<&Asker::Query>(&asker);
  f.form->Show();
  ASSERT_TRUE(desktop::WaitActive(*f.form));
  desktop::XKeys({"alt+F4"});
  ASSERT_TRUE(PumpUntil([&] { return asker.asked == 1; }));
  pt::PumpFor(200);
  EXPECT_TRUE(f.form->Visible());
  ASSERT_TRUE(desktop::WaitActive(*f.form));
  desktop::XKeys({"alt+F4"});
  EXPECT_TRUE(PumpUntil([&] { return !f.form->Visible(); }));
  EXPECT_EQ(asker.asked, 2);
}

// Keldane in this process, on a card made in code, under the window manager.
class KeldaneOnTheDesktop : public OnTheDesktop {
 protected:
  void SetUp() override {
    OnTheDesktop::SetUp();
    if (IsSkipped()) return;
    if (test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
    card_ = std::make_unique<wizard::testing::TCameraCard>();
    machine_ = std::make_unique<wizard::testing::TCardMachine>(card_->Image());
  }
  void TearDown() override {
    program_.Finish();
    OnTheDesktop::TearDown();
    XCore::Errors::ResetForTesting();
  }
  TXVLMFrm& Window() const { return *program_.MainWindow(); }
  TXVLMPageID Page() const {
    auto* gear = program_.PageGear();
    return gear && gear->Current() ? gear->Current()->PageID : wpNone;
  }
  bool Reach(TXVLMPageID page) {
    return PumpUntil([&] { return Page() == page; }, 180000);
  }
  template <class T>
  T& Frame() const {
    return wizard::testing::PageFrame<T>(program_);
  }
  // The design's client size at the screen's resolution.
  static TRect Designed() {
    return Bounds(0, 0, XCore::Screen::ScaleByDPI(624), XCore::Screen::ScaleByDPI(448));
  }

  wizard::testing::TPrivateHome home_;
  std::unique_ptr<wizard::testing::TCameraCard> card_;
  std::unique_ptr<wizard::testing::TCardMachine> machine_;
  wizard::TKeldaneProgram program_;
  pt::TModalScript script_;
};

TEST_F(KeldaneOnTheDesktop, TheResultsFillTheMaximisedWindowAndRestoringGivesTheDesignBack) {
  ASSERT_TRUE(program_.Start());
  Window().Show();
  ASSERT_TRUE(desktop::WaitActive(Window()));
  EXPECT_EQ(Window().ClientRect(), Designed());
  EXPECT_EQ(pt::ClientAreaFault(Window()), "");
  // The welcome page may not be resized: the window manager's maximise is
  // undone.
  desktop::XKeys({"super+Up"});
  pt::PumpFor(500);
  EXPECT_EQ(Window().WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(Window().ClientRect(), Designed());

  pt::Click(*Window().NextBtn);
  ASSERT_TRUE(Reach(wpDisk));
  auto& disk = Frame<TXDRDiskFrm>();
  pt::Click(*disk.RefreshDrivesBtn);
  ASSERT_EQ(disk.DriveBox->GetSelectedDrive(), machine_->CardPath());
  pt::Click(*Window().NextBtn);
  ASSERT_TRUE(Reach(wpImages));
  auto& results = Frame<TXDRImagesFrm>();
  ASSERT_TRUE(PumpUntil(
      [&] { return results.PendingFiles() == 0 && results.RecoveredList->ItemCount() > 0; }));
  ASSERT_TRUE(PumpUntil([&] { return Window().Width() > Screen().Width() - 64; }));
  pt::PumpFor(300);
  EXPECT_EQ(Window().WindowState(), TWindowState::wsMaximized);
  EXPECT_EQ(pt::ClientAreaFault(Window()), "");
  // The list has all the group's width but the preview's, which is 624
  // (scaled) once the group is 832 wide.
  TCustomListView& list = *results.RecoveredList;
  EXPECT_EQ(results.ImagePanel->Width(), XCore::Screen::ScaleByDPI(624));
  EXPECT_EQ(list.Width(), results.FilesPanel->ClientWidth() - results.ImagePanel->Width());
  EXPECT_GE(list.Width(), Screen().Width() / 3);
  pt::Click(*results.ShowDetailsBtn);
  ASSERT_EQ(list.ViewStyle(), TViewStyle::vsReport);
  pt::PumpFor(200);
  int columns = 0;
  for (int i = 0; i < list.ColumnCount(); ++i) columns += list.Columns(i)->Width;
  const int viewport = pt::ViewportWidth(list);
  ASSERT_GE(viewport, 0);
  // On a screen 1280 pixels wide every column is in sight. A screen of
  // fewer logical pixels (1280 at 120 dots per inch is 1024) leaves the list
  // less than its columns beside the preview's fixed width: it scrolls.
  if (Screen().Width() >= 1280) {
    EXPECT_LE(columns, viewport) << list.ColumnCount() << " columns in a list of " << list.Width();
  }

  desktop::XKeys({"super+Down"});
  ASSERT_TRUE(PumpUntil([&] { return Window().WindowState() == TWindowState::wsNormal; }));
  ASSERT_TRUE(PumpUntil([&] { return Window().ClientRect() == Designed(); }));
  pt::PumpFor(300);
  EXPECT_EQ(Window().ClientRect(), Designed());
  EXPECT_EQ(pt::ClientAreaFault(Window()), "");
}

}  // namespace
