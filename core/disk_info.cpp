/*
 * Fills a volume record from one of three sources: a recognised file system, a bare drive geometry
 * or the tagged trailer of a disk image. The two volume readers clear the record, query the
 * platform layer and share Fill, while the geometry readers share FillGeometry and overwrite the
 * size fields only. SaveToXML stores the basic values, and LoadFromXML works out the sizes again
 * from them. A caller can therefore try the volume first and fall back to the geometry when no
 * file system is recognised.
 */
#include "core/disk_info.h"

#include "core/string_utils.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace {

// Adds a delimiter only when one is missing; an empty path becomes "/".
std::string WithTrailingDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

// Removes repeated delimiters too, so "/dev/sdb1//" gives "/dev/sdb1", but the length test keeps
// the root "/" from becoming empty.
std::string WithoutTrailingDelimiter(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The value goes in unchanged, so free text has to be escaped by the caller.
std::string Tag(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + value + "</" + name + ">";
}

// The text between the first opening tag of `name` and the next closing tag.
bool TagText(const std::string& text, const char* name, std::string& value) {
  const std::string open = std::string("<") + name + ">";
  const std::string close = std::string("</") + name + ">";
  const size_t a = text.find(open);
  if (a == std::string::npos) return false;
  // Searching from behind the opening tag keeps the length below from going negative. In
  // "<n>ab</n>" the tag is 3 long and the closing one is at 5, which leaves 5 - 0 - 3 = 2
  // characters.
  const size_t b = text.find(close, a + open.size());
  if (b == std::string::npos) return false;
  value = text.substr(a + open.size(), b - a - open.size());
  return true;
}

// Decimal with an optional sign and surrounding blanks; 0 when the text is
// not a number or out of [lo, hi].
int64_t ParseDecimal(const std::string& text, int64_t lo, int64_t hi) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  // std::from_chars accepts a minus sign but not a plus, so the plus is skipped by hand.
  if (a < b && text[a] == '+') ++a;
  int64_t v = 0;
  const char* first = text.data() + a;
  const char* last = text.data() + b;
  if (first == last) return 0;
  const auto r = std::from_chars(first, last, v);
  // Comparing the end pointer rejects text with a tail, such as "12x", which from_chars alone
  // would read as 12. Numbers beyond 64 bits arrive here as an error code.
  if (r.ec != std::errc() || r.ptr != last || v < lo || v > hi) return 0;
  return v;
}

}  // namespace

namespace XCore::IO::Disk {

bool GetDriveGeometry(plat::TDiskGeometry& geometry, const std::string& device_path) {
  int err = 0;
  // The path may come in the RootPath form with its trailing delimiter, while the device is opened
  // by its bare name.
  auto file = plat::DeviceLayer().Open(WithoutTrailingDelimiter(device_path), err);
  if (!file) return false;
  const int64_t size = file->Size();
  // A negative size means the device gave no answer; `geometry` has not been touched yet.
  if (size < 0) return false;
  geometry = plat::GeometryForSize(size, file->SectorSize());
  return true;
}

}  // namespace XCore::IO::Disk

bool TXDiskInfoRecord::ReadVolume(const std::string& path) {
  // Clearing first means that a failed read leaves nothing from an earlier volume, only the new
  // RootPath.
  Clear();
  RootPath = WithTrailingDelimiter(path);
  plat::TVolumeInfo info;
  int32_t code = 0;
  int err = 0;
  // Fill runs only when the query succeeded. The codes in `code` and `err` stay local, so the
  // caller learns just true or false.
  return plat::QueryVolume(WithoutTrailingDelimiter(path), info, code, err) && Fill(info);
}

bool TXDiskInfoRecord::ReadOpenVolume(const std::string& path, plat::TDeviceFile& file,
                                      bool details) {
  Clear();
  RootPath = WithTrailingDelimiter(path);
  plat::TVolumeInfo info;
  int32_t code = 0;
  int err = 0;
  return plat::QueryOpenVolume(file, WithoutTrailingDelimiter(path), details, info, code, err) &&
         Fill(info);
}

// Expects a record that has just been cleared, since free space is left alone when neither source
// knows it.
bool TXDiskInfoRecord::Fill(const plat::TVolumeInfo& info) {
  if (!info.Recognised) return false;
  const plat::TVolumeFileSystem& fs = info.FileSystem;
  VolumeSerial = fs.Serial;
  FileSystemFlags = fs.FileSystemFlags;
  MaxComponentLength = fs.MaxComponentLength;
  VolumeName = fs.Label;
  FileSystemName = fs.FileSystemName;
  BytesPerSector = fs.BytesPerSector;
  SectorsPerCluster = fs.SectorsPerCluster;
  ClusterSize = BytesPerSector * SectorsPerCluster;
  TotalClusters = fs.TotalClusters;
  TotalSize = TotalClusters * ClusterSize;
  // The byte count is preferred over the file system's own cluster count, and a zero cluster size
  // must not reach the division. With 10000 free bytes and 4096-byte clusters, FreeSize stays
  // 10000 while FreeClusters rounds down to 2.
  if (info.FreeBytes >= 0 && ClusterSize) {
    FreeSize = info.FreeBytes;
    FreeClusters = info.FreeBytes / ClusterSize;
  } else if (fs.FreeClusters >= 0) {
    FreeClusters = fs.FreeClusters;
    FreeSize = FreeClusters * ClusterSize;
  }
  // Falls back to the cluster total when the source reports no length.
  DiskSize = info.Size > 0 ? info.Size : TotalSize;
  return true;
}

bool TXDiskInfoRecord::ReadGeometry(const std::string& device_path) {
  plat::TDiskGeometry g;
  if (!XCore::IO::Disk::GetDriveGeometry(g, device_path)) return false;
  FillGeometry(g);
  return true;
}

bool TXDiskInfoRecord::ReadGeometry(plat::TDeviceFile& file) {
  const int64_t size = file.Size();
  // Checked before FillGeometry, so that a failure leaves the record as it was.
  if (size < 0) return false;
  FillGeometry(plat::GeometryForSize(size, file.SectorSize()));
  return true;
}

// Treats each track as a cluster. With 512-byte sectors and 64 sectors per track, a cluster is
// 32768 bytes and a 3 MiB device has 96 of them. The serial, names, flags and free space keep
// their earlier values.
void TXDiskInfoRecord::FillGeometry(const plat::TDiskGeometry& g) {
  BytesPerSector = g.BytesPerSector;
  SectorsPerCluster = g.SectorsPerTrack;
  ClusterSize = BytesPerSector * SectorsPerCluster;
  TotalClusters = g.Cylinders * g.TracksPerCylinder;
  TotalSize = TotalClusters * ClusterSize;
  DiskSize = TotalSize;
}

// The element order and the line breaks are part of the stored format. Sectors per cluster and the
// byte sizes are not written, because the reader derives them.
std::string TXDiskInfoRecord::SaveToXML() const {
  std::string s = "<xml>\r\n";
  s += Tag("volume_serial", std::to_string(VolumeSerial));
  s += Tag("volume_max_length", std::to_string(MaxComponentLength));
  // Without escaping, a label that contains "</volume_name>" would end its element early when read
  // back.
  s += Tag("volume_name", XCore::Strings::EscapeXml(VolumeName));
  s += Tag("file_system", XCore::Strings::EscapeXml(FileSystemName));
  s += Tag("sector_size", std::to_string(BytesPerSector));
  s += Tag("cluster_size", std::to_string(ClusterSize));
  s += Tag("total_clusters", std::to_string(TotalClusters));
  s += Tag("free_clusters", std::to_string(FreeClusters));
  s += "\r\n</xml>";
  return s;
}

void TXDiskInfoRecord::LoadFromXML(const std::string& bytes) {
  // Elements that are absent keep the zero or empty value set here.
  Clear();
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  constexpr int64_t kUInt32Max = std::numeric_limits<uint32_t>::max();
  constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
  constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
  std::string v;
  // The writer writes the serial unsigned, so it is read back unsigned.
  if (TagText(bytes, "volume_serial", v))
    VolumeSerial = static_cast<uint32_t>(ParseDecimal(v, 0, kUInt32Max));
  if (TagText(bytes, "volume_max_length", v))
    MaxComponentLength = static_cast<uint32_t>(ParseDecimal(v, 0, kInt32Max));
  if (TagText(bytes, "volume_name", v)) VolumeName = XCore::Strings::UnescapeXml(v);
  if (TagText(bytes, "file_system", v)) FileSystemName = XCore::Strings::UnescapeXml(v);
  if (TagText(bytes, "sector_size", v))
    BytesPerSector = static_cast<uint32_t>(ParseDecimal(v, 0, kInt32Max));
  if (TagText(bytes, "cluster_size", v))
    ClusterSize = static_cast<uint32_t>(ParseDecimal(v, 0, kInt32Max));
  if (TagText(bytes, "total_clusters", v)) TotalClusters = ParseDecimal(v, kInt64Min, kInt64Max);
  if (TagText(bytes, "free_clusters", v)) FreeClusters = ParseDecimal(v, kInt64Min, kInt64Max);
  // Derived because the trailer has no such element: 4096 / 512 = 8. A missing or zero sector size
  // leaves it 0 and avoids the division.
  if (BytesPerSector) SectorsPerCluster = ClusterSize / BytesPerSector;
  // A description too large to be a volume gives no size.
  if (__builtin_mul_overflow(TotalClusters, static_cast<int64_t>(ClusterSize), &TotalSize))
    TotalSize = 0;
  // The trailer does not hold the length of the source, so the cluster total stands in. It can be
  // smaller than the DiskSize that ReadVolume gave, and it is 0 after an overflow.
  DiskSize = TotalSize;
  if (__builtin_mul_overflow(FreeClusters, static_cast<int64_t>(ClusterSize), &FreeSize))
    FreeSize = 0;
}

// Translates the raw flag word into the record's own bit order. For example, 0x6 holds 0x2 and
// 0x4, which become bit 3 (fsFilePreserveCase) and bit 13 (fsSupportsUnicode), so the result is
// 0x2008.
TXFileSystemFlags TXDiskInfoRecord::FileSystemFlagSet() const {
  static const struct {
    TXFileSystemFlag bit;
    uint32_t flag;
  } kMap[] = {
      {fsIsReadOnly, 0x80000},
      {fsIsCompressed, 0x8000},
      {fsPreserveACLS, 0x8},
      {fsFilePreserveCase, 0x2},
      {fsSupportsCaseSensitive, 0x1},
      {fsSupportsFileCompression, 0x10},
      {fsSupportsNamedStreams, 0x40000},
      {fsSupportsEFS, 0x20000},
      {fsSupportsObjectIDs, 0x10000},
      {fsSupportsReParsePoints, 0x80},
      {fsSupportsSparseFiles, 0x40},
      {fsSupportsUnicode, 0x4},
      {fsSupportsQuotas, 0x20},
  };
  TXFileSystemFlags set = 0;
  for (const auto& m : kMap)
    if (FileSystemFlags & m.flag) set |= static_cast<TXFileSystemFlags>(1u << m.bit);
  return set;
}

void TXDiskInfoRecord::Describe(std::vector<std::string>& lines) const {
  // Indexed by the value of TXFileSystemFlag, so the order here and the limit of 15 in the loop
  // below must change together with the enum.
  static const char* const kNames[] = {"IsReadOnly",
                                       "IsCompressed",
                                       "PreserveACLS",
                                       "FilePreserveCase",
                                       "SupportsCaseSensitive",
                                       "SupportsFileCompression",
                                       "SupportsNamedStreams",
                                       "SupportsSequentialWriteOnce",
                                       "SupportsEFS",
                                       "SupportsObjectIDs",
                                       "SupportsReParsePoints",
                                       "SupportsSparseFiles",
                                       "SupportsTransactions",
                                       "SupportsUnicode",
                                       "SupportsQuotas"};
  lines.push_back(RootPath);
  lines.push_back(VolumeName);
  lines.push_back(FileSystemName);
  lines.push_back("Serial: " + std::to_string(VolumeSerial));
  lines.push_back("Max length: " + std::to_string(MaxComponentLength));
  // The number is followed by a blank and each name brings its own comma, hence "Flags: 6 ,
  // FilePreserveCase, SupportsUnicode".
  std::string flags = "Flags: " + std::to_string(FileSystemFlags) + " ";
  const TXFileSystemFlags set = FileSystemFlagSet();
  for (int bit = 0; bit < 15; ++bit)
    if (set & (1u << bit)) flags += std::string(", ") + kNames[bit];
  lines.push_back(flags);
  lines.push_back("");
  lines.push_back("Sector size: " + std::to_string(BytesPerSector));
  lines.push_back("Cluster size: " + std::to_string(ClusterSize));
  lines.push_back("Sectors per cluster: " + std::to_string(SectorsPerCluster));
  lines.push_back("Total clusters: " + std::to_string(TotalClusters));
  lines.push_back("Total space: " + std::to_string(TotalSize) + " " +
                  XCore::Strings::ByteSizeText(static_cast<double>(TotalSize)));
  lines.push_back("Free clusters: " + std::to_string(FreeClusters));
  lines.push_back("Free space: " + std::to_string(FreeSize) + " " +
                  XCore::Strings::ByteSizeText(static_cast<double>(FreeSize)));
  lines.push_back("DiskSize: " + std::to_string(DiskSize) + " " +
                  XCore::Strings::ByteSizeText(static_cast<double>(DiskSize)));
}
