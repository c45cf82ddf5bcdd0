#include <gtest/gtest.h>

#include "installer/testing/installer_scenes.h"
#include "platform/testing/scenes.h"

namespace {

using plat::testing::RenderScenesNamed;

TEST(InstallerScenes, TheWizardsElevenPagesRender) {
  installer::testing::LinkInstallerScenes();
  EXPECT_EQ(RenderScenesNamed("setup_page_"), 11);
}

}  // namespace
