#include "ui/custom_dialog.h"

#include <gtest/gtest.h>

#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/recording_dialog.h"

namespace ui {
namespace {

TEST(CustomDialog, CommandCloseReadsItsResultAndTwoForANonNumber) {
  plat::Owned<testing::TXRecordingDialog> dialog(plat::New<testing::TXRecordingDialog>(nullptr));
  dialog->IntCommand(nullptr, 0, XEngine::xhtNone, "", kDialogCloseCommand, "6");
  dialog->IntCommand(nullptr, 0, XEngine::xhtNone, "", kDialogCloseCommand, "six");
  dialog->IntCommand(nullptr, 0, XEngine::xhtNone, "", 105, "1");  // not ours
  EXPECT_EQ(dialog->Closed(), (std::vector<int>{6, 2}));
  EXPECT_EQ(dialog->LastResult(), 2);
}

TEST(CustomDialog, CloseGivesAModalFormItsResultAndHidesAnotherForm) {
  plat::test::EnsureGuiApplication();
  plat::Owned<testing::TXRecordingDialog> dialog(plat::New<testing::TXRecordingDialog>(nullptr));
  EXPECT_EQ(dialog->Close(1), 0);  // no form
  {
    plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
    dialog->SetForm(form.get());
    form->Show();
    EXPECT_EQ(dialog->Close(7), 1);
    EXPECT_FALSE(form->Visible());

    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm&) {
      dialog->PostIntCommand(nullptr, 0, XEngine::xhtNone, "", kDialogCloseCommand, "6");
    });
    EXPECT_EQ(form->ShowModal(), 6);
  }
  EXPECT_EQ(dialog->Form(), nullptr);  // forgotten when freed
  plat::testing::ResetApplication();
}

}  // namespace
}  // namespace ui
