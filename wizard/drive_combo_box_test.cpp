#include "wizard/drive_combo_box.h"

#include <gtest/gtest.h>

#include "platform/forms.h"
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

}  // namespace
