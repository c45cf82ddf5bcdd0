#include "platform/testing/scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/gui_testing.h"
#include "platform/threads.h"
#include "wizard/testing/page_scenes.h"
#include "wizard/testing/skin_scenes.h"

namespace {

TEST(WizardScenes, TheSkinsContactSheetsRender) {
  wizard::testing::LinkSkinScenes();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_wizard_scenes_" + std::to_string(plat::CurrentThreadId()));
  std::filesystem::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : plat::testing::Scenes()) {
    if (scene.Name.rfind("wizard_skin_", 0) != 0) continue;
    std::string error;
    EXPECT_TRUE(plat::testing::RenderScene(scene, dir.string(), &error)) << scene.Name << error;
    EXPECT_GT(std::filesystem::file_size(dir / (scene.Name + ".png")), 10000u) << scene.Name;
    ++rendered;
  }
  std::filesystem::remove_all(dir);
  plat::testing::ResetApplication();
  EXPECT_EQ(rendered, 3);
}

TEST(WizardScenes, TheFirstPagesRender) {
  wizard::testing::LinkPageScenes();
  EXPECT_EQ(plat::testing::RenderScenesNamed("wizard_page_"), 4);
}

}  // namespace
