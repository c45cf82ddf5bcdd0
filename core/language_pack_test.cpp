/*
 * Builds small language projects in memory, writes them as packs with WriteLanguagePack and checks
 * what the readers make of the bytes. A reader compares the pack with the AppID and AppVer already
 * set in the object it is to fill, so a test sets both before a read that should succeed. The
 * error code is shared state: it is cleared before a refusal whose code is checked. The damage
 * test also works on the current language, which exists between InitializeUnit and FinalizeUnit.
 */
#include "core/language_pack.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "core/crc32.h"
#include "core/error_registry.h"
#include "core/language_source.h"

namespace {

plat::Owned<TXLgProject> MakeProject(uint32_t lg_id, uint32_t app_id = 7000,
                                     uint32_t app_ver = 500) {
  plat::Owned<TXLgProject> p(plat::New<TXLgProject>());
  p->SetName(lg_id == 9 ? "English" : "Deutsch");
  p->LgID = lg_id;
  p->AppID = app_id;
  p->AppVer = app_ver;
  p->Author = "Corvane";
  TXW words;
  // Text id 1 is the one TXLg::GetLgID parses as a decimal number, so the words and the header
  // carry the same language id.
  words.AddText(1, std::to_string(lg_id));
  words.AddText(0x81004792, "OK");
  words.AddText(0x87000201, "slow\r\ndisk");
  words.SaveToStream(p->Words());
  plat::TMemoryStream rtf;
  rtf.WriteBuffer("{\\rtf1 help}", 12);
  // Writing left the position behind the 12 bytes; going back lets the load below start at the
  // first of them.
  rtf.SetPosition(0);
  auto* doc = static_cast<TXBI*>(p->Documents().Add());
  doc->SetName("Help");
  doc->Data()->LoadFromStream(".rtf", rtf);
  return p;
}

TEST(LanguagePack, AWrittenPackReadsBackWholeOrHeaderOnly) {
  auto saved = MakeProject(9);
  plat::TMemoryStream pack;
  ASSERT_TRUE(XPulse::Lg::WriteLanguagePack(*saved, pack));

  TXQStream xq;  // the container's outline
  ASSERT_TRUE(xq.OpenStream(xoRead, &pack, eaRecord, nullptr, 0));
  ASSERT_EQ(xq.Groups().Count(), 1);
  TXRGroupObject* g = xq.Groups().Items(0);
  EXPECT_EQ(g->Name(), "Language");
  ASSERT_EQ(g->Headers()->Count(), 2);
  const int32_t object_key = g->Headers()->Items(0)->Body.Key;
  const int32_t item_key = g->Headers()->Items(1)->Body.Key;
  EXPECT_EQ(object_key, 3);
  EXPECT_EQ(g->Headers()->Items(0)->Count(), 3);
  EXPECT_EQ(item_key, 4);
  EXPECT_EQ(g->Headers()->Items(1)->Count(), 4);

  // The identity is set before the read because the reader checks the pack against it; the next
  // test shows a mismatch being refused.
  plat::Owned<TXLgProject> whole(plat::New<TXLgProject>());
  whole->AppID = 7000;
  whole->AppVer = 500;
  ASSERT_TRUE(XPulse::Lg::ReadLanguagePack(pack, *whole));
  EXPECT_EQ(whole->Name(), "English");
  EXPECT_EQ(whole->LgID, 9u);
  EXPECT_EQ(whole->Author, "Corvane");
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  // The word stream still holds packed lines, so a table has to load it before a text can be
  // compared. This table is not the current language, so no language-change procedure runs.
  lg->LoadTexts(whole->Words(), true);
  EXPECT_EQ(lg->GetLgID(), 9u);
  EXPECT_EQ(lg->GetText(0x87000201), "slow\r\ndisk");
  ASSERT_EQ(whole->Documents().Count(), 1);
  EXPECT_EQ(whole->Documents().Item(0)->Name(), "Help");
  EXPECT_EQ(whole->Documents().Item(0)->Data()->DataClass(), ".rtf");
  EXPECT_EQ(whole->Documents().Item(0)->Data()->DataStream()->Size(), 12);

  plat::Owned<TXLgHeader> header(plat::New<TXLgHeader>());
  header->AppID = 7000;
  header->AppVer = 500;
  // The stream is not rewound here after the full read, so the header reader has to find the start
  // of the pack by itself.
  ASSERT_TRUE(XPulse::Lg::ReadLanguageHeader(pack, *header));
  EXPECT_EQ(header->Name(), "English");
  EXPECT_EQ(header->LgID, 9u);
}

TEST(LanguagePack, APackOfAnotherProgramOrVersionIsRefused) {
  auto saved = MakeProject(7);
  plat::TMemoryStream pack;
  ASSERT_TRUE(XPulse::Lg::WriteLanguagePack(*saved, pack));
  // Each pair changes one half of the identity: 111 is another program with the right version, 501
  // another version of the right program. Either alone must be enough for a refusal.
  for (auto [app, ver] : {std::pair{111u, 500u}, {7000u, 501u}}) {
    XCore::Errors::ClearError();
    plat::Owned<TXLgHeader> header(plat::New<TXLgHeader>());
    header->AppID = app;
    header->AppVer = ver;
    EXPECT_FALSE(XPulse::Lg::ReadLanguageHeader(pack, *header));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), 42);
    // A refused pack must not leave its language id (7) in the header.
    EXPECT_EQ(header->LgID, 0u);
  }
  plat::TMemoryStream junk;
  junk.WriteBuffer("not a pack at all", 17);
  plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
  EXPECT_FALSE(XPulse::Lg::ReadLanguagePack(junk, *project));
}

// The group record of a written pack: right behind the first link slot.
constexpr size_t kGroupAt = kXQFirstSlot + kXQSlotSize;

// A group's stored size, with the record's CRC made right again, so that
// only the size is wrong.
void DeclareGroupSize(std::string& pack, uint64_t size) {
  // A record starts with a four-byte signature and a four-byte CRC, so its body begins at offset 8
  // and the size field is counted from there.
  std::memcpy(&pack[kGroupAt + 8 + offsetof(TXRGroupBody, DataSize)], &size, 8);
  // The CRC covers the body alone and must be taken after the new size is in place; otherwise the
  // reader would stop at the checksum and never judge the size.
  const uint32_t crc = core::crc32_update(0, &pack[kGroupAt + 8], sizeof(TXRGroupBody));
  std::memcpy(&pack[kGroupAt + 4], &crc, 4);
}

TEST(LanguagePack, ADamagedPackIsRefusedWithTheContainersCode) {
  auto saved = MakeProject(7);
  plat::TMemoryStream written;
  ASSERT_TRUE(XPulse::Lg::WriteLanguagePack(*saved, written));
  const std::string good = plat::MemoryText(written);
  // Guards the offset that the cases below patch: if the layout moves, the test stops here instead
  // of damaging some other bytes.
  ASSERT_EQ(good.compare(kGroupAt, 4, "XXGQ"), 0);

  struct Case {
    const char* what;
    std::function<std::string()> make;
    int32_t code;
  };
  // Each case builds its own damaged copy, so the good pack stays intact for the next case and for
  // the final load. The number is the error code that all three readers must report.
  const Case cases[] = {
      {"cut to its file header", [&] { return good.substr(0, kXQFileHeaderSize); }, 47},
      {"cut behind the reserved bytes", [&] { return good.substr(0, kXQFirstSlot); }, 47},
      {"wrong group CRC",
       [&] {
         std::string p = good;
         // Flipping one bit of the stored CRC leaves the body untouched, so the checksum
         // comparison alone can cause code 41.
         p[kGroupAt + 4] ^= 1;
         return p;
       },
       41},
      {"only the file header and an end record",
       [&] {
         return good.substr(0, kXQFirstSlot) + std::string("XXEQ", 4) + std::string(12, '\0');
       },
       44},
      {"group declared as 4 GiB",
       [&] {
         std::string p = good;
         // The operand is widened before the shift: 4 << 30 is 4294967296, which does not fit a
         // 32-bit int.
         DeclareGroupSize(p, uint64_t{4} << 30);
         return p;
       },
       44},
      {"group overlapping the next record",
       [&] {
         std::string p = good;
         // The CRC is valid again, so the size of 20 itself has to be refused, with 44 and not the
         // 41 of a bad checksum.
         DeclareGroupSize(p, 20);
         return p;
       },
       44},
  };
  XPulse::Lg::InitializeUnit();
  // A marker text in the current language; it must still be found after each refused load.
  XPulse::Lg::CurrentLg()->Words().AddText(0x81004792, "OK before");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.make();
    plat::TMemoryStream pack;
    pack.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));

    XCore::Errors::ClearError();
    plat::Owned<TXLgHeader> header(plat::New<TXLgHeader>());
    header->AppID = 7000;
    header->AppVer = 500;
    EXPECT_FALSE(XPulse::Lg::ReadLanguageHeader(pack, *header));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), c.code);

    XCore::Errors::ClearError();
    plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
    project->AppID = 7000;
    project->AppVer = 500;
    EXPECT_FALSE(XPulse::Lg::ReadLanguagePack(pack, *project));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), c.code);

    // Cleared before each of the three calls, so that a code left by the previous reader cannot
    // pass for this one's.
    XCore::Errors::ClearError();
    EXPECT_FALSE(XPulse::Lg::LoadLanguagePack(
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 7000, 500));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), c.code);
    // A failed load must leave the current table as it was, not emptied or half replaced.
    EXPECT_EQ(XPulse::Lg::GetText(0x81004792), "OK before");
  }
  // The pack they were made from still loads.
  EXPECT_TRUE(XPulse::Lg::LoadLanguagePack(
      {reinterpret_cast<const uint8_t*>(good.data()), good.size()}, 7000, 500));
  EXPECT_EQ(XPulse::Lg::CurrentLgID(), 7u);
  // Frees the current language and the procedure list, so that later tests do not inherit them.
  XPulse::Lg::FinalizeUnit();
}

// Checks that the bound on the word stream is inclusive and applies to the inflated size, not to
// the size of the pack.
TEST(LanguagePack, WordsThatInflateBeyondTheBoundAreRefused) {
  const int64_t bound = XPulse::Lg::kMaxWordStreamSize;
  struct Case {
    const char* what;
    int64_t size;
    bool reads;
  };
  const Case cases[] = {
      {"at the bound", bound, true},
      {"one byte more", bound + 1, false},
      {"a small pack that inflates fourfold past it", bound * 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto saved = MakeProject(7);
    // The id and "=" take 9 characters, so size - 9 letters make the line exactly as long as the
    // case says.
    const std::string line = "00000002=" + std::string(static_cast<size_t>(c.size) - 9, 'A');
    saved->Words().Clear();
    saved->Words().WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
    plat::TMemoryStream pack;
    ASSERT_TRUE(XPulse::Lg::WriteLanguagePack(*saved, pack));
    XCore::Errors::ClearError();
    plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
    project->AppID = 7000;
    project->AppVer = 500;
    EXPECT_EQ(XPulse::Lg::ReadLanguagePack(pack, *project), c.reads);
    if (c.reads) {
      EXPECT_EQ(project->Words().Size(), c.size);
    } else {
      EXPECT_EQ(XCore::Errors::GetErrorCode(), 44);
      // Even a refused read may not have stored more than the bound, so the reader has to stop
      // while inflating rather than measure the result afterwards.
      EXPECT_LE(project->Words().Size(), bound);
    }
  }
}

}  // namespace
