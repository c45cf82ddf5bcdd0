#include "core/language_pack.h"

#include <gtest/gtest.h>

#include "core/error_registry.h"
#include "core/language_source.h"

namespace {

plat::Owned<TXLgProject> MakeProject(uint32_t lg_id, uint32_t app_id = 7000, uint32_t app_ver = 500) {
  plat::Owned<TXLgProject> p(plat::New<TXLgProject>());
  p->SetName(lg_id == 9 ? "English" : "Deutsch");
  p->LgID = lg_id;
  p->AppID = app_id;
  p->AppVer = app_ver;
  p->Author = "Corvane";
  TXW words;
  words.AddText(1, std::to_string(lg_id));
  words.AddText(0x81004792, "OK");
  words.AddText(0x87000201, "slow\r\ndisk");
  words.SaveToStream(p->Words());
  plat::TMemoryStream rtf;
  rtf.WriteBuffer("{\\rtf1 help}", 12);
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

  plat::Owned<TXLgProject> whole(plat::New<TXLgProject>());
  whole->AppID = 7000;
  whole->AppVer = 500;
  ASSERT_TRUE(XPulse::Lg::ReadLanguagePack(pack, *whole));
  EXPECT_EQ(whole->Name(), "English");
  EXPECT_EQ(whole->LgID, 9u);
  EXPECT_EQ(whole->Author, "Corvane");
  plat::Owned<TXLg> lg(plat::New<TXLg>());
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
  ASSERT_TRUE(XPulse::Lg::ReadLanguageHeader(pack, *header));
  EXPECT_EQ(header->Name(), "English");
  EXPECT_EQ(header->LgID, 9u);
}

TEST(LanguagePack, APackOfAnotherProgramOrVersionIsRefused) {
  auto saved = MakeProject(7);
  plat::TMemoryStream pack;
  ASSERT_TRUE(XPulse::Lg::WriteLanguagePack(*saved, pack));
  for (auto [app, ver] : {std::pair{111u, 500u}, {7000u, 501u}}) {
    XCore::Errors::ClearError();
    plat::Owned<TXLgHeader> header(plat::New<TXLgHeader>());
    header->AppID = app;
    header->AppVer = ver;
    EXPECT_FALSE(XPulse::Lg::ReadLanguageHeader(pack, *header));
    EXPECT_EQ(XCore::Errors::GetErrorCode(), 42);
    EXPECT_EQ(header->LgID, 0u);
  }
  plat::TMemoryStream junk;
  junk.WriteBuffer("not a pack at all", 17);
  plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
  EXPECT_FALSE(XPulse::Lg::ReadLanguagePack(junk, *project));
}

}  // namespace
