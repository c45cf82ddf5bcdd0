// Writes the seed corpus of the persistence fuzzers when CORVANE_FUZZ_CORPUS
// names a folder (scripts/fuzz sets it); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/testing/sample_persistents.h"
#include "core/testing/test_language_packs.h"
#include "core/xml_persistence.h"
#include "core/xq_filers.h"
#include "platform/testing/fuzz_seeds.h"

namespace {

using namespace testing_support;

// A filer with one named group, "Data", which is given a sample collection and a sample object, so
// that the saved stream has a group to hold.
class TSeedFiler : public TXRStreamFiler {
 public:
  // Both pointers are borrowed and must be set before Bind(), which hands them to the group; they
  // are null until then.
  TXSampleObject* obj = nullptr;
  TXCollection<TXSampleItem>* items = nullptr;
  void Bind(plat::TObject* o, int32_t mode, const std::bitset<256>& options) override {
    TXRStreamFiler::Bind(o, mode, options);
    Groups().AddNamedGroup(this, TXRStreamFilerGroup::StaticClass(), items, obj, "Data");
  }
};

// Maps a corpus name to its seeds, each one the whole contents of a stream or text. The sample
// classes are registered before any object is made or written.
std::map<std::string, std::vector<std::string>> Seeds() {
  RegisterSamplePersistents();
  std::map<std::string, std::vector<std::string>> seeds;
  auto obj = plat::MakeOwned<TXSampleObject>();
  FillSample(*obj);
  obj->List()->AddNew()->Level = 4;
  // The same object is written twice, each time to a fresh stream: the text form goes to
  // "object_text", the other to "xml_persistence".
  for (bool text : {true, false}) {
    plat::TMemoryStream s;
    XCore::Persistence::WriteObjectToStream(obj.get(), s, text, 0);
    seeds[text ? "object_text" : "xml_persistence"].push_back(plat::MemoryText(s));
  }
  std::string indented;
  XCore::Persistence::SaveObjectXMLText(obj.get(), true, indented);
  seeds["xml_persistence"].push_back(indented);
  plat::TMemoryStream src, zipped;
  // The indented text, already a seed as it is, also passes through WriteSettingsStream(), so both
  // forms of one document are kept.
  src.WriteBuffer(indented.data(), static_cast<int64_t>(indented.size()));
  XCore::Persistence::WriteSettingsStream(src, zipped, true);
  seeds["xml_persistence"].push_back(plat::MemoryText(zipped));

  auto items = plat::MakeOwned<TXCollection<TXSampleItem>>();
  items->Add()->Value = 1;
  items->Add()->Text = "two";
  TSeedFiler filer;
  filer.obj = obj.get();
  filer.items = items.get();
  // Binding comes before saving because the "Data" group is added in Bind().
  filer.Bind(obj.get(), 0, {});
  plat::TMemoryStream pack;
  filer.SaveToStream(pack, nullptr, 0);
  seeds["xq_stream"].push_back(plat::MemoryText(pack));
  TXQStream empty;
  plat::TMemoryStream bare;
  // Opened for creating and closed with nothing written in between, so this seed is a stream
  // without content.
  empty.OpenStream(xoCreate | xoWrite, &bare, 0, nullptr, 0);
  empty.Close();
  seeds["xq_stream"].push_back(plat::MemoryText(bare));

  // The program's own English pack, and a small one with a document.
  const auto english = XPulse::Lg::EmbeddedEnglishPack();
  seeds["language_pack"].emplace_back(english.begin(), english.end());
  auto small = core::test::LanguagePack(
      7, "Deutsch", XPulse::Lg::kEmbeddedAppID, XPulse::Lg::kEmbeddedAppVer,
      {{0x81004792, "OK"}, {0x87000201, "langsam#13#10Platte"}}, {{"vlmhelp", "{\\rtf1 Hilfe}"}});
  seeds["language_pack"].push_back(plat::MemoryText(*small));

  // Word streams: a small one, one with a long line and line ends of every
  // kind.
  TXW words;
  words.AddText(1, "7");
  words.AddText(0x87000201, "langsam#13#10Platte");
  plat::TMemoryStream lines;
  words.SaveToStream(lines);
  seeds["word_stream"].push_back(plat::MemoryText(lines));
  // The short lines end in "\r\n", a lone "\r" or a lone "\n"; one has nothing on either side of
  // "=", and the last has no line end.
  seeds["word_stream"].push_back("00000001=" + std::string(70000, 'A') + "\r\n00000002=3C\r" +
                                 "ZZ=41\n0000000a=4142\r\n=\r\n00000000=41");
  return seeds;
}

}  // namespace

TEST(FuzzSeeds, WritesThePersistenceSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  // An unset and an empty variable skip alike, before Seeds() does any work.
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  EXPECT_TRUE(plat::testing::WriteFuzzSeeds(Seeds()));
}
