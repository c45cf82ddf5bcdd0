/*
 * Drives the finish page as the wizard and a user would: a folder arrives by notification, clicks
 * go to the button and the link, and a recording launcher notes what would have been opened. Other
 * tests compare drawn pixels to see the path shortened, and put pictures into the current language
 * table to see the banner appear. That table is shared beyond a single page, so the banner test
 * removes what it adds.
 */
#include "wizard/finish_page.h"

#include <gtest/gtest.h>

#include "core/language_table.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/recording_launcher.h"
#include "ui/generic_dialogs.h"
#include "wizard/testing/page_fixture.h"

namespace {

class FinishPage : public wizard::testing::TPageTest {
 protected:
  // No engine is handed over here, unlike in a running wizard. The banner is expected to be in
  // place when this returns, so a language item has to be added before the call.
  TXDRFinishFrm* NewPage() {
    auto* page = plat::New<TXDRFinishFrm>(form_.get());
    page->SetParent(form_.get());
    page->SetAlign(plat::TAlign::alClient);
    return page;
  }
  static void ShowFolder(TXDRFinishFrm* page, const std::string& folder) {
    // The notification is typed for the base aspect; the page has to recognise the folder aspect
    // inside it by itself.
    TXNotificationRef n = TXNotification<TXCustomAspect>::Make(
        plat::New<XPulse::Dlgs::TXDialogInitFolderAspect>(folder));
    page->ProcessInitDataNotification(n.Get());
  }
};

// The folder is a path handed to the desktop's handler as one argument: no
// quotes added, none taken away, whatever blanks or quotes it holds.
TEST_F(FinishPage, TheButtonAndTheLinkOpenTheFolderAsItStands) {
  // The page's design size: the banner panel starts at 99 and is 257 high, which makes 356.
  form_->SetClientSize(624, 356);
  TXDRFinishFrm* page = NewPage();
  form_->Show();
  const std::string folders[] = {
      "/home/ann/Pictures/Restored photos",
      "\"Restored\"",
      "\"odd/start of a path",
      "/media/ann/USB STICK/a \"quoted\" name & more",
  };
  for (const std::string& folder : folders) {
    // A new recorder for each folder, so the two launches counted below are one from the button
    // and one from the link for this folder alone.
    plat::testing::TRecordingLauncher launcher;
    ShowFolder(page, folder);
    plat::testing::Click(*page->OpenFolderBtn);
    // Near the left edge and at half the height, where the vertically centred text begins even for
    // a short folder.
    plat::testing::Click(*page->FolderLink, 4, page->FolderLink->Height() / 2);
    ASSERT_EQ(launcher.Launches().size(), 2u) << folder;
    for (const plat::TLaunch& launch : launcher.Launches()) {
      // The folder must go out as a document to open, with the path in `program` and no arguments
      // split off at its blanks.
      EXPECT_TRUE(launch.document);
      EXPECT_EQ(launch.program, folder);
      EXPECT_TRUE(launch.args.empty());
    }
  }
  // No folder yet: nothing to open.
  plat::testing::TRecordingLauncher launcher;
  ShowFolder(page, "");
  plat::testing::Click(*page->OpenFolderBtn);
  EXPECT_TRUE(launcher.Launches().empty());
}

TEST_F(FinishPage, ALongFolderLosesTheMiddleOfItsPathAndTheLinkKeepsItsSize) {
  form_->SetClientSize(624, 356);
  TXDRFinishFrm* page = NewPage();
  form_->Show();
  // Taken before the long folder is set, to show later that the caption did not resize the link.
  const int width = page->FolderLink->Width();
  const std::string folder =
      "/home/ann/Pictures/Holidays/2026/Summer by the sea with the whole family/"
      "Recovered from the camera card/Restored photos";
  ShowFolder(page, folder);
  // Shortening affects the drawing only. The caption must stay whole because the click handler
  // opens the caption.
  EXPECT_EQ(page->FolderLink->Caption(), folder);
  EXPECT_EQ(page->FolderLink->Width(), width);
  plat::TBitmap elided, clipped;
  plat::testing::GrabControl(*page->FolderLink, elided);
  // The same text at the same size is drawn once more without the ellipsis; if the path was
  // shortened the first time, the two pictures differ.
  page->FolderLink->SetEllipsis(xepNone);
  plat::testing::GrabControl(*page->FolderLink, clipped);
  ASSERT_EQ(elided.Width(), clipped.Width());
  bool differ = false;
  // Both loops stop at the first pixel that differs.
  for (int y = 0; y < elided.Height() && !differ; ++y)
    for (int x = 0; x < elided.Width() && !differ; ++x)
      differ = elided.Canvas().Pixel(x, y) != clipped.Canvas().Pixel(x, y);
  EXPECT_TRUE(differ);
}

// The banner comes with the language as its "Finish" picture; anything but
// a PNG that decodes leaves the panel empty, the cursor plain and nothing
// raised.
TEST_F(FinishPage, TheBannerShowsOnlyAFinishPictureThatDecodes) {
  TXLg* lg = XPulse::Lg::CurrentLg();
  ASSERT_NE(lg, nullptr);
  const plat::test::Bytes png = plat::test::MakeOpaquePng(40, 20, plat::clRed);
  struct Case {
    const char* what;
    plat::test::Bytes data;  // none: no such item
    bool shown;
  };
  // The truncated case keeps the first half of a real PNG, so it starts like a picture and has to
  // fail later, while decoding.
  const Case cases[] = {
      {"none", {}, false},
      {"not a picture", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'}, false},
      {"truncated", plat::test::Bytes(png.begin(), png.begin() + long(png.size() / 2)), false},
      {"a PNG", png, true},
  };
  for (const Case& c : cases) {
    // Items past this count are deleted at the end of the round; otherwise the next case could
    // find an earlier "Finish" picture.
    const int items = lg->Items().Count();
    if (!c.data.empty()) {
      auto stream = plat::test::StreamOf(c.data);
      // Each case uses the same type and name, so only the bytes decide whether the banner shows.
      ASSERT_NE(lg->AddItem(".png", *stream, "Finish"), nullptr) << c.what;
    }
    TXDRFinishFrm* page = nullptr;
    // If the constructor throws, `page` stays null and the check below ends the test before it is
    // used.
    EXPECT_NO_THROW(page = NewPage()) << c.what;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->XContainedImage1->OwnImage()->Width() > 0, c.shown) << c.what;
    // The hand cursor is set only after a picture has loaded, so it must change together with the
    // image.
    EXPECT_EQ(page->XContainedImage1->Cursor(), c.shown ? plat::crHandPoint : plat::crDefault)
        << c.what;
    // Frees the page now rather than with the form, so pages from earlier cases do not pile up.
    page->Free();
    while (lg->Items().Count() > items) lg->Items().Delete(lg->Items().Count() - 1);
  }
}

}  // namespace
