/*
 * Checks the locale functions against tables of expected values and against environment variables
 * set for the length of a scope. Each test that depends on the environment creates a
 * ScopedLocaleEnv, calls the plat functions while it lives and lets its destructor restore the
 * variables. The variables belong to the whole process, so these scopes must not overlap across
 * threads.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

namespace {

// Sets the locale variables for one test and puts the old values back.
class ScopedLocaleEnv {
 public:
  // A null argument removes the variable, while an empty string sets it to an empty value; the
  // tests below use both.
  ScopedLocaleEnv(const char* lc_all, const char* lc_messages, const char* lang,
                  const char* lc_numeric = nullptr) {
    Set("LC_ALL", lc_all);
    Set("LC_MESSAGES", lc_messages);
    Set("LANG", lang);
    Set("LC_NUMERIC", lc_numeric);
  }
  ~ScopedLocaleEnv() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void Set(const char* name, const char* value) {
    // The old value is copied into a std::string at once, because the pointer from getenv may stop
    // being valid after the setenv that follows.
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Locale, LanguageIdComesFromThePosixLocale) {
  struct Case {
    const char* name;
    plat::LANGID want;
  };
  // The high bits hold the sub-language and the low ten bits the language: 0x0C07 is sub-language
  // 3 of language 0x07, and 0x0407 is sub-language 1 of the same language.
  const Case cases[] = {
      {"de_DE.UTF-8", 0x0407}, {"de_AT", 0x0C07},       {"de", 0x0407},    {"C", 0x0409},
      {"POSIX", 0x0409},       {"C.UTF-8", 0x0409},     {"", 0x0409},      {"en_GB.utf8", 0x0809},
      {"pt_PT", 0x0816},       {"pt", 0x0416},          {"es_ES", 0x0C0A}, {"fr_CA", 0x0C0C},
      {"ja_JP.eucJP", 0x0411}, {"zh_TW", 0x0404},       {"zh", 0x0804},    {"no_NO", 0x0414},
      {"sr_RS", 0x281A},       {"sr_RS@latin", 0x241A}, {"de_BE", 0x0407},  // unknown country
      {"xx_YY", 0x0409},       {"de-DE", 0x0407},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::LangIDFromLocaleName(c.name), c.want) << c.name;
}

TEST(Locale, UserLanguageFollowsTheEnvironment) {
  {
    ScopedLocaleEnv env(nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_EQ(plat::GetUserDefaultLangID(), 0x0407);
  }
  {
    ScopedLocaleEnv env("fr_FR.UTF-8", "de_DE.UTF-8", "it_IT");  // LC_ALL first
    EXPECT_EQ(plat::GetUserDefaultLangID(), 0x040C);
  }
  {
    ScopedLocaleEnv env("", "ja_JP.UTF-8", "it_IT");  // an empty variable counts as unset
    EXPECT_EQ(plat::GetUserDefaultLangID(), 0x0411);
  }
  {
    ScopedLocaleEnv env(nullptr, nullptr, nullptr);
    EXPECT_EQ(plat::GetUserDefaultLangID(), 0x0409);
  }
}

TEST(Locale, IsoNamesOfLocaleIds) {
  struct Case {
    plat::LCID id;
    const char* lang;
    const char* country;
  };
  const Case cases[] = {
      {0x0407, "de", "DE"}, {0x0409, "en", "US"},  {0x0007, "de", "DE"},  // neutral: the default
      {0x0804, "zh", "CN"}, {0x0464, "fil", "PH"}, {0x0000, "", ""},
      {0x7C07, "", ""},  // a sub-language the table does not know
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::GetLocaleIso639(c.id), c.lang) << std::hex << c.id;
    EXPECT_EQ(plat::GetLocaleIso3166(c.id), c.country) << std::hex << c.id;
  }
  EXPECT_EQ(plat::GetLocaleEnglishLanguageName(0x0407), "German");
  EXPECT_EQ(plat::GetLocaleNativeLanguageName(0x040C), "fran\u00E7ais");
  // Declared this late so that the checks above run in the environment the test was started with.
  ScopedLocaleEnv env(nullptr, nullptr, "sv_SE.UTF-8");
  EXPECT_EQ(plat::GetLocaleIso639(plat::kLocaleUserDefault), "sv");
}

TEST(Locale, TableHoldsEachIdOnceAndValidNames) {
  // insert() reports false in second when the id was already there, which is how a duplicate
  // shows.
  std::set<plat::LANGID> seen;
  for (const auto& l : plat::LanguageTable()) {
    EXPECT_TRUE(seen.insert(l.LangID).second) << std::hex << l.LangID;
    EXPECT_TRUE(plat::IsValidUtf8(l.NativeName));
    // Every language and country pair resolves to an entry of that pair.
    const plat::TLanguageInfo* found =
        plat::FindLocale(plat::LangIDFromLocaleName(std::string(l.Iso639) + "_" + l.Iso3166));
    // ASSERT leaves the test here on null, since the next lines read through the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Iso639, l.Iso639);
    EXPECT_STREQ(found->Iso3166, l.Iso3166);
  }
}

TEST(Locale, DecimalSeparatorOfTheLocaleOfNumbers) {
  {
    // LANG is English and LC_NUMERIC German, so the comma expected next can come only from
    // LC_NUMERIC.
    ScopedLocaleEnv env(nullptr, nullptr, "en_US.UTF-8", "de_DE.UTF-8");
    EXPECT_EQ(plat::UserFormatSettings().DecimalSeparator, ',');
    plat::ForceDecimalSeparator('.');
    EXPECT_EQ(plat::UserFormatSettings().DecimalSeparator, '.');
    // German groups thousands with a point, which would equal the forced decimal separator; a
    // comma is expected instead.
    EXPECT_EQ(plat::UserFormatSettings().ThousandSeparator, U',');
    plat::ForceDecimalSeparator(0);
  }
  ScopedLocaleEnv env(nullptr, nullptr, "C");
  EXPECT_EQ(plat::UserFormatSettings().DecimalSeparator, '.');
}

}  // namespace
