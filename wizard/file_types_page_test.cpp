#include "wizard/file_types_page.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <type_traits>

#include "core/testing/temp_key_store.h"
#include "recovery/recovery_settings.h"
#include "recovery/scan_format.h"
#include "ui/wizard_pages.h"
#include "wizard/testing/page_fixture.h"

namespace {

using XPulse::Dlgs::TXDialogInitDataAspect;
using XPulse::Dlgs::TXDialogInitPageDataAspect;
using XPulse::Dlgs::TXDialogUpdateDataAspect;
using XPulse::Dlgs::TXDialogUpdatePageDataAspect;

enum class TPage { wpNone, wpFileTypes };
using TGear = XPulse::Wiz::TXWizardPageGear<TPage>;
using TState = XPulse::Wiz::TXWizardPageState<TPage>;

template <class T>
void Tell(TXDRFileTypesFrm* page) {
  TXNotificationRef n = TXNotification<TXCustomAspect>::Make(plat::New<T>());
  if constexpr (std::is_base_of_v<TXDialogInitDataAspect, T>)
    page->ProcessInitDataNotification(n.Get());
  else
    page->ProcessUpdateDataNotification(n.Get());
}

// What the page shows: every extension's check and the three group checks.
std::map<std::string, bool> Checks(TXDRFileTypesFrm* page) {
  std::map<std::string, bool> checks;
  for (TXListView* view : {page->ImageTypesView, page->VideoTypesView, page->AudioTypesView})
    for (int i = 0; i < view->ItemCount(); ++i)
      checks[view->Items(i)->Caption()] = view->Items(i)->Checked();
  checks["Images"] = page->ImagesChk->Checked();
  checks["Video"] = page->VideoChk->Checked();
  checks["Audio"] = page->AudioChk->Checked();
  return checks;
}

class FileTypesPage : public wizard::testing::TPageTest {
 protected:
  void SetUp() override {
    TPageTest::SetUp();
    ini_.reset(plat::New<TXVLMIni>());
    ini_->Reset();
    engine_.reset(plat::New<TXDREngine>());
    engine_->Bind(plat::IRef<IXDRIni>(ini_.get()), nullptr);
  }
  // The pages go first, then what they report to, then the framework.
  void TearDown() override {
    form_.reset();
    engine_.reset();
    ini_.reset();
    TPageTest::TearDown();
  }
  TXDRFileTypesFrm* NewPage() {
    auto* page = TXCustomFrame::CreateWithEngine<TXDRFileTypesFrm>(form_.get(), engine_.get());
    page->SetParent(form_.get());
    return page;
  }
  core::test::TTempKeyStore store_;
  plat::Owned<TXVLMIni> ini_;
  plat::Owned<TXDREngine> engine_;
};

TEST_F(FileTypesPage, ListsEachKindsExtensionsInTableOrderTheCommonOnesFirst) {
  TXDRFileTypesFrm* page = NewPage();
  struct Case {
    TXListView* view;
    std::span<const char* const> extensions;
    int common;
  };
  const Case cases[] = {{page->ImageTypesView, ImageExtensions(), 10},
                        {page->VideoTypesView, VideoExtensions(), 4},
                        {page->AudioTypesView, AudioExtensions(), 2}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.view->ItemCount(), int(c.extensions.size()));
    for (int i = 0; i < c.view->ItemCount(); ++i) {
      EXPECT_EQ(c.view->Items(i)->Caption(), c.extensions[i]);
      EXPECT_EQ(c.view->Items(i)->GroupID(), i < c.common ? 0 : 1) << c.extensions[i];
    }
  }
}

// The whole road of a choice: shown from the settings, edited, written on
// leaving, kept in the key store, and shown the same by the next start.
TEST_F(FileTypesPage, ChecksEditedAndLeftComeBackTheSameFromTheKeyStore) {
  TXDRFileTypesFrm* page = NewPage();
  Tell<TXDialogInitPageDataAspect>(page);
  EXPECT_TRUE(page->ExtensionItem(".jpg")->Checked());
  EXPECT_FALSE(page->ExtensionItem(".bmp")->Checked());
  EXPECT_TRUE(page->VideoChk->Checked());

  page->ExtensionItem(".jpg")->SetChecked(false);
  page->ExtensionItem(".bmp")->SetChecked(true);
  page->ExtensionItem(".wav")->SetChecked(true);
  page->VideoChk->SetChecked(false);
  // Other data requests leave the filter alone: only leaving writes it.
  Tell<TXDialogUpdateDataAspect>(page);
  EXPECT_TRUE(ini_->FileTypes()->_jpg);
  Tell<TXDialogUpdatePageDataAspect>(page);
  const TXDRFileTypes& written = *ini_->FileTypes();
  EXPECT_FALSE(written._jpg);
  EXPECT_TRUE(written._bmp);
  EXPECT_TRUE(written._wav);
  EXPECT_FALSE(written.Video);
  EXPECT_TRUE(written.Images);
  EXPECT_FALSE(written._gif);  // cleared to all on, then written off again

  const auto shown = Checks(page);
  ASSERT_TRUE(ini_->SaveToRegistry(XDR::Ini::kRegistryKey));
  plat::Owned<TXVLMIni> next_ini(plat::New<TXVLMIni>());
  ASSERT_TRUE(next_ini->ReloadFromRegistry(XDR::Ini::kRegistryKey));
  auto* next_page = NewPage();
  next_page->SetFilter(next_ini->FileTypes());
  Tell<TXDialogInitPageDataAspect>(next_page);
  EXPECT_EQ(Checks(next_page), shown);
  next_page->Free();
}

// A filter with only some of the flags: the rest read as off, whatever the
// list showed before, and writing them neither fails nor stops the writing
// of the flags after them.
class TPartialFilter : public TXPersistent {
  PLAT_CLASS(TPartialFilter, TXPersistent)

 public:
  bool Images = true, Video = true, Audio = true, _jpg = true, _wav = true;
  bool _arw = false;  // not published
  int clears = 0;
  void DoClear() override {
    TXPersistent::DoClear();
    ++clears;
    Images = Video = Audio = _jpg = _wav = true;
  }
  static void DescribeProperties(plat::TPropTable& t) {
    t.Boolean("Images", &TPartialFilter::Images);
    t.Boolean("Video", &TPartialFilter::Video);
    t.Boolean("Audio", &TPartialFilter::Audio);
    t.Boolean("_jpg", &TPartialFilter::_jpg);
    t.Boolean("_wav", &TPartialFilter::_wav);
  }
};

TEST_F(FileTypesPage, AFlagTheFilterLacksShowsUncheckedAndIsNotWritten) {
  plat::Owned<TPartialFilter> filter(plat::New<TPartialFilter>());
  filter->_wav = false;
  TXDRFileTypesFrm* page = NewPage();
  page->SetFilter(filter.get());
  page->ExtensionItem(".arw")->SetChecked(true);
  Tell<TXDialogInitDataAspect>(page);
  EXPECT_FALSE(page->ExtensionItem(".arw")->Checked());
  EXPECT_TRUE(page->ExtensionItem(".jpg")->Checked());
  EXPECT_FALSE(page->ExtensionItem(".wav")->Checked());

  page->ExtensionItem(".arw")->SetChecked(true);
  page->ExtensionItem(".jpg")->SetChecked(false);
  page->AudioChk->SetChecked(false);
  const int clears = filter->clears;
  Tell<TXDialogUpdatePageDataAspect>(page);
  EXPECT_EQ(filter->clears, clears + 1);
  EXPECT_FALSE(filter->_arw);
  EXPECT_FALSE(filter->_jpg);
  EXPECT_FALSE(filter->_wav);
  EXPECT_FALSE(filter->Audio);  // written after all the missing ones
  EXPECT_TRUE(filter->Images);
}

// The wizard sends every page its init data once, when it is built: the
// page is hidden then, and its checks must already be the settings'.
TEST_F(FileTypesPage, TheInitSentWhenTheWizardIsBuiltFillsTheChecksBeforeThePageShows) {
  ini_->FileTypes()->_bmp = true;
  ini_->FileTypes()->_jpg = false;
  ini_->FileTypes()->Audio = false;
  plat::Owned<TGear> gear(plat::New<TGear>());
  TXDRFileTypesFrm* page = NewPage();
  gear->AddPage(new TState(nullptr, page))->PageID = TPage::wpFileTypes;
  EXPECT_FALSE(page->Visible());
  gear->NotifyObservers(
      TXNotification<TXDialogInitDataAspect>::Make(plat::New<TXDialogInitDataAspect>()));
  EXPECT_FALSE(page->Visible());
  EXPECT_TRUE(page->ExtensionItem(".bmp")->Checked());
  EXPECT_FALSE(page->ExtensionItem(".jpg")->Checked());
  EXPECT_FALSE(page->AudioChk->Checked());
  EXPECT_TRUE(page->ImagesChk->Checked());
}

}  // namespace
