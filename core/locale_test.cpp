/*
 * Checks what the locale object reads from the environment, how languages are named, and how
 * language ids travel when lists, items and persistents are assigned. The user's language is set
 * through environment variables, which ScopedLang changes for one block and then restores. The
 * shared locale object and the copy switch outlive a single test, so the tests neither count the
 * locale's items nor leave the switch on.
 */
#include "core/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Makes LANG the only one of the three variables that is set, for as long as the object lives. The
// environment belongs to the whole process, so the destructor has to put back exactly what was
// there.
class ScopedLang {
 public:
  explicit ScopedLang(const char* lang) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value left in either would hide the
    // language under test.
    for (const char* n : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(n);
      // The value is copied before unsetenv, after which getenv's pointer need not hold. An empty
      // optional records "not set", which differs from set to an empty string.
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
    // Must follow the loop, which removes LANG as well.
    setenv("LANG", lang, 1);
  }
  ~ScopedLang() {
    for (auto& [n, v] : saved_) {
      if (v)
        setenv(n.c_str(), v->c_str(), 1);
      else
        unsetenv(n.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(CVLocale, ReadsTheUserLanguageOnceAtCreation) {
  // Declared outside the block so that it outlives the changed environment; the checks run after
  // the old variables are back.
  plat::Owned<TXCVLocale> german;
  {
    ScopedLang env("de_DE.UTF-8");
    german.reset(plat::New<TXCVLocale>());
  }
  EXPECT_EQ(german->UserLanguageID(), 0x0407u);  // not following later changes
  EXPECT_EQ(german->LanguageIDText(), "0407");
  EXPECT_EQ(german->PrimaryLanguageIDText(), "0007");
  EXPECT_EQ(german->UserLocaleName(), "de-DE");

  // "C" names no language, and the locale falls back to US English, 0x0409.
  ScopedLang env("C");
  plat::Owned<TXCVLocale> english(plat::New<TXCVLocale>());
  EXPECT_EQ(english->LanguageIDText(), "0409");
  EXPECT_EQ(english->PrimaryLanguageIDText(), "0009");
  EXPECT_EQ(english->UserLocaleName(), "en-US");
}

TEST(CVLocale, NamesOfLanguages) {
  EXPECT_EQ(TXCVLocale::LocaleName(0x0C0C), "fr-CA");
  EXPECT_EQ(TXCVLocale::ISOLanguageName(0x0411), "ja");
  EXPECT_EQ(TXCVLocale::ISOCountryName(0), "");
  // The low byte of 0x0C0C is 0x0C, French without a country.
  EXPECT_EQ(TXCVLocale::PrimaryLanguageOf(0x0C0C), 0x0Cu);
  EXPECT_EQ(XCore::Locale::PrimaryLanguageOf(0x0407), 7u);
  struct Case {
    uint32_t id;
    TXLocaleFormat kind;
    const char* want;
  };
  const Case cases[] = {
      {0x0407, lgfIso, "de"},        {0x0407, lgfIsoLgCountry, "de-DE"},
      {0x0407, lgfEng, "German"},    {0x0407, lgfNative, "Deutsch"},
      {0x0407, lgfID, "0407"},       {0, lgfIso, "00"},
      {0, lgfIsoLgCountry, "00-00"}, {0, lgfEng, "Neutral"},
      {0, lgfNative, "Neutral"},     {0, lgfID, "0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(TXCVLocale::LanguageText(c.id, c.kind), c.want);
  EXPECT_EQ(XCore::Locale::InvariantFormatSettings().DecimalSeparator, '.');
}

TEST(CVLocale, KeepsOneLanguageItemPerId) {
  TXCVLocale& locale = XCore::Locale::CVLocale();
  TXLocaleLanguage* german = locale.FindOrAddLanguage(0x0407);
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->LgID(), 0x0407u);
  EXPECT_EQ(german->Name(), "German");
  // The same pointer, not just an equal item: callers may keep it.
  EXPECT_EQ(locale.FindOrAddLanguage(0x0407), german);
  TXLocaleLanguage* unknown = locale.FindOrAddLanguage(0x7777);
  EXPECT_NE(unknown, german);
  EXPECT_EQ(unknown->LgID(), 0x7777u);
}

// Records the list's text at the moment of each call, which shows whether the handler ran before
// or after the lines were replaced.
struct LocaleListener {
  std::vector<std::string> seen;  // the lines at each call
  TXLocaleIDStringList* list = nullptr;
  void Changed(plat::TObject*) { seen.push_back(list->Text()); }
};

TEST(LocaleIDStringList, DefaultChangesAreAnnouncedBeforeTheLines) {
  plat::Owned<TXLocaleIDStringList> a(plat::New<TXLocaleIDStringList>());
  EXPECT_EQ(a->DefaultLgID(), 9u);
  LocaleListener l;
  l.list = a.get();
  a->OnDefaultChanged = plat::TNotifyEvent::Of<&LocaleListener::Changed>(&l);
  a->SetDefaultLgID(9);  // unchanged, still announced
  EXPECT_EQ(l.seen.size(), 1u);

  a->Add("5");
  plat::Owned<TXLocaleIDStringList> b(plat::New<TXLocaleIDStringList>());
  b->Add("1031");
  b->Add("abc");
  b->Add("");
  b->SetDefaultLgID(1031);
  a->Assign(b.get());
  // One call from the setter above and one from Assign; adding "5" announced nothing, and b has no
  // handler.
  ASSERT_EQ(l.seen.size(), 2u);
  EXPECT_EQ(l.seen[1], "5\r\n");  // the handler sees the old lines
  EXPECT_EQ(a->DefaultLgID(), 1031u);
  EXPECT_EQ(a->GetLgID(0), 1031u);
  EXPECT_EQ(a->GetLgID(1), 9u);
  EXPECT_EQ(a->GetLgID(2), 9u);
  // Index 3 is one past the last line: a bad line falls back to 9, a bad index does not.
  EXPECT_THROW(a->GetLgID(3), plat::EListError);
}

// A descendant rather than the class itself, as real persistents would be; the class test in
// AssignFrom has to accept it.
class TLgNamed : public TXLocalizedPersistent {
  PLAT_CLASS(TLgNamed, TXLocalizedPersistent)
};

TEST(Localized, ItemsCopyAndClearTheirLanguage) {
  plat::Owned<TXLocalizedCollectionItem> a(plat::New<TXLocalizedCollectionItem>());
  plat::Owned<TXLocalizedCollectionItem> b(plat::New<TXLocalizedCollectionItem>());
  a->SetLgID(1031);
  a->SetDisplayName("x");
  b->Assign(a.get());
  EXPECT_EQ(b->LgID(), 1031u);
  EXPECT_EQ(b->GetDisplayName(), "x");
  b->Clear();
  EXPECT_EQ(b->LgID(), 0u);

  plat::Owned<TXManagedCollectionItem> other(plat::New<TXManagedCollectionItem>());
  b->SetLgID(7);
  // The source has no language, so the 7 set just before has to survive.
  b->Assign(other.get());
  EXPECT_EQ(b->LgID(), 7u);

  // Asks through a plain object pointer, as code that knows nothing of localized items would.
  IXLocalizable* intf = plat::Supports<IXLocalizable>(static_cast<plat::TObject*>(a.get()));
  ASSERT_NE(intf, nullptr);
  EXPECT_EQ(intf->GetLgID(), 1031u);
}

TEST(Localized, PersistentsKeepTheirLanguageUnlessTheProgramAsks) {
  plat::Owned<TLgNamed> a(plat::New<TLgNamed>());
  plat::Owned<TLgNamed> b(plat::New<TLgNamed>());
  a->SetName("n");
  a->SetLgID(1031);
  b->SetLgID(9);
  b->Assign(a.get());
  EXPECT_EQ(b->Name(), "n");
  EXPECT_EQ(b->LgID(), 9u);
  TXLocalizedPersistent::SetCopyLgIDOnAssign(true);
  b->Assign(a.get());
  // Switched off again at once, because the setting would otherwise carry over into later tests.
  TXLocalizedPersistent::SetCopyLgIDOnAssign(false);
  EXPECT_EQ(b->LgID(), 1031u);
}

}  // namespace
