/*
 * Drives the disk-image page through its log, its save button and its save dialog, with a script
 * answering the dialogs and a hook collecting the message texts. In the first two tests the page
 * listens to a bare observable that the fixture owns. The third builds its page on an engine
 * instead, so that the page subscribes by itself and has a source disk to compare the target with.
 */
#include "wizard/image_file_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_testing.h"
#include "ui/message_box_proc.h"
#include "wizard/testing/page_fixture.h"

namespace {

// NoteMessage is a plain function without access to the fixture, so it reaches the running test's
// messages_ through this pointer. SetUp fills it before installing the hook and TearDown clears it
// after restoring the old one, so the hook is not left installed with a null pointer.
std::vector<std::string>* messages = nullptr;

int NoteMessage(const std::string& text, const std::string&, const TXMessageIcon&, int,
                const plat::TClass&) {
  messages->push_back(text);
  return plat::mrOk;
}

class ImageFilePage : public wizard::testing::TPageTest {
 protected:
  void SetUp() override {
    TPageTest::SetUp();
    // The tests compare exact English texts, which the page takes from the language table, so the
    // pack is loaded before the page is made.
    ASSERT_TRUE(XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(),
                                             XPulse::Lg::kEmbeddedAppID,
                                             XPulse::Lg::kEmbeddedAppVer));
    old_box_ = MessageBoxProc;
    messages = &messages_;
    MessageBoxProc = &NoteMessage;
    gear_.reset(plat::New<TXObservable>());
    page_ = plat::New<TXDRImageFileFrm>(form_.get());
    page_->SetParent(form_.get());
    page_->SetAlign(plat::TAlign::alClient);
    page_->ObserveLog(gear_.get());
    form_->Show();
  }
  void TearDown() override {
    MessageBoxProc = old_box_;
    messages = nullptr;
    TPageTest::TearDown();
    // The gear goes last, because the page holds keepers for its subscriptions to it.
    gear_.reset();
  }
  void Log(const std::string& line) {
    gear_->NotifyObservers(
        TXNotification<TXLogStringAspect>::Make(plat::New<TXLogStringAspect>(line)));
  }
  void ClearLog() {
    gear_->NotifyObservers(TXNotification<TXLogClearAspect>::Make(plat::New<TXLogClearAspect>()));
  }
  void CanSave(bool on) {
    // The aspect is handed straight to the page, without an observable in between.
    page_->ProcessInitDataNotification(TXNotification<TXDRDialogInitPageDataSaveAspect>::Make(
                                           plat::New<TXDRDialogInitPageDataSaveAspect>(on))
                                           .Get());
  }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  TXMessageBoxProc old_box_ = nullptr;
  std::vector<std::string> messages_;
  plat::Owned<TXObservable> gear_;
  TXDRImageFileFrm* page_ = nullptr;
};

TEST_F(ImageFilePage, ShowsTheLogAndSavesItAsUtf8LinesOnceTheCopyHasEnded) {
  EXPECT_FALSE(page_->SaveLogBtn->Enabled());
  EXPECT_EQ(page_->StatusGroupBox->Caption(), "Status");
  EXPECT_EQ(page_->SaveLogDlg.Filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");
  // A line from before the clear must leave no trace: lines_ is empty again, so the next line
  // replaces the memo's text as the first one did.
  Log("stale line");
  ClearLog();
  EXPECT_EQ(page_->StatusLog->Lines(), "");
  const std::vector<std::string> lines = {"Creating the disk image file /home/ana/Karte ü.bin",
                                          "Unreadable cluster, written as zeros: 3",
                                          "The disk image file is complete."};
  for (const auto& l : lines) Log(l);
  ASSERT_EQ(page_->StatusLog->LineCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page_->StatusLog->LineText(i), lines[size_t(i)]);

  // Copying: the button is off, and a click does nothing.
  CanSave(false);
  EXPECT_FALSE(page_->SaveLogBtn->Enabled());
  plat::test::TTempDir dir;
  {
    plat::testing::TModalScript script;
    plat::testing::Click(*page_->SaveLogBtn);
    // No dialog was shown, so the click did not get as far as the handler's Execute call.
    EXPECT_TRUE(script.Shown().empty());
  }
  // Done: the log goes to the chosen file, ".txt" added to a bare name.
  CanSave(true);
  EXPECT_TRUE(page_->SaveLogBtn->Enabled());
  {
    plat::testing::TModalScript script;
    script.SaveAs(dir.File("card-log"));
    plat::testing::Click(*page_->SaveLogBtn);
    EXPECT_TRUE(script.Done());
  }
  // The expected bytes are spelled out here, so a change to the signature or the line ends in
  // LogFileText fails this test.
  EXPECT_EQ(Read(dir.File("card-log.txt")),
            "\xEF\xBB\xBF" + lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ImageFilePage, AnUnwritableTargetGivesAMessageAndWritesNothing) {
  Log("one line");
  CanSave(true);
  plat::test::TTempDir dir;
  std::filesystem::create_directory(dir.File("folder.txt"));
  // The write fails in two ways: the first target's folder does not exist, and the second target
  // is itself a directory.
  for (const std::string& target : {dir.File("missing/log.txt"), dir.File("folder.txt")}) {
    SCOPED_TRACE(target);
    messages_.clear();
    plat::testing::TModalScript script;
    script.SaveAs(target);
    plat::testing::Click(*page_->SaveLogBtn);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "The log could not be saved to " + target + ".");
  }
  // The one entry is folder.txt, made above: no file was left behind and the "missing" folder was
  // not created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder.txt")));
}

// The log of a copy never goes onto the disk being copied (here a disk-image
// file, which the log would replace).
TEST_F(ImageFilePage, TheLogIsNotSavedOntoTheDiskBeingCopied) {
  plat::test::TTempDir dir;
  const std::string card = dir.File("card.img");
  plat::test::WriteFileText(card, std::string(4096, 'Z'));
  plat::Owned<TXVLMEngine> engine(CreateVLMEngine(nullptr, nullptr));
  // This tells the engine which disk is in use, and SourceDisk later compares the save target with
  // that path.
  engine->ViewGear()->NotifyObservers(
      TXNotification<TXDiskAspect>::Make(plat::New<TXDiskAspect>(card, int64_t{4096}, uint8_t{0})));
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  // ObserveLog is not called here: the page gets its engine on creation and InitializeFrame
  // subscribes to the engine's view gear. The "a line" check below proves that this worked.
  auto* page = TXCustomFrame::CreateWithEngine<TXDRImageFileFrm>(form.get(), engine.get());
  page->SetParent(form.get());
  form->Show();
  engine->ViewGear()->NotifyObservers(
      TXNotification<TXLogStringAspect>::Make(plat::New<TXLogStringAspect>("a line")));
  EXPECT_EQ(page->LogLines(), std::vector<std::string>{"a line"});
  page->ProcessInitDataNotification(TXNotification<TXDRDialogInitPageDataSaveAspect>::Make(
                                        plat::New<TXDRDialogInitPageDataSaveAspect>(1))
                                        .Get());
  plat::testing::TModalScript script;
  // The target is the source's own path, the plainest case of saving onto the disk being copied.
  script.SaveAs(card);
  plat::testing::Click(*page->SaveLogBtn);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(
      messages_[0],
      "The log cannot be saved onto the disk being copied. Choose a folder on another drive.");
  // All 4096 bytes are unchanged, so the refusal came before the write.
  EXPECT_EQ(Read(card), std::string(4096, 'Z'));
}

}  // namespace
