/*
 * Drives stream holders, the items and boxes that own them, and block-list items through load,
 * assign, clear and persistence, comparing bytes along the way. A small filer plays object
 * persistence: in one mode it collects an object's binary properties in a map keyed by name, in
 * the other it feeds such a map to an object. Tests can therefore see which property was written,
 * damage its bytes and read them into a fresh object. The error registry keeps its state between
 * reads, so the test that provokes errors clears it around them.
 */
#include "core/stream_containers.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <map>

#include "core/error_registry.h"
#include "platform/testing/media_builders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the defined binary properties an object offers into a map, and
// reads them back from one: the part of object persistence these need.
class MapFiler : public plat::TFiler {
 public:
  explicit MapFiler(bool writing) : writing_(writing) {}
  std::map<std::string, Bytes> values;

  void DefineProperty(const std::string&, TTextReader, TTextWriter, bool) override {}
  void DefineBinaryProperty(const std::string& name, TStreamProc read, TStreamProc write,
                            bool has_data) override {
    // A property without data leaves no entry at all, so an empty map proves that the object
    // offered nothing to write. On reading, a name missing from the map is skipped and its reader
    // never runs.
    if (writing_) {
      if (!has_data) return;
      plat::TMemoryStream s;
      write(s);
      values[name] = s.Bytes();
    } else if (auto it = values.find(name); it != values.end()) {
      auto s = plat::test::StreamOf(it->second);
      read(*s);
    }
  }

 private:
  bool writing_;
};

std::map<std::string, Bytes> Write(TXStreamObject& obj) {
  MapFiler f(true);
  obj.DefineProperties(f);
  return f.values;
}

void Read(TXStreamObject& obj, const std::map<std::string, Bytes>& values) {
  MapFiler f(false);
  f.values = values;
  obj.DefineProperties(f);
}

// The i / 300 term shifts the sequence every 300 bytes, so it is not a plain 256-byte cycle: index
// 44 gives 308 & 0xFF = 52, while index 300 gives 2101 & 0xFF = 53. The result still packs well,
// which the compression test relies on.
Bytes PatternBytes(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + i / 300) & 0xFF);
  return b;
}

Bytes DataOf(const TXStreamObject& obj) { return obj.DataStream()->Bytes(); }

TEST(StreamContainers, DataAndCompressedDataReadBackTheSameBytes) {
  const Bytes bytes = PatternBytes(200000);
  auto obj = plat::MakeOwned<TXStreamObject>();
  auto src = plat::test::StreamOf(bytes);
  ASSERT_TRUE(obj->LoadFromStream("TPngImage", *src));

  auto plain = Write(*obj);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain["Data"], bytes);

  // The flag alone decides the property name; the bytes held by the object stay unpacked.
  obj->SetCompressed(true);
  auto packed = Write(*obj);
  ASSERT_EQ(packed.size(), 1u);
  ASSERT_TRUE(packed.count("CData"));
  EXPECT_LT(packed["CData"].size(), bytes.size());
  // The compressed form is plain zlib.
  Bytes inflated(bytes.size());
  // uncompress takes the room available in n and returns the length in it. The buffer is exactly
  // as long as the original, so longer output would fail with Z_BUF_ERROR.
  uLongf n = static_cast<uLongf>(inflated.size());
  ASSERT_EQ(uncompress(inflated.data(), &n, packed["CData"].data(),
                       static_cast<uLong>(packed["CData"].size())),
            Z_OK);
  EXPECT_EQ(inflated, bytes);

  // Each form goes into a new object, so the bytes compared can only have come from the map.
  for (const auto& values : {plain, packed}) {
    auto back = plat::MakeOwned<TXStreamObject>();
    Read(*back, values);
    EXPECT_EQ(DataOf(*back), bytes);
  }
}

TEST(StreamContainers, NotStoredOrEmptyObjectsWriteNoData) {
  auto obj = plat::MakeOwned<TXStreamObject>();
  EXPECT_TRUE(Write(*obj).empty());
  auto src = plat::test::StreamOf(PatternBytes(10));
  obj->LoadFromStream(".bin", *src);
  // Switching storage off keeps the ten bytes in memory; it only makes the object report that it
  // has no data to write.
  obj->SetStored(false);
  EXPECT_TRUE(Write(*obj).empty());
  EXPECT_EQ(plat::GetPropText(*obj, "DataClass"), ".bin");  // other properties stay
  EXPECT_EQ(plat::GetPropText(*obj, "Size"), "10");
}

TEST(StreamContainers, DamagedCompressedDataFailsTheReadWithCode44) {
  auto obj = plat::MakeOwned<TXStreamObject>();
  auto src = plat::test::StreamOf(PatternBytes(300000));
  obj->LoadFromStream("x", *src);
  obj->SetCompressed(true);
  const Bytes good = Write(*obj)["CData"];
  // Three kinds of damage: a stream that ends halfway, one with two changed bytes in the middle,
  // and four bytes that are no zlib header. XOR with a nonzero mask guarantees that both bytes
  // really change.
  Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  Bytes flipped = good;
  flipped[flipped.size() / 2] ^= 0x5A;
  flipped[flipped.size() / 2 + 1] ^= 0xA5;
  for (const Bytes& bad : {cut, flipped, Bytes{1, 2, 3, 4}}) {
    // Without this, the code left by the previous round would satisfy the registry check below.
    XCore::Errors::ClearError();
    auto back = plat::MakeOwned<TXStreamObject>();
    try {
      Read(*back, {{"CData", bad}});
      ADD_FAILURE() << "read did not fail";
    } catch (const EXError& e) {
      EXPECT_EQ(e.Code(), errRead);
    }
    EXPECT_EQ(XCore::Errors::GetErrorCode(), errRead);
    EXPECT_TRUE(back->IsEmpty());  // no half data
  }
  XCore::Errors::ClearError();
}

TEST(StreamContainers, AssignCopiesAndTakesTheRealSize) {
  auto a = plat::MakeOwned<TXStreamObject>();
  auto src = plat::test::StreamOf(PatternBytes(50));
  a->LoadFromStream("TBitmap", *src);
  a->SetName("first");
  a->SetFileName("a.bmp");
  a->SetVersion("2");
  // A false size on purpose: the copy must report 50, the length of the data, and not 9999.
  a->SetSize(9999);
  a->SetTimeStamp(45000.5);
  a->SetCompressed(true);
  a->SetStored(false);
  auto b = plat::MakeOwned<TXStreamObject>();
  b->Assign(a.get());
  EXPECT_EQ(b->Size(), 50);
  EXPECT_EQ(DataOf(*b), DataOf(*a));
  // Two separate streams with equal bytes, so changing one holder later cannot alter the other.
  EXPECT_NE(b->DataStream(), a->DataStream());
  EXPECT_EQ(b->Name(), "first");
  EXPECT_EQ(b->FileName(), "a.bmp");
  EXPECT_EQ(b->TimeStamp(), 45000.5);
  EXPECT_TRUE(b->Compressed());
  EXPECT_TRUE(b->Stored());  // not copied

  auto c = plat::MakeOwned<TXStreamObject>();
  EXPECT_TRUE(c->LoadFromObject(a.get()));
  EXPECT_EQ(c->DataClass(), "TBitmap");
  // The source here is a memory stream, not a stream object. The call clears before it refuses, so
  // the data copied just above is gone as well.
  EXPECT_FALSE(c->LoadFromObject(src.get()));
  EXPECT_TRUE(c->IsEmpty());
}

TEST(StreamContainers, LoadFromFileTagsTheLowerCaseExtension) {
  const std::string dir = plat::test::MakeTempDir();
  plat::test::WriteFile(dir + "/Photo.JPG", PatternBytes(77));
  auto obj = plat::MakeOwned<TXStreamObject>();
  ASSERT_TRUE(obj->LoadFromFile(dir + "/Photo.JPG"));
  EXPECT_EQ(obj->DataClass(), ".jpg");
  EXPECT_EQ(obj->Size(), 77);
  EXPECT_EQ(obj->FileName(), "");
  // The object still holds the photo at this point, so the empty data and tag below show that a
  // failed load does not keep the old content.
  EXPECT_FALSE(obj->LoadFromFile(dir + "/missing.png"));
  EXPECT_TRUE(obj->IsEmpty());
  EXPECT_EQ(obj->DataClass(), "");
}

TEST(StreamContainers, ItemsPassStoredToTheirObjectAndCopyIt) {
  TXStreamCollection<TXStreamItem> items;
  TXStreamItem* a = items.Add();
  a->SetName("Beta");
  auto src = plat::test::StreamOf(PatternBytes(20));
  a->Data()->LoadFromStream("x", *src);
  EXPECT_FALSE(a->IsEmpty());
  EXPECT_TRUE(plat::Supports<IXDataStorable>(static_cast<plat::TObject*>(a)));
  a->SetStored(false);
  EXPECT_TRUE(Write(*a->Data()).empty());
  a->SetStored(true);
  EXPECT_EQ(Write(*a->Data()).size(), 1u);

  TXStreamItem* b = items.Add();
  b->Assign(a);
  EXPECT_EQ(b->Name(), "Beta");
  EXPECT_EQ(DataOf(*b->Data()), DataOf(*a->Data()));
  EXPECT_NE(b->Data(), a->Data());
  // Renaming the copy gives the sort something to move: "alpha" was added second and must come
  // first, while both pointers stay usable.
  b->SetName("alpha");
  EXPECT_EQ(items.FindByName("BETA"), a);
  items.Sort();
  EXPECT_EQ(items.Items(0), b);
  b->Clear();
  EXPECT_TRUE(b->IsEmpty());

  auto box = plat::MakeOwned<TXStreamBox>(nullptr);
  auto other = plat::MakeOwned<TXStreamBox>(nullptr);
  other->Data()->Assign(a->Data());
  box->Assign(other.get());
  EXPECT_EQ(DataOf(*box->Data()), DataOf(*a->Data()));
}

// Language documents and catalogue items are stream holders in one language
// each, found through their collection's language fallback.
TEST(StreamContainers, HoldersCarryALanguage) {
  auto obj = plat::MakeOwned<TXStreamObject>();
  auto* lg = plat::Supports<IXLocalizable>(static_cast<plat::TObject*>(obj.get()));
  ASSERT_NE(lg, nullptr);
  // Set through the interface and read through the object, which shows that both reach the same
  // field.
  lg->SetLgID(7);
  EXPECT_EQ(obj->LgID(), 7u);

  TXStreamCollection<TXStreamItem> items;
  items.SetLgID(9);
  TXStreamItem* german = items.Add();
  german->SetLgID(7);
  german->Data()->Assign(obj.get());
  TXStreamItem* copy = items.Add();
  copy->Assign(german);
  // Assign brings the language along, so the copy must be moved to 9 before the look-ups. Index 0
  // then holds language 7 and index 1 holds language 9.
  EXPECT_EQ(copy->LgID(), 7u);
  copy->SetLgID(9);
  EXPECT_EQ(items.FindLgID(7, false), 0);
  EXPECT_EQ(items.FindLgID(0x0407, false), 0);  // German (Germany) falls back to German
  EXPECT_EQ(items.FindLgID(12, true), 1);       // French: the collection's own English
  copy->Clear();
  EXPECT_EQ(copy->LgID(), 0u);
}

TEST(StreamContainers, SplitItemsCopyTheirBlocks) {
  plat::TCollection c(TXSplitItem::StaticClass());
  auto* a = static_cast<TXSplitItem*>(c.Add());
  EXPECT_TRUE(a->IsEmpty());
  a->Blocks()->AddBlock(100, 10);
  a->Blocks()->AddBlock(500, 5);
  auto* b = static_cast<TXSplitItem*>(c.Add());
  // The target starts with a block of its own. A total of 15 after Assign, not 16, shows that the
  // list is replaced and not extended.
  b->Blocks()->AddBlock(1, 1);
  b->Assign(a);
  EXPECT_EQ(b->Blocks()->ToVector(), a->Blocks()->ToVector());
  EXPECT_EQ(b->GetSize(), 15);
  b->Clear();
  EXPECT_TRUE(b->IsEmpty());
}

}  // namespace
