#include "wizard/cluster_error_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_testing.h"
#include "platform/thread.h"
#include "platform/volumes.h"
#include "recovery/recovery_engine.h"
#include "recovery/testing/test_streams.h"
#include "recovery/work_gear.h"
#include "wizard/image_file_page.h"
#include "wizard/testing/page_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Radio = TXRadioButton* TXDRClusterErrorFrm::*;

class ClusterErrorDialog : public wizard::testing::TPageTest {
 protected:
  void SetUp() override {
    TPageTest::SetUp();
    ASSERT_TRUE(XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(),
                                             XPulse::Lg::kEmbeddedAppID,
                                             XPulse::Lg::kEmbeddedAppVer));
    dialog_.reset(plat::New<TXDRClusterErrorDialog>(nullptr));
  }
  void TearDown() override {
    dialog_.reset();
    plat::testing::ResetApplication();
    TPageTest::TearDown();
  }
  plat::Owned<TXDRClusterErrorDialog> dialog_;
};

TXDRClusterErrorFrm& Frm(plat::TCustomForm& form) {
  return dynamic_cast<TXDRClusterErrorFrm&>(form);
}

Radio RadioOf(uint8_t choice) {
  switch (choice) {
    case 2: return &TXDRClusterErrorFrm::Skip1Btn;
    case 3: return &TXDRClusterErrorFrm::SkipNBtn;
    case 4: return &TXDRClusterErrorFrm::FinishBtn;
    default: return &TXDRClusterErrorFrm::IgnoreBtn;
  }
}

TEST_F(ClusterErrorDialog, ShowsTheValuesProposesThePreviousChoiceAndReadsTheAnswer) {
  struct Case {
    uint8_t previous;
    const char* typed;
    uint8_t clicked;    // the radio the user picks
    bool close_button;  // closed by the window's close button, not OK
    uint8_t choice;
    int64_t skip;
  };
  const Case cases[] = {
      {0, "25", 3, false, 3, 25},
      {3, "abc", 3, false, 3, 1},
      {2, "", 4, false, 4, 1},
      {4, "-3", 2, false, 2, 1},
      {7, "99999999999999999999", 1, false, 1, 1},
      {1, "0", 3, false, 3, 1},  // 0 would ask about the same cluster again and again
      {1, "7", 3, true, 3, 7},
      {3, "12", 4, true, 4, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dialog_->Choice = c.previous;
    dialog_->SkipCount = 10;
    dialog_->ClusterNumber = 4;
    dialog_->ClusterCount = 9;
    dialog_->ClusterSize = 1024;
    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm& form) {
      TXDRClusterErrorFrm& f = Frm(form);
      EXPECT_EQ(f.Caption(), "Read Error");
      EXPECT_EQ(f.Label1->Caption(), "Cluster 4 of 9 cannot be read.");
      EXPECT_EQ(f.Label2->Caption(), "(cluster size: 1024 bytes)");
      EXPECT_EQ(f.SkipEdit->Text(), "10");
      EXPECT_TRUE((f.*RadioOf(c.previous))->Checked());
      f.SkipEdit->SetText(c.typed);
      plat::testing::Click(*(f.*RadioOf(c.clicked)), 6, 8);
      if (c.close_button)
        plat::testing::WindowManagerClose(f);
      else
        plat::testing::Click(*f.OKBtn);
    });
    EXPECT_EQ(dialog_->ExecuteModal(), plat::mrOk);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(dialog_->Choice, c.choice);
    EXPECT_EQ(dialog_->SkipCount, c.skip);
    EXPECT_FALSE(dialog_->HasForm());
  }
}

// A work thread asks through the synchronous call while the main loop runs,
// also while another modal form is up.
TEST_F(ClusterErrorDialog, AWorkThreadAsksThroughTheSynchronousCall) {
  for (bool under_modal : {false, true}) {
    SCOPED_TRACE(under_modal);
    TXDRClusterErrorData data;
    data.Choice = TXDRClusterErrorData::chSkipSeveral;
    data.SkipCount = 5;
    data.ClusterNumber = 2;
    data.ClusterCount = 100;
    data.ClusterSize = 4096;
    std::atomic<bool> done{false};
    bool delivered = false;
    auto ask = [&] {
      std::thread worker([&] {
        delivered = plat::TThread::Synchronize([&] {
          EXPECT_TRUE(plat::IsMainThread());
          dialog_->AskClusterError(data);
        });
        done = true;
      });
      plat::testing::PumpUntil([&] { return done.load(); });
      worker.join();
    };
    plat::Owned<plat::TForm> outer(plat::New<plat::TForm>(nullptr));
    plat::testing::TModalScript script;
    if (under_modal)
      script.Then([&](plat::TCustomForm& form) {
        ask();
        form.SetModalResult(plat::mrOk);
      });
    script.Then([](plat::TCustomForm& form) {
      TXDRClusterErrorFrm& f = Frm(form);
      EXPECT_EQ(f.Label1->Caption(), "Cluster 2 of 100 cannot be read.");
      EXPECT_TRUE(f.SkipNBtn->Checked());
      EXPECT_EQ(f.SkipEdit->Text(), "5");
      plat::testing::Click(*f.Skip1Btn, 6, 8);
      plat::testing::Click(*f.OKBtn);
    });
    if (under_modal)
      EXPECT_EQ(outer->ShowModal(), plat::mrOk);
    else
      ask();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(delivered);
    EXPECT_EQ(data.Choice, TXDRClusterErrorData::chSkipOne);
    EXPECT_EQ(data.SkipCount, 5);
  }
}

// The engine's image copy over a card whose fourth cluster cannot be read,
// with the question answered on screen and the log on the image page.
struct ImageCopy {
  plat::test::TFakeDeviceLayer layer;
  plat::TScopedDeviceLayer scoped{layer};
  plat::test::TTempDir dir;
  Bytes volume = recovery::testing::RandomBytes(9 * 1024, 9);
  plat::Owned<TXVLMEngine> engine{CreateVLMEngine(nullptr, nullptr)};
  std::vector<int32_t> ended;

  void OnEnded(IXNotification* n) {
    if (auto* e = AspectOf<TXOperationThreadTerminatedAspect>(n))
      ended.push_back(e->ErrorData.Code);
  }
  TXDRWorkerGear* Gear() { return dynamic_cast<TXDRWorkerGear*>(engine->WorkerGear()); }
  int32_t Run(IXDRClusterErrorAsker* asker, const std::vector<int>& bad) {
    layer.AddDevice("/dev/sdw", volume);
    for (int c : bad) layer.FailReads("/dev/sdw", c * 1024, 1024);
    engine->ViewGear()->SubscribeAll(TXObserverMethod::Of<&ImageCopy::OnEnded>(this));
    Gear()->ClusterErrorAsker = asker;
    engine->ViewGear()->NotifyObservers(TXNotification<TXDiskAspect>::Make(
        plat::New<TXDiskAspect>("/dev/sdw", int64_t(volume.size()), uint8_t{0})));
    engine->DataGear()->ImageFile = dir.File("card.bin");
    engine->ViewGear()->NotifyObservers(
        TXNotification<TXDRActionImageFile>::Make(plat::New<TXDRActionImageFile>()));
    plat::testing::PumpUntil([&] { return !ended.empty() && plat::LiveThreadCount() == 0; }, 20000);
    engine->ViewGear()->UnsubscribeCallback(TXObserverMethod::Of<&ImageCopy::OnEnded>(this));
    return ended.empty() ? -1 : ended.back();
  }
  Bytes Written() {
    std::ifstream f(dir.File("card.bin"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
};

TEST_F(ClusterErrorDialog, TheImageCopyAnsweredOnScreenSkipsTheChosenClusters) {
  ImageCopy copy;
  // The page goes before the engine it reports to.
  plat::Owned<plat::TForm> form(plat::New<plat::TForm>(nullptr));
  auto* page = TXCustomFrame::CreateWithEngine<TXDRImageFileFrm>(form.get(), copy.engine.get());
  page->SetParent(form.get());
  plat::testing::TModalScript script;
  script.Then([](plat::TCustomForm& form) {
    TXDRClusterErrorFrm& f = Frm(form);
    EXPECT_EQ(f.Label1->Caption(), "Cluster 4 of 9 cannot be read.");
    EXPECT_TRUE(f.IgnoreBtn->Checked());
    plat::testing::Click(*f.SkipNBtn, 6, 8);
    f.SkipEdit->SetText("4");
    plat::testing::Click(*f.OKBtn);
  });
  EXPECT_EQ(copy.Run(dialog_.get(), {3}), 0);
  EXPECT_TRUE(script.Done());
  Bytes expected = copy.volume;
  std::fill(expected.begin() + 3 * 1024, expected.begin() + 7 * 1024, 0);
  const Bytes written = copy.Written();
  ASSERT_GT(written.size(), expected.size());
  EXPECT_EQ(Bytes(written.begin(), written.begin() + long(expected.size())), expected);
  EXPECT_EQ(std::string(written.begin() + long(expected.size()), written.end()).rfind("<xml>", 0),
            0u);
  EXPECT_EQ(page->LogLines(),
            (std::vector<std::string>{"Creating the disk image file " + copy.dir.File("card.bin"),
                                      "Unreadable cluster, written as zeros: 3",
                                      "Skipped clusters, written as zeros: 3-6",
                                      "The disk image file is complete."}));
  ASSERT_EQ(page->StatusLog->LineCount(), 4);
  EXPECT_EQ(page->StatusLog->LineText(2), "Skipped clusters, written as zeros: 3-6");
}

// A cancel that comes while the question waits for the main thread puts no
// question (an unscripted form would fail the test) and ends the copy. The
// source reads ahead in large blocks; the cancel comes with the block that
// holds the bad cluster, just before the copy meets it.
TEST_F(ClusterErrorDialog, ACancelWhileTheQuestionWaitsAsksNothing) {
  ImageCopy copy;
  copy.volume = recovery::testing::RandomBytes(1 << 20, 5);
  const int64_t bad = 512 * 1024;
  copy.layer.BeforeRead = [&](const std::string&, int64_t offset, int64_t count) {
    if (offset == bad && count < 4096) copy.Gear()->Worker()->Cancel();
  };
  plat::testing::TModalScript script;
  EXPECT_EQ(copy.Run(dialog_.get(), {int(bad / 1024)}), 1);
  EXPECT_TRUE(script.Shown().empty());
  copy.layer.BeforeRead = nullptr;
}

}  // namespace
