/*
 * Exercises TXQStream on containers in memory: exact bytes, reading back, damage, appending,
 * compaction and progress. Most tests write with one TXQStream, finish it with Close or by leaving
 * its scope, then open the same memory stream again for reading. WriteSample supplies the common
 * container; the damage tests take its bytes as a string, change them and return them with Put. A
 * container is a chain: each link slot holds the offset of the next slot and is followed by a
 * group or header record, until an end record closes it.
 */
#include "core/xq_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/error_registry.h"
#include "core/testing/progress_positions.h"
#include "core/worker.h"

namespace {

using XCore::Errors::GetErrorCode;

uint32_t U32At(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint64_t U64At(const std::string& b, size_t at) {
  uint64_t v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
uint32_t ZCrc(const std::string& b, size_t at, size_t n) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(b.data() + at), static_cast<uInt>(n)));
}
uint32_t ZCrc(const std::string& text) { return ZCrc(text, 0, text.size()); }
// Unpacks n bytes of zlib data into a buffer of 64 KiB. A longer plain text makes uncompress
// return Z_BUF_ERROR and fails the test, so this serves short samples only.
std::string Inflate(const std::string& b, size_t at, size_t n) {
  std::string out(1 << 16, '\0');
  uLongf len = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                       reinterpret_cast<const Bytef*>(b.data() + at), n),
            Z_OK);
  out.resize(len);
  return out;
}
// Clears first, since a shorter text written over a longer one could leave the old tail behind.
void Put(plat::TMemoryStream& s, const std::string& b) {
  s.Clear();
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
}

TXStreamIdentity LanguageIdentity() {
  TXStreamIdentity id;
  InitStreamIdentity(id, 100, 111, 500, 0, 0, "Language");
  return id;
}

// A container with an identity, a group "G" holding "hello" and a header of
// key 4 with a compressed text and a stored resource.
void WriteSample(plat::TMemoryStream& s) {
  // A failing ASSERT returns from this function only, so the calling test goes on with a half
  // written stream.
  TXQStream xq;
  xq.SetIdentity(LanguageIdentity());
  ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
  ASSERT_TRUE(xq.AddGroupFromString("G", "hello", eaRecord, nullptr));
  ASSERT_TRUE(xq.BeginHeaderInGroup("G", 4, eaRecord, nullptr, 2));
  ASSERT_TRUE(xq.AddResourceString(-1, "text", eaRecord, nullptr));
  plat::TMemoryStream raw;
  raw.WriteBuffer("raw!", 4);
  // The positive kind 5 stores the bytes as they are; the negative kind -1 above stores them as a
  // zlib stream.
  ASSERT_TRUE(xq.AddResourceStream(5, raw, eaRecord, nullptr));
  ASSERT_TRUE(xq.EndHeaderChecked(nullptr, eaRecord));
  xq.Close();
}

TEST(XQStream, GoldenBytes) {
  plat::TMemoryStream s;
  WriteSample(s);
  const std::string b = plat::MemoryText(s);
  // File header.
  EXPECT_EQ(b.substr(0, 4), "XXFQ");
  // Behind the magic stands a CRC-32 of the body, which leaves out both the magic and itself. Here
  // the body is the 75 bytes from 8 to 82.
  EXPECT_EQ(U32At(b, 4), ZCrc(b, 8, 75));
  EXPECT_EQ(U32At(b, 8), 1u);
  EXPECT_EQ(U32At(b, 12), 100u);
  EXPECT_EQ(U32At(b, 16), 111u);
  EXPECT_EQ(U32At(b, 20), 500u);
  EXPECT_EQ(U32At(b, 24), 0u);
  EXPECT_EQ(U32At(b, 28), 0u);
  EXPECT_EQ(b[32], 8);
  EXPECT_EQ(b.substr(33, 8), "Language");
  // The name field has room for 50 characters, from 33 to 82. The 24 zero bytes behind it bring
  // the first link slot to 107.
  EXPECT_EQ(b.substr(41, 107 - 41), std::string(107 - 41, '\0'));
  // Link to behind the group record.
  EXPECT_EQ(b.substr(107, 4), "XXNQ");
  // A link is 16 bytes: magic, CRC and an eight byte offset of the next link, so a reader can step
  // over a record without understanding it.
  const uint64_t slot2 = U64At(b, 115);
  EXPECT_EQ(U32At(b, 111), ZCrc(b, 115, 8));
  // Group record.
  const size_t g = 123;
  EXPECT_EQ(b.substr(g, 4), "XXGQ");
  EXPECT_EQ(U32At(b, g + 4), ZCrc(b, g + 8, 85));
  // The CRC covers the plain text, not the compressed bytes, so it can be checked only after
  // inflating.
  EXPECT_EQ(U32At(b, g + 8), ZCrc("hello"));
  EXPECT_EQ(U32At(b, g + 12), 1u);
  EXPECT_EQ(b[g + 16], 1);
  EXPECT_EQ(b[g + 17], 'G');
  EXPECT_EQ(b.substr(g + 18, 67 - 18), std::string(67 - 18, '\0'));  // name, reserved, flag
  const uint64_t gsize = U64At(b, g + 85);
  EXPECT_EQ(slot2, g + 93 + gsize);
  EXPECT_EQ(Inflate(b, g + 93, gsize), "hello");
  EXPECT_EQ(static_cast<uint8_t>(b[g + 93]), 0x78);
  // Link to behind the header.
  EXPECT_EQ(b.substr(slot2, 4), "XXNQ");
  EXPECT_EQ(U32At(b, slot2 + 4), ZCrc(b, slot2 + 8, 8));
  const uint64_t end = U64At(b, slot2 + 8);
  // Header record and its table.
  const size_t h = slot2 + 16;
  EXPECT_EQ(b.substr(h, 4), "XXHQ");
  EXPECT_EQ(U32At(b, h + 4), ZCrc(b, h + 8, 28));
  // The table has its own CRC, which lies inside the header body. The body's CRC therefore depends
  // on it and has to be computed last.
  EXPECT_EQ(U32At(b, h + 8), ZCrc(b, h + 36, 32));
  EXPECT_EQ(U32At(b, h + 12), 1u);  // group id
  EXPECT_EQ(U32At(b, h + 16), 4u);  // key
  EXPECT_EQ(b.substr(h + 20, 6), std::string(6, '\0'));
  EXPECT_EQ(b[h + 26], 2);
  EXPECT_EQ(b[h + 27], 0);
  EXPECT_EQ(b.substr(h + 28, 8), std::string(8, '\0'));
  const size_t t = h + 36;
  // An entry takes 16 bytes: CRC of the plain content, kind, stored size. It holds no offset, so
  // resource 1 is found by adding the size of resource 0 to the end of the table.
  EXPECT_EQ(U32At(b, t), ZCrc("text"));
  EXPECT_EQ(static_cast<int32_t>(U32At(b, t + 4)), -1);
  const uint64_t r0 = U64At(b, t + 8);
  EXPECT_EQ(U32At(b, t + 16), ZCrc("raw!"));
  EXPECT_EQ(U32At(b, t + 20), 5u);
  EXPECT_EQ(U64At(b, t + 24), 4u);
  EXPECT_EQ(Inflate(b, t + 32, r0), "text");
  EXPECT_EQ(b.substr(t + 32 + r0, 4), "raw!");
  // The last link leads right behind the last resource, with no padding. The check below takes all
  // bytes from there on, so nothing may follow the 16 byte end record.
  EXPECT_EQ(end, t + 32 + r0 + 4);
  // End record.
  EXPECT_EQ(b.substr(end), std::string("XXEQ") + std::string(12, '\0'));
}

TEST(XQStream, RoundTrip) {
  plat::TMemoryStream s;
  WriteSample(s);
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  EXPECT_EQ(GetErrorCode(), 0);
  EXPECT_TRUE(xq.EndSeen());
  EXPECT_FALSE(xq.IndexDamaged());
  EXPECT_TRUE(xq.SameIdentity(LanguageIdentity(), eaRecord));
  ASSERT_EQ(xq.Groups().Count(), 1);
  TXRGroupObject* g = xq.Groups().Items(0);
  EXPECT_EQ(g->Name(), "G");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g->Data()->Memory()), 5), "hello");
  ASSERT_EQ(g->Headers()->Count(), 1);
  std::string text;
  EXPECT_TRUE(xq.ReadResourceString("G", 0, 0, text, nullptr, eaRecord));
  EXPECT_EQ(text, "text");
  EXPECT_TRUE(xq.ReadResourceString("G", 0, 1, text, nullptr, eaRecord));
  EXPECT_EQ(text, "raw!");
  plat::TMemoryStream out;
  // The text was added with kind -1 and is found by 1. Neither resource was added with 2 or -2, so
  // the first call finds nothing.
  EXPECT_FALSE(xq.ReadResourceByKind("G", -2, 0, 0, out, nullptr, eaRecord));
  EXPECT_TRUE(xq.ReadResourceByKind("G", 1, 0, 0, out, nullptr, eaRecord));
  EXPECT_FALSE(xq.ReadResourceString("G", 0, 2, text, nullptr, eaRecord));
  EXPECT_EQ(GetErrorCode(), errRead);
}

TEST(XQStream, EmptyContainerIs107BytesAndReadsWith47) {
  plat::TMemoryStream s;
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
  xq.Close();
  // 83 bytes of file header and 24 zero bytes, without an end record as no record was added.
  // Opening still succeeds and only leaves errNoEndRecord behind, so a nonzero code alone does not
  // mean that opening failed.
  EXPECT_EQ(s.Size(), 107);
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  EXPECT_EQ(GetErrorCode(), errNoEndRecord);
  EXPECT_EQ(xq.Groups().Count(), 0);
}

TEST(XQStream, ContainerInsideAnotherFileStartsAtItsBase) {
  plat::TMemoryStream s;
  s.WriteBuffer("PROGRAM!", 8);
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoOpenOrCreate | xoRead | xoWrite, &s, eaRecord, nullptr, 8));
  ASSERT_TRUE(xq.AddGroupFromString("Data", "", eaRecord, nullptr));
  xq.Close();
  EXPECT_EQ(plat::MemoryText(s).substr(0, 12), "PROGRAM!XXFQ");
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 8));
  ASSERT_EQ(xq.Groups().Count(), 1);
  EXPECT_TRUE(xq.Groups().Items(0)->Valid);
  // The CRC-32 of no bytes is 0, and the group was added with an empty text.
  const uint32_t data_crc = xq.Groups().Items(0)->Body.DataCRC;
  EXPECT_EQ(data_crc, 0u);
}

// Damage to the file header, a link or the end record prevents opening. Damage inside a group or
// header record only marks the index, and the walk goes on.
TEST(XQStream, OneFlippedByteIsFoundInEveryRecordKind) {
  plat::TMemoryStream s;
  WriteSample(s);
  const std::string good = plat::MemoryText(s);
  const size_t slot2 = U64At(good, 115);
  const size_t h = slot2 + 16;
  const size_t end = U64At(good, slot2 + 8);
  struct Case {
    const char* what;
    size_t at;
    bool opens;
    int32_t code;  // after opening
    bool damaged;
    bool resource_ok;  // reading header 0, resource 0 of "G"
  };
  // The version lies in the range of the CRC too, yet gives errFormatVersion, so it is judged
  // before the checksum. Resource data is not checked on opening: that case opens with code 0 and
  // an undamaged index, and fails only when read.
  const Case cases[] = {
      {"file header version", 8, false, errFormatVersion, true, false},
      {"file header identity", 20, false, errChecksumMismatch, true, false},
      {"file header magic", 1, false, errChecksumMismatch, true, false},
      {"link magic", 108, false, errChecksumMismatch, true, false},
      {"link offset", 116, false, errChecksumMismatch, true, false},
      {"group body", 123 + 12, true, 0, true, false},  // dropped: "G" is gone
      {"group data", 123 + 96, true, 0, true, true},
      // The last record read tells the entry.
      {"header body", h + 16, true, errChecksumMismatch, true, false},
      {"header table", h + 40, true, errChecksumMismatch, true, false},
      {"resource data", h + 36 + 32 + 3, true, 0, false, false},
      {"end record", end, false, errChecksumMismatch, true, false},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    // XOR with a nonzero value changes the byte whatever it held, so each case really is damaged.
    bad[c.at] = static_cast<char>(bad[c.at] ^ 0x5A);
    Put(s, bad);
    TXQStream xq;
    EXPECT_EQ(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0), c.opens) << c.what;
    EXPECT_EQ(GetErrorCode(), c.code) << c.what;
    if (!c.opens) continue;
    EXPECT_EQ(xq.IndexDamaged(), c.damaged) << c.what;
    std::string text;
    EXPECT_EQ(xq.ReadResourceString("G", 0, 0, text, nullptr, eaRecord), c.resource_ok) << c.what;
    if (!c.resource_ok) {
      EXPECT_TRUE(GetErrorCode() == errRead || GetErrorCode() == errChecksumMismatch) << c.what;
    }
  }
}

TEST(XQStream, HostileFieldsAreRefusedAsDamage) {
  plat::TMemoryStream s;
  WriteSample(s);
  const std::string good = plat::MemoryText(s);
  const size_t g = 123;
  const size_t slot2 = U64At(good, 115);
  // Rewrites a record body and its CRC, as a forger would.
  auto forge = [](std::string& b, size_t rec, size_t body_size, size_t at, const void* v,
                  size_t n) {
    std::memcpy(b.data() + at, v, n);
    const uint32_t crc = ZCrc(b, rec + 8, body_size);
    std::memcpy(b.data() + rec + 4, &crc, 4);
  };
  {
    std::string b = good;
    // A length of 255 claims more than the 50 characters of the name field and would run into the
    // fields behind it.
    const uint8_t long_name = 255;
    forge(b, g, 85, g + 16, &long_name, 1);
    Put(s, b);
    TXQStream xq;
    ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
    EXPECT_TRUE(xq.IndexDamaged());
    EXPECT_EQ(xq.Groups().FindByName("G"), nullptr);
  }
  {
    std::string b = good;
    // 2^63 is negative once taken as int64_t, so a test for sizes that are too large would not be
    // enough.
    const uint64_t huge = uint64_t{1} << 63;
    forge(b, g, 85, g + 85, &huge, 8);
    Put(s, b);
    TXQStream xq;
    ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
    EXPECT_TRUE(xq.IndexDamaged());
  }
  {
    std::string b = good;  // a link that points back at the first slot
    // Followed blindly, the chain would run 107, slot2, 107 and so on without end.
    const uint64_t back = 107;
    std::memcpy(b.data() + slot2 + 8, &back, 8);
    const uint32_t crc = ZCrc(b, slot2 + 8, 8);
    std::memcpy(b.data() + slot2 + 4, &crc, 4);
    Put(s, b);
    TXQStream xq;
    EXPECT_FALSE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
    EXPECT_EQ(GetErrorCode(), errIndexing);
  }
  {
    std::string b = good;  // a resource size far beyond the stream
    const size_t h = slot2 + 16;
    const uint64_t huge = uint64_t{1} << 62;
    std::memcpy(b.data() + h + 36 + 8, &huge, 8);
    // The table CRC comes first, because forge writes it into the body at h + 8 and then takes the
    // body's CRC over it.
    const uint32_t table_crc = ZCrc(b, h + 36, 32);
    forge(b, h, 28, h + 8, &table_crc, 4);
    Put(s, b);
    TXQStream xq;
    ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
    EXPECT_TRUE(xq.IndexDamaged());
    std::string text;
    // Resource 1 is untouched, but its place follows from the size of resource 0, now 2^62, so it
    // cannot be read either.
    EXPECT_FALSE(xq.ReadResourceString("G", 0, 1, text, nullptr, eaRecord));
  }
}

TEST(XQStream, ZlibBombStopsAtTheCap) {
  plat::TMemoryStream s;
  {
    TXQStream xq;
    ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
    ASSERT_TRUE(xq.AddGroupFromString("G", "", eaRecord, nullptr));
    ASSERT_TRUE(xq.BeginHeaderInGroup("G", 4, eaRecord, nullptr, 1));
    // 8 MiB of zeros shrink to less than 20000 bytes, against a cap of 1 MiB when reading: the
    // stored size gives no hint of the size after inflating.
    const std::string zeros(8 << 20, '\0');
    ASSERT_TRUE(xq.AddResourceString(-2, zeros, eaRecord, nullptr));
    ASSERT_TRUE(xq.EndHeaderChecked(nullptr, eaRecord));
  }
  EXPECT_LT(s.Size(), 20000);
  TXQStream xq;
  xq.InflateCap = 1 << 20;
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  plat::TMemoryStream out;
  EXPECT_FALSE(xq.ReadResourceByIndex("G", 0, 0, out, nullptr, eaRecord));
  EXPECT_EQ(GetErrorCode(), errRead);
  EXPECT_LE(out.Size(), 1 << 20);
}

TEST(XQStream, AppendingContinuesTheChainAndKeepsGroupIds) {
  plat::TMemoryStream s;
  {
    TXQStream xq;
    ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
    ASSERT_TRUE(xq.AddGroupFromString("A", "", eaRecord, nullptr));
    ASSERT_TRUE(xq.AddGroupFromString("B", "", eaRecord, nullptr));
    plat::TMemoryStream one;
    one.WriteBuffer("1", 1);
    ASSERT_TRUE(xq.WriteItem("B", 4, one, -1, nullptr, eaRecord));
  }
  const int64_t before = s.Size();
  {
    TXQStream xq;
    ASSERT_TRUE(
        xq.OpenStreamForAppend(xoOpenOrCreate | xoRead | xoWrite, &s, eaRecord, nullptr, 0));
    // The next link overwrites the 16 byte end record, so the chain runs on without a gap. The
    // block above has no Close, so the destructor wrote that record.
    EXPECT_EQ(xq.EndSlot(), before - 16);  // over the old end record
    plat::TMemoryStream two;
    two.WriteBuffer("2", 1);
    ASSERT_TRUE(xq.AddGroupFromString("B", "", eaRecord, nullptr));  // kept, not written again
    ASSERT_TRUE(xq.WriteItem("B", 4, two, -1, nullptr, eaRecord));
    ASSERT_TRUE(xq.AddGroupFromString("C", "", eaRecord, nullptr));
  }
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  EXPECT_EQ(GetErrorCode(), 0);
  ASSERT_EQ(xq.Groups().Count(), 3);
  // Ids go up from 1 in the order of adding. B has to keep 2 although it was added again, because
  // its first header names the group by that id.
  EXPECT_EQ(xq.Groups().FindByName("B")->Id(), 2);
  EXPECT_EQ(xq.Groups().FindByName("B")->Headers()->Count(), 2);
  EXPECT_EQ(xq.Groups().FindByName("C")->Id(), 3);
  std::string text;
  EXPECT_TRUE(xq.ReadResourceString("B", 1, 0, text, nullptr, eaRecord));
  EXPECT_EQ(text, "2");
}

TEST(XQStream, CompactionDropsDeletedAndDamagedRecords) {
  plat::TMemoryStream s;
  {
    TXQStream xq;
    ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
    ASSERT_TRUE(xq.AddGroupFromString("Keep", "k", eaRecord, nullptr));
    ASSERT_TRUE(xq.AddGroupFromString("Drop", "d", eaRecord, nullptr));
    plat::TMemoryStream item;
    item.WriteBuffer("x", 1);
    ASSERT_TRUE(xq.WriteItem("Keep", 4, item, -1, nullptr, eaRecord));
    ASSERT_TRUE(xq.WriteItem("Drop", 4, item, -1, nullptr, eaRecord));
  }
  // Mark "Drop" deleted, with a correct CRC.
  std::string b = plat::MemoryText(s);
  const size_t drop = U64At(b, 115) + 16;
  ASSERT_EQ(b.substr(drop, 4), "XXGQ");
  // Byte 68 of the group record is its deleted flag. It lies in the body, so the CRC is taken
  // after setting it.
  b[drop + 68] = 1;
  const uint32_t crc = ZCrc(b, drop + 8, 85);
  std::memcpy(b.data() + drop + 4, &crc, 4);
  Put(s, b);

  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  plat::TMemoryStream copy;
  ASSERT_TRUE(xq.CopyTo(copy, nullptr, eaRecord));
  EXPECT_LT(copy.Size(), s.Size());
  TXQStream back;
  ASSERT_TRUE(back.OpenStream(xoRead, &copy, eaRecord, nullptr, 0));
  EXPECT_EQ(GetErrorCode(), 0);
  ASSERT_EQ(back.Groups().Count(), 1);
  EXPECT_EQ(back.Groups().Items(0)->Name(), "Keep");
  std::string text;
  EXPECT_TRUE(back.ReadResourceString("Keep", 0, 0, text, nullptr, eaRecord));
  EXPECT_EQ(text, "x");
}

TEST(XQStream, HeaderBeforeItsGroupMakesAPlaceholderThatTheGroupFills) {
  plat::TMemoryStream s;
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
  // The header names group 7 before that group is written. The reader makes a group for it, and
  // the later record with id 7 fills that one instead of adding a second.
  ASSERT_TRUE(xq.BeginHeader(7, 4, nullptr, 0));
  ASSERT_TRUE(xq.EndHeader());
  ASSERT_TRUE(xq.AddGroup(7, "Late", nullptr, nullptr));
  xq.Close();
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  ASSERT_EQ(xq.Groups().Count(), 1);
  EXPECT_EQ(xq.Groups().Items(0)->Name(), "Late");
  EXPECT_EQ(xq.Groups().Items(0)->Headers()->Count(), 1);
  EXPECT_NE(xq.Groups().Items(0)->Offset, 0);
}

TEST(XQStream, LongNamesAreCutTo50Characters) {
  plat::TMemoryStream s;
  TXQStream xq;
  const std::string name(60, 'n');
  ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
  ASSERT_TRUE(xq.AddGroupFromString(name, "", eaRecord, nullptr));
  xq.Close();
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  EXPECT_EQ(xq.Groups().Items(0)->Name(), name.substr(0, 50));
  // FindByName does not cut the name it is given, so the full 60 characters miss the stored 50.
  EXPECT_EQ(xq.Groups().FindByName(name), nullptr);
  EXPECT_NE(xq.Groups().FindByName(name.substr(0, 50)), nullptr);
}

}  // namespace

namespace {

// A worker with a progress of its own, and what that progress announces.
struct RecordedWorker {
  plat::Owned<TXWorker> worker = plat::MakeOwned<TXWorker>();
  testing_support::ProgressPositions seen;
  RecordedWorker() { worker->SubscribeAll(seen.M()); }
};

}  // namespace

TEST(XQStream, AWrittenItemReportsItsThreeSectionsToTheWorker) {
  plat::TMemoryStream s;
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
  ASSERT_TRUE(xq.AddGroupFromString("G", "", eaRecord, nullptr));
  // Large enough that the compression reports its share on the way.
  plat::TMemoryStream item;
  // 2^18 values of 4 bytes make 1 MiB. The product wraps modulo 2^32 and scatters the values, so
  // that there is real work for the compression.
  for (uint32_t i = 0; i < (1u << 18); ++i) {
    const uint32_t v = i * 2654435761u;
    item.WriteBuffer(&v, 4);
  }
  RecordedWorker w;
  ASSERT_TRUE(xq.WriteItem("G", 4, item, -2, w.worker.get(), eaRecord));
  const std::vector<int32_t>& got = w.seen.got;
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got.front(), 100);  // the header begun
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  // The resource's section fills from 100 to 900 as it is compressed.
  EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](int32_t p) { return p > 100 && p < 900; }));
  EXPECT_EQ(std::vector<int32_t>(got.end() - 2, got.end()), (std::vector<int32_t>{900, 1000}));
}

TEST(XQStream, CompactionCountsAStepPerHeaderOnTheWorker) {
  plat::TMemoryStream s;
  {
    TXQStream xq;
    ASSERT_TRUE(xq.OpenStream(xoCreate | xoWrite, &s, eaRecord, nullptr, 0));
    ASSERT_TRUE(xq.AddGroupFromString("A", "a", eaRecord, nullptr));
    ASSERT_TRUE(xq.AddGroupFromString("B", "b", eaRecord, nullptr));
    plat::TMemoryStream item;
    item.WriteBuffer("x", 1);
    for (const char* g : {"A", "A", "B"})
      ASSERT_TRUE(xq.WriteItem(g, 4, item, -1, nullptr, eaRecord));
  }
  TXQStream xq;
  ASSERT_TRUE(xq.OpenStream(xoRead, &s, eaRecord, nullptr, 0));
  RecordedWorker w;
  plat::TMemoryStream copy;
  // On a scale of 1000 the first position seen is two steps of six, 333; then 3/6 gives 500, 4/6
  // rounds to 667 and 5/6 to 833. Another header in the source would change all but the last.
  ASSERT_TRUE(xq.CopyTo(copy, w.worker.get(), eaRecord));
  // Six steps: the file header and the counting, three headers, the end.
  EXPECT_EQ(w.seen.got, (std::vector<int32_t>{333, 500, 667, 833, 1000}));
}
