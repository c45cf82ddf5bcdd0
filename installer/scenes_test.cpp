#include <gtest/gtest.h>

#include "installer/testing/installer_scenes.h"
#include "platform/testing/scenes.h"

namespace {

using plat::testing::RenderScenesNamed;

TEST(InstallerScenes, TheWizardsElevenPagesRender) {
  installer::testing::LinkInstallerScenes();
  EXPECT_EQ(RenderScenesNamed("setup_page_"), 11);
}

TEST(InstallerScenes, TheLanguageAndInstallOrTryDialogsRender) {
  installer_testing::LinkLanguageDialogScenes();
  EXPECT_EQ(RenderScenesNamed("setup_language_dialog"), 1);
  EXPECT_EQ(RenderScenesNamed("setup_install_or_try"), 1);
}

}  // namespace
