/*
 * Checks the settings object through its life: newly made, reset, written to a key store, read
 * back and asked for its engine interface. Whole filters are compared as maps from flag name to
 * value, so a difference in one flag fails the test. The storage test works on a temporary key
 * store and looks at the raw texts as well as the reloaded object.
 */
#include "recovery/recovery_settings.h"

#include <gtest/gtest.h>

#include "core/registry.h"
#include "core/testing/temp_key_store.h"
#include "platform/properties.h"

namespace {

// Every published flag of the filter with its value.
std::map<std::string, bool> Flags(TXDRFileTypes& types) {
  std::map<std::string, bool> flags;
  for (const plat::TPropInfo& p : types.ClassType().Properties().All())
    if (p.Kind == plat::TTypeKind::tkBoolean) flags[p.Name] = p.GetOrd(types) != 0;
  return flags;
}

TEST(RecoverySettings, AFreshObjectHasEverythingOnAndResetGivesTheProductDefaults) {
  plat::Owned<TXVLMIni> ini(plat::New<TXVLMIni>());
  const auto fresh = Flags(*ini->FileTypes());
  EXPECT_EQ(fresh.size(), 76u);
  for (const auto& [name, on] : fresh) EXPECT_TRUE(on) << name;
  EXPECT_TRUE(ini->ShowThumbnails);

  // Moved off their defaults first, so that the checks below prove Reset put them back.
  ini->ShowThumbnails = false;
  ini->Sort = 3;
  ini->SortColumn = 2;
  ini->Reset();
  EXPECT_TRUE(ini->ShowThumbnails);
  EXPECT_EQ(ini->Sort, 0);
  EXPECT_EQ(ini->SortColumn, 0);
  EXPECT_EQ(ini->lgID, 9u);
  plat::Owned<TXDRFileTypes> defaults(plat::New<TXDRFileTypes>());
  defaults->SetProductDefaults();
  EXPECT_EQ(Flags(*ini->FileTypes()), Flags(*defaults));
  // One flag on and one off, named outright: the comparison above would also pass if
  // SetProductDefaults left everything selected.
  EXPECT_TRUE(ini->FileTypes()->_jpg);
  EXPECT_FALSE(ini->FileTypes()->_bmp);
}

TEST(RecoverySettings, TheKeyStoreKeepsTheValueNamesAndTexts) {
  // Declared first and so destroyed last, after the settings and registry objects that use it.
  core::test::TTempKeyStore store;
  plat::Owned<TXVLMIni> saved(plat::New<TXVLMIni>());
  saved->Reset();
  saved->ShowThumbnails = false;
  saved->SortColumn = 2;
  // Reset leaves _bmp off, so this differs from the product defaults.
  saved->FileTypes()->_bmp = true;
  saved->FileTypes()->Audio = false;
  ASSERT_TRUE(saved->SaveToRegistry(XDR::Ini::kRegistryKey));

  plat::Owned<TXRegistry> reg(plat::New<TXRegistry>());
  ASSERT_TRUE(reg->OpenKeyReadOnly("Software\\Corvane\\VLM7\\"));
  for (auto [name, text] :
       {std::pair{"ShowThumbnails", "False"}, {"Sort", "0"}, {"SortColumn", "2"}}) {
    EXPECT_EQ(reg->GetValueKind(name), plat::TKeyValueKind::String) << name;
    EXPECT_EQ(reg->ReadString(name), text) << name;
  }
  EXPECT_EQ(reg->GetKeyNames(), std::vector<std::string>{"FileTypes"});
  // The name is relative to the key opened above.
  ASSERT_TRUE(reg->OpenKeyReadOnly("FileTypes"));
  EXPECT_EQ(reg->GetValueNames().size(), 76u);
  for (auto [name, text] : {std::pair{"_jpg", "True"},
                            {"_bmp", "True"},
                            {"_wav", "False"},
                            {"Images", "True"},
                            {"Audio", "False"}})
    EXPECT_EQ(reg->ReadString(name), text) << name;

  // A new object starts with thumbnails on, SortColumn 0 and every flag set, so the False and the
  // 2 below must come from the store.
  plat::Owned<TXVLMIni> loaded(plat::New<TXVLMIni>());
  ASSERT_TRUE(loaded->ReloadFromRegistry(XDR::Ini::kRegistryKey));
  EXPECT_FALSE(loaded->ShowThumbnails);
  EXPECT_EQ(loaded->SortColumn, 2);
  EXPECT_EQ(Flags(*loaded->FileTypes()), Flags(*saved->FileTypes()));
}

TEST(RecoverySettings, TheEngineFindsTheFileTypesThroughTheInterface) {
  plat::Owned<TXVLMIni> ini(plat::New<TXVLMIni>());
  IXDRIni* found = nullptr;
  ASSERT_EQ(ini->QueryInterface(IXDRIni::IID, reinterpret_cast<void**>(&found)), plat::S_OK);
  // The call goes through the returned pointer, so it also shows that the address stored in the
  // void* was the interface's own.
  EXPECT_EQ(found->GetFileTypes(), ini->FileTypes());
}

}  // namespace
