/*
 * Assembles a language project in memory and serializes it to a pack stream that the caller owns.
 * The texts are collected first and saved into the project in one go; documents are added one by
 * one.
 */
#include "core/testing/test_language_packs.h"

#include <gtest/gtest.h>

#include "core/language_pack.h"

namespace core::test {

plat::Owned<plat::TMemoryStream> LanguagePack(
    uint32_t lg_id, const std::string& name, uint32_t app_id, uint32_t app_ver,
    const std::vector<std::pair<uint32_t, std::string>>& texts,
    const std::vector<std::pair<std::string, std::string>>& documents) {
  plat::Owned<TXLgProject> p(plat::New<TXLgProject>());
  p->SetName(name);
  p->LgID = lg_id;
  p->AppID = app_id;
  p->AppVer = app_ver;
  TXW words;
  words.AddText(1, std::to_string(lg_id));
  for (const auto& [id, text] : texts) words.AddText(id, text);
  words.SaveToStream(p->Words());
  for (const auto& [document, rtf] : documents) {
    plat::TMemoryStream data;
    data.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
    // Writing left the position at the end, so it is set back for the load.
    data.SetPosition(0);
    auto* item = static_cast<TXBI*>(p->Documents().Add());
    item->SetName(document);
    item->Data()->LoadFromStream(".rtf", data);
  }
  plat::Owned<plat::TMemoryStream> s(plat::New<plat::TMemoryStream>());
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(XPulse::Lg::WriteLanguagePack(*p, *s));
  return s;
}

}  // namespace core::test
