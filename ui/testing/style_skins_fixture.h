// The fixture of tests of skinned controls: the GUI application and the
// style-skin registry with its "Windows" skin, up for each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/testing/gui_application.h"
#include "ui/control_skin.h"

namespace ui::testing {

class TWithStyleSkins : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::VCL::Skins::InitializeUnit();
  }
  void TearDown() override { XPulse::VCL::Skins::FinalizeUnit(); }
};

}  // namespace ui::testing
