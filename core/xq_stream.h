// The XQ stream container: the system's binary format for named groups of
// records (language packs, catalogue items, the setup package, uninstall
// logs). It is a chain of checksummed records from a base offset of any
// seekable stream: a file header, then link slots each followed by one group
// or header record, then an end record. Records are only ever appended: a
// writer writes behind the end record and moves it, so an interrupted write
// leaves the previous chain readable. A reader walks the chain once into an
// index of groups, their headers and each header's resource table; resource
// data is read on demand.
//
// Containers arrive from users and from the network, so the reader treats
// every field as hostile: names longer than 50, sizes beyond the stream or
// beyond their record, links that do not move forward and inflation beyond a
// cap are damage, which the container remembers (IndexDamaged) for strict
// readers.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/compression.h"
#include "core/object_model.h"
#include "platform/method.h"
#include "platform/stream.h"

static_assert(std::endian::native == std::endian::little, "the container is little-endian");

#pragma pack(push, 1)
// A short string: a length byte and 50 bytes of Windows-1252 characters.
struct TXRShortName {
  uint8_t Length = 0;
  char Chars[50] = {};
};

// The file header's body after its magic and CRC; also the identity record
// that filers keep (its first word, the version, is not compared).
struct TXStreamIdentity {
  uint32_t Version = 0;
  uint32_t Fields[5] = {};
  TXRShortName Name;
};

struct TXRGroupBody {
  uint32_t DataCRC = 0;
  int32_t Id = 0;
  TXRShortName Name;
  uint8_t Reserved1 = 0;
  uint8_t Deleted = 0;
  uint8_t Reserved2[16] = {};
  uint64_t DataSize = 0;
};

struct TXRHeaderBody {
  uint32_t TableCRC = 0;
  int32_t GroupId = 0;
  int32_t Key = 0;
  uint8_t Reserved1 = 0;
  uint8_t Deleted = 0;
  uint8_t Reserved2[4] = {};
  uint16_t Count = 0;
  uint8_t Reserved3[8] = {};
};

// One resource-table entry. A negative kind means zlib-compressed.
struct TXRResRec {
  uint32_t CRC = 0;
  int32_t Kind = 0;
  uint64_t Size = 0;
};
#pragma pack(pop)

static_assert(sizeof(TXStreamIdentity) == 75);
static_assert(sizeof(TXRGroupBody) == 85);
static_assert(sizeof(TXRHeaderBody) == 28);
static_assert(sizeof(TXRResRec) == 16);

// Open flags.
enum : uint8_t { xoCreate = 1, xoOpenOrCreate = 2, xoRead = 4, xoWrite = 8 };

// Record sizes and offsets of the layout.
inline constexpr int64_t kXQFileHeaderSize = 83;
inline constexpr int64_t kXQFirstSlot = 107;
inline constexpr int64_t kXQSlotSize = 16;
inline constexpr int64_t kXQGroupRecordSize = 93;
inline constexpr int64_t kXQHeaderRecordSize = 36;
inline constexpr uint8_t kXQMaxName = 50;

class TXRStream;

class TXRObject : public TXObject {
  PLAT_CLASS(TXRObject, TXObject)

 public:
  // Of the record's magic, relative to the base.
  int64_t Offset = 0;
  // Read back with correct magic and CRCs (for a header also its table, for
  // a group its data).
  bool Valid = false;
};

class TXRHeaderObject : public TXRObject {
  PLAT_CLASS(TXRHeaderObject, TXRObject)

 public:
  TXRHeaderBody Body;
  std::vector<TXRResRec> Table;

  int32_t Count() const { return Body.Count; }
  // Sum of the stored sizes of the resources; the header record, table and
  // data together.
  uint64_t DataSize() const;
  int64_t RecordExtent() const;

  virtual bool ReadTable(TXRStream& owner);
  virtual bool WriteTable(TXRStream& owner);
};

using TXRHeaderList = TXObjectList<TXRHeaderObject>;

class TXRGroupObject : public TXRObject {
  PLAT_CLASS(TXRGroupObject, TXRObject)

 public:
  TXRGroupObject();
  ~TXRGroupObject() override;

  TXRGroupBody Body;
  plat::TMemoryStream* Data() const { return data_.get(); }
  TXRHeaderList* Headers() const { return headers_.get(); }
  int32_t Id() const { return Body.Id; }
  // The name as UTF-8.
  std::string Name() const;

  virtual bool ReadData(TXRStream& owner);
  virtual bool WriteData(TXRStream& owner, IXWorker* worker);
  virtual int64_t RecordSize() const { return kXQGroupRecordSize; }

 private:
  plat::Owned<plat::TMemoryStream> data_;
  plat::Owned<TXRHeaderList> headers_;
};

class TXRGroupList : public TXObjectList<TXRGroupObject> {
 public:
  const plat::TClass* HeaderClass = &TXRHeaderObject::StaticClass();
  const plat::TClass* GroupClass = &TXRGroupObject::StaticClass();
  TXRGroupObject* Current = nullptr;

  TXRGroupObject* FindById(int32_t id) const;
  // The current group first, then the list in order; the name in
  // Windows-1252 compared exactly with the stored one.
  TXRGroupObject* FindByName(const std::string& name) const;
  TXRGroupObject* SelectGroup(const std::string& name);
  // One above the largest id, at least 1.
  int32_t NextGroupId() const;
  // Reads the record at `offset` (relative to the owner's base) that must
  // end by `limit`; false when it was damaged and dropped.
  bool ReadRecord(TXRStream& owner, int64_t offset, int64_t limit);
};

using TXCheckHeaderEvent = plat::TMethod<void(plat::TObject* sender, bool& accept)>;

class TXRStream : public TXPersistent {
  PLAT_CLASS(TXRStream, TXPersistent)

 public:
  // What a resource or group's data may inflate to unless a caller asks for
  // less; beyond it the data counts as damaged.
  static constexpr int64_t kDefaultInflateCap = int64_t{512} << 20;
  static constexpr int64_t kMaxGroupData = int64_t{64} << 20;

  TXRStream();
  ~TXRStream() override;

  virtual void SetMagics(uint16_t base_word);
  virtual void Reset();
  virtual bool ReadIndex();
  virtual bool AddGroup(int32_t id, const std::string& name, IXWorker* worker,
                        plat::TStream* source);
  virtual bool BeginHeader(int32_t group_id, int32_t key, IXWorker* worker, uint16_t count);
  virtual bool AddResourceBuffer(int32_t kind, const void* buffer, int32_t count, IXWorker* worker);
  virtual bool AddResourceFromStream(int32_t kind, plat::TStream& source, int64_t offset,
                                     int64_t count, IXWorker* worker);
  virtual bool EndHeader();
  virtual bool ReadResourceBuffer(TXRHeaderObject* header, int index, IXWorker* worker,
                                  void* buffer, int64_t buffer_size);
  virtual bool ReadResourceToStream(TXRHeaderObject* header, int index, IXWorker* worker,
                                    plat::TStream& dest);
  virtual bool OpenStream(uint8_t flags, plat::TStream* stream, uint8_t raise_on_error,
                          IXWorker* worker, int64_t base);
  virtual bool OpenFile(uint8_t flags, const std::string& file_name, uint8_t raise_on_error,
                        IXWorker* worker, int64_t base);
  virtual bool OpenStreamForAppend(uint8_t flags, plat::TStream* stream, uint8_t raise_on_error,
                                   IXWorker* worker, int64_t base);
  virtual bool OpenFileForAppend(uint8_t flags, const std::string& file_name,
                                 uint8_t raise_on_error, IXWorker* worker, int64_t base);
  // The compacted copy. The worker's progress (when a worker is given) gets a
  // step for the file header, the counting and the end, and one per header.
  virtual bool CopyTo(plat::TStream& dest, IXWorker* worker, uint8_t raise_on_error);

  void SetIdentity(const TXStreamIdentity& identity);
  const TXStreamIdentity& Identity() const { return file_header_; }
  bool SameKind(uint32_t f1, uint32_t f2, uint32_t f3, uint8_t raise_on_error);
  bool SameVersion(const uint32_t (&fields)[5], uint8_t raise_on_error);
  bool SameIdentity(const TXStreamIdentity& identity, uint8_t raise_on_error);
  void Close();
  bool CanRead() const { return open_ && (open_flags_ & xoRead); }
  bool CanWrite() const { return open_ && (open_flags_ & xoWrite); }
  bool IsOpen() const { return open_; }
  bool AppendMode() const { return append_; }
  // Damage met while indexing: a dropped or invalid record, a walk that
  // stopped early.
  bool IndexDamaged() const { return damaged_; }
  // The code recorded when the first damage was met; 0 without damage.
  int32_t DamageCode() const { return damage_code_; }
  bool EndSeen() const { return end_seen_; }
  int64_t Base() const { return base_; }
  int64_t EndSlot() const { return end_slot_; }
  plat::TStream* Stream() const { return stream_; }
  TXRGroupList& Groups() { return groups_; }
  TXCompressionLevel Level = clDefault;
  int64_t InflateCap = kDefaultInflateCap;
  int32_t LastReadResourceCount() const { return last_read_count_; }

  // Convenience operations: the error entry cleared first, a failure
  // recorded unless one is.
  bool AddGroupFromStream(const std::string& name, plat::TStream& source, uint8_t raise_on_error,
                          IXWorker* worker);
  bool AddGroupFromString(const std::string& name, const std::string& text, uint8_t raise_on_error,
                          IXWorker* worker);
  bool BeginHeaderInGroup(const std::string& group_name, int32_t key, uint8_t raise_on_error,
                          IXWorker* worker, uint16_t count);
  bool EndHeaderChecked(IXWorker* worker, uint8_t raise_on_error);
  bool AddResourceStream(int32_t kind, plat::TStream& source, uint8_t raise_on_error,
                         IXWorker* worker);
  bool AddResourceString(int32_t kind, const std::string& text, uint8_t raise_on_error,
                         IXWorker* worker);
  // A header with one resource: beginning it, the resource and ending it
  // are sections of 10, 80 and 10 per cent of the worker's progress.
  bool WriteItem(const std::string& group_name, int32_t key, plat::TStream& stream, int32_t kind,
                 IXWorker* worker, uint8_t raise_on_error);
  bool ReadResourceByIndex(const std::string& group_name, int header_index, int resource_index,
                           plat::TStream& dest, IXWorker* worker, uint8_t raise_on_error);
  bool ReadResourceString(const std::string& group_name, int header_index, int resource_index,
                          std::string& text, IXWorker* worker, uint8_t raise_on_error);
  bool ReadResourceByKind(const std::string& group_name, int32_t kind, int header_index,
                          int resource_index, plat::TStream& dest, IXWorker* worker,
                          uint8_t raise_on_error);
  // ReadResourceToStream with the inflation cap lowered to `cap` (a size
  // that the stored object declares) for this read.
  bool ReadResourceCapped(TXRHeaderObject* header, int index, IXWorker* worker, plat::TStream& dest,
                          int64_t cap);

  TXCheckHeaderEvent OnCheckHeader;

  uint32_t FileMagic = 0, LinkMagic = 0, GroupMagic = 0, HeaderMagic = 0, EndMagic = 0;

 protected:
  friend class TXRGroupList;
  friend class TXRGroupObject;
  friend class TXRHeaderObject;

  // Raw access relative to the base; reads raise EReadError when short.
  void ReadAt(int64_t offset, void* buffer, int64_t count);
  void WriteAt(int64_t offset, const void* buffer, int64_t count);
  int64_t StreamSize();
  bool WriteFileHeader();
  bool ReadFileHeader();
  void WriteEndRecord();
  void WriteLink(int64_t new_slot);
  bool Open(uint8_t flags, plat::TStream* stream, int64_t base, bool append);
  bool OpenFileAt(uint8_t flags, const std::string& file_name, uint8_t raise_on_error, int64_t base,
                  bool append);
  void MarkDamaged();

  TXStreamIdentity file_header_;
  int64_t base_ = 0;
  int64_t end_slot_ = 0;
  plat::TStream* stream_ = nullptr;
  plat::Owned<plat::TStream> own_file_;
  bool open_ = false;
  bool append_ = false;
  bool damaged_ = false;
  bool end_seen_ = false;
  int32_t damage_code_ = 0;
  uint8_t open_flags_ = 0;
  TXRGroupList groups_;
  plat::Owned<TXRHeaderObject> open_header_;
  int added_ = 0;
  int64_t write_pos_ = 0;  // where the open header's next resource goes
  static constexpr int64_t kReadWindow = 4096;
  std::vector<uint8_t> window_;
  int64_t window_start_ = -1;
  int32_t last_read_count_ = 0;
};

class TXQHeaderObject : public TXRHeaderObject {
  PLAT_CLASS(TXQHeaderObject, TXRHeaderObject)
};

class TXQGroupObject : public TXRGroupObject {
  PLAT_CLASS(TXQGroupObject, TXRGroupObject)
};

class TXQStream : public TXRStream {
  PLAT_CLASS(TXQStream, TXRStream)

 public:
  TXQStream();
};

// Fills an identity (the name in Windows-1252, cut to 50 characters).
void InitStreamIdentity(TXStreamIdentity& identity, uint32_t f1, uint32_t f2, uint32_t f3,
                        uint32_t f4, uint32_t f5, const std::string& name);
bool IsEmptyStreamIdentity(const TXStreamIdentity& identity);

namespace core {
// A short string of the UTF-8 text in Windows-1252, cut to 50 characters.
TXRShortName make_short_name(const std::string& text);
std::string short_name_text(const TXRShortName& name);
}  // namespace core
