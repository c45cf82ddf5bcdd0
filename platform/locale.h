// The user's language and number format, as the system's locale functions
// gave them: a 16-bit language id (LANGID) taken from the POSIX locale, the
// ISO 639 and ISO 3166 names and the language names of known ids, and the
// decimal separator of the user's locale.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace plat {

using LANGID = uint16_t;
using LCID = uint32_t;

// A language id: primary language in the low 10 bits, sub-language above.
constexpr LANGID MakeLangID(uint16_t primary, uint16_t sub) {
  return static_cast<LANGID>((sub << 10) | primary);
}
constexpr uint16_t PrimaryLangID(LANGID id) { return id & 0x3FF; }
constexpr uint16_t SubLangID(LANGID id) { return id >> 10; }

inline constexpr LANGID kLangNeutral = 0x0000;
inline constexpr LANGID kLangEnglishUS = 0x0409;
// The locale ids that stand for "the user's" and "the system's" locale.
inline constexpr LCID kLocaleUserDefault = 0x0400;
inline constexpr LCID kLocaleSystemDefault = 0x0800;

struct TLanguageInfo {
  LANGID LangID;
  const char* Iso639;       // "de"
  const char* Iso3166;      // "DE"
  const char* EnglishName;  // of the language: "German"
  const char* NativeName;   // "Deutsch"
  char DecimalSeparator;
  char32_t ThousandSeparator;
};

// Every known language id. For each language the first entry is its default,
// which language-only names and neutral ids ("de", 0x0007) resolve to.
std::span<const TLanguageInfo> LanguageTable();

// The entry of a locale id: its own, the default of its language for a
// neutral sub-language, the user's for the two default locale ids; none for
// language 0 and for ids that are not known.
const TLanguageInfo* FindLocale(LCID lcid);

// The language id of a POSIX locale name ("de_DE.UTF-8" gives 0x0407, "de"
// 0x0407, "pt_PT" 0x0816); "C", "POSIX", an empty or an unknown name give
// English (United States).
LANGID LangIDFromLocaleName(std::string_view name);

// The locale of messages: the first set of LC_ALL, LC_MESSAGES and LANG.
std::string UserLocaleEnvironment();
// The user's language id, read from the environment on each call.
LANGID GetUserDefaultLangID();

// The system's locale information of an id; empty when it has none.
std::string GetLocaleIso639(LCID lcid);
std::string GetLocaleIso3166(LCID lcid);
std::string GetLocaleEnglishLanguageName(LCID lcid);
std::string GetLocaleNativeLanguageName(LCID lcid);

// The number format of the locale of numbers (LC_ALL, LC_NUMERIC, LANG);
// UserFormatSettings (platform/text.h) answers it, or the forced separator.
TFormatSettings LocaleFormatSettings(std::string_view locale_name);
// Forces the user's decimal separator (tests, and programs that must write
// one regardless of the user); 0 lifts it.
void ForceDecimalSeparator(char separator);

}  // namespace plat
