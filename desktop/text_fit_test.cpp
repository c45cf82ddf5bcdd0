// The programs' dialogs and pages at the X server's resolution (the rig runs
// this at 96 and at 120 dots per inch): no control's text is wider than the
// room its control gives it, no control reaches out of its parent, and the
// window's client area holds exactly the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/x_input.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"
#include "ui/labels.h"

namespace {

// The scenes that are the programs' own dialogs and pages.
bool IsProgramScene(const std::string& name) {
  for (const char* prefix : {"wizard_window_", "wizard_page_", "wizard_message_",
                             "wizard_state_message_", "wizard_cluster_error_dialog", "message_",
                             "setup_", "about_box", "folder_chooser", "download_dialog_"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// A label with an ellipsis shows a long text shortened, as it should.
bool CutsItsTextShort(plat::TControl& c) {
  auto* label = dynamic_cast<TXCustomLabel*>(&c);
  return label && label->Ellipsis() != xepNone;
}

TEST(TextOnTheDesktop, EveryDialogAndPageHoldsItsTextsAndItsClientAreaItsContents) {
  if (!desktop::OnDesktop()) GTEST_SKIP() << "runs under scripts/with-desktop";
  int checked = 0;
  for (const plat::testing::TScene& scene : plat::testing::Scenes()) {
    if (!IsProgramScene(scene.Name)) continue;
    SCOPED_TRACE(scene.Name);
    plat::Owned<plat::TCustomForm> form(scene.Build());
    ASSERT_NE(form.get(), nullptr);
    form->Show();
    EXPECT_TRUE(desktop::WaitActive(*form));
    plat::testing::PumpFor(100);
    for (const std::string& fault : plat::testing::ClippedTexts(*form, CutsItsTextShort))
      ADD_FAILURE() << fault;
    EXPECT_EQ(plat::testing::ClientAreaFault(*form), "");
    ++checked;
    form.reset();
    plat::testing::ResetApplication();
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
