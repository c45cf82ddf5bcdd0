/*
 * Exercises skin lookup, the default hooks of skin data, the order in which a skin change spreads,
 * and the colour record. Lookup tests run in a fixture that opens the skin unit before the test
 * and closes it after; the others build their objects directly. Two recording classes append to
 * one string vector through a raw pointer, so the order of calls across objects can be compared as
 * a single list. That pointer must be set before anything can trigger a hook.
 */
#include "ui/skin_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/testing/gui_application.h"

namespace {

struct SkinUnit : ::testing::Test {
  void SetUp() override { XSkin::InitializeUnit(); }
  void TearDown() override { XSkin::FinalizeUnit(); }
};

TEST_F(SkinUnit, FindXSkinGivesTheNamedSkinOrTheDefault) {
  XSkin::TXSkin* def = XSkin::DefaultSkin();
  ASSERT_NE(def, nullptr);
  auto* dark = plat::New<XSkin::TXSkin>(nullptr);
  dark->SetSkinName("Dark");
  XSkin::Skins()->Add(dark);
  EXPECT_EQ(XSkin::FindXSkin("Dark"), dark);
  EXPECT_EQ(XSkin::FindXSkin("dark"), def);  // case counts
  EXPECT_EQ(XSkin::FindXSkin("Light"), def);
}

TEST_F(SkinUnit, FindSkinDataMatchesClassAndExactName) {
  struct FormData : TXSkinData {};
  XSkin::TXSkin* skin = XSkin::DefaultSkin();
  plat::Owned<TXSkinData> plain(plat::New<TXSkinData>(nullptr));
  plain->SetName("Form");
  skin->SkinData().Add(plain.get());
  EXPECT_EQ(XSkin::FindSkinData(skin, "Form", TXSkinData::StaticClass()), plain.get());
  EXPECT_EQ(XSkin::FindSkinData(skin, "form", TXSkinData::StaticClass()), nullptr);
  // The name matches here, but a TXSkinData is not a TXSkinImagesBox, so the class test alone
  // rejects it.
  EXPECT_EQ(XSkin::FindSkinData(skin, "Form", TXSkinImagesBox::StaticClass()), nullptr);
  // A null skin gives null; the lookup does not fall back to the default skin, although "Form" is
  // present there.
  EXPECT_EQ(XSkin::FindSkinData(nullptr, "Form", TXSkinData::StaticClass()), nullptr);
  plain.reset();  // the skin does not own it, and forgets it
  EXPECT_EQ(skin->SkinData().Count(), 0);
  // A plain form carries no skin.
  plat::test::EnsureGuiApplication();
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  EXPECT_EQ(XSkin::FindFormSkinData(form.get(), "Form", TXSkinData::StaticClass()), nullptr);
}

TEST(SkinData, PlainHooksAnswerClientAndShapeOnlyWhenRounded) {
  plat::test::EnsureGuiApplication();
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  form->SetBounds(100, 50, 200, 100);
  plat::Owned<TXSkinData> data(plat::New<TXSkinData>(nullptr));
  EXPECT_EQ(data->PaintType(), ptSkin);
  EXPECT_EQ(data->HitTest(*form, {2, 2}), plat::HTCLIENT);
  // The position packs x = 102 in the low word and y = 60 in the high word, in screen coordinates.
  // With the form at (100, 50) that is the point (2, 10) inside it.
  plat::TMessage m{plat::WM_NCHITTEST, 0, (60 << 16) | 102, 0};
  data->DoHitTest(*form, m);
  EXPECT_EQ(m.Result, plat::HTCLIENT);
  plat::TRect r = plat::Rect(0, 0, 10, 10);
  data->AdjustClientRect(*form, r);
  EXPECT_EQ(r, plat::Rect(0, 0, 10, 10));
  // Without rounding the hook returns no region, which leaves the choice to its caller;
  // BuildChildRegion then uses rounded bounds.
  EXPECT_FALSE(data->ControlRegion(*form, false).has_value());
  const plat::TRegion rounded = data->ControlRegion(*form, true).value();
  EXPECT_EQ(rounded.Box(), plat::Rect(100, 50, 301, 151));
  EXPECT_FALSE(plat::PtInRegion(rounded, 100, 50));
  // Column 300 lies just past the form's own rectangle (100 to 300, right edge excluded), so it is
  // inside only because the region reaches one pixel further.
  EXPECT_TRUE(plat::PtInRegion(rounded, 300, 100));
}

// Records its hooks.
class RecordingSkinComponent : public TXSkinComponent {
  PLAT_CLASS(RecordingSkinComponent, TXSkinComponent)

 public:
  std::vector<std::string>* log = nullptr;
  void SkinDataNameChanged() override { log->push_back("name " + SkinDataName()); }
  // The pointer is read when the hook runs, so "no data" shows that it was already cleared by
  // then.
  void SkinDataChanged() override { log->push_back(SkinData() ? "data" : "no data"); }
};

class RecordingPanel : public plat::TPanel {
  PLAT_CLASS(RecordingPanel, plat::TPanel)

 public:
  std::vector<std::string>* log = nullptr;
  void WndProc(plat::TMessage& m) override {
    // Logged before the inherited handling, so a panel's entry comes ahead of anything that
    // handling might set off.
    if (m.Msg == XM_SKINCHANGED) log->push_back("panel " + Name());
    plat::TPanel::WndProc(m);
  }
};

TEST(SkinComponent, SameNameRunsNoHookAndAFreedSkinDataIsForgotten) {
  std::vector<std::string> log;
  plat::Owned<RecordingSkinComponent> c(plat::New<RecordingSkinComponent>(nullptr));
  c->log = &log;
  c->SetSkinDataName("Button");
  c->SetSkinDataName("Button");
  plat::Owned<TXSkinData> data(plat::New<TXSkinData>(nullptr));
  c->SetSkinData(data.get());
  data.reset();
  EXPECT_EQ(c->SkinData(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"name Button", "data", "no data"}));
}

TEST(SkinComponent, BroadcastRunsOwnedComponentsFirstThenTellsEachChild) {
  plat::test::EnsureGuiApplication();
  std::vector<std::string> log;
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  for (const char* name : {"A", "B"}) {
    auto* p = plat::New<RecordingPanel>(form.get());
    p->log = &log;
    p->SetName(name);
    p->SetParent(form.get());
  }
  // Created last but expected first in the log: owned components come before child controls
  // whatever the order of creation.
  auto* c = plat::New<RecordingSkinComponent>(form.get());
  c->log = &log;
  XSkin::BroadcastSkinChanged(*form);
  // The component has no skin data name, so its entry is "name " with nothing after the space.
  EXPECT_EQ(log, (std::vector<std::string>{"name ", "panel A", "panel B"}));
}

TEST(ColorData, ClearAndAssignCoverEveryField) {
  plat::Owned<TXFormColorData> a(plat::New<TXFormColorData>());
  EXPECT_EQ(a->colOff, plat::clBtnFace);
  EXPECT_EQ(a->Alpha, 255);
  // The two colours differ, so a copy that mixed up the on and off fields would be caught.
  a->colOn = plat::clRed;
  a->colOff = plat::clBlue;
  a->Alpha = 128;
  plat::Owned<TXFormColorData> b(plat::New<TXFormColorData>());
  b->Assign(a.get());
  EXPECT_EQ(b->Colors(true), plat::clRed);
  EXPECT_EQ(b->Colors(false), plat::clBlue);
  EXPECT_EQ(b->Alpha, 128);
  b->Clear();
  EXPECT_EQ(b->Colors(true), plat::clBtnFace);
  EXPECT_EQ(b->Alpha, 255);
}

}  // namespace
