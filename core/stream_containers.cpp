/*
 * Holds a block of bytes with its describing properties, and wraps such objects as collection
 * items. The bytes live in a memory stream; loading replaces them whole, and a failed load leaves
 * the object empty. In a saved component they travel as one of two binary properties, raw or
 * zlib-compressed, chosen by the Compressed flag. Assigning and clearing go down the class chain,
 * each level handling its own fields and calling its base.
 */
#include "core/stream_containers.h"

#include <zlib.h>

#include <vector>

#include "core/error_registry.h"

namespace {

std::string LowerAscii(std::string s) {
  // Changes ASCII letters only, whatever the locale: 'A' is 65 and becomes 97, 'a'. Bytes of UTF-8
  // letters are all above 127 and pass unchanged.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// ".jpg" of "/a/b/Photo.JPG"; empty without extension.
std::string ExtensionOf(const std::string& path) {
  // Searching for the slash too keeps a dot in a folder name out: "/a.b/Photo" stops at the last
  // slash and has no extension.
  const size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return {};
  return LowerAscii(path.substr(dot));
}

constexpr size_t kCopyChunk = 65536;

}  // namespace

// --- TXStreamObject

TXStreamObject::TXStreamObject() : data_(plat::MakeOwned<plat::TMemoryStream>()) {}

TXStreamObject::~TXStreamObject() = default;

void TXStreamObject::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXStreamObject::GetName, &TXStreamObject::SetName);
  t.Boolean("Compressed", &TXStreamObject::Compressed, &TXStreamObject::SetCompressed, false);
  t.String("DataClass", &TXStreamObject::DataClass, &TXStreamObject::SetDataClass);
  // Published for access only: the bytes go through "Data" or "CData".
  t.Object("DataStream", &TXStreamObject::DataStream).Stored(false);
  t.String("FileName", &TXStreamObject::FileName, &TXStreamObject::SetFileName);
  t.String("Version", &TXStreamObject::Version, &TXStreamObject::SetVersion);
  t.Int64("Size", &TXStreamObject::Size, &TXStreamObject::SetSize, 0);
  t.Float("TimeStamp", &TXStreamObject::TimeStamp, &TXStreamObject::SetTimeStamp, 0);
}

void TXStreamObject::DoCreate() {
  TXLocalizedPersistent::DoCreate();
  stored_ = true;
  compressed_ = false;
}

// Empties the content and what describes it. The stored and compressed flags, set in DoCreate, say
// how to save and so are kept.
void TXStreamObject::DoClear() {
  TXLocalizedPersistent::DoClear();
  data_class_.clear();
  file_name_.clear();
  version_.clear();
  data_->Clear();
  size_ = 0;
  time_stamp_ = 0;
}

bool TXStreamObject::AssignFrom(plat::TPersistent* source) {
  // Assigning an object to itself must be skipped, because clearing data_ would destroy the bytes
  // about to be copied.
  if (auto* other = dynamic_cast<TXStreamObject*>(source); other && other != this) {
    data_class_ = other->data_class_;
    data_->Clear();
    if (other->data_->Size() > 0) data_->WriteBuffer(other->data_->Memory(), other->data_->Size());
    data_->SetPosition(0);
    file_name_ = other->file_name_;
    version_ = other->version_;
    size_ = data_->Size();  // the copy's real size, whatever the source recorded
    time_stamp_ = other->time_stamp_;
    compressed_ = other->compressed_;
  }
  return TXLocalizedPersistent::AssignFrom(source);
}

bool TXStreamObject::LoadFromObject(plat::TObject* source) {
  // Cleared before the type is checked, so a source of another class leaves the object empty, not
  // with its old content.
  Clear();
  auto* other = dynamic_cast<TXStreamObject*>(source);
  if (!other) return false;
  Assign(other);
  return true;
}

bool TXStreamObject::LoadFromStream(const std::string& data_class, plat::TStream& source) {
  Clear();
  try {
    data_class_ = data_class;
    data_->CopyFrom(source, 0);
    data_->SetPosition(0);
    size_ = data_->Size();
    return true;
  } catch (const std::exception&) {
    // Drops a partial copy together with the data class set above.
    Clear();
    return false;
  }
}

bool TXStreamObject::LoadFromFile(const std::string& file_name, bool after_load) {
  Clear();
  try {
    data_->LoadFromFile(file_name);
    // Only the extension is kept, in lower case, as the data class: "Photo.JPG" gives ".jpg". The
    // path is not put into file_name_.
    data_class_ = ExtensionOf(file_name);
    size_ = data_->Size();
    // Inside the try, so an exception from AfterLoad also empties the object and makes the load
    // fail.
    if (after_load) AfterLoad();
    return true;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}

void TXStreamObject::DefineProperties(plat::TFiler& filer) {
  TXLocalizedPersistent::DefineProperties(filer);
  // Both readers are handed over each time, while the last argument lets at most one writer run:
  // "Data" without compression, "CData" with it, neither when there is no data.
  filer.DefineBinaryProperty(
      "Data", [this](plat::TStream& s) { ReadData(s); }, [this](plat::TStream& s) { WriteData(s); },
      HasData() && !compressed_);
  filer.DefineBinaryProperty(
      "CData", [this](plat::TStream& s) { ReadCompressedData(s); },
      [this](plat::TStream& s) { WriteCompressedData(s); }, HasData() && compressed_);
}

// Reads until the stream gives no more, so no length is needed. size_ is left alone, being a
// published property of its own.
void TXStreamObject::ReadData(plat::TStream& s) {
  data_->Clear();
  std::vector<uint8_t> buf(kCopyChunk);
  for (;;) {
    const int64_t n = s.Read(buf.data(), static_cast<int64_t>(buf.size()));
    if (n <= 0) break;
    data_->WriteBuffer(buf.data(), n);
  }
  data_->SetPosition(0);
}

void TXStreamObject::WriteData(plat::TStream& s) {
  if (data_->Size() > 0) s.WriteBuffer(data_->Memory(), data_->Size());
}

void TXStreamObject::ReadCompressedData(plat::TStream& s) {
  data_->Clear();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw plat::EOutOfMemory("Out of memory");
  std::vector<uint8_t> in(kCopyChunk), out(kCopyChunk);
  int rc = Z_OK;
  bool input_done = false;
  while (rc != Z_STREAM_END) {
    // New input is fetched only when zlib has used up the last chunk, as next_in points into that
    // buffer.
    if (z.avail_in == 0 && !input_done) {
      const int64_t n = s.Read(in.data(), static_cast<int64_t>(in.size()));
      if (n <= 0) {
        // The loop goes on for now: zlib may still hold output that did not fit the last buffer.
        input_done = true;
      } else {
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
      }
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t produced = out.size() - z.avail_out;
    if (produced) data_->WriteBuffer(out.data(), static_cast<int64_t>(produced));
    // Input behind the end of the compressed stream is ignored.
    if (rc == Z_STREAM_END) break;
    // Damaged data, or data that ends before the compressed stream does.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && !input_done)) break;
    // With no input left and nothing produced, another round could not change anything; without
    // this the loop might not end.
    if (input_done && produced == 0 && z.avail_in == 0) break;
  }
  // Runs before the result is judged, so zlib's memory is also released when the read fails below.
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    // Half a picture or document is worse than none: drop it and fail the read.
    data_->Clear();
    XCore::Errors::ReplaceError(errRead, 0, "Compressed data is damaged");
    throw EXError(errRead);
  }
  data_->SetPosition(0);
}

void TXStreamObject::WriteCompressedData(plat::TStream& s) {
  z_stream z{};
  // Window bits of 15 give the zlib header and checksum that inflateInit expects when reading.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return;
  std::vector<uint8_t> out(kCopyChunk);
  const uint8_t* src = data_->Memory();
  int64_t left = data_->Size();
  int rc = Z_OK;
  do {
    // avail_in is an unsigned int, too narrow for a 64-bit size, so the data goes in pieces of at
    // most 1 GiB: 2.5 GiB takes three, the last of 0.5.
    const uInt chunk = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
    // zlib declares its input pointer without const but does not write through it.
    z.next_in = const_cast<Bytef*>(src);
    z.avail_in = chunk;
    src += chunk;
    left -= chunk;
    // left already excludes this piece, so Z_FINISH comes with the last one. Empty data gets one
    // round with Z_FINISH and gives a complete, empty zlib stream.
    const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
    // A completely filled buffer means that more output may be waiting; room left over means this
    // piece has been taken in.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&z, flush);
      const size_t produced = out.size() - z.avail_out;
      if (produced) s.WriteBuffer(out.data(), static_cast<int64_t>(produced));
    } while (z.avail_out == 0 && rc != Z_STREAM_ERROR);
  } while (left > 0 && rc != Z_STREAM_ERROR);
  deflateEnd(&z);
}

// --- TXCustomSizeStreamObject

void TXCustomSizeStreamObject::DescribeProperties(plat::TPropTable& t) {
  t.Integer("Width", &TXCustomSizeStreamObject::Width, &TXCustomSizeStreamObject::SetWidth, 0);
  t.Integer("Height", &TXCustomSizeStreamObject::Height, &TXCustomSizeStreamObject::SetHeight, 0);
}

void TXCustomSizeStreamObject::DoClear() {
  TXStreamObject::DoClear();
  width_ = height_ = 0;
}

bool TXCustomSizeStreamObject::AssignFrom(plat::TPersistent* source) {
  // A source without these fields leaves both as they are, and its bytes are still taken over by
  // the base call.
  if (auto* other = dynamic_cast<TXCustomSizeStreamObject*>(source)) {
    width_ = other->width_;
    height_ = other->height_;
  }
  return TXStreamObject::AssignFrom(source);
}

// --- TXCustomStreamItem

void TXCustomStreamItem::DescribeProperties(plat::TPropTable& t) {
  t.String("Name", &TXCustomStreamItem::Name, &TXCustomStreamItem::SetName);
}

bool TXCustomStreamItem::AssignFrom(plat::TPersistent* source) {
  // Takes the content from another item or straight from a stream object. An item that holds no
  // object leaves the present content in place.
  if (object_) {
    if (auto* item = dynamic_cast<TXCustomStreamItem*>(source)) {
      if (item != this && item->object_) object_->Assign(item->object_.get());
    } else if (auto* obj = dynamic_cast<TXStreamObject*>(source)) {
      object_->Assign(obj);
    }
  }
  return TXLocalizedCollectionItem::AssignFrom(source);
}

void TXCustomStreamItem::SetStored(bool stored) {
  TXLocalizedCollectionItem::SetStored(stored);
  // Passes the flag on, so the item and the object it holds agree.
  if (object_) object_->SetStored(stored);
}

void TXCustomStreamItem::DoClear() {
  TXLocalizedCollectionItem::DoClear();
  if (object_) object_->Clear();
}

// --- TXStreamItem

void TXStreamItem::DescribeProperties(plat::TPropTable& t) {
  t.Object("Data", &TXStreamItem::Data, &TXStreamItem::SetData);
}

void TXStreamItem::DoCreate() {
  TXCustomStreamItem::DoCreate();
  SetStreamObject(plat::MakeOwned<TXStreamObject>());
}

// --- TXStreamBox

void TXStreamBox::DescribeProperties(plat::TPropTable& t) {
  t.Object("Data", &TXStreamBox::Data, &TXStreamBox::SetData);
}

// --- TXSplitItem

void TXSplitItem::DoCreate() {
  // blocks_ is null until this has run, which is why DoClear and AssignFrom test it.
  TXCollectionItem::DoCreate();
  blocks_ = plat::MakeOwned<TXBlocks>();
}

void TXSplitItem::DoClear() {
  TXCollectionItem::DoClear();
  if (blocks_) blocks_->Clear();
}

bool TXSplitItem::AssignFrom(plat::TPersistent* source) {
  if (auto* other = dynamic_cast<TXSplitItem*>(source); other && other != this && blocks_)
    blocks_->Assign(*other->blocks_);
  return TXCollectionItem::AssignFrom(source);
}
