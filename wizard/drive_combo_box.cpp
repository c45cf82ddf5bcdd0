/*
 * Offers the machine's volumes in a drop-down list and keeps the device path of the chosen one.
 * ListAll reads the volumes; ApplyFilter then derives the shown entries, captions, pictures and
 * default from them in one pass, so an item's index is also its index in drives_. SelectDefault
 * relies on that result and has to run after it. Construct only reads the volumes; the items
 * appear once a filter is applied.
 */
#include "wizard/drive_combo_box.h"

#include "core/string_utils.h"
#include "platform/shell_images.h"

namespace {

std::vector<plat::TVolumeEntry> ListSystemVolumes() { return plat::ListVolumes(); }

TXDriveComboBox::TVolumeLister volume_lister = &ListSystemVolumes;

}  // namespace

TXDriveType DriveTypeOfVolume(plat::TVolumeKind kind) {
  switch (kind) {
    case plat::TVolumeKind::Removable: return TXDriveType::dtRemovable;
    case plat::TVolumeKind::Fixed: return TXDriveType::dtFixed;
    case plat::TVolumeKind::CDRom: return TXDriveType::dtCDROM;
    case plat::TVolumeKind::RamDisk: return TXDriveType::dtRAMDISK;
    case plat::TVolumeKind::Remote: return TXDriveType::dtRemote;
  }
  return TXDriveType::dtUnknown;
}

std::string DriveCaption(const plat::TVolumeEntry& volume) {
  const std::string name = volume.Label.empty() ? "Volume" : volume.Label;
  return name + " (" + XCore::Strings::ByteSizeText(double(volume.Size)) + ") " + volume.Path;
}

TXDriveComboBox::TVolumeLister TXDriveComboBox::SetVolumeLister(TVolumeLister lister) {
  TVolumeLister previous = volume_lister;
  // Null brings back the system's lister. Boxes that already exist keep their volumes until
  // Refresh.
  volume_lister = lister ? lister : &ListSystemVolumes;
  return previous;
}

void TXDriveComboBox::Construct() {
  plat::TComboBox::Construct();
  SetStyle(plat::TComboBoxStyle::csDropDownList);
  ListAll();
}

void TXDriveComboBox::Loaded() {
  plat::TComboBox::Loaded();
  ApplyFilter();
  SelectDefault();
}

void TXDriveComboBox::SetDriveTypes(TXDriveTypes value) {
  drive_types_ = value & kAllDriveTypes;
  // During loading only the value is stored, as Loaded applies the filter itself.
  if (!HasState(plat::csLoading)) ApplyFilter();
}

void TXDriveComboBox::SetUseShellImages(bool value) {
  use_shell_images_ = value;
  // Filling the items anew may lose the selection, so it is put back by index; the volumes and the
  // filter do not change here.
  const int selected = ItemIndex();
  ApplyFilter();
  SetItemIndex(selected);
}

std::string TXDriveComboBox::GetSelectedDrive() const {
  const int i = ItemIndex();
  return i >= 0 && i < int(drives_.size()) ? drives_[size_t(i)].Path : std::string();
}

void TXDriveComboBox::Refresh() {
  Clear();
  ListAll();
  ApplyFilter();
  SelectDefault();
}

void TXDriveComboBox::Change() {
  // Stored before the base class runs, so an OnChange handler already reads the new path.
  selected_drive_ = GetSelectedDrive();
  plat::TComboBox::Change();
}

void TXDriveComboBox::ListAll() { all_drives_ = volume_lister(); }

// The default is looked up among the entries shown, by what it holds, so a
// filter that leaves volumes out never points it at another drive.
void TXDriveComboBox::ApplyFilter() {
  drives_.clear();
  default_index_ = -1;
  std::vector<std::string> captions;
  std::vector<int> images;
  for (const plat::TVolumeEntry& v : all_drives_) {
    if (!(drive_types_ & DriveTypeBit(DriveTypeOfVolume(v.Kind)))) continue;
    // The first volume mounted at "/" wins. The size before the push is the index it is about to
    // take: with two removable volumes filtered out, the fourth volume gets 1.
    if (default_index_ < 0 && v.MountPoint == "/") default_index_ = int(drives_.size());
    drives_.push_back(v);
    captions.push_back(DriveCaption(v));
    images.push_back(use_shell_images_ ? plat::DriveImageIndex(v.Kind, false) : -1);
  }
  SetItems(captions);
  SetItemImages(use_shell_images_ ? &plat::ShellImages(false) : nullptr, images);
}

void TXDriveComboBox::SelectDefault() {
  if ((drive_types_ & DriveTypeBit(TXDriveType::dtFixed)) && default_index_ >= 0) {
    SetItemIndex(default_index_);
    Change();
  }
  // With an empty list the index stays -1, yet Change still runs, which empties selected_drive_
  // and tells the listener.
  if (ItemIndex() < 0) {
    SetItemIndex(0);
    Change();
  }
}
