/*
 * Checks how a glyph group finds its data by name on the default skin, and how its member list
 * follows additions and frees. The skin unit is set up before each test and torn down after it, so
 * data added by one test does not reach the next.
 */
#include "ui/glyph_group.h"

#include <gtest/gtest.h>

#include "platform/ext_controls.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/base_forms.h"

namespace {

using plat::New;

struct GlyphGroup : ::testing::Test {
  void SetUp() override {
    plat::test::EnsureGuiApplication();
    XSkin::InitializeUnit();
  }
  void TearDown() override {
    XSkin::FinalizeUnit();
    plat::testing::ResetApplication();
  }
};

TEST_F(GlyphGroup, TakesTheGlyphDataOfItsNameFromTheFormsSkin) {
  plat::Owned<TXCustomGlyphGroupSkinData> data(New<TXCustomGlyphGroupSkinData>(nullptr));
  data->SetName("GlyphGroup");
  plat::Owned<TXCustomGlyphGroupSkinData> other(New<TXCustomGlyphGroupSkinData>(nullptr));
  other->SetName("Catalogue");
  // Added before the group exists, because the group looks up its default name, GlyphGroup, while
  // it is constructed.
  XSkin::DefaultSkin()->SkinData().Add(data.get());
  XSkin::DefaultSkin()->SkinData().Add(other.get());

  plat::Owned<TXForm> form(New<TXForm>(nullptr));
  auto* group = New<TXGlyphGroup>(form.get());
  EXPECT_EQ(group->Width(), 24);
  EXPECT_EQ(group->GroupSkinData(), data.get());
  group->SetSkinDataName("Catalogue");
  EXPECT_EQ(group->GroupSkinData(), other.get());
  // An unknown name clears the data, unlike the empty name below, which returns before the lookup.
  group->SetSkinDataName("None such");
  EXPECT_EQ(group->GroupSkinData(), nullptr);
  group->SetSkinDataName("Catalogue");
  group->SetSkinDataName("");  // no name: the data stays
  EXPECT_EQ(group->GroupSkinData(), other.get());
  other.reset();  // freed data leaves the group
  EXPECT_EQ(group->GroupSkinData(), nullptr);
}

TEST_F(GlyphGroup, MembersFreedElsewhereLeaveTheGroup) {
  plat::Owned<TXForm> form(New<TXForm>(nullptr));
  auto* group = New<TXGlyphGroup>(form.get());
  auto* first = New<plat::TSpeedButton>(form.get());
  auto* second = New<plat::TSpeedButton>(form.get());
  group->AddMember(first);
  group->AddMember(second);
  // A repeat is ignored, so three calls give two members.
  group->AddMember(first);
  EXPECT_EQ(group->Members().Count(), 2);
  first->Free();
  ASSERT_EQ(group->Members().Count(), 1);
  EXPECT_EQ(group->Members().Items(0), second);
  plat::Owned<TXCustomGlyphGroupSkinData> data(New<TXCustomGlyphGroupSkinData>(nullptr));
  // Set directly, without a name; the repaint this brings must meet only the member that is left.
  group->SetGroupSkinData(data.get());
  EXPECT_EQ(group->GroupSkinData(), data.get());
}

}  // namespace
