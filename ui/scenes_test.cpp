/*
 * Renders groups of named scenes and checks how many came out. Each test first calls the Link
 * function of its scene group, then hands a name text to RenderScenesNamed and compares the answer
 * with a fixed number. Only the count is compared here, so a scene added to or taken from a group
 * needs its number changed as well.
 */
#include "ui/testing/ui_scenes.h"

#include <gtest/gtest.h>

#include "platform/testing/scenes.h"
#include "ui/testing/about_scenes.h"
#include "ui/testing/command_row_scenes.h"
#include "ui/testing/dialog_scenes.h"
#include "ui/testing/folder_scenes.h"
#include "ui/testing/label_scenes.h"
#include "ui/testing/list_scenes.h"
#include "ui/testing/message_dialog_scenes.h"
#include "ui/testing/panel_scenes.h"
#include "ui/testing/rich_edit_scenes.h"
#include "ui/testing/wizard_scenes.h"

namespace {

using plat::testing::RenderScenesNamed;

TEST(UIScenes, TheWindowLayersScenesRenderToPictures) {
  ui::testing::LinkUIScenes();
  EXPECT_EQ(RenderScenesNamed("ui_"), 2);
}

TEST(UIScenes, EveryCommandRowRendersAtBothResolutions) {
  ui::testing::LinkCommandRowScenes();
  EXPECT_EQ(RenderScenesNamed("row_"), 16);
}

// One Link call serves both names. They are counted apart, so an extra scene under one cannot hide
// a missing scene under the other.
TEST(UIScenes, TheLabelsAndImagePositionsRenderToPictures) {
  ui::testing::LinkLabelScenes();
  EXPECT_EQ(RenderScenesNamed("labels"), 1);
  EXPECT_EQ(RenderScenesNamed("images_"), 1);
}

TEST(UIScenes, ARichTextRenderedIntoABitmapAndTheHelpViewerRender) {
  ui::testing::LinkRichEditScenes();
  EXPECT_EQ(RenderScenesNamed("rich_edit_"), 1);
  EXPECT_EQ(RenderScenesNamed("help_"), 1);
}

TEST(UIScenes, ThePanelScenesRenderToPictures) {
  ui::testing::LinkPanelScenes();
  EXPECT_EQ(RenderScenesNamed("panels_"), 3);
}

TEST(UIScenes, TheDialogWithContentFrameAndRowRenders) {
  ui::testing::LinkDialogScenes();
  EXPECT_EQ(RenderScenesNamed("dialog_"), 1);
}

TEST(UIScenes, MessageDialogsRender) {
  ui::testing::LinkMessageDialogScenes();
  EXPECT_EQ(RenderScenesNamed("message_"), 5);
}

TEST(UIScenes, TheFolderChooserAndAMarqueeBarRender) {
  ui::testing::LinkFolderScenes();
  EXPECT_EQ(RenderScenesNamed("folder_"), 1);
  EXPECT_EQ(RenderScenesNamed("marquee_"), 1);
}

TEST(UIScenes, TheWizardHeaderRendersAtTwoWidths) {
  ui::testing::LinkWizardScenes();
  EXPECT_EQ(RenderScenesNamed("wizard_header_"), 2);
}

// The header test calls LinkWizardScenes too, so a run of the whole suite in one process executes
// it twice; it must not add its scenes again, or these counts would grow.
TEST(UIScenes, TheTestWizardsPagesAndAPopupFrameRender) {
  ui::testing::LinkWizardScenes();
  EXPECT_EQ(RenderScenesNamed("test_wizard_"), 3);
  EXPECT_EQ(RenderScenesNamed("wizard_popup_"), 1);
}

TEST(UIScenes, TheListInItsThreeViewsRenders) {
  ui::testing::LinkListScenes();
  EXPECT_EQ(RenderScenesNamed("list_"), 3);
}

TEST(UIScenes, TheAboutBoxRendersAtBothResolutions) {
  ui::testing::LinkAboutScenes();
  EXPECT_EQ(RenderScenesNamed("about_box"), 2);
}

}  // namespace
