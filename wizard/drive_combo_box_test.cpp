#include "wizard/drive_combo_box.h"

#include <gtest/gtest.h>

#include "platform/forms.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/fake_machine.h"
#include "platform/testing/gui_application.h"
#include "wizard/testing/page_fixture.h"

namespace {

using wizard::testing::SampleVolumes;
using wizard::testing::TScopedVolumes;

class DriveComboBox : public ::testing::Test {
 protected:
  void SetUp() override { plat::test::EnsureGuiApplication(); }
  plat::Owned<plat::TForm> form_{plat::New<plat::TForm>(nullptr)};
};

TEST(DriveCaption, ShowsLabelSizeAndDevicePath) {
  std::vector<plat::TVolumeEntry> v = SampleVolumes();
  EXPECT_EQ(DriveCaption(v[0]), "TESTCARD (7.40 GB) /dev/sdb1");
  EXPECT_EQ(DriveCaption(v[1]), "Volume (14.45 GB) /dev/sdc1");
}

TEST_F(DriveComboBox, ListsTheVolumesInOrderAndSelectsTheSystemDrive) {
  TScopedVolumes volumes(SampleVolumes());
  auto* box = plat::New<TXDriveComboBox>(form_.get());
  box->SetParent(form_.get());
  box->Loaded();
  ASSERT_EQ(box->Items().size(), 4u);
  EXPECT_EQ(box->Items()[0], "TESTCARD (7.40 GB) /dev/sdb1");
  EXPECT_EQ(box->GetSelectedDrive(), "/dev/sda2");
  EXPECT_EQ(box->SelectedDrive(), "/dev/sda2");
  // One picture per kind: the card and the stick share theirs, the disk's differs.
  ASSERT_GE(box->ItemImage(0), 0);
  EXPECT_EQ(box->ItemImage(1), box->ItemImage(0));
  EXPECT_NE(box->ItemImage(3), box->ItemImage(0));
  box->SetUseShellImages(false);
  EXPECT_EQ(box->ItemImage(0), -1);
  EXPECT_EQ(box->GetSelectedDrive(), "/dev/sda2");
}

// The system drive is found among the entries shown: with the removable
// media filtered out, its index in the whole list would point past it.
TEST_F(DriveComboBox, TheDefaultIsFoundAmongTheFilteredEntries) {
  TScopedVolumes volumes(SampleVolumes());
  auto* box = plat::New<TXDriveComboBox>(form_.get());
  box->SetDriveTypes(DriveTypeBit(TXDriveType::dtFixed));
  box->Loaded();
  ASSERT_EQ(box->Drives().size(), 2u);
  EXPECT_EQ(box->DefaultIndex(), 1);
  EXPECT_EQ(box->GetSelectedDrive(), "/dev/sda2");
}

TEST_F(DriveComboBox, WithoutTheFixedKindTheFirstEntryIsSelected) {
  TScopedVolumes volumes(SampleVolumes());
  auto* box = plat::New<TXDriveComboBox>(form_.get());
  box->SetDriveTypes(DriveTypeBit(TXDriveType::dtRemovable));
  box->Loaded();
  EXPECT_EQ(box->GetSelectedDrive(), "/dev/sdb1");
}

TEST_F(DriveComboBox, NothingPassingTheFilterSelectsNothing) {
  TScopedVolumes volumes(SampleVolumes());
  auto* box = plat::New<TXDriveComboBox>(form_.get());
  int changes = 0;
  struct Counter {
    int* n;
    void Told(plat::TObject*) { ++*n; }
  } counter{&changes};
  box->OnChange = plat::TNotifyEvent::Of<&Counter::Told>(&counter);
  box->SetDriveTypes(DriveTypeBit(TXDriveType::dtCDROM));
  box->Loaded();
  EXPECT_TRUE(box->Items().empty());
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(box->GetSelectedDrive(), "");
  EXPECT_EQ(changes, 1);  // the page still hears of the empty choice
}

// The sample machine's kernel tables, read the way the program reads them,
// its device paths under "/dev" as the user sees them. A device layer that
// would refuse the locked stick counts opens: listing must make none.
class MachineDrives : public DriveComboBox {
 protected:
  void SetUp() override {
    DriveComboBox::SetUp();
    machine_.AddSampleMachine();
    devices_.FailOpen("/dev/sdc", 13 /*EACCES*/);
  }
  TXDriveComboBox* NewBox(TXDriveTypes types = kAllDriveTypes) {
    auto* box = plat::New<TXDriveComboBox>(form_.get());
    box->SetParent(form_.get());
    box->SetDriveTypes(types);
    box->Loaded();
    return box;
  }
  plat::test::TFakeMachine machine_{"/dev"};
  wizard::testing::TScopedMachineVolumes volumes_{machine_.Roots()};
  plat::test::TFakeDeviceLayer devices_;
  plat::TScopedDeviceLayer layer_{devices_};
};

TEST_F(MachineDrives, ListsEveryVolumeByKindWithItsCaptionAndSelectsTheSystemDrive) {
  using T = TXDriveType;
  struct Want {
    const char* caption;
    T type;
  };
  // No eMMC boot area, RPMB, empty loop device or oddly sized disk.
  const Want want[] = {
      {"MY CARD (7.40 GB) /dev/mmcblk1p1", T::dtRemovable},
      {"TESTCARD (7.40 GB) /dev/sdb1", T::dtRemovable},
      {"LOCKED (2.00 MB) /dev/sdc", T::dtRemovable},
      {"Volume (14.31 GB) /dev/mmcblk0p1", T::dtFixed},
      {"Volume (488.28 MB) /dev/sda1", T::dtFixed},
      {"Volume (487.79 MB) /dev/sda2", T::dtFixed},
      {"Volume (500.00 KB) /dev/sr0", T::dtCDROM},
      {"Volume (4.00 MB) /dev/zram0", T::dtRAMDISK},
      {"Volume (2.00 MB) /dev/nbd0", T::dtRemote},
  };
  TXDriveComboBox* box = NewBox();
  ASSERT_EQ(box->Items().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].caption);
    EXPECT_EQ(box->Items()[i], want[i].caption);
    EXPECT_EQ(DriveTypeOfVolume(box->Drives()[i].Kind), want[i].type);
    // One picture per kind (a RAM disk has the fixed disk's: themes draw none).
    auto picture = [](T t) { return t == T::dtRAMDISK ? T::dtFixed : t; };
    for (size_t j = 0; j < i; ++j)
      EXPECT_EQ(box->ItemImage(int(i)) == box->ItemImage(int(j)),
                picture(want[i].type) == picture(want[j].type));
  }
  EXPECT_EQ(box->DefaultIndex(), 5);
  EXPECT_EQ(box->GetSelectedDrive(), "/dev/sda2");
  EXPECT_EQ(devices_.Opens(), 0);
}

TEST_F(MachineDrives, TheDefaultIsLookedUpAmongTheEntriesTheFilterLeaves) {
  using T = TXDriveType;
  struct Case {
    TXDriveTypes types;
    int default_index;
    const char* selected;
  };
  const Case cases[] = {
      {DriveTypeBit(T::dtFixed), 2, "/dev/sda2"},
      {DriveTypeBit(T::dtFixed) | DriveTypeBit(T::dtCDROM), 2, "/dev/sda2"},
      {DriveTypeBit(T::dtCDROM) | DriveTypeBit(T::dtRAMDISK), -1, "/dev/sr0"},
      {DriveTypeBit(T::dtNoRoot), -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    TXDriveComboBox* box = NewBox(c.types);
    EXPECT_EQ(box->DefaultIndex(), c.default_index);
    EXPECT_EQ(box->GetSelectedDrive(), c.selected);
    box->Free();
  }
}

}  // namespace
