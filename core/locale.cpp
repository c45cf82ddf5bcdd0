/*
 * Carries language ids along when localized objects are assigned, reads lines of text as language
 * ids, and answers questions about the user's language. The locale object stores the user's
 * language and its primary language once in Initialize, while its static name functions ask the
 * platform layer on every call. CVLocale hands out the one shared instance, and the free
 * PrimaryLanguageOf goes through it.
 */
#include "core/locale.h"

#include <atomic>

#include <fmt/format.h>

namespace {

// One switch for the whole process, read by TXLocalizedPersistent alone; atomic because it may be
// set while another thread assigns.
std::atomic<bool> g_copy_lg_id_on_assign{false};

}  // namespace

// --- TXLocalizedPersistent

void TXLocalizedPersistent::SetCopyLgIDOnAssign(bool copy) { g_copy_lg_id_on_assign = copy; }

bool TXLocalizedPersistent::AssignFrom(plat::TPersistent* source) {
  // A null source or one without a language leaves the id as it is; the base class still decides
  // the result.
  if (g_copy_lg_id_on_assign && source && source->Is<TXLocalizedPersistent>())
    lg_id_ = static_cast<TXLocalizedPersistent*>(source)->lg_id_;
  return TXNamedPersistent::AssignFrom(source);
}

// --- TXLocalizedCollectionItem

bool TXLocalizedCollectionItem::AssignFrom(plat::TPersistent* source) {
  // Items do not consult the switch above: a localized source always passes its id on.
  if (source && source->Is<TXLocalizedCollectionItem>())
    lg_id_ = static_cast<TXLocalizedCollectionItem*>(source)->lg_id_;
  return TXManagedCollectionItem::AssignFrom(source);
}

void TXLocalizedCollectionItem::DoClear() {
  TXManagedCollectionItem::DoClear();
  lg_id_ = 0;
}

// --- TXLocaleIDStringList

void TXLocaleIDStringList::SetDefaultLgID(uint32_t id) {
  default_lg_id_ = id;
  if (OnDefaultChanged) OnDefaultChanged(this);
}

void TXLocaleIDStringList::Assign(plat::TPersistent* source) {
  // A plain string list as source brings only its lines; the default stays and no change is
  // announced.
  if (source && source->Is<TXLocaleIDStringList>())
    SetDefaultLgID(static_cast<TXLocaleIDStringList*>(source)->DefaultLgID());
  plat::TStringList::Assign(source);
}

uint32_t TXLocaleIDStringList::GetLgID(int index) const {
  // The fallback is the constant 9, not this list's own default: with a default of 1031, a line
  // "abc" still gives 9.
  return static_cast<uint32_t>(plat::StrToIntDef(Get(index), static_cast<int32_t>(kDefaultLgID)));
}

void TXLocaleIDStringList::DescribeProperties(plat::TPropTable& t) {
  t.Integer("DefaultLgID", &TXLocaleIDStringList::DefaultLgID,
            &TXLocaleIDStringList::SetDefaultLgID, static_cast<int32_t>(kDefaultLgID));
}

// --- TXCVLocale

void TXCVLocale::Initialize() {
  user_lg_id_ = plat::GetUserDefaultLangID();
  primary_ = PrimaryLanguageOf(static_cast<uint16_t>(user_lg_id_));
}

std::string TXCVLocale::LanguageIDText() const { return fmt::format("{:04x}", user_lg_id_); }

std::string TXCVLocale::PrimaryLanguageIDText() const { return fmt::format("{:04x}", primary_); }

std::string TXCVLocale::ISOLanguageName(uint32_t lcid) { return plat::GetLocaleIso639(lcid); }

std::string TXCVLocale::ISOCountryName(uint32_t lcid) { return plat::GetLocaleIso3166(lcid); }

std::string TXCVLocale::LocaleName(uint32_t lcid) {
  // The hyphen is added even when one of the names is empty.
  return ISOLanguageName(lcid) + "-" + ISOCountryName(lcid);
}

std::string TXCVLocale::EnglishLanguageName(uint32_t lcid) {
  return plat::GetLocaleEnglishLanguageName(lcid);
}

std::string TXCVLocale::NativeLanguageName(uint32_t lcid) {
  return plat::GetLocaleNativeLanguageName(lcid);
}

std::string TXCVLocale::LanguageText(uint32_t id, TXLocaleFormat kind) {
  // Handled before the system is asked, which has no country name for 0, for example.
  if (id == 0) {
    switch (kind) {
      case lgfIso: return "00";
      case lgfIsoLgCountry: return "00-00";
      case lgfEng:
      case lgfNative: return "Neutral";
      default: return "0000";
    }
  }
  switch (kind) {
    case lgfIso: return ISOLanguageName(id);
    case lgfIsoLgCountry: return LocaleName(id);
    case lgfEng: return EnglishLanguageName(id);
    case lgfNative: return NativeLanguageName(id);
    default: return plat::IntToHex(id, 4);
  }
}

TXLocaleLanguage* TXCVLocale::FindOrAddLanguage(uint32_t id) {
  // The lock covers search and insertion together; otherwise two threads asking for the same new
  // id could each add an item.
  Lock();
  TXLocaleLanguage* found = nullptr;
  for (const auto& item : languages_)
    if (item->LgID() == id) found = item.get();
  if (!found) {
    // The vector holds owning pointers, so growing it moves the pointers and not the items, and
    // those handed out earlier stay valid.
    languages_.emplace_back(plat::New<TXLocaleLanguage>());
    found = languages_.back().get();
    found->SetLgID(id);
    found->SetName(EnglishLanguageName(id));
  }
  Unlock();
  return found;
}

namespace XCore::Locale {

TXCVLocale& CVLocale() {
  // A local static is initialized once, even when several threads make the first call together.
  static const plat::Owned<TXCVLocale> locale(plat::New<TXCVLocale>());
  return *locale;
}

uint32_t PrimaryLanguageOf(uint32_t id) {
  // The cast keeps the low 16 bits and the method the low 8 of those: 0x0407 gives 7.
  return CVLocale().PrimaryLanguageOf(static_cast<uint16_t>(id));
}

const plat::TFormatSettings& InvariantFormatSettings() { return plat::kInvariantFormatSettings; }

}  // namespace XCore::Locale
