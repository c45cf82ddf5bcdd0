/*
 * Runs the real dialog modally on a temporary directory tree. Run puts the start folder into the
 * dialog's data, a script plays the user inside the open form, and the modal result and the data's
 * Folder are checked once Execute returns. Every action therefore ends by clicking a button or
 * setting a modal result, which closes the form.
 */
#include "ui/folder_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/language_table.h"
#include "platform/file_utils.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"

namespace {

struct FolderChooser : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::Lg::InitializeUnit();
    // Must follow InitializeUnit, which sets up the table. The new folder tests rely on this exact
    // text as the name on disk.
    XPulse::Lg::CurrentLg()->Words().AddText(0x810083FE, "New folder");
    plat::CreateDir(dir.File("photos"));
    plat::CreateDir(dir.File("photos/2024"));
    plat::CreateDir(dir.File(".hidden"));
    dialog.reset(plat::New<TXFolderDialog>(nullptr));
  }
  // The dialog goes while the language unit is still up, and messages it left behind are handled
  // before the rest is taken down.
  void TearDown() override {
    dialog.reset();
    plat::Application().ProcessMessages();
    XPulse::Lg::FinalizeUnit();
    plat::testing::ResetApplication();
  }
  // Runs the chooser with the folder given and the action as the user's.
  int Run(const std::string& folder, std::function<void(TXFolderFrm&)> action) {
    dialog->GetData()->Folder = folder;
    plat::testing::TModalScript script;
    // The cast holds because the script meets the chooser's own form. Capturing the action by
    // reference is enough, as Execute returns before Run does.
    script.Then([&](plat::TCustomForm& form) { action(static_cast<TXFolderFrm&>(form)); });
    return dialog->Execute();
  }
  plat::test::TTempDir dir;
  plat::Owned<TXFolderDialog> dialog;
};

TEST_F(FolderChooser, AMissingInitialFolderLeavesTheEditEmptyAndOKDisabled) {
  int result = Run(dir.File("missing"), [](TXFolderFrm& form) {
    EXPECT_EQ(form.FolderEdit->Text(), "");
    EXPECT_EQ(form.FolderTreeView->Path(), "");
    EXPECT_FALSE(form.OKBtn->Enabled());
    form.SetModalResult(plat::mrCancel);
  });
  EXPECT_EQ(result, plat::mrCancel);
  // The missing path went in and an empty one comes out: the edit is written back on cancel as
  // well.
  EXPECT_EQ(dialog->GetData()->Folder, "");
}

TEST_F(FolderChooser, AnExistingFolderIsSelectedVisibleAndConfirmedWithADelimiter) {
  int result = Run(dir.File("photos/2024"), [&](TXFolderFrm& form) {
    EXPECT_EQ(form.FolderTreeView->Path(), dir.File("photos/2024"));
    EXPECT_EQ(form.FolderEdit->Text(), dir.File("photos/2024"));
    EXPECT_TRUE(form.FolderTreeView->SelectionVisible());
    // Selecting by path in the open form must update the edit through the tree's event, as the
    // initial selection did.
    EXPECT_TRUE(form.FolderTreeView->SetPath(dir.File(".hidden")));
    EXPECT_EQ(form.FolderEdit->Text(), dir.File(".hidden"));
    // This folder was never created and the tree still points at ".hidden", so the answer can only
    // come from the edit.
    form.FolderEdit->SetText(dir.File("x"));
    plat::testing::Click(*form.OKBtn);
  });
  EXPECT_EQ(result, plat::mrOk);
  EXPECT_EQ(dialog->GetData()->Folder, dir.File("x") + "/");
}

TEST_F(FolderChooser, OKTakesOnlyAnAbsolutePath) {
  Run(dir.Path(), [&](TXFolderFrm& form) {
    struct Case {
      std::string text;
      bool ok;
    };
    // The third path is absolute but not on disk, which shows that OK looks at the form of the
    // path and not at its existence.
    const Case cases[] = {
        {"", false}, {"relative/path", false}, {dir.File("not yet"), true}, {"/", true}};
    for (const auto& c : cases) {
      form.FolderEdit->SetText(c.text);
      EXPECT_EQ(form.OKBtn->Enabled(), c.ok) << c.text;
    }
    form.SetModalResult(plat::mrCancel);
  });
}

// Callers must look at the result before using Folder, since cancelling fills it just as OK does.
TEST_F(FolderChooser, CancelAnswersTwoAndStillWritesTheEdit) {
  int result =
      Run(dir.File("photos"), [](TXFolderFrm& form) { plat::testing::Click(*form.CancelBtn); });
  EXPECT_EQ(result, plat::mrCancel);
  EXPECT_EQ(dialog->GetData()->Folder, dir.File("photos") + "/");
}

TEST_F(FolderChooser, NewFolderTakesTheNextFreeNameAndSelectsIt) {
  Run(dir.File("photos"), [&](TXFolderFrm& form) {
    form.NewFolderBtnClick(nullptr);
    EXPECT_EQ(form.FolderEdit->Text(), dir.File("photos/New folder"));
    EXPECT_EQ(form.FolderTreeView->Path(), dir.File("photos/New folder"));
    // Back to the parent first; otherwise the second folder would be made inside the first and its
    // name would be free.
    form.FolderTreeView->SetPath(dir.File("photos"));
    form.NewFolderBtnClick(nullptr);
    EXPECT_EQ(form.FolderTreeView->Path(), dir.File("photos/New folder1"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("photos/New folder1")));
    form.SetModalResult(plat::mrCancel);
  });
}

TEST_F(FolderChooser, AFailingNewFolderChangesNothing) {
  Run(dir.File("photos/2024"), [&](TXFolderFrm& form) {
    // Removes the selected folder under the open form, so creating a child in it must fail. Both
    // controls are written after a success, so they keep the old path.
    std::filesystem::remove(dir.File("photos/2024"));
    EXPECT_NO_THROW(form.NewFolderBtnClick(nullptr));
    EXPECT_EQ(form.FolderEdit->Text(), dir.File("photos/2024"));
    EXPECT_EQ(form.FolderTreeView->Path(), dir.File("photos/2024"));
    form.SetModalResult(plat::mrCancel);
  });
}

TEST_F(FolderChooser, ResizingGrowsTheTreeAndKeepsTheButtonsBottomRight) {
  Run(dir.Path(), [](TXFolderFrm& form) {
    EXPECT_EQ(form.Constraints().MinWidth, 300);
    EXPECT_EQ(form.Constraints().MinHeight, 300);
    int tree_width = form.FolderTreeView->Width(), tree_height = form.FolderTreeView->Height();
    int ok_right = form.ClientWidth() - form.OKBtn->Left(),
        ok_bottom = form.ClientHeight() - form.OKBtn->Top();
    // From 480 by 360 to 580 by 410: the tree, anchored on four sides, goes from 464 by 262 to 564
    // by 312, while OK moves from 315 to 415 and stays 165 from the right edge.
    form.SetClientSize(form.ClientWidth() + 100, form.ClientHeight() + 50);
    EXPECT_EQ(form.FolderTreeView->Width(), tree_width + 100);
    EXPECT_EQ(form.FolderTreeView->Height(), tree_height + 50);
    EXPECT_EQ(form.ClientWidth() - form.OKBtn->Left(), ok_right);
    EXPECT_EQ(form.ClientHeight() - form.OKBtn->Top(), ok_bottom);
    EXPECT_EQ(form.NewFolderBtn->Left(), 8);
    form.SetModalResult(plat::mrCancel);
  });
}

}  // namespace
