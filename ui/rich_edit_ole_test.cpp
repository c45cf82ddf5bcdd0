#include "ui/rich_edit_ole.h"

#include <gtest/gtest.h>

#include "platform/forms.h"
#include "ui/rich_edit.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using RichEditOle = ui::testing::TWithStyleSkins;

TEST_F(RichEditOle, TheObjectLocationNamesTheTitleWhenThereIsOne) {
  plat::Owned<TXRichEdit> edit(plat::New<TXRichEdit>());
  const std::string saved = plat::Application().Title();
  plat::Application().SetTitle("Keldane");
  TXRichEditOleUIObjInfo info(edit.get());
  EXPECT_EQ(info.GetObjectLocation(), "Keldane");
  edit->SetTitle("Readme");
  EXPECT_EQ(info.GetObjectLocation(), "Readme - Keldane");
  EXPECT_EQ(info.GetObjectSize(), -1);
  plat::Application().SetTitle(saved);
}

}  // namespace
