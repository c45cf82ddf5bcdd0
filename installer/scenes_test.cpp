/*
 * Renders two installer dialog scenes by name, expecting a count of one for each;
 * LinkLanguageDialogScenes runs before either render.
 */
#include "platform/testing/scenes.h"

#include <gtest/gtest.h>

#include "installer/testing/installer_scenes.h"

namespace {

using plat::testing::RenderScenesNamed;

TEST(InstallerScenes, TheLanguageAndInstallOrTryDialogsRender) {
  installer_testing::LinkLanguageDialogScenes();
  EXPECT_EQ(RenderScenesNamed("setup_language_dialog"), 1);
  EXPECT_EQ(RenderScenesNamed("setup_install_or_try"), 1);
}

}  // namespace
