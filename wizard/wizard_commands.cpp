/*
 * Runs the wizard's small dialogs and checks, leaving each outcome in the command's own fields for
 * the caller to read after Execute. The folder checks ask about the machine through one shared
 * probe, whose empty members fall back to the platform functions, and they report a refusal
 * through the message box hook. The disk check comes before the base class's folder and space
 * check, because that one creates the folder. The sort comparers share a wrapper that applies the
 * direction and turns a failure into "equal".
 */
#include "wizard/wizard_commands.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/error_registry.h"
#include "core/io.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/file_utils.h"
#include "platform/save_dialog.h"
#include "platform/volume_identity.h"
#include "recovery/found_files.h"
#include "ui/command_rows.h"
#include "ui/folder_dialog.h"
#include "ui/message_box_proc.h"
#include "wizard/wizard_texts.h"

namespace XDR::View {

namespace {

// Built on first use and shared by the whole process, so a replaced probe stays in force until
// SetRestoreVolumeProbe is called again.
TXRestoreVolumeProbe& Probe() {
  static TXRestoreVolumeProbe probe;
  return probe;
}

bool FreeSpace(const std::string& folder, int64_t& free_bytes) {
  if (Probe().FreeSpace) return Probe().FreeSpace(folder, free_bytes);
  return plat::FolderFreeSpace(folder, free_bytes);
}

// The fallback still takes the probe's Roots, so a caller can swap the kernel tables alone and
// keep the real lookup.
std::string MountPoint(const std::string& folder) {
  if (Probe().MountPoint) return Probe().MountPoint(folder);
  return plat::FolderMountPoint(folder, Probe().Roots);
}

bool SameDrive(const std::string& folder, const std::string& disk) {
  if (Probe().SameDrive) return Probe().SameDrive(folder, disk);
  return plat::IsOnSourceDrive(folder, disk, Probe().Roots);
}

// Without a message box hook nothing is shown. The folder checks therefore set Success to false
// before they warn, and the refusal holds either way.
void Warn(const std::string& text, int icon = kXIconWarning) {
  if (MessageBoxProc)
    MessageBoxProc(text, "", TXMessageIcon{icon, {}}, plat::mrOk, TXCmdOK::StaticClass());
}

// Asks for a disk-image file with the one filter entry and the default
// extension; any failure clears the name.
template <class Dialog>
void AskForImageFile(unsigned options, bool& success, std::string& file_name) {
  // Cleared first, so a cancelled dialog leaves it false with the proposed name kept, while an
  // exception leaves it false with the name emptied.
  success = false;
  try {
    Dialog dialog;
    dialog.FileName = file_name;
    dialog.DefaultExt = "bin";
    dialog.Filter =
        XCore::IO::MakeFilterItem(XPulse::Lg::GetText(wizard::kTextDiskImageFiles), "*.bin");
    dialog.Options = options;
    if (dialog.Execute()) {
      file_name = dialog.FileName;
      success = true;
    }
  } catch (const std::exception&) {
    file_name.clear();
  }
}

// Throws for a null item or one without data; Guarded catches this, so the comparers can work with
// plain references.
const TXDRFileItem& FileOf(plat::TListItem* item) {
  auto* file = item ? static_cast<TXDRFileItem*>(item->Data()) : nullptr;
  if (!file) throw std::invalid_argument("a list item without its found file");
  return *file;
}

// Cuts the parameter to 32 bits, then reads the upper half as a signed 16-bit number: 0x00010000
// gives 1 and 0xFFFF0000 gives -1, whether or not the value was sign-extended to 64 bits.
int Direction(intptr_t data) { return static_cast<int16_t>(static_cast<uint32_t>(data) >> 16); }

// Compares instead of subtracting, since a 64-bit difference could overflow or lose its sign when
// cut to int.
template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// No exception leaves a comparer: a failed comparison counts as equal, and the error state is
// cleared so that it does not outlast the sort.
template <class Compare>
int Guarded(plat::TListItem* item1, plat::TListItem* item2, intptr_t data, Compare compare) {
  try {
    return Direction(data) * compare(FileOf(item1), FileOf(item2));
  } catch (...) {
    XCore::Errors::ClearError();
    return 0;
  }
}

}  // namespace

void SetRestoreVolumeProbe(TXRestoreVolumeProbe probe) { Probe() = std::move(probe); }

std::string FolderNotCreatedText(const std::string& folder) {
  return XCore::Strings::SafeFormat(XPulse::Lg::GetText(wizard::kTextFolderNotCreated), {folder});
}

// On Linux a line break is the one character.
std::string NotEnoughSpaceText(const std::string& mount_point) {
  return XCore::Strings::SafeFormat(XPulse::Lg::GetText(wizard::kTextNotEnoughSpace),
                                    {mount_point}) +
         "\n" + XPulse::Lg::GetText(wizard::kTextChooseOtherDrive);
}

std::string SameDriveText() {
  return XPulse::Lg::GetText(wizard::kTextRestoreOntoSource) + "\n" +
         XPulse::Lg::GetText(wizard::kTextChooseOtherDrive);
}

std::string DiskDisconnectedText() { return XPulse::Lg::GetText(wizard::kTextDiskDisconnected); }

// The language table writes its line breaks as CR LF; Linux breaks on LF.
std::string DeviceAccessRefusedText(const std::string& device) {
  std::string text =
      XCore::Strings::SafeFormat(XPulse::Lg::GetText(wizard::kTextDeviceAccessRefused), {device});
  // Erasing the CR leaves the position on the LF, where the next search goes on: "a\r\nb" is found
  // at 1 and becomes "a\nb". A CR without an LF stays.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

int CompareByPixels(plat::TListItem* item1, plat::TListItem* item2, intptr_t data) {
  return Guarded(item1, item2, data, [](const TXDRFileItem& a, const TXDRFileItem& b) {
    // One factor is widened before the multiplication, because 50000 x 50000 is 2,500,000,000 and
    // does not fit in 32 signed bits.
    const int64_t pixels_a = int64_t{a.PictureSize.Width} * a.PictureSize.Height;
    const int64_t pixels_b = int64_t{b.PictureSize.Width} * b.PictureSize.Height;
    if (pixels_a != pixels_b) return Sign(pixels_a, pixels_b);
    return Sign(a.PictureSize.Width, b.PictureSize.Width);
  });
}

int CompareBySize(plat::TListItem* item1, plat::TListItem* item2, intptr_t data) {
  return Guarded(item1, item2, data, [](const TXDRFileItem& a, const TXDRFileItem& b) {
    // The operands are swapped, so sizes 100 and 200 give 1 at direction +1 and the larger file
    // sorts first.
    return Sign(b.Size(), a.Size());
  });
}

int CompareByDate(plat::TListItem* item1, plat::TListItem* item2, intptr_t data) {
  return Guarded(item1, item2, data, [](const TXDRFileItem& a, const TXDRFileItem& b) {
    return Sign(ShownTime(b), ShownTime(a));
  });
}

plat::TDateTime ShownTime(const TXDRFileItem& file) {
  return file.Created != 0 ? file.Created : file.Modified;
}

}  // namespace XDR::View

using namespace XDR::View;

void TXDRSaveImageFileCommand::Execute() {
  AskForImageFile<plat::TSaveDialog>(plat::ofOverwritePrompt | plat::ofEnableSizing, Success,
                                     FileName);
}

void TXDROpenImageFileCommand::Execute() {
  // A proposed file that is gone is dropped before the dialog opens, so a cancel then returns an
  // empty name.
  if (!XCore::IO::FileOrFolderExists(FileName)) FileName.clear();
  AskForImageFile<plat::TOpenDialog>(plat::ofFileMustExist | plat::ofEnableSizing, Success,
                                     FileName);
}

void TXDRSelectRestoreFolderCommand::Execute() {
  Folder.clear();
  try {
    plat::Owned<TXFolderDialog> dialog(plat::New<TXFolderDialog>(nullptr));
    const std::string prompt = XPulse::Lg::GetText(wizard::kTextSelectRestoreFolder);
    dialog->Options()->Title = prompt;
    dialog->Options()->Instruction = prompt;
    if (dialog->Execute() == plat::mrOk) Folder = dialog->GetData()->Folder;
  } catch (const std::exception&) {
    Folder.clear();
  }
}

void TXDRCheckRestoreFolderCommand::Execute() {
  Success = false;
  // The folder is made before its free space is asked for, and it stays in place when the space
  // check then refuses.
  if (!XCore::IO::ForceFolder(Folder)) {
    Warn(FolderNotCreatedText(Folder));
    return;
  }
  // Free space that cannot be read is no reason to refuse: the restore
  // reports what it could not write.
  int64_t free_bytes = 0;
  // A negative count is raised to 0 before the cast; as unsigned, -1 would become the largest
  // value and pass. Space equal to the need is enough.
  if (FreeSpace(Folder, free_bytes) &&
      static_cast<uint64_t>(std::max<int64_t>(free_bytes, 0)) < NeededSize) {
    std::string mount_point = MountPoint(Folder);
    Warn(NotEnoughSpaceText(mount_point.empty() ? Folder : mount_point));
    return;
  }
  Success = true;
}

void TXDRCheckDiskAndRestoreFolderCommand::Execute() {
  // Checked before the folder is made: nothing is written onto the disk
  // being recovered.
  if (!DiskPath.empty() && SameDrive(Folder, DiskPath)) {
    Success = false;
    Warn(SameDriveText());
    return;
  }
  TXDRCheckRestoreFolderCommand::Execute();
}

void TXDRDiskDisconnectedCommand::Execute() { Warn(DiskDisconnectedText(), kXIconError); }

void TXDRDeviceAccessRefusedCommand::Execute() { Warn(DeviceAccessRefusedText(DiskPath)); }
