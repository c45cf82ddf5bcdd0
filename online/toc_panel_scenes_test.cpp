/*
 * Expects exactly two scenes whose names start with online_toc_ to render after linking them in.
 */
#include <gtest/gtest.h>

#include "online/testing/toc_panel_scenes.h"
#include "platform/testing/scenes.h"

namespace {

TEST(TocPanelScenes, TheCataloguePanelsRenderToAPicture) {
  online::testing::LinkTocPanelScenes();
  EXPECT_EQ(plat::testing::RenderScenesNamed("online_toc_"), 2);
}

}  // namespace
