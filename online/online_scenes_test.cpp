/*
 * Renders the online scenes, expecting three for the download dialog and one for the catalogue
 * window.
 */
#include "online/testing/online_scenes.h"

#include <gtest/gtest.h>

#include "platform/testing/scenes.h"

namespace {

TEST(OnlineScenes, TheDownloadDialogAndTheCatalogueWindowRender) {
  online::testing::LinkOnlineScenes();
  EXPECT_EQ(plat::testing::RenderScenesNamed("download_dialog_"), 3);
  EXPECT_EQ(plat::testing::RenderScenesNamed("catalogue_window"), 1);
}

}  // namespace
