/*
 * Renders the wizard's registered pictures, a group per test, and fails when one does not draw or
 * a group's size differs from the expected count. Each test first calls a Link function so that
 * the scenes of that group are in the program, then renders by name prefix, either through the
 * local helper, which also checks file sizes, or through the platform's RenderScenesNamed. A scene
 * added under one of these prefixes changes the number its test must expect.
 */
#include "platform/testing/scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/testing/gui_testing.h"
#include "platform/thread_identity.h"
#include "wizard/testing/command_scenes.h"
#include "wizard/testing/main_window_scenes.h"
#include "wizard/testing/page_scenes.h"
#include "wizard/testing/program_scenes.h"
#include "wizard/testing/share_scenes.h"
#include "wizard/testing/skin_scenes.h"
#include "wizard/testing/window_scenes.h"

namespace {

// Renders the scenes whose names start with `prefix`; how many there were.
int RenderScenes(const std::string& prefix, size_t min_bytes) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("corvane_" + prefix + std::to_string(plat::CurrentThreadId()));
  std::filesystem::create_directories(dir);
  int rendered = 0;
  for (const auto& scene : plat::testing::Scenes()) {
    // Searching backwards from position 0 can match only at the start, so wizard_message_ leaves
    // out the wizard_state_message_ scenes.
    if (scene.Name.rfind(prefix, 0) != 0) continue;
    std::string error;
    EXPECT_TRUE(plat::testing::RenderScene(scene, dir.string(), &error)) << scene.Name << error;
    // This overload throws when the PNG is missing, so a scene that wrote nothing ends the test
    // here.
    EXPECT_GT(std::filesystem::file_size(dir / (scene.Name + ".png")), min_bytes) << scene.Name;
    ++rendered;
  }
  std::filesystem::remove_all(dir);
  plat::testing::ResetApplication();
  return rendered;
}

TEST(WizardScenes, TheSkinsContactSheetsRender) {
  wizard::testing::LinkSkinScenes();
  EXPECT_EQ(RenderScenes("wizard_skin_", 10000u), 4);
}

TEST(WizardScenes, TheCommandsMessagesRender) {
  wizard::testing::LinkCommandScenes();
  EXPECT_EQ(RenderScenes("wizard_message_", 1000u), 5);
}

TEST(WizardScenes, TheFirstPagesRender) {
  wizard::testing::LinkPageScenes();
  EXPECT_EQ(plat::testing::RenderScenesNamed("wizard_page_"), wizard::testing::PageSceneCount());
  EXPECT_EQ(plat::testing::RenderScenesNamed("wizard_cluster_error_dialog"), 1);
}

TEST(WizardScenes, TheShareRowRenders) {
  wizard::testing::LinkShareScenes();
  EXPECT_EQ(RenderScenes("wizard_share_", 1000u), 1);
}

TEST(WizardScenes, TheMainWindowRenders) {
  wizard::testing::LinkMainWindowScenes();
  EXPECT_EQ(plat::testing::RenderScenesNamed("wizard_main_window"), 1);
}

TEST(WizardScenes, ThePagesQuestionsAndTheViewersRender) {
  wizard::testing::LinkProgramScenes();
  EXPECT_EQ(RenderScenes("wizard_state_message_", 1000u), 5);
  EXPECT_EQ(plat::testing::RenderScenesNamed("wizard_viewer_"), 2);
}

TEST(WizardScenes, TheWholeWindowRendersOnEveryPage) {
  wizard::testing::LinkWindowScenes();
  // One scene on each page of the page table, and the results maximised.
  const auto pages = wizard::all_pages();
  EXPECT_EQ(plat::testing::RenderScenesNamed("wizard_window_"), std::ssize(pages) + 1);
  const std::set<TXVLMPageID> shown = wizard::testing::WindowScenePages();
  // The count alone would also hold with two scenes on one page and none on another, so each page
  // is looked up too.
  for (const wizard::TPagePlace& place : pages)
    EXPECT_TRUE(shown.contains(place.Page))
        << "no window scene on page " << static_cast<int>(place.Page);
}

}  // namespace
