#include "platform/testing/scenes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/threads.h"
#include "platform/testing/gui_testing.h"
#include "ui/testing/command_row_scenes.h"

namespace ui {
namespace {

TEST(UiScenes, EveryRowSceneRendersToAPicture) {
  testing::LinkCommandRowScenes();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_ui_scenes_" + std::to_string(plat::CurrentThreadId()));
  std::filesystem::create_directories(dir);
  int rows = 0;
  for (const auto& scene : plat::testing::Scenes()) {
    if (scene.Name.rfind("row_", 0) != 0) continue;
    ++rows;
    std::string error;
    EXPECT_TRUE(plat::testing::RenderScene(scene, dir.string(), &error)) << error;
    EXPECT_GT(std::filesystem::file_size(dir / (scene.Name + ".png")), 1000u) << scene.Name;
  }
  EXPECT_EQ(rows, 16);
  std::filesystem::remove_all(dir);
  plat::testing::ResetApplication();
}

}  // namespace
}  // namespace ui
