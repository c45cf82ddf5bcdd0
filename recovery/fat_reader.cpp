/*
 * Decodes the on-disk structures of FAT volumes: boot sector, allocation table and 32-byte
 * directory entries. TXFAT::Open ties the parts together: it attaches the stream, works out the
 * geometry from the boot sector, checks that the table fits into the stream, and decodes the table
 * in runs into a TXClusterArray. That array keeps each cluster's state and successor in one 32-bit
 * cell, and beside it a bitmap of available clusters for fast searches. The geometry and entry
 * functions hold no state and work on raw bytes, so each can be used alone. Dates are doubles that
 * count days from 1899-12-30, with 0 standing for no date.
 */
#include "recovery/fat_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/exceptions.h"

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// `count` bytes from `p` as text with trailing and leading blanks removed.
std::string TrimmedText(const uint8_t* p, size_t count) {
  std::string s(reinterpret_cast<const char*>(p), count);
  const size_t first = s.find_first_not_of(' ');
  // Text of nothing but blanks gives an empty string. Zero bytes are not blanks and stay in the
  // text.
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// The characters of code page 437 from 0x80 on: short names are stored in
// the OEM code page, and 437 is what Linux's FAT driver assumes by default.
constexpr char16_t kCodePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Trimmed OEM text as UTF-8.
std::string OemText(const uint8_t* p, size_t count) {
  const std::string raw = TrimmedText(p, count);
  std::string out;
  for (const char ch : raw) {
    const auto b = static_cast<uint8_t>(ch);
    // The byte selects a Unicode character, which is then written as UTF-8. For example, 0x81
    // gives U+00FC, which becomes C3 BC. The highest value in the table is U+25A0, so three bytes
    // are enough.
    const char32_t c = b < 0x80 ? b : kCodePage437High[b - 0x80];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so that the leap day comes last and the month lengths follow one
  // formula. January and February belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, where plain division would round towards zero. For
  // 1970-01-01 the year becomes 1969, era 4 and year 369 of the era; day 135,080 of that era plus
  // 4 * 146,097 is 719,468, so the result is 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same years that start in March. The result is written to
// the three references.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365, since otherwise the last days of a long era
  // would be counted into a year too many.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // Month 0 is March here, so 10 and 11 are January and February, which the next line moves into
  // the following calendar year.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

const int64_t kDelphiEpoch = DaysFromCivil(1899, 12, 30);

// The month must be from 1 to 12, as it indexes the table; DosDateTimeToDateTime checks that
// before it calls.
unsigned DaysInMonth(unsigned year, unsigned month) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Bytes allowed in an 8.3 name: blank ! # $ % & ' ( ) - 0-9 @ A-Z ^ _ { } ~
// and everything from 128 on.
bool IsNameChar(uint8_t c) {
  if (c >= 128) return true;
  if (c == ' ' || c == '!' || (c >= '#' && c <= ')') || c == '-') return true;
  if ((c >= '0' && c <= '9') || (c >= 0x40 && c <= 'Z')) return true;
  return c == '^' || c == '_' || c == '{' || c == '}' || c == '~';
}

// The first byte may also be 0 for the end of a directory, 5 for a stored E5, or a dot. The
// deleted mark E5 passes as a byte above 127, so deleted entries still count as well formed.
bool IsFirstNameChar(uint8_t c) { return c == 0 || c == 5 || c == '.' || IsNameChar(c); }

constexpr uint8_t kDeletedMark = 0xE5;
constexpr uint8_t kStoredE5 = 0x05;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrLongName = 0x0F;

// Returns 0 for a date that is absent or impossible. A negative time_at means that the entry has
// no time for this date, which then counts as midnight. Long-name entries hold characters at these
// offsets, so they are turned away first.
double EntryDate(const uint8_t* entry, int date_at, int time_at) {
  if (XDR::Work::F::FAT::IsLongNameEntry(entry)) return 0;
  double value = 0;
  const uint16_t time = time_at < 0 ? 0 : Get16(entry + time_at);
  if (!XDR::Work::F::FAT::DosDateTimeToDateTime(Get16(entry + date_at), time, value)) return 0;
  return value;
}

}  // namespace

// --- TXClusterArray ---------------------------------------------------------

TXClusterRecord TXClusterArray::operator[](uint32_t cluster) const {
  // A cluster number outside the table gives a default record, so callers may pass numbers read
  // from disk unchecked.
  if (cluster >= cells_.size()) return {};
  const uint32_t cell = cells_[cluster];
  return {cell & kValueMask, static_cast<TXClusterState>(cell >> 28)};
}

void TXClusterArray::Clear() {
  cells_.clear();
  cells_.shrink_to_fit();
  available_.clear();
  available_.shrink_to_fit();
}

void TXClusterArray::Resize(uint32_t count) {
  // The cells start at zero and the bitmap starts with each cluster available, until Set records
  // something else.
  cells_.assign(count, 0);
  available_.assign((static_cast<size_t>(count) + 63) / 64, 0);
  for (uint32_t c = 0; c < count; c += 64) {
    const uint32_t n = std::min<uint32_t>(64, count - c);
    // A full word is treated apart because shifting a 64-bit value by 64 is undefined. In the last
    // word, bits behind the end stay clear: with 66 clusters the second word is 3.
    available_[c / 64] = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  }
}

// Does not check the range; Set has done so before it calls.
void TXClusterArray::SetAvailableBit(uint32_t cluster, bool on) {
  const uint64_t bit = uint64_t{1} << (cluster % 64);
  if (on)
    available_[cluster / 64] |= bit;
  else
    available_[cluster / 64] &= ~bit;
}

// Numbers outside the table are ignored. The value is cut to its low 28 bits so that it cannot run
// into the state in the top four. The cell and the bit change together, as NextAvailable looks at
// the bitmap alone.
void TXClusterArray::Set(uint32_t cluster, TXClusterRecord record) {
  if (cluster >= cells_.size()) return;
  cells_[cluster] = (record.Value & kValueMask) | (static_cast<uint32_t>(record.State) << 28);
  SetAvailableBit(cluster, record.State == clAvailable);
}

void TXClusterArray::DecodeEntries(uint8_t kind, const uint8_t* raw, uint32_t first,
                                   uint32_t count) {
  const bool fat32 = kind == 4;
  const uint32_t bad = fat32 ? 0x0FFFFFF7 : 0xFFF7;
  const uint32_t last = fat32 ? 0x0FFFFFF8 : 0xFFF8;
  // Added up in 64 bits so that a large start plus count cannot wrap, then limited to the table.
  // The raw bytes begin with the entry of cluster `first`, not with that of cluster 0.
  const uint32_t end = std::min<uint64_t>(uint64_t{first} + count, cells_.size());
  for (uint32_t c = first; c < end; ++c) {
    const uint8_t* p = raw + static_cast<size_t>(c - first) * (fat32 ? 4 : 2);
    // The top four bits of a FAT32 entry are reserved and are masked off: FFFFFFFF is read as
    // 0FFFFFFF, an end mark.
    const uint32_t e = fat32 ? Get32(p) & kValueMask : Get16(p);
    TXClusterRecord r;
    // Entries 0 and 1 belong to no cluster. Marking them as clStart also clears their bits, so the
    // free search does not return them.
    if (c < 2)
      r = {0, clStart};
    else if (e == 0)
      r = {0, clAvailable};
    else if (e == bad)
      r = {0, clBad};
    else if (e >= last)
      r = {0, clLast};
    else
      r = {e, clNext};
    Set(c, r);
  }
}

// Returns 0 when the chain ends, since 0 is never a data cluster. DecodeEntries keeps odd targets
// such as 1 or a number beyond the volume, and they are refused here. Loops are not noticed, so
// whoever walks a chain has to limit the steps.
uint32_t TXClusterArray::Next(uint32_t cluster) const {
  const TXClusterRecord r = (*this)[cluster];
  if (cluster < 2 || r.State != clNext) return 0;
  if (r.Value < 2 || r.Value >= cells_.size()) return 0;
  return r.Value;
}

uint32_t TXClusterArray::NextAvailable(uint32_t cluster) const {
  // The search begins behind the given cluster. In 64 bits, the highest 32-bit number plus 1 does
  // not wrap to 0.
  uint64_t from = uint64_t{cluster} + 1;
  if (from >= cells_.size()) return 0;
  size_t w = from / 64;
  // Hides the clusters before the start within its word. After cluster 20 with 21 in use, bits 0
  // to 20 are masked and bit 21 is clear, so the lowest set bit is 22, if that one is available.
  uint64_t word = available_[w] & (~uint64_t{0} << (from % 64));
  while (true) {
    if (word) {
      const uint64_t c = w * 64 + std::countr_zero(word);
      return c < cells_.size() ? static_cast<uint32_t>(c) : 0;
    }
    if (++w >= available_.size()) return 0;
    word = available_[w];
  }
}

// --- Geometry ---------------------------------------------------------------

namespace XDR::Work::F::FAT {

uint16_t BytesPerSector(const TXBootSector& boot) { return Get16(&boot[11]); }
uint8_t SectorsPerCluster(const TXBootSector& boot) { return boot[13]; }
uint16_t ReservedSectors(const TXBootSector& boot) { return Get16(&boot[14]); }
uint8_t NumberOfFATs(const TXBootSector& boot) { return boot[16]; }
uint16_t MaxRootEntries(const TXBootSector& boot) { return Get16(&boot[17]); }

uint32_t TotalSectors(const TXBootSector& boot) {
  // The 16-bit count is used unless it is 0; larger volumes keep their count in the 32-bit field.
  const uint16_t small = Get16(&boot[19]);
  return small ? small : Get32(&boot[32]);
}

// Yields 2, 3 or 4 for FAT12, FAT16 or FAT32, and 0 for anything else. The decision rests on the
// type text, which FAT32 keeps at byte 82 and the other two at byte 54. A zero sector or cluster
// size also gives 0, so a known kind implies a usable cluster size.
uint8_t FATKind(const TXBootSector& boot) {
  if (BytesPerSector(boot) == 0 || SectorsPerCluster(boot) == 0) return 0;
  const std::string text16 = TrimmedText(&boot[54], 8);
  if (text16 == "FAT12") return 2;
  if (text16 == "FAT16") return 3;
  if (TrimmedText(&boot[82], 8) == "FAT32") return 4;
  return 0;
}

uint32_t ClusterSize(const TXBootSector& boot) {
  return uint32_t{BytesPerSector(boot)} * SectorsPerCluster(boot);
}

uint64_t FATSize(const TXBootSector& boot) {
  const uint8_t kind = FATKind(boot);
  // FAT12 and FAT16 store the table's length in a 16-bit field; for the other kinds the 32-bit
  // field of FAT32 is read.
  const uint32_t sectors = (kind == 2 || kind == 3) ? Get16(&boot[22]) : Get32(&boot[36]);
  return uint64_t{sectors} * BytesPerSector(boot);
}

uint64_t FATOffset(const TXBootSector& boot, uint32_t n) {
  return uint64_t{ReservedSectors(boot)} * BytesPerSector(boot) + n * FATSize(boot);
}

uint64_t RootOffset(const TXBootSector& boot) {
  return FATOffset(boot, 0) + FATSize(boot) * NumberOfFATs(boot);
}

uint32_t RootSize(const TXBootSector& boot) { return uint32_t{MaxRootEntries(boot)} * kEntrySize; }

uint64_t DataOffset(const TXBootSector& boot) {
  const uint64_t root = RootOffset(boot);
  // FAT32 has no fixed root area, so its data begins right behind the tables.
  if (MaxRootEntries(boot) == 0) return root;
  const uint32_t sector = BytesPerSector(boot);
  uint64_t size = RootSize(boot);
  // Rounds the root area up to whole sectors: 16 entries take 512 bytes, which still occupy 4,096
  // on a volume with sectors of that size.
  if (sector) size = (size + sector - 1) / sector * sector;
  return root + size;
}

// Numbering starts at 2, so cluster 2 lies at the data offset. With data at 1,024 and 4,096-byte
// clusters, cluster 5 lies at 1024 + 3 * 4096 = 13,312. The arithmetic is signed, so 0 and 1 give
// positions in front of the data instead of wrapping.
int64_t ClusterOffset(const TXBootSector& boot, uint32_t n) {
  return static_cast<int64_t>(DataOffset(boot)) +
         (static_cast<int64_t>(n) - 2) * static_cast<int64_t>(ClusterSize(boot));
}

uint32_t FATEntryCount(const TXBootSector& boot) {
  const uint32_t cluster = ClusterSize(boot);
  if (cluster == 0) return 0;
  // The result includes the two reserved entries, so it is one more than the highest cluster
  // number. A data offset behind the claimed end makes the difference negative, which is clamped
  // to 0. The check above rules out both divisions by zero.
  const int64_t count = static_cast<int64_t>(TotalSectors(boot) / SectorsPerCluster(boot)) -
                        static_cast<int64_t>(DataOffset(boot) / cluster) + 2;
  return static_cast<uint32_t>(std::clamp<int64_t>(count, 0, UINT32_MAX));
}

uint32_t RootCluster(const TXBootSector& boot) { return Get32(&boot[44]); }

void DumpBoot(const TXBootSector& boot, std::vector<std::string>& lines) {
  lines.push_back(fmt::format("Jump code: {:02X} {:02X} {:02X} ", boot[0], boot[1], boot[2]));
  lines.push_back("OEM ID: " + TrimmedText(&boot[3], 8));
  lines.push_back(fmt::format("Bytes per sector: {}", BytesPerSector(boot)));
  lines.push_back(fmt::format("Sectors per cluster: {}", SectorsPerCluster(boot)));
  lines.push_back(fmt::format("Reserved sectors: {}", ReservedSectors(boot)));
  lines.push_back(fmt::format("Number of FATs: {}", NumberOfFATs(boot)));
  lines.push_back(fmt::format("Max root entries: {}", MaxRootEntries(boot)));
  lines.push_back(
      fmt::format("Total Sectors: {}", std::max<uint32_t>(Get16(&boot[19]), Get32(&boot[32]))));
  lines.push_back(fmt::format("FAT entries: {}", FATEntryCount(boot)));
  lines.push_back(fmt::format("Hidden Sectors: {}", Get32(&boot[28])));
  const uint8_t kind = FATKind(boot);
  // The fields from here on have the same layout in both formats and differ only in where they
  // begin: the type text at + 18 is byte 54 or byte 82.
  const size_t at = (kind == 2 || kind == 3) ? 36 : 64;
  lines.push_back(fmt::format("Physical drive number: {}", boot[at]));
  lines.push_back(fmt::format("Reserved: {}", boot[at + 1]));
  lines.push_back(fmt::format("Volume serial number: {:08X}", Get32(&boot[at + 3])));
  lines.push_back("Volume: " + TrimmedText(&boot[at + 7], 11));
  lines.push_back("FAT ID: " + TrimmedText(&boot[at + 18], 8));
  lines.push_back(fmt::format("Boot end: {:04X}", Get16(&boot[510])));
}

// --- Directory entries ------------------------------------------------------

bool IsLongNameEntry(const uint8_t* entry) { return entry[11] == kAttrLongName; }
bool IsEnd(const uint8_t* entry) { return entry[0] == 0; }
bool IsDeleted(const uint8_t* entry) { return entry[0] == kDeletedMark; }
bool IsDot(const uint8_t* entry) { return entry[0] == '.'; }

// Leaves out the dot entries, which lead to the folder itself and its parent, so that a walk down
// the tree does not turn back. A deleted folder still counts as one.
bool IsSubdirectory(const uint8_t* entry) {
  return (entry[11] & kAttrDirectory) && !IsDot(entry) && !IsLongNameEntry(entry);
}

bool IsValidShortEntry(const uint8_t* entry) {
  if (IsLongNameEntry(entry) || !IsFirstNameChar(entry[0])) return false;
  for (int i = 1; i < 11; ++i)
    if (!IsNameChar(entry[i])) return false;
  // Volume labels and folders normally have a size of 0; a multiple of 512 is tolerated, and
  // anything else marks the bytes as no real entry.
  if (entry[11] & (kAttrVolume | kAttrDirectory)) return EntrySize(entry) % 512 == 0;
  return true;
}

// Stricter than IsValidShortEntry, for telling directory data from arbitrary bytes: an end entry
// must be zero throughout, and a dot entry must have its exact padded name, no size and just the
// folder attribute.
bool IsValidEntry(const uint8_t* entry) {
  if (entry[0] == 0) {
    for (uint32_t i = 1; i < kEntrySize; ++i)
      if (entry[i]) return false;
    return true;
  }
  if (IsDot(entry)) {
    static const char kDot[] = ".          ";
    static const char kDotDot[] = "..         ";
    const bool named = std::memcmp(entry, kDot, 11) == 0 || std::memcmp(entry, kDotDot, 11) == 0;
    return named && EntrySize(entry) == 0 && entry[11] == kAttrDirectory;
  }
  if (IsLongNameEntry(entry)) return entry[12] == 0 && Get16(entry + 26) == 0;
  // Byte 13 counts hundredths of a second over two seconds, so 199 is its highest value, and the
  // top two attribute bits are reserved.
  return IsValidShortEntry(entry) && entry[13] < 200 && entry[11] < 64;
}

// Files of size 0 are left out because they have no data to recover; the same test drops a volume
// label with its usual size of 0. Deleted files pass.
bool IsFileEntry(const uint8_t* entry) {
  return IsValidShortEntry(entry) && !IsSubdirectory(entry) && !IsDot(entry) && entry[0] != 0 &&
         EntrySize(entry) != 0;
}

uint32_t EntryFirstCluster(const uint8_t* entry, bool fat32) {
  const uint32_t low = Get16(entry + 26);
  // The upper half of the number exists on FAT32 alone, so FAT16 ignores those bytes. An upper
  // half of 1 and a lower half of 2 give 65,538.
  return fat32 ? (uint32_t{Get16(entry + 20)} << 16) + low : low;
}

uint32_t EntrySize(const uint8_t* entry) { return Get32(entry + 28); }

std::string EntryName(const uint8_t* entry) {
  uint8_t name[8];
  std::memcpy(name, entry, 8);
  // Must come before the replacement of 05: the other way round, a live name stored with 05 would
  // first become E5 and then be shown as deleted.
  if (name[0] == kDeletedMark) name[0] = '!';
  // A live name that begins with the deleted mark's byte stores it as 05.
  if (name[0] == kStoredE5) name[0] = kDeletedMark;
  return OemText(name, 8) + "." + OemText(entry + 8, 3);
}

double EntryCreated(const uint8_t* entry) { return EntryDate(entry, 16, 14); }
double EntryModified(const uint8_t* entry) { return EntryDate(entry, 24, 22); }
double EntryAccessed(const uint8_t* entry) { return EntryDate(entry, 18, -1); }

bool DosDateTimeToDateTime(uint16_t date, uint16_t time, double& value) {
  // Unpacks the bit fields: 0x4265 holds 33, 3 and 5, which is 2013-03-05. Seconds are stored in
  // steps of two, so 0x3884 is 07:04:08.
  const unsigned day = date & 31, month = (date >> 5) & 15, year = 1980 + (date >> 9);
  const unsigned seconds = (time & 31) * 2, minutes = (time >> 5) & 63, hours = time >> 11;
  // The month is tested before DaysInMonth uses it. On failure the caller's value is left as it
  // was.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  if (hours > 23 || minutes > 59 || seconds > 59) return false;
  const int64_t days = DaysFromCivil(year, month, day) - kDelphiEpoch;
  value = static_cast<double>(days) + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
  return true;
}

std::string DateTimeText(double value) {
  if (value == 0) return {};
  // Whole milliseconds first, so that a time kept as a fraction of a day does
  // not lose its last second; the milliseconds themselves are dropped.
  const int64_t ms = std::llround(value * 86400000.0);
  int64_t days = ms / 86400000;
  int64_t rest = ms % 86400000;
  // Makes the remainder positive for times before the epoch: -0.25 is -21,600,000 ms, which
  // becomes day -1 with 64,800,000 ms left, or 1899-12-29T18:00:00.
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  int64_t year;
  unsigned month, day;
  CivilFromDays(days + kDelphiEpoch, year, month, day);
  const int64_t secs = rest / 1000;
  return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, secs / 3600,
                     secs / 60 % 60, secs % 60);
}

}  // namespace XDR::Work::F::FAT

// --- Entries ----------------------------------------------------------------

std::string TXFileSystemEntry::Extension() const {
  // The result includes the dot, so "README." gives "." and a name without a dot gives an empty
  // string.
  const size_t dot = Name.rfind('.');
  return dot == std::string::npos ? std::string() : Name.substr(dot);
}

// Hands out one shared empty list, so Dump can go through the children of any entry without asking
// whether it is a folder.
const TXFileSystemEntryList& TXFileSystemEntry::GetEntries() const {
  static const TXFileSystemEntryList kNone;
  return kNone;
}

void TXFileSystemEntry::Dump(std::vector<std::string>& lines) const {
  using XDR::Work::F::FAT::DateTimeText;
  std::string flags;
  if (Deleted()) flags += "d";
  if (Folder()) flags += "f";
  lines.push_back(fmt::format("{} {} {} c-{} m-{} a-{} {}", Name, Size, FirstCluster,
                              DateTimeText(Created), DateTimeText(Modified), DateTimeText(Accessed),
                              flags));
  // Writes the entry before its children and goes as deep as the tree does, so the entries must
  // not form a loop.
  const TXFileSystemEntryList& children = GetEntries();
  for (int i = 0; i < children.Count(); ++i) children[i]->Dump(lines);
}

// --- TXFAT ------------------------------------------------------------------

void TXFAT::Clear() {
  Kind = 0;
  data_offset_ = 0;
  cluster_size_ = 0;
  DiskInfo.Clear();
  Boot.fill(0);
  Clusters.Clear();
  Entries.Clear();
}

void TXFAT::Open(plat::TStream* stream, const TXDiskInfoRecord& disk_info) {
  namespace fat = XDR::Work::F::FAT;
  Attach(stream, disk_info);
  // Kind stays 0 while the boot sector is being judged, so a refused volume does not keep the kind
  // of an earlier one. FAT12 is refused as well.
  Kind = 0;
  const uint8_t kind = fat::FATKind(Boot);
  if (kind != 3 && kind != 4) throw plat::EReadError("Not a FAT16 or FAT32 volume");
  data_offset_ = static_cast<int64_t>(fat::DataOffset(Boot));
  cluster_size_ = fat::ClusterSize(Boot);
  Kind = kind;
  const uint32_t entry_bytes = Kind == 4 ? 4 : 2;
  // A hostile boot sector may claim more clusters than its table can hold;
  // what lies past the table is not part of it.
  const uint32_t count = static_cast<uint32_t>(
      std::min<uint64_t>(fat::FATEntryCount(Boot), fat::FATSize(Boot) / entry_bytes));
  const uint64_t offset = fat::FATOffset(Boot, 0);
  const uint64_t bytes = uint64_t{count} * entry_bytes;
  // Checked before anything is allocated, so that a table claimed beyond
  // the end of the volume costs no memory.
  const int64_t size = stream->Size();
  // A negative size is caught first, because the cast would turn it into a huge number that passes
  // the comparison.
  if (size < 0 || offset + bytes > static_cast<uint64_t>(size))
    throw plat::EReadError("Stream read error");

  Clusters.Resize(count);
  constexpr uint32_t kRun = 1 << 20;
  // The buffer holds at most 1 MB and is no larger than the table, so a small volume costs little.
  std::vector<uint8_t> run(std::min<uint64_t>(kRun, bytes));
  stream->Seek(static_cast<int64_t>(offset), plat::TSeekOrigin::soBeginning);
  for (uint32_t first = 0; first < count;) {
    // The run length divides evenly by 2 and by 4, so no entry is split between two reads. On
    // FAT32 a full run holds 262,144 entries. An empty table skips the loop.
    const uint32_t n = std::min<uint32_t>(kRun / entry_bytes, count - first);
    stream->ReadBuffer(run.data(), int64_t{n} * entry_bytes);
    Clusters.DecodeEntries(Kind, run.data(), first, n);
    first += n;
  }
}
