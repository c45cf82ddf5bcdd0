/*
 * Opens a volume or an image file as a buffered stream, describes it in DiskInfo and copies it
 * out. Open stores the path and flags, closes the old stream and calls the derived DoOpen, which
 * sets the stream, fills DiskInfo and then detects the file system, in that order because
 * detection reads both. Saving a volume appends its description as a trailer, which
 * read_image_trailer finds again when that image is opened.
 */
#include "recovery/sources.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "core/error_registry.h"
#include "recovery/byte_search.h"

namespace {

// Copies `count` bytes of `source` from its position to `dest` in large runs.
void CopyRun(plat::TStream& source, plat::TStream& dest, int64_t count) {
  // A read may return less than asked, so the count drops by what really came; 2.5 MiB takes at
  // least three rounds. A read of nothing raises, since the loop would otherwise never end.
  constexpr int64_t kChunk = 1024 * 1024;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
  while (count > 0) {
    const int64_t n = source.Read(buffer.get(), std::min(count, kChunk));
    if (n <= 0) throw plat::EReadError("Stream read error");
    dest.WriteBuffer(buffer.get(), n);
    count -= n;
  }
}

// The boot sector's text at `offset`: 8 bytes as characters, blanks (and
// controls) trimmed.
std::string BootText(plat::TStream& stream, int64_t offset) {
  // A stream too short, a partial read or an exception gives an empty text, which matches no
  // file-system name. Trimming turns the padded "FAT12   " into "FAT12".
  char text[8] = {};
  try {
    if (stream.Size() < offset + 8) return {};
    stream.SetPosition(offset);
    if (stream.Read(text, 8) != 8) return {};
  } catch (const plat::Exception&) {
    return {};
  }
  std::string_view view(text, 8);
  while (!view.empty() && static_cast<unsigned char>(view.front()) <= ' ') view.remove_prefix(1);
  while (!view.empty() && static_cast<unsigned char>(view.back()) <= ' ') view.remove_suffix(1);
  return std::string(view);
}

}  // namespace

// A null source or one of another type changes nothing and still gives true.
bool TXDiskAspect::AssignFrom(TXObject* source) {
  if (auto* s =
          source && source->Is<TXDiskAspect>() ? static_cast<TXDiskAspect*>(source) : nullptr) {
    Path = s->Path;
    Size = s->Size;
    OpenFailed = s->OpenFailed;
  }
  return true;
}

int32_t TXStreamIO::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

// Path and flags are stored first because DoOpen takes them from Path() and OpenFlags(), and they
// stay after a failure so that a later reopen can use them. If the old stream fails to close,
// nothing new is opened.
bool TXStreamIO::Open(const std::string& path, uint8_t flags) {
  path_ = path;
  open_flags_ = flags;
  try {
    DoClose();
  } catch (const plat::Exception&) {
    return false;
  }
  try {
    DoOpen();
    return true;
  } catch (const plat::Exception&) {
    // DoOpen may fail after it has set the stream, for instance while reading from it; closing
    // keeps a half-opened source from being used.
    Close();
    return false;
  }
}

bool TXStreamIO::Reopen() {
  bool ok = false;
  try {
    ok = DoReopen();
  } catch (const plat::Exception&) {
    ok = false;
  }
  if (!ok) Close();
  return ok;
}

void TXStreamIO::Close() {
  try {
    DoClose();
  } catch (const plat::Exception&) {
  }
}

void TXStreamIO::DoClose() { stream_.reset(); }

void TXStreamIO::BeforeDestruction() {
  Close();
  plat::TComponent::BeforeDestruction();
}

// Reads the source from its start but writes wherever dest stands. An empty source succeeds
// without writing; after a failure dest may hold part of the copy.
bool TXStreamIO::SaveToStream(plat::TStream& dest) {
  if (!stream_) return false;
  try {
    const int64_t size = stream_->Size();
    if (size > 0) {
      stream_->SetPosition(0);
      CopyRun(*stream_, dest, size);
    }
    return true;
  } catch (const plat::Exception&) {
    return false;
  }
}

bool TXStreamIO::SaveToFile(const std::string& file_name) {
  // Tested before the file is created, so a closed source doesn't wipe an existing file. The
  // virtual SaveToStream below lets a volume add its trailer.
  if (!stream_) return false;
  try {
    plat::TFileStream file(file_name, plat::fmCreate);
    return SaveToStream(file);
  } catch (const plat::Exception&) {
    return false;
  }
}

// The description's name decides first; boot-sector texts are read only while the kind is unknown
// or plain FAT, so a volume named NTFS is never reclassified.
void TXCustomDiskIO::DetectFileSystem() {
  const int32_t code = XCore::Errors::GetErrorCode();
  FileSystemKind = fskUnknown;
  const std::string& name = DiskInfo.FileSystemName;
  if (name == "NTFS") {
    FileSystemKind = fskNTFS;
  } else if (name == "CDFS") {
    FileSystemKind = fskCDFS;
  } else if (name == "FAT32") {
    FileSystemKind = fskFAT32;
  } else if (name == "FAT") {
    FileSystemKind = fskFAT;
  } else if (name == "exFAT") {
    FileSystemKind = fskExFAT;
  } else if (name == "HFS") {
    FileSystemKind = fskHFS;
  }
  if (stream_) {
    if (FileSystemKind == fskUnknown || FileSystemKind == fskFAT) {
      // FAT12 and FAT16 boot sectors hold their type text at byte 54, FAT32 at byte 82; exFAT has
      // its name at byte 3.
      const std::string text = BootText(*stream_, 54);
      if (text == "FAT12") {
        FileSystemKind = fskFAT12;
      } else if (text == "FAT16") {
        FileSystemKind = fskFAT16;
      }
    }
    if ((FileSystemKind == fskUnknown || FileSystemKind == fskFAT) &&
        BootText(*stream_, 82) == "FAT32") {
      FileSystemKind = fskFAT32;
    }
    if (FileSystemKind == fskUnknown && BootText(*stream_, 3) == "EXFAT") {
      FileSystemKind = fskExFAT;
    }
  }
  // A failed probe may have left an error entry; it is cleared only if there was none on entry, so
  // an earlier error survives.
  if (code == 0) XCore::Errors::ClearError();
}

void TXCustomDiskIO::ReadVolumeDetails() {
  // An image file or a closed source gives null here, and DiskInfo stays as it was.
  auto* disk = dynamic_cast<TXBufDiskStream*>(stream_.get());
  if (!disk) return;
  const int32_t code = XCore::Errors::GetErrorCode();
  disk->ReadVolumeDetails();
  DiskInfo.VolumeName = disk->DiskInfo().VolumeName;
  DiskInfo.FreeClusters = disk->DiskInfo().FreeClusters;
  DiskInfo.FreeSize = disk->DiskInfo().FreeSize;
  if (code == 0) XCore::Errors::ClearError();
}

void TXFileDiskIO::DoOpen() {
  const uint16_t mode = (OpenFlags() & xioWrite) ? plat::fmOpenReadWrite : plat::fmOpenRead;
  stream_.reset(TXBufFileStream::CreateFromFile(Path(), mode, 0, kSourceBufferSize));
  DiskInfo.Clear();
  // The result is ignored because an image without a trailer is still usable; DiskInfo then has
  // just its sizes, and detection relies on the boot sector.
  recovery::read_image_trailer(*stream_, DiskInfo);
  DetectFileSystem();
}

void TXDiskIO::DoOpen() {
  // Cleared before the open, so a failure doesn't leave the previous volume's description.
  DiskInfo.Clear();
  stream_.reset(plat::New<TXBufDiskStream>(Path(), OpenFlags(), kSourceBufferSize));
  DiskInfo = static_cast<TXBufDiskStream&>(*stream_).DiskInfo();
  DetectFileSystem();
}

bool TXDiskIO::DoReopen() { return Open(Path(), OpenFlags()); }

bool TXDiskIO::SaveToStream(plat::TStream& dest) {
  try {
    // The base copy leaves dest just behind the volume's last byte, where the trailer must start.
    if (!TXStreamIO::SaveToStream(dest)) return false;
    WriteTrailer(dest);
    return true;
  } catch (const plat::Exception&) {
    return false;
  }
}

void TXDiskIO::WriteTrailer(plat::TStream& dest) {
  // Must come before SaveToXML, or the trailer would lack the label and free space.
  ReadVolumeDetails();
  const std::string xml = DiskInfo.SaveToXML();
  dest.WriteBuffer(xml.data(), static_cast<int64_t>(xml.size()));
}

namespace recovery {

bool read_image_trailer(plat::TStream& image, TXDiskInfoRecord& info) {
  const int64_t size = image.Size();
  auto sizes_only = [&] {
    info.Clear();
    info.TotalSize = size;
    info.DiskSize = size;
  };
  // Set up front so that each early return leaves the sizes filled in.
  sizes_only();
  try {
    TXSearch search(&image);
    static const uint8_t kTag[] = {'<', 'x', 'm', 'l', '>'};
    // In an image of 100,000 bytes the tag is looked for from 67,232 on; max makes one shorter
    // than the window searched from 0.
    const int64_t at =
        search.FindBytes(kTag, size - 1, std::max<int64_t>(0, size - kTrailerWindow));
    if (at < 0) return false;
    std::string text(static_cast<size_t>(size - at), '\0');
    if (!search.ReadBytes(text.data(), size - at, at)) return false;
    info.LoadFromXML(text);
    // Set after the load so that a size in the text can't replace the stream's length, which
    // counts the trailer too.
    info.DiskSize = size;
    return true;
  } catch (const plat::Exception&) {
    // A trailer that cannot be read leaves only the sizes.
    sizes_only();
    return false;
  }
}

}  // namespace recovery
