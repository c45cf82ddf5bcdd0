/*
 * Builds the welcome page on the fixture's form and checks what it then shows. Each test creates
 * the page, gives it the form as parent and shows the form before reading a control. Captions are
 * compared with the current language table, pictures with the image collection of the skin bound
 * to the page's engine.
 */
#include "wizard/welcome_page.h"

#include <gtest/gtest.h>

#include "core/language_table.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/wizard_texts.h"

namespace {

using WelcomePage = wizard::testing::TPageTest;

TEST_F(WelcomePage, ShowsTheLanguagesTextsAndKeepsTheTipRowHidden) {
  ASSERT_NE(XPulse::Lg::CurrentLg(), nullptr);
  // The description goes into the table before the page exists, so the expected text is known to
  // be there; the assertion on it keeps two empty strings from passing as equal.
  XPulse::Lg::CurrentLg()->Words().AddText(wizard::kTextProgramDescription, "It finds photos.");
  const std::string about = XPulse::Lg::GetText(wizard::kTextProgramDescription);
  ASSERT_FALSE(about.empty());
  auto* page = plat::New<TXDRWelcomeFrm>(form_.get());
  page->SetParent(form_.get());
  form_->Show();
  EXPECT_EQ(page->AboutLabel->Caption(), about);
  EXPECT_EQ(page->Label1->Caption(), XPulse::Lg::GetText(wizard::kTextTip) + ": ");
  for (plat::TControl* c :
       {static_cast<plat::TControl*>(page->InfoImage), static_cast<plat::TControl*>(page->Label1),
        static_cast<plat::TControl*>(page->Label2), static_cast<plat::TControl*>(page->Label3)})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_EQ(page->StartImage->Top(), 127);
}

// The pictures come from the engine's skin; without an engine, or with an
// engine that has no skin, the page still builds and shows none.
TEST_F(WelcomePage, ShowsTheSkinsPicturesOnlyWhenItsEngineHasASkin) {
  // Declared before the engines and so destroyed after them: the skin outlives the engine that is
  // bound to it.
  plat::Owned<TXDovaVLMSkinData> skin(plat::New<TXDovaVLMSkinData>(nullptr));
  TXImageCollection* pictures = skin->ImagesBox()->Images();
  plat::Owned<TXDREngine> bare(plat::New<TXDREngine>());
  plat::Owned<TXDREngine> skinned(plat::New<TXDREngine>());
  skinned->Bind(nullptr, plat::IRef<IXDRSkin>(skin.get()));
  const struct {
    TXDREngine* engine;
    bool pictures;
  } cases[] = {{nullptr, false}, {bare.get(), false}, {skinned.get(), true}};
  for (const auto& c : cases) {
    auto* page = c.engine ? TXCustomFrame::CreateWithEngine<TXDRWelcomeFrm>(form_.get(), c.engine)
                          : plat::New<TXDRWelcomeFrm>(form_.get());
    page->SetParent(form_.get());
    form_->Show();
    const struct {
      TXImage* image;
      const char* name;
    } shown[] = {
        {page->StartImage, "start"}, {page->AboutImage, "smiley"}, {page->InfoImage, "arrow"}};
    for (const auto& s : shown) {
      // The comparison is by pointer, so the page has to show the collection's own image object;
      // without a skin the expected pointer is null.
      TXImageObject* want = c.pictures ? pictures->FindByName(s.name)->Data() : nullptr;
      EXPECT_EQ(s.image->ImageObject(), want) << s.name << " with skin " << c.pictures;
    }
    EXPECT_TRUE(page->StartImage->Visible());
    // The caption is bold, the description is not.
    EXPECT_FALSE(page->AboutLabel->Font().Style() & plat::fsBold);
    // Each round frees its page, so the next case does not find the earlier one still on the form.
    page->Free();
  }
}

}  // namespace
