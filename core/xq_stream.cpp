/*
 * Reads and writes a container of chained records. Behind the file header comes a chain of slots:
 * a slot holds a link to the next one, with a group or header record right behind it, or the end
 * record. Opening walks the chain into a list of groups with their headers and resource tables,
 * while resource data is unpacked on request. Writing a header takes BeginHeader, one add call per
 * resource and EndHeader, in that order. Record offsets count from base_, so a container may start
 * inside a larger stream. The public wrappers turn failures into an error entry and a false
 * result.
 */
#include "core/xq_stream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/capped_stream.h"
#include "core/crc32.h"
#include "core/error_registry.h"
#include "core/worker.h"
#include "platform/exceptions.h"
#include "platform/text.h"

using XCore::Errors::ClearError;
using XCore::Errors::ReplaceError;
using XCore::Errors::SetError;
using XCore::Errors::SetResult;
using XCore::ZLib::ZReadStreamCRC;

namespace core {

// The limit counts ANSI bytes, not UTF-8 ones, so the text is converted before it is cut.
TXRShortName make_short_name(const std::string& text) {
  TXRShortName name;
  const std::string ansi = plat::Utf8ToAnsi(text);
  name.Length = static_cast<uint8_t>(std::min<size_t>(ansi.size(), kXQMaxName));
  // No terminator is stored; Length alone says where the text ends.
  std::memcpy(name.Chars, ansi.data(), name.Length);
  return name;
}

std::string short_name_text(const TXRShortName& name) {
  // Length may come from a stream, so it is held to the array's size before the characters are
  // read.
  return plat::AnsiToUtf8(std::string_view(name.Chars, std::min<size_t>(name.Length, kXQMaxName)));
}

}  // namespace core

namespace {

uint32_t Crc(const void* data, size_t count) { return core::crc32_update(0, data, count); }

uint32_t U32(const uint8_t* p) {
  // Copying avoids an unaligned read, as the record bytes sit in plain byte buffers. The value is
  // taken in the machine's byte order.
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint64_t U64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// A record: its magic, the CRC-32 of its body, the body.
template <class Body>
void WriteRecord(TXRStream& owner, uint32_t magic, const Body& body, plat::TStream& s, int64_t at) {
  // Magic, checksum and body go out in one write. The position is then right behind the record,
  // where WriteTable and WriteData carry on without seeking.
  uint8_t buf[8 + sizeof(Body)];
  std::memcpy(buf, &magic, 4);
  const uint32_t crc = Crc(&body, sizeof body);
  std::memcpy(buf + 4, &crc, 4);
  std::memcpy(buf + 8, &body, sizeof body);
  s.SetPosition(owner.Base() + at);
  s.WriteBuffer(buf, sizeof buf);
}

template <class T>
plat::Owned<T> Make(const plat::TClass* cls) {
  plat::Owned<plat::TObject> obj = XCore::Factory::CreateObjectOfClass(cls);
  // Falls back to a plain T when the factory gives nothing or an unrelated class, so the cast
  // below is valid and callers get an object in either case.
  if (!obj || !obj->InheritsFrom(T::StaticClass())) return plat::MakeOwned<T>();
  return plat::Owned<T>(static_cast<T*>(obj.release()));
}

}  // namespace

// TXRHeaderObject

uint64_t TXRHeaderObject::DataSize() const {
  uint64_t sum = 0;
  for (const TXRResRec& r : Table) {
    // The sizes come from the stream, and a wrapped sum would look small: two sizes of 2^63 would
    // add up to 0. The sum stops at the maximum instead, which no record limit can hold.
    if (r.Size > UINT64_MAX - sum) return UINT64_MAX;
    sum += r.Size;
  }
  return sum;
}

// Gives the length of the whole record: fixed part, 16 bytes per table entry, then the packed
// data. Three resources of 10, 20 and 30 bytes add 48 + 60 to the fixed part.
int64_t TXRHeaderObject::RecordExtent() const {
  const uint64_t data = DataSize();
  const uint64_t fixed = kXQHeaderRecordSize + uint64_t{Body.Count} * 16;
  // Too large a sum becomes INT64_MAX, so the comparison with the space left in ReadRecord fails
  // as it should.
  if (data > uint64_t{INT64_MAX} - fixed) return INT64_MAX;
  return static_cast<int64_t>(fixed + data);
}

// Needs Offset and Body filled in, since the table's place and length and its expected checksum
// come from them.
bool TXRHeaderObject::ReadTable(TXRStream& owner) {
  Table.assign(Body.Count, TXRResRec{});
  if (Body.Count) owner.ReadAt(Offset + kXQHeaderRecordSize, Table.data(), Body.Count * 16);
  Valid = Crc(Table.data(), Table.size() * sizeof(TXRResRec)) == Body.TableCRC;
  if (!Valid) ReplaceError(errChecksumMismatch);
  return Valid;
}

// Called twice for a header: BeginHeader writes a blank table to reserve the room, and EndHeader
// writes the filled one over it.
bool TXRHeaderObject::WriteTable(TXRStream& owner) {
  // Must come before WriteRecord, because the body that holds this checksum is itself covered by
  // the record's checksum.
  Body.TableCRC = Crc(Table.data(), Table.size() * sizeof(TXRResRec));
  WriteRecord(owner, owner.HeaderMagic, Body, *owner.Stream(), Offset);
  // Relies on the position WriteRecord leaves; the table follows the body directly.
  if (!Table.empty())
    owner.Stream()->WriteBuffer(Table.data(), static_cast<int64_t>(Table.size() * 16));
  return true;
}

// TXRGroupObject

TXRGroupObject::TXRGroupObject()
    : data_(plat::New<plat::TMemoryStream>()), headers_(plat::New<TXRHeaderList>()) {}

TXRGroupObject::~TXRGroupObject() = default;

std::string TXRGroupObject::Name() const { return core::short_name_text(Body.Name); }

// Unpacks the group's own data, which lies right behind its record, and lets the checksum decide
// Valid.
bool TXRGroupObject::ReadData(TXRStream& owner) {
  data_->Clear();
  // Group data is read with the index, for every group, so its cap is lower.
  TXCappedStream capped(data_.get(), std::min(owner.InflateCap, TXRStream::kMaxGroupData));
  Valid = ZReadStreamCRC(*owner.Stream(), Body.DataCRC, capped, true,
                         owner.Base() + Offset + RecordSize(), static_cast<int64_t>(Body.DataSize),
                         nullptr, eaRecord);
  return Valid;
}

// The data is packed in memory first, because its packed size and checksum belong in the record
// that stands in front of it.
bool TXRGroupObject::WriteData(TXRStream& owner, IXWorker* worker) {
  plat::TMemoryStream packed;
  uint32_t crc = 0;
  int64_t pos = 0, size = 0;
  if (!XCore::ZLib::ZWriteMemoryStreamCRC(packed, crc, pos, size, *data_, clDefault, worker,
                                          eaRecord))
    return false;
  // Empty data gets checksum 0, whatever the packer returned.
  Body.DataCRC = data_->Size() ? crc : 0;
  Body.DataSize = static_cast<uint64_t>(size);
  WriteRecord(owner, owner.GroupMagic, Body, *owner.Stream(), Offset);
  if (packed.Size()) owner.Stream()->WriteBuffer(packed.Memory(), packed.Size());
  return true;
}

// TXRGroupList

TXRGroupObject* TXRGroupList::FindById(int32_t id) const {
  for (TXRGroupObject* g : *this)
    if (g->Id() == id) return g;
  return nullptr;
}

// Compares ANSI bytes, the form in which names are stored.
TXRGroupObject* TXRGroupList::FindByName(const std::string& name) const {
  // The full name: a longer name was stored cut and is not found under it.
  const std::string wanted = plat::Utf8ToAnsi(name);
  auto same = [&](const TXRGroupObject* g) {
    return g->Body.Name.Length == wanted.size() &&
           std::memcmp(g->Body.Name.Chars, wanted.data(), wanted.size()) == 0;
  };
  // The selected group wins when several share a name. IndexOf guards against a Current that is no
  // longer in the list.
  if (Current && IndexOf(Current) >= 0 && same(Current)) return Current;
  for (TXRGroupObject* g : *this)
    if (same(g)) return g;
  return nullptr;
}

// A name that is not found clears the selection.
TXRGroupObject* TXRGroupList::SelectGroup(const std::string& name) {
  Current = FindByName(name);
  return Current;
}

int32_t TXRGroupList::NextGroupId() const {
  // Starting from 0 makes the first id 1. Groups with ids 1 and 5 give 6; gaps are not filled.
  int32_t top = 0;
  for (const TXRGroupObject* g : *this) top = std::max(top, g->Id());
  return top < INT32_MAX ? top + 1 : top;
}

// Reads the record between a link and the slot it leads to; limit is that slot's offset. False
// means a damaged record, and the caller marks it and walks on. The error entry is cleared first,
// so a code left here belongs to this record.
bool TXRGroupList::ReadRecord(TXRStream& owner, int64_t offset, int64_t limit) {
  ClearError();
  uint8_t prefix[8];
  owner.ReadAt(offset, prefix, 8);
  const uint32_t magic = U32(prefix);
  if (magic == owner.GroupMagic) {
    // The fixed part must fit before it is read, which also keeps the subtraction in the size
    // check below from going negative.
    if (offset + kXQGroupRecordSize > limit) {
      ReplaceError(errRead);
      return false;
    }
    plat::Owned<TXRGroupObject> g = Make<TXRGroupObject>(GroupClass);
    g->Offset = offset;
    owner.ReadAt(offset + 8, &g->Body, sizeof g->Body);
    // The checksum is tested before a field of the body is used.
    if (Crc(&g->Body, sizeof g->Body) != U32(prefix + 4) || g->Body.Name.Length > kXQMaxName) {
      ReplaceError(errChecksumMismatch);
      return false;
    }
    if (g->Body.DataSize > static_cast<uint64_t>(limit - offset - kXQGroupRecordSize)) {
      ReplaceError(errRead);
      return false;
    }
    TXRGroupObject* target = FindById(g->Id());
    if (target && target->Offset != 0) return true;  // the first record of an id wins
    // A placeholder made by an earlier header is filled in place, so the headers it has collected
    // stay with it.
    if (target) {
      target->Offset = offset;
      target->Body = g->Body;
      target->Valid = true;
      target->Data()->Clear();
    } else {
      target = g.get();
      Add(g.release());
    }
    return target->ReadData(owner);
  }
  if (magic == owner.HeaderMagic) {
    if (offset + kXQHeaderRecordSize > limit) {
      ReplaceError(errRead);
      return false;
    }
    plat::Owned<TXRHeaderObject> h = Make<TXRHeaderObject>(HeaderClass);
    h->Offset = offset;
    owner.ReadAt(offset + 8, &h->Body, sizeof h->Body);
    if (Crc(&h->Body, sizeof h->Body) != U32(prefix + 4)) {
      ReplaceError(errChecksumMismatch);
      return false;
    }
    // Checks the table's length before ReadTable allocates and reads it.
    if (kXQHeaderRecordSize + int64_t{h->Body.Count} * 16 > limit - offset) {
      ReplaceError(errRead);
      return false;
    }
    bool ok = h->ReadTable(owner);
    if (ok && h->RecordExtent() > limit - offset) {
      // Resources that would run past the record are unreadable.
      h->Valid = ok = false;
      ReplaceError(errRead);
    }
    // A header may stand ahead of its group, or the group's record may be damaged. A placeholder
    // then holds it, with Offset 0 as the sign that no group record has been read.
    TXRGroupObject* group = FindById(h->Body.GroupId);
    if (!group) {
      plat::Owned<TXRGroupObject> placeholder = Make<TXRGroupObject>(GroupClass);
      placeholder->Valid = true;
      placeholder->Body.Id = h->Body.GroupId;
      group = placeholder.get();
      Add(placeholder.release());
    }
    // A header with a bad table is listed too, with Valid false. Later headers keep their indexes,
    // and ReadResourceCapped refuses the bad one.
    group->Headers()->Add(h.release());
    return ok;
  }
  // A record of another kind is passed over without complaint, since the link already tells where
  // the next slot is.
  return true;
}

// TXRStream

TXRStream::TXRStream() { file_header_.Version = 1; }

TXRStream::~TXRStream() = default;

// The upper half marks the kind of record and the lower half the container family: base word
// 0x5858 makes the file magic 0x51465858.
void TXRStream::SetMagics(uint16_t base_word) {
  FileMagic = base_word + 0x51460000u;
  LinkMagic = base_word + 0x514E0000u;
  GroupMagic = base_word + 0x51470000u;
  HeaderMagic = base_word + 0x51480000u;
  EndMagic = base_word + 0x51450000u;
}

// Returns to the unopened state but leaves the magics, the classes and the compression level as
// they were.
void TXRStream::Reset() {
  // The window holds bytes of the old stream and must not answer reads on the next one.
  window_.clear();
  window_start_ = -1;
  open_header_.reset();
  // May point at own_file_, so it is cleared before that file is released.
  stream_ = nullptr;
  own_file_.reset();
  groups_.Clear();
  groups_.Current = nullptr;
  file_header_.Version = 1;
  base_ = 0;
  end_slot_ = 0;
  open_ = append_ = damaged_ = end_seen_ = false;
  damage_code_ = 0;
  open_flags_ = 0;
  added_ = 0;
  last_read_count_ = 0;
}

// Writes nothing: WriteLink has already put an end record behind the last finished record.
void TXRStream::Close() {
  open_ = false;
  append_ = false;
  Reset();
}

void TXRStream::ReadAt(int64_t offset, void* buffer, int64_t count) {
  const int64_t pos = base_ + offset;
  // While only reading, the index walk's small reads (a link, the record
  // behind it, a table) come from one window instead of a system call each.
  if (CanWrite() || count > kReadWindow) {
    stream_->SetPosition(pos);
    stream_->ReadBuffer(buffer, count);
    return;
  }
  // Refills unless the whole range lies inside: a window of 100 bytes from 500 serves 20 bytes at
  // 580 but not at 590.
  if (window_start_ < 0 || pos < window_start_ ||
      pos + count > window_start_ + static_cast<int64_t>(window_.size())) {
    window_.resize(kReadWindow);
    stream_->SetPosition(pos);
    // Near the end fewer bytes arrive and the window shrinks to them. That is an error only if the
    // requested count is not covered.
    window_.resize(static_cast<size_t>(stream_->Read(window_.data(), kReadWindow)));
    window_start_ = pos;
    if (static_cast<int64_t>(window_.size()) < count) {
      // Forgets the short window, so that a later read tries the stream again.
      window_start_ = -1;
      throw plat::EReadError("Stream read error");
    }
  }
  std::memcpy(buffer, window_.data() + (pos - window_start_), static_cast<size_t>(count));
}

void TXRStream::WriteAt(int64_t offset, const void* buffer, int64_t count) {
  stream_->SetPosition(base_ + offset);
  stream_->WriteBuffer(buffer, count);
}

// The container's length from its own start, in the same terms as slots and record offsets.
int64_t TXRStream::StreamSize() { return stream_->Size() - base_; }

void TXRStream::MarkDamaged() {
  // Each record read clears the entry, so the first damage's code is kept
  // here for readers that refuse what it cost them.
  if (!damaged_) damage_code_ = XCore::Errors::GetErrorCode();
  damaged_ = true;
}

void TXRStream::SetIdentity(const TXStreamIdentity& identity) {
  file_header_ = identity;
  // The caller's version is overruled, because ReadFileHeader accepts version 1 alone.
  file_header_.Version = 1;
}

bool TXRStream::WriteFileHeader() {
  try {
    file_header_.Version = 1;
    WriteRecord(*this, FileMagic, file_header_, *stream_, 0);
    // Zeros fill the gap up to the first slot, so the chain starts at a fixed place.
    const uint8_t zeros[kXQFirstSlot - kXQFileHeaderSize] = {};
    stream_->WriteBuffer(zeros, sizeof zeros);
    // A rewritten header must not move the end of a chain that already has groups or is being
    // appended to.
    if (groups_.Count() == 0 && !append_) end_slot_ = kXQFirstSlot;
    return true;
  } catch (const std::exception&) {
    XCore::Errors::SetFirstError(errWrite);
    return false;
  }
}

bool TXRStream::ReadFileHeader() {
  uint8_t prefix[8];
  TXStreamIdentity body;
  try {
    ReadAt(0, prefix, 8);
    ReadAt(8, &body, sizeof body);
  } catch (const std::exception&) {
    XCore::Errors::SetFirstError(errRead);
    return false;
  }
  // The version is tested ahead of the checksum, so a container of another version reports
  // errFormatVersion.
  if (body.Version != 1) {
    ReplaceError(errFormatVersion);
    return false;
  }
  bool accept = Crc(&body, sizeof body) == U32(prefix + 4) && U32(prefix) == FileMagic &&
                body.Name.Length <= kXQMaxName;
  if (accept) {
    file_header_ = body;
    // The callback runs with the header already stored, and accept is tested again after it.
    if (OnCheckHeader) OnCheckHeader(this, accept);
  }
  if (!accept) SetError(false, errChecksumMismatch);
  return accept;
}

// Marks the end of the chain at the current end slot. The bytes behind the magic stay zero.
void TXRStream::WriteEndRecord() {
  uint8_t rec[kXQSlotSize] = {};
  std::memcpy(rec, &EndMagic, 4);
  WriteAt(end_slot_, rec, sizeof rec);
}

// Turns the end record into a link to new_slot and writes a new end record there. It runs after
// the record itself is written, so until then the chain still ends where it did.
void TXRStream::WriteLink(int64_t new_slot) {
  uint8_t rec[kXQSlotSize];
  const uint64_t next = static_cast<uint64_t>(new_slot);
  std::memcpy(rec, &LinkMagic, 4);
  // The checksum covers just the eight bytes of the target, which is what ReadIndex tests.
  const uint32_t crc = Crc(&next, 8);
  std::memcpy(rec + 4, &crc, 4);
  std::memcpy(rec + 8, &next, 8);
  WriteAt(end_slot_, rec, sizeof rec);
  end_slot_ = new_slot;
  WriteEndRecord();
}

// Follows the links from the first slot and collects the records. False means the chain itself is
// broken; a damaged record just marks the stream damaged and the walk goes on.
bool TXRStream::ReadIndex() {
  groups_.Clear();
  groups_.Current = nullptr;
  end_seen_ = false;
  if (!ReadFileHeader()) {
    SetError(false, errFormatVersion);
    MarkDamaged();
    return false;
  }
  try {
    const int64_t size = StreamSize();
    int64_t slot = kXQFirstSlot;
    end_slot_ = slot;
    // A container cut off at a slot leaves the loop here, with end_seen_ still false.
    while (slot < size) {
      uint8_t rec[kXQSlotSize];
      ReadAt(slot, rec, sizeof rec);
      const uint32_t magic = U32(rec);
      if (magic == EndMagic) {
        end_seen_ = true;
        break;
      }
      if (magic != LinkMagic) {
        ReplaceError(errChecksumMismatch);
        MarkDamaged();
        return false;
      }
      const uint64_t next = U64(rec + 8);
      // A zero target ends the chain like a missing end record.
      if (next == 0) break;
      if (Crc(rec + 8, 8) != U32(rec + 4)) {
        ReplaceError(errChecksumMismatch);
        MarkDamaged();
        return false;
      }
      // Every link must lead past a record behind it and stay in the
      // stream; anything else would loop or read beyond the end.
      if (next <= static_cast<uint64_t>(slot + kXQSlotSize + 8) ||
          next > static_cast<uint64_t>(size)) {
        ReplaceError(errIndexing);
        MarkDamaged();
        return false;
      }
      // The link's own checksum has been tested, so the next slot can be reached even when this
      // record is bad.
      if (!groups_.ReadRecord(*this, slot + kXQSlotSize, static_cast<int64_t>(next))) MarkDamaged();
      slot = static_cast<int64_t>(next);
      // Follows the walk, so it ends at the last slot reached.
      end_slot_ = slot;
    }
  } catch (const std::exception&) {
    SetError(false, errIndexing);
    MarkDamaged();
    return false;
  }
  // The missing end is noted as an error, but the index stands and the result stays true; a strict
  // caller can look at the entry.
  if (!end_seen_) SetError(false, errNoEndRecord);
  return true;
}

// Starts from a clean state, then takes one of three ways: write a new header, read the index to
// append, or read the index alone. A failure closes the stream object again.
bool TXRStream::Open(uint8_t flags, plat::TStream* stream, int64_t base, bool append) {
  ClearError();
  Reset();
  if (!stream || base < 0) {
    SetError(false, errRead);
    return false;
  }
  open_ = true;
  stream_ = stream;
  open_flags_ = flags;
  base_ = base;
  bool ok;
  try {
    // For xoOpenOrCreate a stream that ends at or before base counts as new: with base 100, a size
    // of 100 leaves no room for a container.
    if ((flags & xoCreate) || ((flags & xoOpenOrCreate) && stream->Size() <= base)) {
      ok = WriteFileHeader();
    } else if (append) {
      append_ = true;
      ok = ReadFileHeader();
      if (ok) {
        // The groups already there keep their ids; new ones get unused ids.
        ReadIndex();
        ClearError();
        append_ = true;
        // New records go behind everything in the stream, not behind the last slot the walk
        // reached, so bytes beyond a broken link are not overwritten.
        end_slot_ = std::max<int64_t>(StreamSize(), kXQFirstSlot);
        try {
          if (StreamSize() >= kXQFirstSlot + kXQSlotSize) {
            uint8_t tail[kXQSlotSize];
            ReadAt(StreamSize() - kXQSlotSize, tail, sizeof tail);
            // A closing end or link record is written over by the next link. With 16-byte slots, a
            // container of 1000 bytes that ends so continues at 984.
            if (U32(tail) == EndMagic || U32(tail) == LinkMagic) end_slot_ -= kXQSlotSize;
          }
        } catch (const std::exception&) {
        }
      }
    } else {
      ok = ReadIndex();
    }
  } catch (const std::exception&) {
    ok = false;
  }
  SetError(ok, errRead);
  if (!ok) Close();
  return ok;
}

bool TXRStream::OpenStream(uint8_t flags, plat::TStream* stream, uint8_t raise_on_error, IXWorker*,
                           int64_t base) {
  const bool ok = Open(flags, stream, base, false);
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::OpenStreamForAppend(uint8_t flags, plat::TStream* stream, uint8_t raise_on_error,
                                    IXWorker*, int64_t base) {
  const bool ok = Open(flags, stream, base, true);
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

namespace {

plat::Owned<plat::TStream> OpenContainerFile(uint8_t flags, const std::string& file_name,
                                             int64_t base) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(file_name, ec);
  uint16_t mode;
  // A container placed at base > 0 shares its file with what lies ahead of it, so an existing file
  // is opened in place and not created anew.
  if (flags & xoCreate)
    mode = base > 0 && exists ? plat::fmOpenReadWrite : plat::fmCreate;
  else if (flags & xoOpenOrCreate)
    mode = exists ? plat::fmOpenReadWrite : plat::fmCreate;
  else if (flags & xoWrite)
    mode = plat::fmOpenReadWrite;
  else
    mode = plat::fmOpenRead;
  return plat::Owned<plat::TStream>(plat::New<plat::TFileStream>(file_name, mode));
}

}  // namespace

bool TXRStream::OpenFileAt(uint8_t flags, const std::string& file_name, uint8_t raise_on_error,
                           int64_t base, bool append) {
  bool ok = false;
  try {
    plat::Owned<plat::TStream> file = OpenContainerFile(flags, file_name, base);
    ok = Open(flags, file.get(), base, append);
    // Ownership is taken after Open, because the Reset inside Open would release the file. After a
    // failed Open the local owner closes it.
    if (ok) own_file_ = std::move(file);
  } catch (const std::exception&) {
    Close();
    SetError(false, errRead);
  }
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::OpenFile(uint8_t flags, const std::string& file_name, uint8_t raise_on_error,
                         IXWorker*, int64_t base) {
  return OpenFileAt(flags, file_name, raise_on_error, base, false);
}

bool TXRStream::OpenFileForAppend(uint8_t flags, const std::string& file_name,
                                  uint8_t raise_on_error, IXWorker*, int64_t base) {
  return OpenFileAt(flags, file_name, raise_on_error, base, true);
}

// Writes a complete group record with its packed data and then links it in. The new group joins
// the list after that, so a failed write leaves the list as it was.
bool TXRStream::AddGroup(int32_t id, const std::string& name, IXWorker* worker,
                         plat::TStream* source) {
  if (!CanWrite()) return false;
  ClearError();
  try {
    plat::Owned<TXRGroupObject> g = Make<TXRGroupObject>(groups_.GroupClass);
    // Fills the slot first, so the record behind it does not leave a gap in the stream.
    WriteEndRecord();
    g->Offset = end_slot_ + kXQSlotSize;
    g->Valid = true;
    g->Body.Id = id;
    g->Body.Name = core::make_short_name(name);
    if (source && source->Size() > 0) g->Data()->CopyFrom(*source, 0);
    if (!g->WriteData(*this, worker)) throw plat::EWriteError("Stream write error");
    // WriteData ends right behind the packed data, and that place becomes the next slot.
    WriteLink(stream_->Position() - base_);
    groups_.Add(g.release());
    return true;
  } catch (const std::exception&) {
    SetError(false, errWrite);
    return false;
  }
}

// Opens a header for exactly count resources. The number cannot grow later, because the table lies
// ahead of the data and its room is reserved here.
bool TXRStream::BeginHeader(int32_t group_id, int32_t key, IXWorker*, uint16_t count) {
  if (!CanWrite()) return false;
  try {
    open_header_ = Make<TXRHeaderObject>(groups_.HeaderClass);
    WriteEndRecord();
    open_header_->Offset = end_slot_ + kXQSlotSize;
    open_header_->Body.GroupId = group_id;
    open_header_->Body.Key = key;
    open_header_->Body.Count = count;
    open_header_->Table.assign(count, TXRResRec{});
    added_ = 0;
    // Written with blank entries for now; EndHeader fills them in. Resource data starts right
    // behind.
    open_header_->WriteTable(*this);
    write_pos_ = stream_->Position();
    return true;
  } catch (const std::exception&) {
    open_header_.reset();
    ReplaceError(errWrite);
    return false;
  }
}

// Takes the next free table entry, so the order of the calls decides the resource indexes. Without
// an open header, or with the table full, it refuses.
bool TXRStream::AddResourceBuffer(int32_t kind, const void* buffer, int32_t count,
                                  IXWorker* worker) {
  if (!open_header_ || added_ >= open_header_->Count()) return false;
  TXRResRec& entry = open_header_->Table[static_cast<size_t>(added_)];
  entry.Kind = kind;
  int64_t pos = 0, size = 0;
  // Other calls may have moved the stream since the last resource, so the kept write position is
  // restored.
  stream_->SetPosition(write_pos_);
  // A negative kind is packed with Level and others are stored with clNone. ReadResourceCapped
  // uses the same sign to decide how to read.
  if (!XCore::ZLib::ZWriteBufferCRC(*stream_, entry.CRC, pos, size, buffer, count,
                                    kind < 0 ? Level : clNone, worker, eaRecord))
    return false;
  write_pos_ = pos + size;
  if (count <= 0) entry.CRC = 0;
  // Records the length in the stream after packing, not count, since the reader adds these sizes
  // up to find a resource.
  entry.Size = static_cast<uint64_t>(size);
  ++added_;
  return true;
}

bool TXRStream::AddResourceFromStream(int32_t kind, plat::TStream& source, int64_t offset,
                                      int64_t count, IXWorker* worker) {
  if (!open_header_ || added_ >= open_header_->Count()) return false;
  TXRResRec& entry = open_header_->Table[static_cast<size_t>(added_)];
  entry.Kind = kind;
  int64_t pos = 0, size = 0;
  stream_->SetPosition(write_pos_);
  // An empty source writes no bytes and leaves write_pos_ alone, but still uses up its table
  // entry.
  if (count <= 0) {
    entry.CRC = 0;
    entry.Size = 0;
  } else if (!XCore::ZLib::ZWriteStreamCRC(*stream_, entry.CRC, pos, size, source, offset, count,
                                           kind < 0 ? Level : clNone, worker, eaRecord)) {
    return false;
  } else {
    entry.Size = static_cast<uint64_t>(size);
    write_pos_ = pos + size;
  }
  ++added_;
  return true;
}

// Writes the table over the reserved room, links the record in and hands the header to its group.
// Entries that were not filled keep size 0 and do not disturb the offsets of others.
bool TXRStream::EndHeader() {
  if (!open_header_) return false;
  try {
    // Taken from write_pos_, because WriteTable moves the stream back to the front of the record.
    const int64_t new_slot = write_pos_ - base_;
    open_header_->WriteTable(*this);
    WriteLink(new_slot);
    open_header_->Valid = true;
    TXRGroupObject* group = groups_.FindById(open_header_->Body.GroupId);
    // As in ReadRecord, a header whose group is unknown gets a placeholder with Offset 0.
    if (!group) {
      plat::Owned<TXRGroupObject> placeholder = Make<TXRGroupObject>(groups_.GroupClass);
      placeholder->Valid = true;
      placeholder->Body.Id = open_header_->Body.GroupId;
      group = placeholder.get();
      groups_.Add(placeholder.release());
    }
    group->Headers()->Add(open_header_.release());
    return true;
  } catch (const std::exception&) {
    open_header_.reset();
    ReplaceError(errWrite);
    return false;
  }
}

// Finds the data by adding up the sizes ahead of it, then unpacks it under the smaller of the two
// caps. Headers that are not Valid are refused, since their tables cannot give positions.
bool TXRStream::ReadResourceCapped(TXRHeaderObject* header, int index, IXWorker* worker,
                                   plat::TStream& dest, int64_t cap) {
  if (!CanRead() || !header || index < 0 || index >= header->Count() || !header->Valid)
    return false;
  last_read_count_ = header->Count();
  uint64_t pos = static_cast<uint64_t>(header->Offset) + kXQHeaderRecordSize +
                 uint64_t{header->Body.Count} * 16;
  // With sizes 10, 20 and 30, index 2 starts 30 bytes behind the table.
  for (int i = 0; i < index; ++i) pos += header->Table[static_cast<size_t>(i)].Size;
  const TXRResRec& entry = header->Table[static_cast<size_t>(index)];
  TXCappedStream capped(&dest, std::min(cap, InflateCap));
  return ZReadStreamCRC(*stream_, entry.CRC, capped, entry.Kind < 0,
                        base_ + static_cast<int64_t>(pos), static_cast<int64_t>(entry.Size), worker,
                        eaRecord);
}

bool TXRStream::ReadResourceToStream(TXRHeaderObject* header, int index, IXWorker* worker,
                                     plat::TStream& dest) {
  return ReadResourceCapped(header, index, worker, dest, InflateCap);
}

bool TXRStream::ReadResourceBuffer(TXRHeaderObject* header, int index, IXWorker* worker,
                                   void* buffer, int64_t buffer_size) {
  // The data is collected here first, so a failed read leaves the caller's buffer untouched. A
  // shorter resource leaves the rest of the buffer as it was.
  plat::TMemoryStream data;
  if (!ReadResourceCapped(header, index, worker, data, buffer_size)) return false;
  std::memcpy(buffer, data.Memory(), static_cast<size_t>(data.Size()));
  return true;
}

namespace {

// The worker's progress; none without a worker.
plat::IRef<IXProgress> ProgressOf(IXWorker* worker) {
  return worker ? worker->GetProgress() : plat::IRef<IXProgress>();
}

// Compaction keeps what was read back sound and is not marked deleted.
bool Copied(const TXRGroupObject& group) { return group.Valid && !group.Body.Deleted; }
bool Copied(const TXRHeaderObject& header) { return header.Valid && !header.Body.Deleted; }

}  // namespace

// Writes a compacted copy from position 0 of dest. Kept records are copied byte for byte without
// unpacking, and the links are made anew because the records move.
bool TXRStream::CopyTo(plat::TStream& dest, IXWorker* worker, uint8_t raise_on_error) {
  bool ok = CanRead();
  const plat::IRef<IXProgress> progress = ProgressOf(worker);
  try {
    if (ok) {
      dest.SetPosition(0);
      stream_->SetPosition(base_);
      dest.CopyFrom(*stream_, kXQFirstSlot);
      // One step each for the file header, the counting and the end, and one
      // per header copied.
      uint32_t headers = 0;
      for (TXRGroupObject* g : groups_)
        if (Copied(*g))
          for (TXRHeaderObject* h : *g->Headers()) headers += Copied(*h) ? 1 : 0;
      if (progress) {
        // Four headers give 7 steps: two are taken at once, four in the loop and one after the end
        // record.
        progress->SetStepCount(3 + headers);
        progress->StepBy(2);
      }
      int64_t slot = kXQFirstSlot;
      auto copy_record = [&](int64_t offset, int64_t extent) {
        // The next slot lies behind this link and its record: slot 100 with a 16-byte link and 200
        // bytes of record leads to 316.
        const uint64_t next = static_cast<uint64_t>(slot + kXQSlotSize + extent);
        uint8_t rec[kXQSlotSize];
        std::memcpy(rec, &LinkMagic, 4);
        const uint32_t crc = Crc(&next, 8);
        std::memcpy(rec + 4, &crc, 4);
        std::memcpy(rec + 8, &next, 8);
        dest.SetPosition(slot);
        dest.WriteBuffer(rec, sizeof rec);
        stream_->SetPosition(base_ + offset);
        // A short copy would leave the new link pointing past the data, so it fails the whole
        // operation.
        if (dest.CopyFrom(*stream_, extent) != extent)
          throw plat::EWriteError("Stream write error");
        slot = static_cast<int64_t>(next);
      };
      // Headers follow their own group in the copy, even where they were scattered in the source.
      for (TXRGroupObject* g : groups_) {
        if (!Copied(*g)) continue;
        // A group known only by its headers has no record of its own to copy.
        if (g->Offset != 0)
          copy_record(g->Offset, g->RecordSize() + static_cast<int64_t>(g->Body.DataSize));
        for (TXRHeaderObject* h : *g->Headers()) {
          if (!Copied(*h)) continue;
          copy_record(h->Offset, h->RecordExtent());
          if (progress) progress->StepIt();
        }
      }
      uint8_t end[kXQSlotSize] = {};
      std::memcpy(end, &EndMagic, 4);
      dest.SetPosition(slot);
      dest.WriteBuffer(end, sizeof end);
      if (progress) progress->StepIt();
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) XCore::Errors::SetFirstError(errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::SameKind(uint32_t f1, uint32_t f2, uint32_t f3, uint8_t raise_on_error) {
  // Compares the first three numbers alone; the other two and the name may differ.
  const uint32_t want[3] = {f1, f2, f3};
  const bool ok = open_ && std::memcmp(want, file_header_.Fields, sizeof want) == 0;
  SetResult(ok, errFormatVersion, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::SameVersion(const uint32_t (&fields)[5], uint8_t raise_on_error) {
  const bool ok = open_ && std::memcmp(fields, file_header_.Fields, 5 * 4) == 0;
  SetResult(ok, errFormatVersion, 0, {}, raise_on_error);
  return ok;
}

// Compares the five numbers and the name. The name's length byte is compared along with its
// characters, so "Language" takes 9 bytes and a name that merely begins the same does not match.
bool TXRStream::SameIdentity(const TXStreamIdentity& identity, uint8_t raise_on_error) {
  const bool ok = open_ && std::memcmp(identity.Fields, file_header_.Fields, 5 * 4) == 0 &&
                  std::memcmp(&identity.Name, &file_header_.Name,
                              1 + std::min<size_t>(identity.Name.Length, kXQMaxName)) == 0;
  SetResult(ok, errFormatVersion, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::AddGroupFromStream(const std::string& name, plat::TStream& source,
                                   uint8_t raise_on_error, IXWorker* worker) {
  ClearError();
  // A group that already has this name counts as success; source is then not read and the group
  // keeps its data.
  const bool ok =
      groups_.FindByName(name) || AddGroup(groups_.NextGroupId(), name, worker, &source);
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::AddGroupFromString(const std::string& name, const std::string& text,
                                   uint8_t raise_on_error, IXWorker* worker) {
  plat::TMemoryStream source;
  const std::string ansi = plat::Utf8ToAnsi(text);
  source.WriteBuffer(ansi.data(), static_cast<int64_t>(ansi.size()));
  return AddGroupFromStream(name, source, raise_on_error, worker);
}

// The group must exist already. It also becomes the selected one, which later lookups of the name
// prefer.
bool TXRStream::BeginHeaderInGroup(const std::string& group_name, int32_t key,
                                   uint8_t raise_on_error, IXWorker* worker, uint16_t count) {
  ClearError();
  TXRGroupObject* g = groups_.SelectGroup(group_name);
  const bool ok = g && BeginHeader(g->Id(), key, worker, count);
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::EndHeaderChecked(IXWorker*, uint8_t raise_on_error) {
  ClearError();
  const bool ok = EndHeader();
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::AddResourceStream(int32_t kind, plat::TStream& source, uint8_t raise_on_error,
                                  IXWorker* worker) {
  ClearError();
  const bool ok = AddResourceFromStream(kind, source, 0, source.Size(), worker);
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::AddResourceString(int32_t kind, const std::string& text, uint8_t raise_on_error,
                                  IXWorker* worker) {
  ClearError();
  const std::string ansi = plat::Utf8ToAnsi(text);
  const bool ok = AddResourceBuffer(kind, ansi.data(), static_cast<int32_t>(ansi.size()), worker);
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

// Writes a header with a single resource. The steps stop at the first failure, so a header is not
// ended after its resource could not be added.
bool TXRStream::WriteItem(const std::string& group_name, int32_t key, plat::TStream& stream,
                          int32_t kind, IXWorker* worker, uint8_t raise_on_error) {
  ClearError();
  // Three sections of the worker's progress: 10, 80 and 10 per cent.
  const plat::IRef<IXProgress> progress = ProgressOf(worker);
  const auto section = [&](uint8_t percent, auto step) {
    if (progress) progress->BeginUntitledSection(percent);
    const bool done = step();
    // Closes the section even when the step returned false, which keeps the progress nodes paired.
    if (progress) progress->Complete();
    return done;
  };
  const bool ok =
      section(10, [&] { return BeginHeaderInGroup(group_name, key, eaRecord, worker, 1); }) &&
      section(80, [&] { return AddResourceStream(kind, stream, eaRecord, worker); }) &&
      section(10, [&] { return EndHeaderChecked(worker, eaRecord); });
  SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::ReadResourceByIndex(const std::string& group_name, int header_index,
                                    int resource_index, plat::TStream& dest, IXWorker* worker,
                                    uint8_t raise_on_error) {
  ClearError();
  TXRGroupObject* g = groups_.SelectGroup(group_name);
  // The header index is checked here; the resource index is left to ReadResourceCapped.
  const bool ok =
      g && header_index >= 0 && header_index < g->Headers()->Count() &&
      ReadResourceToStream(g->Headers()->Items(header_index), resource_index, worker, dest);
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool TXRStream::ReadResourceString(const std::string& group_name, int header_index,
                                   int resource_index, std::string& text, IXWorker* worker,
                                   uint8_t raise_on_error) {
  // Emptied first, so a failed read does not leave the caller with old text.
  text.clear();
  plat::TMemoryStream data;
  const bool ok =
      ReadResourceByIndex(group_name, header_index, resource_index, data, worker, raise_on_error);
  if (ok)
    text = plat::AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(data.Memory()),
                                             static_cast<size_t>(data.Size())));
  return ok;
}

// Reads a resource by index, but only if its kind is the one expected.
bool TXRStream::ReadResourceByKind(const std::string& group_name, int32_t kind, int header_index,
                                   int resource_index, plat::TStream& dest, IXWorker* worker,
                                   uint8_t raise_on_error) {
  ClearError();
  TXRGroupObject* g = groups_.SelectGroup(group_name);
  TXRHeaderObject* h = g && header_index >= 0 && header_index < g->Headers()->Count()
                           ? g->Headers()->Items(header_index)
                           : nullptr;
  // The sign tells just whether the data is packed, so -5 and 5 count as the same kind. The wider
  // type is needed because INT32_MIN has no positive counterpart in 32 bits.
  const bool ok = h && resource_index >= 0 && resource_index < h->Count() &&
                  std::abs(int64_t{h->Table[static_cast<size_t>(resource_index)].Kind}) ==
                      std::abs(int64_t{kind}) &&
                  ReadResourceToStream(h, resource_index, worker, dest);
  SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

// TXQStream

TXQStream::TXQStream() {
  SetMagics(0x5858);
  groups_.HeaderClass = &TXQHeaderObject::StaticClass();
  groups_.GroupClass = &TXQGroupObject::StaticClass();
}

void InitStreamIdentity(TXStreamIdentity& identity, uint32_t f1, uint32_t f2, uint32_t f3,
                        uint32_t f4, uint32_t f5, const std::string& name) {
  // Clears the whole structure first, so no earlier field or name byte gets into the comparison or
  // the checksum.
  identity = TXStreamIdentity{};
  identity.Fields[0] = f1;
  identity.Fields[1] = f2;
  identity.Fields[2] = f3;
  identity.Fields[3] = f4;
  identity.Fields[4] = f5;
  identity.Name = core::make_short_name(name);
}

bool IsEmptyStreamIdentity(const TXStreamIdentity& identity) {
  static const uint32_t kZeros[5] = {};
  // The length decides about the name; characters left behind it do not matter.
  return std::memcmp(identity.Fields, kZeros, sizeof kZeros) == 0 && identity.Name.Length == 0;
}
