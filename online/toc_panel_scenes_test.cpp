#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "online/testing/toc_panel_scenes.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"

namespace {

TEST(TocPanelScenes, TheCataloguePanelsRenderToAPicture) {
  online::testing::LinkTocPanelScenes();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_online_scenes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : plat::testing::Scenes()) {
    if (scene.Name.rfind("online_toc_", 0) != 0) continue;
    std::string error;
    EXPECT_TRUE(plat::testing::RenderScene(scene, dir.string(), &error)) << scene.Name << error;
    EXPECT_GT(std::filesystem::file_size(dir / (scene.Name + ".png")), 1000u) << scene.Name;
    ++rendered;
  }
  std::filesystem::remove_all(dir);
  plat::testing::ResetApplication();
  EXPECT_GE(rendered, 1);
}

}  // namespace
