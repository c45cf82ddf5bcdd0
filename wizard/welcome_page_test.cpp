#include "wizard/welcome_page.h"

#include <gtest/gtest.h>

#include "core/language_table.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/wizard_texts.h"

namespace {

using WelcomePage = wizard::testing::TPageTest;

TEST_F(WelcomePage, ShowsTheLanguagesTextsAndKeepsTheTipRowHidden) {
  ASSERT_NE(XPulse::Lg::CurrentLg(), nullptr);
  XPulse::Lg::CurrentLg()->Words().AddText(wizard::kTextProgramDescription, "It finds photos.");
  const std::string about = XPulse::Lg::GetText(wizard::kTextProgramDescription);
  ASSERT_FALSE(about.empty());
  auto* page = plat::New<TXDRWelcomeFrm>(form_.get());
  page->SetParent(form_.get());
  form_->Show();
  EXPECT_EQ(page->AboutLabel->Caption(), about);
  EXPECT_EQ(page->Label1->Caption(), XPulse::Lg::GetText(wizard::kTextTip) + ": ");
  for (plat::TControl* c : {static_cast<plat::TControl*>(page->InfoImage),
                            static_cast<plat::TControl*>(page->Label1),
                            static_cast<plat::TControl*>(page->Label2),
                            static_cast<plat::TControl*>(page->Label3)})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_EQ(page->StartImage->Top(), 127);
}

}  // namespace
