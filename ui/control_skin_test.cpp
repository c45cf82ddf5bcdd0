#include "ui/control_skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/testing/gui_application.h"

namespace {

struct StyleSkins : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XPulse::VCL::Skins::InitializeUnit();
  }
  void TearDown() override { XPulse::VCL::Skins::FinalizeUnit(); }
};

TEST_F(StyleSkins, FindSkinGivesTheRegisteredSkinOrTheDefaultWindows) {
  TXCVSkinEngine* engine = XPulse::VCL::Skins::SkinEngine();
  ASSERT_NE(engine, nullptr);
  TXStyleSkin* def = engine->DefaultSkin();
  EXPECT_EQ(def->SkinName(), "Windows");
  EXPECT_EQ(def->StyleName(), "Windows");
  plat::Owned<TXStyleSkin> dark(plat::New<TXStyleSkin>());
  dark->SetSkinName("Dark");
  engine->RegisterSkin(dark.get());
  struct Case { std::string name; TXStyleSkin* want; };
  const Case cases[] = {
      {"", def}, {"windows", def}, {"Windows", def}, {"Dark", dark.get()}, {"dark", def},
      {"Unknown", def},
  };
  for (const auto& c : cases) EXPECT_EQ(XPulse::VCL::Skins::FindSkin(c.name), c.want) << c.name;
  dark.reset();  // a freed skin leaves the registry
  EXPECT_EQ(XPulse::VCL::Skins::FindSkin("Dark"), def);
}

}  // namespace
