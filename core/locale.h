// The framework's notion of languages: a language id on persistent objects and
// collection items, a string list of language ids with a default, the
// process-wide user-locale object that knows the user's language and its ISO
// names, and the invariant number format with which stored text is written.
// A language id is the 16-bit LANGID; 9 (English) is the default throughout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/object_model.h"
#include "platform/locale.h"
#include "platform/strings.h"

inline constexpr uint32_t kDefaultLgID = 9;

class IXLocalizable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXLocalizable, "{814D7D34-B67B-498F-B9FA-BDC03EDA522E}")

 public:
  virtual uint32_t GetLgID() const = 0;
  virtual void SetLgID(uint32_t id) = 0;
};

// A named persistent in one language. Descendants publish LgID.
class TXLocalizedPersistent : public TXNamedPersistent, public virtual IXLocalizable {
  PLAT_CLASS(TXLocalizedPersistent, TXNamedPersistent)

 public:
  uint32_t LgID() const { return lg_id_; }
  uint32_t GetLgID() const override { return lg_id_; }
  void SetLgID(uint32_t id) override { lg_id_ = id; }

  // Assigning keeps the target's language, except in a program that asks for
  // it to be copied too (the installer does).
  bool AssignFrom(plat::TPersistent* source) override;
  static void SetCopyLgIDOnAssign(bool copy);

 private:
  uint32_t lg_id_ = 0;
};

class TXLocalizedCollectionItem : public TXManagedCollectionItem, public virtual IXLocalizable {
  PLAT_CLASS(TXLocalizedCollectionItem, TXManagedCollectionItem)

 public:
  uint32_t LgID() const { return lg_id_; }
  uint32_t GetLgID() const override { return lg_id_; }
  void SetLgID(uint32_t id) override { lg_id_ = id; }

  // From another localized item the language id is copied first.
  bool AssignFrom(plat::TPersistent* source) override;
  void DoClear() override;

 private:
  uint32_t lg_id_ = 0;
};

namespace XCore::Locale {
// PrimaryLanguageOf through the locale object, for the language fallback.
uint32_t PrimaryLanguageOf(uint32_t id);
}  // namespace XCore::Locale

// A collection of localized items with a language of its own (its default),
// held by an owned localized persistent. The plain instance is
// TXLocalizedCollection<>.
template <class T = TXLocalizedCollectionItem>
class TXLocalizedCollection : public TXCollection<T> {
 public:
  explicit TXLocalizedCollection(plat::TPersistent* owner = nullptr,
                                 const plat::TClass* item_class = nullptr)
      : TXCollection<T>(owner, item_class), language_(plat::New<TXLocalizedPersistent>()) {}

  static const plat::TClass& StaticClass() {
    static const plat::TClass& cls = core::generic_class(
        "TXLocalizedCollection<" + T::StaticClass().ClassName() + ">",
        TXCollection<T>::StaticClass(), &plat::detail::AllocateInstance<TXLocalizedCollection>);
    return cls;
  }
  const plat::TClass& ClassType() const override { return StaticClass(); }

  TXLocalizedPersistent* Language() const { return language_.get(); }
  uint32_t LgID() const { return language_->LgID(); }
  void SetLgID(uint32_t id) { language_->SetLgID(id); }

  // The first item of the language; -1 when none.
  int IndexOfLgID(uint32_t id) const {
    for (int i = 0; i < this->Count(); ++i)
      if (this->Items(i)->LgID() == id) return i;
    return -1;
  }
  // The first item of the language whose display name is exactly the name.
  int IndexOfName(const std::string& name, uint32_t id) const {
    for (int i = 0; i < this->Count(); ++i) {
      T* item = this->Items(i);
      if (item->LgID() == id && item->GetDisplayName() == name) return i;
    }
    return -1;
  }
  // The language itself, its primary language, the collection's own
  // language, the neutral language 0, and English (9) when allowed; -1 when
  // none of them has an item.
  int FindLgID(uint32_t id, bool allow_english) const {
    return Fallback(id, allow_english, [this](uint32_t lg) { return IndexOfLgID(lg); });
  }
  int FindLocalized(const std::string& name, uint32_t id, bool allow_english) const {
    return Fallback(id, allow_english,
                    [this, &name](uint32_t lg) { return IndexOfName(name, lg); });
  }

 private:
  template <class F>
  int Fallback(uint32_t id, bool allow_english, F find) const {
    int i = find(id);
    if (i >= 0) return i;
    if ((i = find(XCore::Locale::PrimaryLanguageOf(id))) >= 0) return i;
    const uint32_t own = LgID();
    if (own != id && (i = find(own)) >= 0) return i;
    if ((i = find(0)) >= 0) return i;
    if (allow_english && own != kDefaultLgID && (i = find(kDefaultLgID)) >= 0) return i;
    return -1;
  }

  plat::Owned<TXLocalizedPersistent> language_;
};

// Lines that are language ids in decimal, and a default language.
class TXLocaleIDStringList : public plat::TStringList {
  PLAT_CLASS(TXLocaleIDStringList, plat::TStringList)

 public:
  uint32_t DefaultLgID() const { return default_lg_id_; }
  // Calls OnDefaultChanged on every write, also with an unchanged value.
  void SetDefaultLgID(uint32_t id);
  // The default first (through its setter), then the lines.
  void Assign(plat::TPersistent* source) override;
  // The line as a language id; 9 when it is not a number. An index out of
  // range fails as the string list does.
  uint32_t GetLgID(int index) const;

  plat::TNotifyEvent OnDefaultChanged;

  static void DescribeProperties(plat::TPropTable& t);

 private:
  uint32_t default_lg_id_ = kDefaultLgID;
};

// How a language is shown in a language list.
enum TXLocaleFormat { lgfID, lgfIso, lgfIsoLgCountry, lgfEng, lgfNative };

// The locale's record of one language: its id and its English name.
class TXLocaleLanguage : public TXLocalizedPersistent {
  PLAT_CLASS(TXLocaleLanguage, TXLocalizedPersistent)
};

// The user's locale, read once at creation; later changes of the user's
// settings are not followed.
class TXCVLocale : public TXInitializableObject {
  PLAT_CLASS(TXCVLocale, TXInitializableObject)

 public:
  void Initialize() override;

  uint32_t UserLanguageID() const { return user_lg_id_; }
  uint32_t PrimaryLanguage() const { return primary_; }

  // The low 8 bits: every primary language the system defines is below 256.
  static uint32_t PrimaryLanguageOf(uint16_t id) { return id & 0xFF; }
  // Four lower-case hexadecimal digits: "0409", "0009".
  std::string LanguageIDText() const;
  std::string PrimaryLanguageIDText() const;
  // The system's ISO 639 and ISO 3166 names of a locale id (a language id
  // serves as one); empty when it has none.
  static std::string ISOLanguageName(uint32_t lcid);
  static std::string ISOCountryName(uint32_t lcid);
  // "en-US".
  static std::string LocaleName(uint32_t lcid);
  std::string UserLocaleName() const { return LocaleName(user_lg_id_); }
  static std::string EnglishLanguageName(uint32_t lcid);
  static std::string NativeLanguageName(uint32_t lcid);
  // A language as a language list shows it; language 0 is "00", "00-00",
  // "Neutral" or "0000".
  static std::string LanguageText(uint32_t id, TXLocaleFormat kind);

  // The locale's item of the language, made on first request; it lives as
  // long as the locale, so lists may keep it.
  TXLocaleLanguage* FindOrAddLanguage(uint32_t id);

 private:
  uint32_t user_lg_id_ = 0;
  uint32_t primary_ = 0;
  std::vector<plat::Owned<TXLocaleLanguage>> languages_;
};

namespace XCore::Locale {

// The process's locale object, made on first use and freed at exit.
TXCVLocale& CVLocale();
// "." and ",": stored floating-point text reads back whatever the user's
// regional settings are.
const plat::TFormatSettings& InvariantFormatSettings();

}  // namespace XCore::Locale
