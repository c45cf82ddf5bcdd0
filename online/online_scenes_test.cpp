#include "online/testing/online_scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/gui_testing.h"
#include "platform/testing/scenes.h"
#include "platform/threads.h"

namespace {

TEST(OnlineScenes, TheDownloadDialogAndTheCatalogueWindowRender) {
  online::testing::LinkOnlineScenes();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_online_scenes_" + std::to_string(plat::CurrentThreadId()));
  std::filesystem::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : plat::testing::Scenes()) {
    if (scene.Name.rfind("download_dialog_", 0) != 0 && scene.Name != "catalogue_window") continue;
    std::string error;
    EXPECT_TRUE(plat::testing::RenderScene(scene, dir.string(), &error)) << scene.Name << error;
    EXPECT_GT(std::filesystem::file_size(dir / (scene.Name + ".png")), 1000u) << scene.Name;
    ++rendered;
  }
  std::filesystem::remove_all(dir);
  plat::testing::ResetApplication();
  EXPECT_EQ(rendered, 4);
}

}  // namespace
