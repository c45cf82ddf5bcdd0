// The whole program in this process, offscreen: its own start-up, a home
// with an empty key store, a machine whose one removable device is a card
// made in code, clicks on the real main window and scripted dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/application.h"
#include "core/error_registry.h"
#include "core/language_table.h"
#include "platform/key_store.h"
#include "platform/list_view.h"
#include "platform/message_queue.h"
#include "platform/testing/gui_testing.h"
#include "platform/thread.h"
#include "platform/thread_identity.h"
#include "ui/folder_dialog.h"
#include "wizard/action_page.h"
#include "wizard/disk_page.h"
#include "wizard/file_types_page.h"
#include "wizard/finish_page.h"
#include "wizard/images_page.h"
#include "wizard/keldane_program.h"
#include "wizard/main_module.h"
#include "wizard/main_window.h"
#include "wizard/page_states.h"
#include "wizard/testing/keldane_setting.h"
#include "wizard/wizard_texts.h"

namespace {

using namespace wizard::testing;
using plat::testing::PumpUntil;

// Scans and restores of a 40 MB card under the sanitizers: generous, and
// never a measure of speed.
constexpr int kLong = 180000;

class KeldaneEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
    card_ = std::make_unique<TCameraCard>();
    machine_ = std::make_unique<TCardMachine>(card_->Image());
    card_bytes_ = ReadBytes(card_->Image());
  }
  void TearDown() override {
    EXPECT_TRUE(script_.Done());
    notes_.reset();
    if (machine_) machine_->OpenReads();
    // Straight from where the test stopped: the end must cope with threads
    // and windows still on their way out.
    program_.Finish();
    plat::testing::ResetApplication();
    // The program's end shuts the error registry down, as a process's end
    // does; what runs next in this process needs it back.
    XCore::Errors::ResetForTesting();
  }

  // The program's own start-up, the main window shown on the welcome page.
  void StartProgram() {
    ASSERT_TRUE(program_.Start());
    ASSERT_NE(program_.MainWindow(), nullptr);
    plat::TCustomForm* main_form = plat::Application().MainForm();
    ASSERT_EQ(main_form, program_.MainWindow())
        << "the main form is " << (main_form ? main_form->ClassName() : "none");
    notes_ = std::make_unique<TMessageNotes>();
    Window().Show();
    ASSERT_EQ(Page(), wpWelcome);
  }

  TXVLMFrm& Window() const { return *program_.MainWindow(); }
  TXDRDataGear& Data() const { return *program_.Engine()->DataGear(); }
  TXVLMPageID Page() const {
    auto* gear = program_.PageGear();
    return gear && gear->Current() ? gear->Current()->PageID : wpNone;
  }
  void Reach(TXVLMPageID page) {
    ASSERT_TRUE(PumpUntil([&] { return Page() == page; }, kLong))
        << "on page " << int(Page()) << ", waiting for " << int(page);
  }
  // The frame of the given class among the wizard's pages.
  template <class T>
  T& Frame() const {
    return PageFrame<T>(program_);
  }
  static void Click(TXButton* button) {
    ASSERT_TRUE(button->Visible() && button->Enabled()) << button->Name();
    plat::testing::Click(*button);
  }
  void Next() { Click(Window().NextBtn); }

  // The mode box, as the keyboard moves it.
  void ChooseMode(int index) {
    plat::TComboBox& box = *Window().ModeComboBox;
    ASSERT_TRUE(box.Visible());
    plat::testing::Focus(box);
    while (box.ItemIndex() < index) plat::testing::PressKey(box, 0x01000015 /*down*/);
    while (box.ItemIndex() > index) plat::testing::PressKey(box, 0x01000013 /*up*/);
    ASSERT_EQ(Data().Mode, index);
  }
  // "Refresh" on the disk page picks the machine's one removable drive.
  void ChooseCard() {
    auto& disk = Frame<TXDRDiskFrm>();
    plat::testing::Click(*disk.RefreshDrivesBtn);
    PumpUntil([&] { return !disk.Probing(); }, kLong);
    ASSERT_EQ(disk.DriveBox->GetSelectedDrive(), machine_->CardPath());
    ASSERT_EQ(Data().GetDiskPath(), machine_->CardPath());
  }

  // The found files the results list shows, once every one has come in.
  std::set<std::string> Listed(size_t expected) {
    auto& results = Frame<TXDRImagesFrm>();
    PumpUntil(
        [&] {
          return results.PendingFiles() == 0 &&
                 size_t(results.RecoveredList->ItemCount()) >= expected;
        },
        kLong);
    std::set<std::string> names;
    for (int i = 0; i < results.RecoveredList->ItemCount(); ++i)
      names.insert(results.RecoveredList->Items(i)->Caption());
    return names;
  }
  int ListCount() { return Frame<TXDRImagesFrm>().RecoveredList->ItemCount(); }
  void LeaveDuringASlowScan(const std::function<void()>& leave);
  void Untick(const std::string& name) {
    auto& list = *Frame<TXDRImagesFrm>().RecoveredList;
    for (int i = 0; i < list.ItemCount(); ++i)
      if (list.Items(i)->Caption() == name) {
        list.Items(i)->SetChecked(false);
        return;
      }
    ADD_FAILURE() << name << " is not listed";
  }
  // The results page's Next, the folder chooser answered with `folder`;
  // then the restore runs to the finish page.
  void RestoreInto(const std::string& folder) {
    script_.Then([folder](plat::TCustomForm& form) {
      auto& chooser = static_cast<TXFolderFrm&>(form);
      chooser.FolderEdit->SetText(folder);
      plat::testing::Click(*chooser.OKBtn);
    });
    Next();
    Reach(wpFinish);
    EXPECT_TRUE(script_.Done());
  }
  // Every restored file holds the bytes of its original, and nothing else
  // is there.
  void ExpectRestored(const std::string& folder, const std::set<std::string>& names) {
    EXPECT_EQ(FilesIn(folder), names);
    for (const std::string& name : names) {
      auto original = card_->Restored.find(name);
      ASSERT_NE(original, card_->Restored.end()) << name;
      EXPECT_EQ(ReadBytes(folder + "/" + name), original->second) << name;
    }
    // Nothing was written to the source.
    EXPECT_EQ(ReadBytes(card_->Image()), card_bytes_);
  }
  std::set<std::string> CardNames(bool videos) const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : card_->Restored)
      if (videos || !card_->Videos.contains(name)) names.insert(name);
    return names;
  }

  TPrivateHome home_;
  std::unique_ptr<TCameraCard> card_;
  std::unique_ptr<TCardMachine> machine_;
  Bytes card_bytes_;
  wizard::TKeldaneProgram program_;
  std::unique_ptr<TMessageNotes> notes_;
  // Every modal form and file dialog of the run is answered from here; one
  // that nobody expected fails the test and is cancelled.
  plat::testing::TModalScript script_;
};

TEST_F(KeldaneEndToEnd, SimpleModeRecoversWhatTheEngineFindsIntoANewFolder) {
  // What the engine alone finds is what the card holds.
  StartProgram();
  const std::set<std::string> reference = HeadlessScan(machine_->CardPath(), false);
  ASSERT_EQ(reference, CardNames(true));

  Next();
  Reach(wpDisk);
  ChooseCard();
  Next();
  Reach(wpScanning);
  Reach(wpImages);
  EXPECT_EQ(Listed(reference.size()), reference);
  EXPECT_EQ(Data().Files->Count(), int(reference.size()));

  Untick("IMG_0003.JPG");
  const std::string folder = home_.File("out/restored");
  RestoreInto(folder);
  EXPECT_EQ(Frame<TXDRFinishFrm>().FolderLink->Caption(), folder + "/");
  std::set<std::string> restored = reference;
  restored.erase("IMG_0003.JPG");
  ExpectRestored(folder, restored);
  EXPECT_TRUE(notes_->Texts().empty());
}

TEST_F(KeldaneEndToEnd, AdvancedModeImagesTheCardThenRecoversFromTheImageWithoutVideos) {
  StartProgram();
  const std::set<std::string> reference =
      HeadlessScan(machine_->CardPath(), false, [](TXDRFileTypes& types) { types.Video = false; });
  ASSERT_EQ(reference, CardNames(false));

  ChooseMode(1);
  Next();
  Reach(wpAction);
  auto& action = Frame<TXDRActionFrm>();
  plat::testing::Click(*action.CreateDiskImageBtn);
  {
    script_.SaveAs(home_.File("card"));
    Next();
    EXPECT_TRUE(script_.Done());
  }
  Reach(wpImageFileDisk);
  const std::string image = Data().ImageFile;
  EXPECT_EQ(image, home_.File("card.bin"));
  ChooseCard();
  Next();
  Reach(wpImageFileFinish);
  EXPECT_EQ(Data().ImageFileError.Code, 0);
  // The copy holds the card, with the image's own trailer behind it.
  const Bytes copy = ReadBytes(image);
  ASSERT_GE(copy.size(), card_bytes_.size());
  EXPECT_TRUE(std::equal(card_bytes_.begin(), card_bytes_.end(), copy.begin()));

  // "Start again": the welcome page, the mode kept.
  Click(Window().CancelBtn);
  Reach(wpWelcome);
  EXPECT_EQ(Data().Mode, 1);
  Next();
  Reach(wpAction);
  plat::testing::Click(*action.RecoverDiskImageBtn);
  {
    script_.SaveAs(home_.File("card"));
    Next();
    EXPECT_TRUE(script_.Done());
  }
  Reach(wpFileTypes);
  EXPECT_EQ(Data().SourceKind, 2);
  EXPECT_EQ(Data().ImageFile, image);
  auto& types = Frame<TXDRFileTypesFrm>();
  ASSERT_TRUE(types.VideoChk->Checked());
  plat::testing::Click(*types.VideoChk);
  ASSERT_FALSE(types.VideoChk->Checked());
  Next();
  Reach(wpImages);
  EXPECT_EQ(Listed(reference.size()), reference);

  Untick("IMG_0001.JPG");
  const std::string folder = home_.File("from-image");
  RestoreInto(folder);
  EXPECT_EQ(Frame<TXDRFinishFrm>().FolderLink->Caption(), folder + "/");
  std::set<std::string> restored = reference;
  restored.erase("IMG_0001.JPG");
  ExpectRestored(folder, restored);
  EXPECT_TRUE(notes_->Texts().empty());
}

// Help and About are modal: found files must keep coming in behind them.
// The scan reads the card only as far as the test lets it, so each dialog
// is shown before the next files are found and closed only once they are
// listed: the directory's files come first, the carved ones at the sweep's
// end.
TEST_F(KeldaneEndToEnd, HelpAndAboutOpenDuringAScanWhileFoundFilesKeepArriving) {
  StartProgram();
  Next();
  Reach(wpDisk);
  ChooseCard();
  machine_->MeterReads();
  Next();
  Reach(wpScanning);
  // The scan reads on, a read at a time, until it has found one more file;
  // then the list must show it.
  auto one_more = [this] {
    const int found = Data().Files->Count();
    const int listed = ListCount();
    return PumpUntil(
        [&] {
          if (Data().Files->Count() == found) {
            machine_->AllowRead();
            return false;
          }
          return ListCount() > listed;
        },
        kLong);
  };
  EXPECT_EQ(ListCount(), 0);

  std::vector<int> before, after;
  auto answer = [&](plat::TCustomForm& form) {
    EXPECT_EQ(Page(), wpScanning);
    before.push_back(ListCount());
    EXPECT_TRUE(one_more());
    after.push_back(ListCount());
    form.SetModalResult(plat::mrOk);
  };
  script_.Then(answer).Then(answer);
  Click(Window().HelpBtn);
  Click(Window().AboutBtn);
  EXPECT_TRUE(script_.Done());
  ASSERT_EQ(script_.Shown().size(), 2u);
  EXPECT_EQ(script_.Shown()[0], "TXHelpFrm");
  EXPECT_EQ(script_.Shown()[1], "TXAboutFrm");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_GT(after[0], before[0]);
  EXPECT_GT(after[1], before[1]);

  machine_->OpenReads();
  Reach(wpImages);
  EXPECT_EQ(Listed(card_->Restored.size()), CardNames(true));
}

// Leaving while the scan thread runs: the Stop question, then the thread is
// cancelled and joined while the loop goes on (it waits in calls to the main
// thread), the settings are saved and the run ends with status 0. `leave`
// asks, from inside the message loop, for the program to end.
void KeldaneEndToEnd::LeaveDuringASlowScan(const std::function<void()>& leave) {
  StartProgram();
  plat::TKeyStore store(plat::HKEY_CURRENT_USER);
  const std::string key = "Software\\Corvane\\VLM7";
  ASSERT_FALSE(store.KeyExists(key));
  Next();
  Reach(wpDisk);
  ChooseCard();
  machine_->SlowReads(5);
  Next();
  Reach(wpScanning);
  const int reads = machine_->WorkerReads();
  ASSERT_TRUE(PumpUntil([&] { return machine_->WorkerReads() > reads + 2; }, kLong));

  script_.Answer(plat::mrYes);  // Stop
  plat::PostCall(plat::MainThreadId(), leave);
  EXPECT_EQ(program_.Run(), 0);
  EXPECT_TRUE(script_.Done());
  const auto texts = notes_->Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind(XPulse::Lg::GetText(wizard::kTextStopScan), 0), 0u);

  notes_.reset();
  program_.Finish();
  EXPECT_EQ(plat::LiveThreadCount(), 0);
  EXPECT_EQ(program_.ExitCode(), 0);
  EXPECT_TRUE(store.KeyExists(key));
  EXPECT_FALSE(store.ValueNames(key).empty());
}

TEST_F(KeldaneEndToEnd, ClosingTheWindowDuringASlowScanAndAnsweringStopEndsCleanly) {
  LeaveDuringASlowScan([this] { Window().Close(); });
}

// The installer asks a running copy to close: the activation message with 2,
// sent from another thread to the hidden window that carries the title.
TEST_F(KeldaneEndToEnd, TheInstallersCloseRequestDuringAScanTakesTheSamePath) {
  std::thread installer;
  std::atomic<plat::LRESULT> answer{0};
  LeaveDuringASlowScan([&] {
    const plat::HWND wnd = plat::FindWindow("TPUtilWindow", plat::Application().Title());
    ASSERT_NE(wnd, 0u);
    installer = std::thread([wnd, &answer] {
      plat::LRESULT result = 0;
      if (plat::SendMessageTimeout(wnd, XPulse::App::CVMActivateApplication(), 2, 0, kLong,
                                   &result))
        answer = result;
    });
  });
  if (installer.joinable()) installer.join();
  EXPECT_EQ(answer.load(), 1);
}

}  // namespace
