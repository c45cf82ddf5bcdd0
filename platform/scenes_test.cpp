/*
 * Renders the registered scenes into a temporary folder and checks that each left a picture;
 * linking the scenes comes first, since the list must not be empty.
 */
#include "platform/testing/scenes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png.h"
#include "platform/testing/gui_testing.h"

namespace plat {
namespace {

TEST(Scenes, EveryRegisteredSceneRendersToAPicture) {
  testing::LinkPlatformScenes();
  ASSERT_FALSE(testing::Scenes().empty());
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_scenes_" + std::to_string(CurrentThreadId()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> errors;
  const int written = testing::RenderScenes(dir.string(), &errors);
  EXPECT_EQ(written, static_cast<int>(testing::Scenes().size()));
  for (const auto& e : errors) ADD_FAILURE() << e;
  for (const auto& scene : testing::Scenes()) {
    const auto file = dir / (scene.Name + ".png");
    // A size above 1000 bytes rules out an empty or cut-off file; file_size throws when the
    // picture is missing, which fails the test too.
    EXPECT_GT(std::filesystem::file_size(file), 1000u) << scene.Name;
  }
  std::filesystem::remove_all(dir);
  testing::ResetApplication();
}

}  // namespace
}  // namespace plat
