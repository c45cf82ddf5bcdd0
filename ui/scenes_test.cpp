#include "ui/testing/ui_scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"
#include "platform/threads.h"
#include "ui/testing/command_row_scenes.h"
#include "ui/testing/dialog_scenes.h"
#include "ui/testing/folder_scenes.h"
#include "ui/testing/label_scenes.h"
#include "ui/testing/list_scenes.h"
#include "ui/testing/message_dialog_scenes.h"
#include "ui/testing/panel_scenes.h"
#include "ui/testing/rich_edit_scenes.h"

namespace {

// Renders every registered scene whose name starts with `prefix`, each to a
// picture of some size; answers how many there were.
int RenderScenesNamed(const std::string& prefix) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_ui_scenes_" + std::to_string(plat::CurrentThreadId()));
  std::filesystem::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : plat::testing::Scenes()) {
    if (scene.Name.rfind(prefix, 0) != 0) continue;
    std::string error;
    EXPECT_TRUE(plat::testing::RenderScene(scene, dir.string(), &error)) << scene.Name << error;
    EXPECT_GT(std::filesystem::file_size(dir / (scene.Name + ".png")), 1000u) << scene.Name;
    ++rendered;
  }
  std::filesystem::remove_all(dir);
  plat::testing::ResetApplication();
  return rendered;
}

TEST(UIScenes, TheWindowLayersScenesRenderToPictures) {
  ui::testing::LinkUIScenes();
  EXPECT_EQ(RenderScenesNamed("ui_"), 2);
}

TEST(UIScenes, EveryCommandRowRendersAtBothResolutions) {
  ui::testing::LinkCommandRowScenes();
  EXPECT_EQ(RenderScenesNamed("row_"), 16);
}

TEST(UIScenes, TheLabelsAndImagePositionsRenderToPictures) {
  ui::testing::LinkLabelScenes();
  EXPECT_EQ(RenderScenesNamed("labels"), 1);
  EXPECT_EQ(RenderScenesNamed("images_"), 1);
}

TEST(UIScenes, ARichTextRenderedIntoABitmapRenders) {
  ui::testing::LinkRichEditScenes();
  EXPECT_EQ(RenderScenesNamed("rich_edit_"), 1);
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

TEST(UIScenes, TheListInItsThreeViewsRenders) {
  ui::testing::LinkListScenes();
  EXPECT_EQ(RenderScenesNamed("list_"), 3);
}

}  // namespace
