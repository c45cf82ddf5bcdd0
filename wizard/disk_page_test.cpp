#include "wizard/disk_page.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/core_app.h"
#include "core/language_table.h"
#include "platform/locale.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/fake_machine.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/udisks_stand_in.h"
#include "platform/thread.h"
#include "recovery/sources.h"
#include "ui/ui_texts.h"
#include "wizard/testing/page_fixture.h"

namespace {

using wizard::testing::TAspectRecorder;

TEST(DiskSize, TheSizeGroupGivesBytes) {
  struct Case {
    TXDiskSizeChoice choice;
    int64_t want;
  };
  const Case cases[] = {
      {{false, true, 12, "", false}, 0},                // hidden: the volume's own
      {{true, true, 12, "", false}, 4813LL * 1048576},  // "4.7 GB"
      {{true, true, 0, "", false}, 8LL * 1048576},      // "8 MB"
      {{true, true, -1, "", false}, 0},                 // no item
      {{true, false, 0, "1.5", true}, 1610612736},      // scaled before rounding
      {{true, false, 0, "0.4", true}, 429496730},       // 429496729.6 rounded
      {{true, false, 0, "2.5", false}, 2621440},        // MB
      {{true, false, 0, "abc", true}, 0},               // not a number
      {{true, false, 0, "-1", true}, 0},                // negative
      {{true, false, 0, "1e30", true}, 0},              // beyond 64 bits
      {{true, false, 0, "", true}, 0},
  };
  const plat::TFormatSettings fs = plat::LocaleFormatSettings("C");
  for (const Case& c : cases)
    EXPECT_EQ(DiskSizeOfChoice(c.choice, fs), c.want)
        << c.choice.CustomText << " " << c.choice.SizeIndex;
}

TEST(DiskSize, ACustomSizeIsReadWithTheUsersDecimalSeparator) {
  const TXDiskSizeChoice choice{true, false, 0, "1,5", true};
  EXPECT_EQ(DiskSizeOfChoice(choice, plat::LocaleFormatSettings("de_DE.UTF-8")), 1610612736);
}

class DiskPage : public wizard::testing::TPageTest {
 protected:
  // The page once it has opened the drive its list picked.
  TXDRDiskFrm* NewPage() {
    auto* page = plat::New<TXDRDiskFrm>(form_.get());
    page->SetParent(form_.get());
    WaitForProbe(page);
    return page;
  }
  static void WaitForProbe(TXDRDiskFrm* page) {
    plat::testing::PumpUntil([&] { return !page->Probing(); }, 15000);
  }
  // The drive chosen, and its answer shown.
  static void Choose(TXDRDiskFrm* page) {
    page->DriveBoxChange(page->DriveBox);
    WaitForProbe(page);
  }
  // Probes the pages left behind end before the devices they open go.
  void TearDown() override {
    plat::testing::PumpUntil([] { return plat::LiveThreadCount() == 0; }, 15000);
    TPageTest::TearDown();
  }
  plat::test::TFakeDeviceLayer devices_;
  plat::TScopedDeviceLayer layer_{devices_};
};

std::vector<uint8_t> ZeroBytes(size_t n) { return std::vector<uint8_t>(n, 0); }

// A dying card must not hold the page up: the drive is opened once and at
// most its first sector read.
TEST_F(DiskPage, ChoosingADriveOpensItOnceAndReadsNoMoreThanTheBootSector) {
  wizard::testing::TScopedVolumes volumes(wizard::testing::SampleVolumes());
  for (const auto& v : wizard::testing::SampleVolumes())
    devices_.AddDevice(v.Path, ZeroBytes(1 << 20));
  TXDRDiskFrm* page = NewPage();
  TAspectRecorder told(page->Observable());
  const int opens = devices_.Opens();
  page->DriveBox->SetItemIndex(0);
  Choose(page);
  EXPECT_EQ(devices_.Opens(), opens + 1);
  int64_t read = 0;
  for (const auto& r : devices_.Reads("/dev/sdb1")) read += r.Count;
  EXPECT_LE(read, 512);
  EXPECT_FALSE(page->SizeGroupBox->Visible());
  // At once the drive, not opened yet; then what opening it told.
  auto disks = told.Of<TXDiskAspect>();
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(disks[0]->Path, "/dev/sdb1");
  EXPECT_EQ(disks[0]->OpenFailed, 1);
  EXPECT_EQ(disks[1]->Path, "/dev/sdb1");
  EXPECT_EQ(disks[1]->Size, 0);
  EXPECT_EQ(disks[1]->OpenFailed, 0);
}

TEST_F(DiskPage, AnUnopenableDriveIsAnnouncedAsFailed) {
  wizard::testing::TScopedVolumes volumes(wizard::testing::SampleVolumes());
  devices_.FailOpen("/dev/sdb1", 13 /*EACCES*/);
  TXDRDiskFrm* page = NewPage();
  TAspectRecorder told(page->Observable());
  page->DriveBox->SetItemIndex(0);
  Choose(page);
  auto disks = told.Of<TXDiskAspect>();
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(disks.back()->Path, "/dev/sdb1");
  EXPECT_EQ(disks.back()->OpenFailed, 1);
  EXPECT_FALSE(page->SizeGroupBox->Visible());
}

// A volume whose size cannot be read asks for it; the size chosen is
// announced with the drive.
TEST_F(DiskPage, AnUnknownSizeShowsTheSizeGroup) {
  wizard::testing::TScopedVolumes volumes(wizard::testing::SampleVolumes());
  devices_.AddDevice("/dev/sdb1", {});
  TXDRDiskFrm* page = NewPage();
  TAspectRecorder told(page->Observable());
  page->DriveBox->SetItemIndex(0);
  Choose(page);
  EXPECT_TRUE(page->SizeGroupBox->Visible());
  EXPECT_EQ(page->SizeEdit->Text(), "0.00");
  page->SizeBox->SetItemIndex(12);
  page->SizeChange(page->SizeBox);
  auto disks = told.Of<TXDiskAspect>();
  ASSERT_FALSE(disks.empty());
  EXPECT_EQ(disks.back()->Size, 4813LL * 1048576);
}

TEST_F(DiskPage, RefreshSelectsTheFirstRemovableEntryElseTheSecond) {
  using K = plat::TVolumeKind;
  struct Case {
    std::vector<K> kinds;
    int want;
  };
  const Case cases[] = {
      {{K::Removable, K::Removable, K::Fixed}, 0},
      {{K::Fixed, K::Fixed, K::Removable}, 2},
      {{K::Fixed, K::Fixed, K::CDRom}, 1},
      {{K::Fixed}, 0},
  };
  for (const Case& c : cases) {
    std::vector<plat::TVolumeEntry> list;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      plat::TVolumeEntry v;
      v.Path = "/dev/sd" + std::string(1, char('a' + i));
      v.Kind = c.kinds[i];
      v.MountPoint = i == 0 ? "/" : "";
      list.push_back(v);
    }
    wizard::testing::TScopedVolumes volumes(list);
    TXDRDiskFrm* page = NewPage();
    page->RefreshDrivesBtnClick(page->RefreshDrivesBtn);
    WaitForProbe(page);
    EXPECT_EQ(page->DriveBox->ItemIndex(), c.want) << c.want;
    page->Free();
  }
}

TEST_F(DiskPage, AnEmptyListAnnouncesAnEmptyPath) {
  wizard::testing::TScopedVolumes volumes({});
  TXDRDiskFrm* page = NewPage();
  TAspectRecorder told(page->Observable());
  page->RefreshDrivesBtnClick(page->RefreshDrivesBtn);
  auto disks = told.Of<TXDiskAspect>();
  ASSERT_FALSE(disks.empty());
  for (auto* d : disks) EXPECT_EQ(d->Path, "");
}

// The card help is the framework's help viewer, modal, under its default
// caption, with the language's card help document as it stands when the
// texts were last loaded.
TEST_F(DiskPage, TheCardHelpShowsTheCardHelpDocument) {
  wizard::testing::TScopedVolumes volumes({});
  ASSERT_NE(XPulse::Lg::CurrentLg(), nullptr);
  TXDRDiskFrm* page = NewPage();
  form_->Show();
  auto show_help = [page](const std::string& first_line) {
    plat::testing::TModalScript script;
    script.Then([&](plat::TCustomForm& shown) {
      auto* viewer = dynamic_cast<TXHelpFrm*>(&shown);
      ASSERT_NE(viewer, nullptr);
      EXPECT_EQ(viewer->Caption(), XPulse::Lg::GetText(ui::kTxtHelp));
      if (first_line.empty())
        EXPECT_EQ(viewer->HelpRichEdit->GetTextLength(), 0);
      else
        EXPECT_EQ(viewer->HelpRichEdit->Lines().Get(0), first_line);
      plat::testing::Click(*viewer->CloseBtn);
    });
    plat::testing::Click(*page->CardHelpLabel);
    EXPECT_TRUE(script.Done());
  };
  // No such document in the language yet: an empty viewer.
  show_help("");

  const std::string rtf = "{\\rtf1\\ansi Where is my card?\\par}";
  plat::TMemoryStream document;
  document.Write(rtf.data(), int64_t(rtf.size()));
  document.SetPosition(0);
  XPulse::Lg::CurrentLg()->AddItem(".rtf", document, "vlmcardhelp");
  XPulse::Lg::LanguageChanged();
  show_help("Where is my card?");
}

// The sample machine, with a FAT16 volume where the SD card is: choosing it
// must not walk its FAT or root directory, which a dying card can take
// minutes over, and listing the machine opens nothing.
TEST_F(DiskPage, RefreshOpensOnlyTheChosenCardAndReadsNoMoreThanItsBootSector) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  plat::test::TFakeMachine machine("/dev");
  machine.AddSampleMachine();
  wizard::testing::TScopedMachineVolumes volumes(machine.Roots());
  plat::test::TTempDir dir;
  ASSERT_TRUE(plat::test::MakeFatImage(dir.File("card.img"), {16, 20480, "CARD", 1, 0}));
  devices_.AddFileDevice("/dev/mmcblk1p1", dir.File("card.img"));
  TXDRDiskFrm* page = NewPage();
  TAspectRecorder told(page->Observable());
  const int opens = devices_.Opens();
  page->RefreshDrivesBtnClick(page->RefreshDrivesBtn);
  WaitForProbe(page);
  EXPECT_EQ(devices_.Opens(), opens + 1);
  EXPECT_EQ(page->DriveBox->Items().size(), 9u);
  for (const auto& r : devices_.Reads("/dev/mmcblk1p1")) EXPECT_LE(r.Offset + r.Count, 512);
  EXPECT_FALSE(page->SizeGroupBox->Visible());
  auto disks = told.Of<TXDiskAspect>();
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(disks.back()->Path, "/dev/mmcblk1p1");
  EXPECT_EQ(disks.back()->OpenFailed, 0);
}

TEST_F(DiskPage, RefreshOnTheMachinePicksTheFirstRemovableElseTheSecondElseNothing) {
  using T = TXDriveType;
  plat::test::TFakeMachine machine("/dev");
  machine.AddSampleMachine();
  wizard::testing::TScopedMachineVolumes volumes(machine.Roots());
  struct Case {
    TXDriveTypes types;
    const char* want;
  };
  const Case cases[] = {
      {kAllDriveTypes, "/dev/mmcblk1p1"},
      {DriveTypeBit(T::dtFixed) | DriveTypeBit(T::dtCDROM), "/dev/sda1"},
      {DriveTypeBit(T::dtNoRoot), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    TXDRDiskFrm* page = NewPage();
    page->DriveBox->SetDriveTypes(c.types);
    {
      TAspectRecorder told(page->Observable());
      page->RefreshDrivesBtnClick(page->RefreshDrivesBtn);
      WaitForProbe(page);
      auto disks = told.Of<TXDiskAspect>();
      ASSERT_FALSE(disks.empty());
      EXPECT_EQ(disks.back()->Path, c.want);
    }
    page->Free();
  }
}

// A card the desktop user may not open directly (the kernel's refusal stood
// in for, the tests being root): the system's device layer asks the disk
// service, a stand-in on a private bus, for it.
int RefuseTheCard(const std::string& path) {
  return path.size() >= 8 && path.compare(path.size() - 8, 8, "card.img") == 0 ? 13 /*EACCES*/ : 0;
}

class RefusedCard : public DiskPage {
 protected:
  void SetUp() override {
    DiskPage::SetUp();
    service_.emplace(dir_.Path());
    if (!service_->Running()) GTEST_SKIP() << "dbus-daemon did not start";
    plat::test::WriteFileBytes(card_, ZeroBytes(1 << 20));
    service_->Image = card_;
    plat::TVolumeEntry entry;
    entry.Path = card_;
    entry.Kind = plat::TVolumeKind::Removable;
    volumes_.emplace(std::vector<plat::TVolumeEntry>{entry});
    previous_ = plat::SetDirectOpenRefusal(&RefuseTheCard);
  }
  void TearDown() override {
    DiskPage::TearDown();
    plat::SetDirectOpenRefusal(previous_);
  }
  plat::test::TTempDir dir_;
  const std::string card_ = dir_.File("card.img");
  std::optional<plat::test::TUdisksStandIn> service_;
  std::optional<wizard::testing::TScopedVolumes> volumes_;
  plat::TScopedDeviceLayer system_{plat::SystemDeviceLayer()};
  plat::TDirectOpenRefusal previous_ = nullptr;
};

// Without udisks2 the card cannot be opened; when udisks2 could have the
// desktop ask, it is openable and nothing is asked or opened yet.
TEST_F(RefusedCard, IsOpenableOnlyWhenUdisksCouldAuthoriseIt) {
  plat::test::TUdisksStandIn& service = *service_;
  service.Answer = plat::test::TUdisksAnswer::CanObtain;
  TXDRDiskFrm* page = NewPage();
  auto open_failed = [&] {
    TAspectRecorder told(page->Observable());
    Choose(page);
    auto disks = told.Of<TXDiskAspect>();
    return disks.empty() ? -1 : int(disks.back()->OpenFailed);
  };
  EXPECT_EQ(open_failed(), 0);
  EXPECT_FALSE(page->SizeGroupBox->Visible());  // the size is known without reading
  service.Answer = plat::test::TUdisksAnswer::NotAuthorized;
  EXPECT_EQ(open_failed(), 1);
  service.Withdraw();
  EXPECT_EQ(open_failed(), 1);
  EXPECT_EQ(service.Opened.load(), 0);
  EXPECT_EQ(service.InteractiveAsks.load(), 0);
}

// A disk service that owns its name but never answers: the page asks it from
// a thread of its own, so the window goes on answering while the question
// waits, and shows the drive as not opened once the question times out.
TEST_F(RefusedCard, ADiskServiceThatNeverAnswersDoesNotHoldTheWindow) {
  plat::test::TUdisksStandIn& service = *service_;
  TXDRDiskFrm* page = NewPage();
  service.Answer = plat::test::TUdisksAnswer::Silent;
  TAspectRecorder told(page->Observable());
  const int probes = service.Probes.load(), opened = service.Opened.load();
  page->DriveBoxChange(page->DriveBox);
  ASSERT_TRUE(page->Probing());
  // The question is with the service, and the window takes its messages.
  bool answered = false;
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return service.Probes.load() > probes; }));
  plat::TThread::Queue([&] { answered = true; });
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return answered; }, 1000));
  EXPECT_TRUE(page->Probing());
  page->SizeBtnClick(page->FixedSizeBtn);  // the page still takes the user's clicks
  auto disks = told.Of<TXDiskAspect>();
  ASSERT_FALSE(disks.empty());
  EXPECT_EQ(disks.back()->Path, card_);
  EXPECT_EQ(disks.back()->OpenFailed, 1);
  const size_t before = disks.size();
  WaitForProbe(page);
  disks = told.Of<TXDiskAspect>();
  EXPECT_EQ(disks.size(), before + 1);
  EXPECT_EQ(disks.back()->OpenFailed, 1);
  EXPECT_EQ(service.Opened.load(), opened);
}

}  // namespace
