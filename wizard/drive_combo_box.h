// The drive list of the disk page: the machine's volumes as the kernel and
// udev describe them, removable media first, each shown as its label, size
// and device path, so the user can tell the card from the system disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/std_controls.h"
#include "platform/volumes.h"

enum class TXDriveType { dtUnknown, dtNoRoot, dtRemovable, dtFixed, dtRemote, dtCDROM, dtRAMDISK };

// A set of drive kinds, one bit per TXDriveType.
using TXDriveTypes = uint32_t;
constexpr TXDriveTypes DriveTypeBit(TXDriveType t) { return 1u << unsigned(t); }
inline constexpr TXDriveTypes kAllDriveTypes = 0x7F;

// The drive kind of a volume kind.
TXDriveType DriveTypeOfVolume(plat::TVolumeKind kind);
// "TESTCARD (7.40 GB) /dev/sdb1": the label, else "Volume", then the size and
// the device path.
std::string DriveCaption(const plat::TVolumeEntry& volume);

class TXDriveComboBox : public plat::TComboBox {
  PLAT_CLASS(TXDriveComboBox, plat::TComboBox)

 public:
  // Where the volumes come from; tests put a fixed list in its place.
  using TVolumeLister = std::vector<plat::TVolumeEntry> (*)();
  static TVolumeLister SetVolumeLister(TVolumeLister lister);

  TXDriveComboBox() = default;
  explicit TXDriveComboBox(plat::TComponent* owner) : plat::TComboBox(owner) {}
  void Construct() override;
  // Fills the list and selects the system drive, else the first entry.
  void Loaded() override;

  TXDriveTypes DriveTypes() const { return drive_types_; }
  void SetDriveTypes(TXDriveTypes value);
  bool UseShellImages() const { return use_shell_images_; }
  // Each drive shows the desktop theme's picture of its kind.
  void SetUseShellImages(bool value);

  // Every volume, and those that pass DriveTypes (the items, in order).
  const std::vector<plat::TVolumeEntry>& AllDrives() const { return all_drives_; }
  const std::vector<plat::TVolumeEntry>& Drives() const { return drives_; }
  // The entry of Drives holding "/"; -1 when none does.
  int DefaultIndex() const { return default_index_; }
  // The device path of the selected entry; empty when nothing is selected.
  std::string GetSelectedDrive() const;
  const std::string& SelectedDrive() const { return selected_drive_; }

  // Lists the volumes again and selects as Loaded does.
  void Refresh();

 protected:
  void Change() override;

 private:
  void ListAll();
  void ApplyFilter();
  void SelectDefault();

  TXDriveTypes drive_types_ = kAllDriveTypes;
  bool use_shell_images_ = true;
  std::vector<plat::TVolumeEntry> all_drives_;
  std::vector<plat::TVolumeEntry> drives_;
  int default_index_ = -1;
  std::string selected_drive_;
};
