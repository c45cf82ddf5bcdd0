/*
 * These tests tie three things together: the English pack built into the program, the text file it
 * is made from, and the `*_texts.h` tables through which the code asks for texts. The first two
 * read the source tree at run time, so they need it on disk, and compare it with the pack loaded
 * by EmbeddedEnglish. The rest feed short literals to the parsers, the placeholder counter and the
 * table check, and compare the error messages word for word, line numbers included.
 */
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

// The environment variable wins over the path compiled in, so a test binary can run against a
// source tree that has moved. A variable that is set but empty still counts as set.
fs::path SourceDir() {
  if (const char* dir = std::getenv("CORVANE_SOURCE_DIR")) return dir;
  return CORVANE_SOURCE_TREE;
}

// Binary mode keeps CR LF pairs as they are in the file. A file that cannot be opened gives an
// empty string, not an error, so the callers' own checks have to notice it.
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
  // EXPECT is used here because ASSERT needs a function that returns void. After a failure the
  // function therefore carries on and still returns a text object.
  EXPECT_TRUE(XPulse::Lg::ReadLanguagePack(*s, *project));
  EXPECT_EQ(project->Name(), "English");
  EXPECT_EQ(project->LgID, 9u);
  plat::Owned<TXLg> lg(plat::New<TXLg>());
  lg->LoadTexts(project->Words(), true);
  return lg;
}

// The folders whose sources name text ids.
constexpr const char* kFolders[] = {"core",   "recovery",  "ui",   "wizard",
                                    "online", "installer", "apps", "bench"};

// The entries of every folder's text table (each `*_texts.h`), by constant
// name. The tables are read from the sources, so that core includes none of
// the folders above it.
std::map<std::string, TXTextTableEntry> DeclaredIds() {
  std::map<std::string, TXTextTableEntry> ids;
  for (const char* folder : kFolders) {
    // A missing folder is skipped without a failure. With a wrong source root the map simply comes
    // back empty, which the size check in the first test catches.
    if (!fs::exists(SourceDir() / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(SourceDir() / folder)) {
      const std::string name = e.path().filename();
      if (!name.ends_with("_texts.h")) continue;
      std::vector<TXTextTableEntry> table;
      std::string error;
      EXPECT_TRUE(XPulse::Lg::ParseTextTable(ReadAll(e.path()), table, error)) << name << error;
      for (TXTextTableEntry& t : table) {
        // Folders on one layer may each declare a text they share, by one name and id.
        const auto [it, added] = ids.emplace(t.Name, t);
        // emplace keeps the first entry seen under a name, so a second table may repeat the name
        // with the same id but not give it another one.
        EXPECT_TRUE(added || it->second.Id == t.Id) << t.Name << " names two ids";
      }
    }
  }
  return ids;
}

// Compares in both directions: each constant used in the sources must be declared and have English
// text, and each declared text with arguments must have as many placeholders as arguments.
TEST(EnglishTexts, EveryIdTheCodeAsksForIsInTheEmbeddedPack) {
  const fs::path root = SourceDir();
  std::map<std::string, TXTextTableEntry> ids = DeclaredIds();
  // Without this floor a wrong source root would leave nothing to compare, and the loops below
  // would pass on empty sets.
  ASSERT_GT(ids.size(), 20u);

  // Every constant any source file names.
  std::set<std::string> used;
  // This file lies in one of the scanned folders too. Its sample tables use names starting with
  // kText, and the literal here has a backslash right after the prefix, so neither matches. A
  // sample name with the scanned prefix would be reported as undeclared.
  static const std::regex named("kTxt\\w+");
  for (const char* folder : kFolders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = ReadAll(e.path());
      // The iterator points into `text`, which must therefore be a named string that outlives the
      // loop.
      for (auto it = std::sregex_iterator(text.begin(), text.end(), named);
           it != std::sregex_iterator(); ++it)
        used.insert(it->str());
    }
  }
  ASSERT_FALSE(used.empty());

  auto lg = EmbeddedEnglish();
  for (const std::string& name : used) {
    // The assertion also guards the next line, since operator[] would otherwise insert a blank
    // entry for an unknown name.
    ASSERT_TRUE(ids.count(name)) << name << " is not declared";
    EXPECT_FALSE(lg->GetText(ids[name].Id).empty()) << name << " has no English text";
  }
  // This runs over the declared ids, not the used ones, so a pattern that no source names yet is
  // checked as well. An entry with 2 arguments needs a text such as "%s of %s".
  for (const auto& [name, f] : ids) {
    if (f.Args > 0) {
      EXPECT_EQ(XPulse::Lg::CountPlaceholders(lg->GetText(f.Id)), f.Args) << std::hex << f.Id;
    }
  }
}

TEST(EnglishTexts, ThePackHoldsTheSourceAsItStands) {
  std::vector<TXLgSourceText> texts;
  std::string error;
  ASSERT_TRUE(XPulse::Lg::ParseLanguageSource(ReadAll(SourceDir() / "core/texts/english.txt"),
                                              texts, error))
      << error;
  auto lg = EmbeddedEnglish();
  // The equal count catches entries that the pack has and the source lacks, which the loop below
  // could not see.
  EXPECT_EQ(lg->Words().Count(), int(texts.size()));
  for (const TXLgSourceText& t : texts) EXPECT_EQ(lg->GetText(t.Id), t.Text) << std::hex << t.Id;
  // Placeholders in texts that are not format patterns would be shown as they
  // stand.
  std::set<uint32_t> patterns, declared;
  // The sets are keyed by id, not by name. An id declared under two names counts as a pattern as
  // soon as one of them takes arguments.
  for (const auto& [name, f] : DeclaredIds()) {
    declared.insert(f.Id);
    if (f.Args > 0) patterns.insert(f.Id);
  }
  // Ids that no table declares are left out, because nothing here tells whether they are format
  // patterns.
  for (const TXLgSourceText& t : texts)
    if (declared.count(t.Id) && !patterns.count(t.Id)) {
      EXPECT_EQ(XPulse::Lg::CountPlaceholders(t.Text), 0) << std::hex << t.Id;
    }
}

TEST(LanguageSource, ParsesEntriesEscapesAndComments) {
  std::vector<TXLgSourceText> texts;
  std::string error;
  // One source covers the accepted forms: a comment ending in CR LF, a blank line, ids shorter
  // than eight digits, lower-case digits and a second "=" that belongs to the text. The
  // backslash-n escape becomes CR LF, and a doubled backslash becomes one.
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
  // Lines are counted from 1. Zero is refused as an id and so are nine digits, while "1" and "01"
  // collide because ids are compared by value, not by spelling.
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

TEST(LanguageSource, ReadsAnIdTableAndRefusesMalformedOrTwiceListedIds) {
  std::vector<TXTextTableEntry> table;
  std::string error;
  // The struct and the array of constants must not be taken for entries, which leaves two of them.
  // Spaces inside the braces and lower-case digits are accepted.
  ASSERT_TRUE(
      XPulse::Lg::ParseTextTable("struct T {\n  uint32_t Id;\n};\n"
                                 "inline constexpr T kTextA{0x8600DE2A, 1};  // the folder\n"
                                 "inline constexpr T kAll[] = {kTextA};\n"
                                 "inline constexpr T kTextB{ 0x81000f42 , 0 };\n",
                                 table, error))
      << error;
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].Name, "kTextA");
  EXPECT_EQ(table[0].Id, 0x8600DE2Au);
  EXPECT_EQ(table[0].Args, 1);
  EXPECT_EQ(table[0].Line, 4);
  EXPECT_EQ(table[1].Id, 0x81000F42u);
  EXPECT_EQ(table[1].Args, 0);

  struct Case {
    const char* header;
    const char* error;
  };
  // A table is stricter than the text source: an id needs exactly eight digits, so seven are
  // refused here though "2A" is fine there. The last case shows that 0x8600DE2A and 0x8600de2a are
  // one id, and that blank lines count towards the line number.
  const Case bad[] = {
      {"x\nT kTextA{0x8600DE2, 0};\n",
       "line 2: kTextA: \"0x8600DE2\" is not a text id of eight hexadecimal digits"},
      {"T kTextA{0x8600DE2G, 0};\n",
       "line 1: kTextA: \"0x8600DE2G\" is not a text id of eight hexadecimal digits"},
      {"T kTextA{kOther, 0};\n",
       "line 1: kTextA: \"kOther\" is not a text id of eight hexadecimal digits"},
      {"T kTextA{0x00000000, 0};\n",
       "line 1: kTextA: \"0x00000000\" is not a text id of eight hexadecimal digits"},
      {"T kTextA{0x8600DE2A, 1};\n\nT kTextB{0x8600de2a, 0};\n",
       "line 3: kTextB: the id is listed twice (first on line 1)"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(XPulse::Lg::ParseTextTable(c.header, table, error)) << c.header;
    EXPECT_EQ(error, c.error) << c.header;
  }
}

TEST(LanguageSource, CountsThePlaceholdersTheFormatterWouldFill) {
  struct Case {
    const char* text;
    int count;
  };
  // A doubled "%" stands for a literal one and counts 0, so "%s%%" gives 1. A "%" at the very end
  // of the text counts as 1.
  const Case cases[] = {
      {"plain", 0},    {"100%% sure", 0}, {"%s of %s", 2}, {"%d files, %0.2f MB", 2},
      {"50% done", 1},  // a lone "%" the formatter refuses counts against the entry
      {"%s%%", 1},     {"%", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(XPulse::Lg::CountPlaceholders(c.text), c.count) << c.text;
}

TEST(LanguageSource, TableCheckNamesFileAndLineOfAMissingTextOrAMisfitPattern) {
  std::vector<TXLgSourceText> texts;
  std::vector<TXTextTableEntry> table;
  std::string error;
  ASSERT_TRUE(XPulse::Lg::ParseLanguageSource(
      "00000001=9\n\n86003120=No room on %s.\n8600CFB0=Choose another drive.\n", texts, error));
  ASSERT_TRUE(XPulse::Lg::ParseTextTable(
      "T kTextSpace{0x86003120, 1};\nT kTextOther{0x8600CFB0, 0};\n", table, error));
  // Text 00000001 has no table entry and the check still passes: texts may go undeclared, but
  // declared ids may not lack a text.
  EXPECT_TRUE(XPulse::Lg::CheckTextTable(texts, "en.txt", table, "ids.h", error)) << error;

  struct Case {
    const char* header;
    const char* error;
  };
  // A wrong placeholder count is reported at the text's line, in either direction, and a missing
  // text at the line of its declaration in the header.
  const Case bad[] = {
      {"T kTextSpace{0x86003120, 0};\n",
       "en.txt:3: text 86003120 has 1 placeholder(s), but kTextSpace in ids.h is formatted with "
       "0 argument(s)"},
      {"T kTextSpace{0x86003120, 1};\nT kTextOther{0x8600CFB0, 1};\n",
       "en.txt:4: text 8600CFB0 has 0 placeholder(s), but kTextOther in ids.h is formatted with "
       "1 argument(s)"},
      {"\nT kTextGone{0x8600ABCD, 0};\n", "ids.h:2: kTextGone (8600ABCD) has no text in en.txt"},
  };
  for (const auto& c : bad) {
    ASSERT_TRUE(XPulse::Lg::ParseTextTable(c.header, table, error)) << error;
    EXPECT_FALSE(XPulse::Lg::CheckTextTable(texts, "en.txt", table, "ids.h", error)) << c.header;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace core
