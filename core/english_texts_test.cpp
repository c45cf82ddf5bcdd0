#include "core/english_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_source.h"

namespace core {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  if (const char* dir = std::getenv("CORVANE_SOURCE_DIR")) return dir;
  return fs::path(__FILE__).parent_path().parent_path();  // a run outside CTest
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The embedded pack's texts.
plat::Owned<TXLg> EmbeddedEnglish() {
  plat::Owned<plat::TMemoryStream> s(plat::New<plat::TMemoryStream>());
  const auto pack = XPulse::Lg::EmbeddedEnglishPack();
  s->WriteBuffer(pack.data(), int64_t(pack.size()));
  plat::Owned<TXLgProject> project(plat::New<TXLgProject>());
  project->AppID = XPulse::Lg::kEmbeddedAppID;
  project->AppVer = XPulse::Lg::kEmbeddedAppVer;
  EXPECT_TRUE(XPulse::Lg::ReadLanguagePack(*s, *project));
  EXPECT_EQ(project->Name(), "English");
  EXPECT_EQ(project->LgID, 9u);
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  lg->LoadTexts(project->Words(), true);
  return lg;
}

// Placeholders of the safe formatter: "%" and a conversion, "%%" aside.
int Placeholders(const std::string& text) {
  static const std::regex placeholder("%(%|[-0-9.]*[sdxfgeu])");
  int n = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
       it != std::sregex_iterator(); ++it)
    if ((*it)[1] != "%") ++n;
  return n;
}

TEST(EnglishTexts, EveryIdTheCodeAsksForIsInTheEmbeddedPack) {
  const fs::path root = SourceDir();
  // The ids by constant name.
  std::map<std::string, uint32_t> ids;
  const std::string header = ReadAll(root / "core/english_texts.h");
  static const std::regex declared("(kTxt\\w+) = (0x[0-9A-Fa-f]+);");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declared);
       it != std::sregex_iterator(); ++it)
    ids[(*it)[1]] = uint32_t(std::stoul((*it)[2], nullptr, 16));
  ASSERT_GT(ids.size(), 20u);

  // Every constant any source file names.
  std::set<std::string> used;
  static const std::regex named("kTxt\\w+");
  for (const char* folder : {"core", "recovery", "ui", "wizard", "online", "installer", "apps", "bench"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = ReadAll(e.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), named);
           it != std::sregex_iterator(); ++it)
        used.insert(it->str());
    }
  }
  ASSERT_FALSE(used.empty());

  auto lg = EmbeddedEnglish();
  for (const std::string& name : used) {
    ASSERT_TRUE(ids.count(name)) << name << " is not declared";
    EXPECT_FALSE(lg->GetText(ids[name]).empty()) << name << " has no English text";
  }
  for (const TXFormatText& f : kFormatTexts)
    EXPECT_EQ(Placeholders(lg->GetText(f.Id)), f.Args) << std::hex << f.Id;
}

TEST(EnglishTexts, ThePackHoldsTheSourceAsItStands) {
  std::vector<TXLgSourceText> texts;
  std::string error;
  ASSERT_TRUE(XPulse::Lg::ParseLanguageSource(ReadAll(SourceDir() / "core/texts/english.txt"),
                                              texts, error))
      << error;
  auto lg = EmbeddedEnglish();
  EXPECT_EQ(lg->Words().Count(), int(texts.size()));
  for (const TXLgSourceText& t : texts) EXPECT_EQ(lg->GetText(t.Id), t.Text) << std::hex << t.Id;
  // Placeholders in texts that are not format patterns would be shown as they stand.
  std::set<uint32_t> patterns;
  for (const TXFormatText& f : kFormatTexts) patterns.insert(f.Id);
  for (const TXLgSourceText& t : texts)
    if (!patterns.count(t.Id)) {
      EXPECT_EQ(Placeholders(t.Text), 0) << std::hex << t.Id;
    }
}

TEST(LanguageSource, ParsesEntriesEscapesAndComments) {
  std::vector<TXLgSourceText> texts;
  std::string error;
  ASSERT_TRUE(XPulse::Lg::ParseLanguageSource(
      "# comment\r\n\n00000001=9\n8700abcd=two\\nlines\n2A=back\\\\slash=and equals\n", texts,
      error))
      << error;
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].Id, 0x8700ABCDu);
  EXPECT_EQ(texts[1].Text, "two\r\nlines");
  EXPECT_EQ(texts[2].Id, 0x2Au);
  EXPECT_EQ(texts[2].Text, "back\\slash=and equals");

  struct Case {
    const char* source;
    const char* error;
  };
  const Case bad[] = {
      {"1=a\nZZ=b\n", "line 2: not a hexadecimal text id and \"=\""},
      {"0=zero\n", "line 1: not a hexadecimal text id and \"=\""},
      {"123456789=too long\n", "line 1: not a hexadecimal text id and \"=\""},
      {"no equals\n", "line 1: not a hexadecimal text id and \"=\""},
      {"1=a\n01=b\n", "line 2: the id is listed twice"},
      {"1=tab\\t\n", "line 1: unknown escape"},
      {"1=\xff\n", "line 1: not UTF-8"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(XPulse::Lg::ParseLanguageSource(c.source, texts, error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

}  // namespace
}  // namespace core
