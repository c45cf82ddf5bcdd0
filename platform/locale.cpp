/*
 * Turns POSIX locale names into 16-bit language ids, and ids into language names and number
 * separators, by linear searches of one constant table. The first match wins in each search, so
 * the order of the table is part of the behaviour. A user's locale goes from the environment
 * through the name parser to an id, and from there to its entry. Entries are handed out as
 * pointers into the table and stay valid for the whole run. The forced decimal separator is the
 * only state that changes; the environment is read anew on each call.
 */
#include "platform/locale.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// This character takes two bytes in UTF-8, so a thousand separator is held as a code point and not
// as a char.
constexpr char32_t kNbsp = 0x00A0;

// Ordered so that each language's default comes first.
constexpr TLanguageInfo kLanguages[] = {
    {0x0409, "en", "US", "English", "English", '.', ','},
    {0x0809, "en", "GB", "English", "English", '.', ','},
    {0x0C09, "en", "AU", "English", "English", '.', ','},
    {0x1009, "en", "CA", "English", "English", '.', ','},
    {0x1409, "en", "NZ", "English", "English", '.', ','},
    {0x1809, "en", "IE", "English", "English", '.', ','},
    {0x1C09, "en", "ZA", "English", "English", ',', kNbsp},
    {0x4009, "en", "IN", "English", "English", '.', ','},
    {0x4809, "en", "SG", "English", "English", '.', ','},
    {0x0407, "de", "DE", "German", "Deutsch", ',', '.'},
    {0x0807, "de", "CH", "German", "Deutsch", '.', '\''},
    {0x0C07, "de", "AT", "German", "Deutsch", ',', kNbsp},
    {0x1007, "de", "LU", "German", "Deutsch", ',', '.'},
    {0x1407, "de", "LI", "German", "Deutsch", '.', '\''},
    {0x040C, "fr", "FR", "French", "fran\u00e7ais", ',', kNbsp},
    {0x080C, "fr", "BE", "French", "fran\u00e7ais", ',', '.'},
    {0x0C0C, "fr", "CA", "French", "fran\u00e7ais", ',', kNbsp},
    {0x100C, "fr", "CH", "French", "fran\u00e7ais", '.', '\''},
    {0x140C, "fr", "LU", "French", "fran\u00e7ais", ',', '.'},
    {0x0C0A, "es", "ES", "Spanish", "espa\u00f1ol", ',', '.'},
    {0x040A, "es", "ES", "Spanish", "espa\u00f1ol", ',', '.'},  // traditional sort
    {0x080A, "es", "MX", "Spanish", "espa\u00f1ol", '.', ','},
    {0x240A, "es", "CO", "Spanish", "espa\u00f1ol", ',', '.'},
    {0x2C0A, "es", "AR", "Spanish", "espa\u00f1ol", ',', '.'},
    {0x0410, "it", "IT", "Italian", "italiano", ',', '.'},
    {0x0810, "it", "CH", "Italian", "italiano", '.', '\''},
    {0x0416, "pt", "BR", "Portuguese", "portugu\u00eas", ',', '.'},
    {0x0816, "pt", "PT", "Portuguese", "portugu\u00eas", ',', kNbsp},
    {0x0413, "nl", "NL", "Dutch", "Nederlands", ',', '.'},
    {0x0813, "nl", "BE", "Dutch", "Nederlands", ',', '.'},
    {0x0406, "da", "DK", "Danish", "dansk", ',', '.'},
    {0x041D, "sv", "SE", "Swedish", "svenska", ',', kNbsp},
    {0x0414, "nb", "NO", "Norwegian (Bokm\u00e5l)", "norsk (bokm\u00e5l)", ',', kNbsp},
    {0x0814, "nn", "NO", "Norwegian (Nynorsk)", "norsk (nynorsk)", ',', kNbsp},
    {0x040B, "fi", "FI", "Finnish", "suomi", ',', kNbsp},
    {0x040F, "is", "IS", "Icelandic", "\u00edslenska", ',', '.'},
    {0x0438, "fo", "FO", "Faroese", "f\u00f8royskt", ',', '.'},
    {0x0415, "pl", "PL", "Polish", "polski", ',', kNbsp},
    {0x0405, "cs", "CZ", "Czech", "\u010de\u0161tina", ',', kNbsp},
    {0x041B, "sk", "SK", "Slovak", "sloven\u010dina", ',', kNbsp},
    {0x0424, "sl", "SI", "Slovenian", "sloven\u0161\u010dina", ',', '.'},
    {0x041A, "hr", "HR", "Croatian", "hrvatski", ',', '.'},
    {0x281A, "sr", "RS", "Serbian", "\u0441\u0440\u043f\u0441\u043a\u0438", ',', '.'},
    {0x241A, "sr", "RS", "Serbian", "srpski", ',', '.'},
    {0x0C1A, "sr", "CS", "Serbian", "\u0441\u0440\u043f\u0441\u043a\u0438", ',', '.'},
    {0x081A, "sr", "CS", "Serbian", "srpski", ',', '.'},
    {0x042F, "mk", "MK", "Macedonian",
     "\u043c\u0430\u043a\u0435\u0434\u043e\u043d\u0441\u043a\u0438", ',', '.'},
    {0x0402, "bg", "BG", "Bulgarian", "\u0431\u044a\u043b\u0433\u0430\u0440\u0441\u043a\u0438", ',',
     kNbsp},
    {0x0418, "ro", "RO", "Romanian", "rom\u00e2n\u0103", ',', '.'},
    {0x040E, "hu", "HU", "Hungarian", "magyar", ',', kNbsp},
    {0x041C, "sq", "AL", "Albanian", "shqip", ',', kNbsp},
    {0x0408, "el", "GR", "Greek", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", ',', '.'},
    {0x041F, "tr", "TR", "Turkish", "T\u00fcrk\u00e7e", ',', '.'},
    {0x0419, "ru", "RU", "Russian", "\u0440\u0443\u0441\u0441\u043a\u0438\u0439", ',', kNbsp},
    {0x0422, "uk", "UA", "Ukrainian",
     "\u0443\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u0430", ',', kNbsp},
    {0x0423, "be", "BY", "Belarusian",
     "\u0431\u0435\u043b\u0430\u0440\u0443\u0441\u043a\u0430\u044f", ',', kNbsp},
    {0x0425, "et", "EE", "Estonian", "eesti", ',', kNbsp},
    {0x0426, "lv", "LV", "Latvian", "latvie\u0161u", ',', kNbsp},
    {0x0427, "lt", "LT", "Lithuanian", "lietuvi\u0173", ',', kNbsp},
    {0x0403, "ca", "ES", "Catalan", "catal\u00e0", ',', '.'},
    {0x042D, "eu", "ES", "Basque", "euskara", ',', '.'},
    {0x0456, "gl", "ES", "Galician", "galego", ',', '.'},
    {0x0417, "rm", "CH", "Romansh", "rumantsch", '.', '\''},
    {0x042B, "hy", "AM", "Armenian", "\u0540\u0561\u0575\u0565\u0580\u0565\u0576", ',', kNbsp},
    {0x0437, "ka", "GE", "Georgian", "\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8", ',', kNbsp},
    {0x043F, "kk", "KZ", "Kazakh", "\u049b\u0430\u0437\u0430\u049b \u0442\u0456\u043b\u0456", ',',
     kNbsp},
    {0x0401, "ar", "SA", "Arabic", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", '.', ','},
    {0x0C01, "ar", "EG", "Arabic", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", '.', ','},
    {0x040D, "he", "IL", "Hebrew", "\u05e2\u05d1\u05e8\u05d9\u05ea", '.', ','},
    {0x0429, "fa", "IR", "Persian", "\u0641\u0627\u0631\u0633\u0649", '.', ','},
    {0x0420, "ur", "PK", "Urdu", "\u0627\u064f\u0631\u062f\u0648", '.', ','},
    {0x0436, "af", "ZA", "Afrikaans", "Afrikaans", ',', kNbsp},
    {0x0441, "sw", "KE", "Kiswahili", "Kiswahili", '.', ','},
    {0x0804, "zh", "CN", "Chinese", "\u4e2d\u6587", '.', ','},
    {0x0404, "zh", "TW", "Chinese", "\u4e2d\u6587", '.', ','},
    {0x0C04, "zh", "HK", "Chinese", "\u4e2d\u6587", '.', ','},
    {0x1004, "zh", "SG", "Chinese", "\u4e2d\u6587", '.', ','},
    {0x1404, "zh", "MO", "Chinese", "\u4e2d\u6587", '.', ','},
    {0x0411, "ja", "JP", "Japanese", "\u65e5\u672c\u8a9e", '.', ','},
    {0x0412, "ko", "KR", "Korean", "\ud55c\uad6d\uc5b4", '.', ','},
    {0x041E, "th", "TH", "Thai", "\u0e44\u0e17\u0e22", '.', ','},
    {0x042A, "vi", "VN", "Vietnamese", "Ti\u1ebfng Vi\u1ec7t", ',', '.'},
    {0x0421, "id", "ID", "Indonesian", "Bahasa Indonesia", ',', '.'},
    {0x043E, "ms", "MY", "Malay", "Bahasa Melayu", '.', ','},
    {0x0464, "fil", "PH", "Filipino", "Filipino", '.', ','},
    {0x0439, "hi", "IN", "Hindi", "\u0939\u093f\u0902\u0926\u0940", '.', ','},
    {0x0445, "bn", "IN", "Bangla", "\u09ac\u09be\u0982\u09b2\u09be", '.', ','},
    {0x0449, "ta", "IN", "Tamil", "\u0ba4\u0bae\u0bbf\u0bb4\u0bcd", '.', ','},
    {0x044A, "te", "IN", "Telugu", "\u0c24\u0c46\u0c32\u0c41\u0c17\u0c41", '.', ','},
    {0x044E, "mr", "IN", "Marathi", "\u092e\u0930\u093e\u0920\u0940", '.', ','},
};

// Old or other names of a language in POSIX locales.
struct Alias {
  // Matched against the language part alone, after it was put in lower case.
  const char* from;
  const char* to;
};
// The parser runs through the whole list and replaces the language as it goes, so a target that is
// also a later entry's source would be mapped twice. None is at present.
constexpr Alias kAliases[] = {{"no", "nb"}, {"iw", "he"}, {"in", "id"}, {"tl", "fil"}};

// The match is case-sensitive and the caller passes lower case. "de" gives 0x0407, as that entry
// stands before the other German ones.
const TLanguageInfo* FirstOfLanguage(std::string_view iso639) {
  for (const auto& l : kLanguages)
    if (iso639 == l.Iso639) return &l;
  return nullptr;
}

// A primary language can be wider than an ISO 639 code: Croatian and Serbian share 0x1A, so the
// neutral id 0x001A finds Croatian, which comes first in the table.
const TLanguageInfo* FirstOfPrimary(uint16_t primary) {
  for (const auto& l : kLanguages)
    if (PrimaryLangID(l.LangID) == primary) return &l;
  return nullptr;
}

// Compares all 16 bits. This is how the second Spanish entry for Spain, 0x040A, is reached; a
// search by name stops at 0x0C0A.
const TLanguageInfo* ExactLangID(LANGID id) {
  for (const auto& l : kLanguages)
    if (l.LangID == id) return &l;
  return nullptr;
}

std::string FirstEnv(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    const char* v = std::getenv(n);
    // An empty variable counts as not set: with LC_ALL empty and LANG "de_DE" the result is
    // "de_DE". The text is copied, since a later change of the environment may invalidate the
    // pointer from getenv.
    if (v && *v) return v;
  }
  return {};
}

// Zero means that nothing is forced. Atomic, so one thread may set it while another formats
// numbers.
std::atomic<char> g_forced_separator{0};

}  // namespace

std::span<const TLanguageInfo> LanguageTable() { return kLanguages; }

const TLanguageInfo* FindLocale(LCID lcid) {
  // Drops the upper half of the locale id, which holds the sort order: 0x00010407 is looked up as
  // 0x0407.
  const LANGID id = static_cast<LANGID>(lcid & 0xFFFF);
  // Must come before the test for language 0: both default ids, 0x0400 and 0x0800, have a primary
  // language of 0 and would be turned away there.
  if (id == kLocaleUserDefault || id == kLocaleSystemDefault)
    return ExactLangID(GetUserDefaultLangID());
  if (PrimaryLangID(id) == 0) return nullptr;
  if (const TLanguageInfo* l = ExactLangID(id)) return l;
  // Only a neutral id falls back to its language's default. 0x0007 gives 0x0407, but 0x3C07,
  // German with an unlisted sub-language, gives none.
  if (SubLangID(id) == 0) return FirstOfPrimary(PrimaryLangID(id));
  return nullptr;
}

// Takes the name apart from the end: "sr_RS.UTF-8@latin" loses the modifier, then the character
// set, and leaves "sr_RS". The modifier is kept for the choice between the two Serbian scripts.
LANGID LangIDFromLocaleName(std::string_view name) {
  std::string_view modifier;
  if (const size_t at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (const size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // Tested after the cuts, so "C.UTF-8" counts as "C" too.
  if (name.empty() || name == "C" || name == "POSIX") return kLangEnglishUS;

  // Both separators are taken, so "de-DE" reads like "de_DE".
  const size_t sep = name.find_first_of("_-");
  std::string language = LowerCase(name.substr(0, sep));
  // A name without a separator needs its own case: npos + 1 wraps round to 0, and the whole name
  // would be taken as the country.
  const std::string country = sep == std::string_view::npos ? "" : UpperCase(name.substr(sep + 1));
  for (const auto& a : kAliases)
    if (language == a.from) language = a.to;

  // Serbian in Latin letters is its own locale; glibc's plain sr_RS is Cyrillic.
  const bool latin = modifier == "latin";
  for (const auto& l : kLanguages) {
    if (language != l.Iso639 || country != l.Iso3166) continue;
    // Each Serbian country has a Cyrillic and a Latin entry with equal ISO codes, so the native
    // name tells them apart. "sr_RS" gives 0x281A and "sr_RS@latin" 0x241A.
    if (language == "sr" && latin != (std::strcmp(l.NativeName, "srpski") == 0)) continue;
    return l.LangID;
  }
  // Reached when the country is missing or not listed for the language: "de_XX" gives 0x0407.
  if (const TLanguageInfo* l = FirstOfLanguage(language)) return l->LangID;
  return kLangEnglishUS;
}

std::string UserLocaleEnvironment() { return FirstEnv({"LC_ALL", "LC_MESSAGES", "LANG"}); }

// The result is an id from the table whatever the environment holds, because the parser's
// fallback, 0x0409, is listed as well. A lookup of the default locale ids therefore finds an
// entry.
LANGID GetUserDefaultLangID() { return LangIDFromLocaleName(UserLocaleEnvironment()); }

std::string GetLocaleIso639(LCID lcid) {
  const TLanguageInfo* l = FindLocale(lcid);
  return l ? l->Iso639 : "";
}

// A neutral id answers with its default's country: 0x0007 gives "DE".
std::string GetLocaleIso3166(LCID lcid) {
  const TLanguageInfo* l = FindLocale(lcid);
  return l ? l->Iso3166 : "";
}

// Names the language without its country, so 0x0C07 gives "German" just as 0x0407 does.
std::string GetLocaleEnglishLanguageName(LCID lcid) {
  const TLanguageInfo* l = FindLocale(lcid);
  return l ? l->EnglishName : "";
}

// Can differ within one language: 0x241A gives the Latin "srpski", 0x281A the Cyrillic form.
std::string GetLocaleNativeLanguageName(LCID lcid) {
  const TLanguageInfo* l = FindLocale(lcid);
  return l ? l->NativeName : "";
}

// Sets the two separators and leaves the other fields at their defaults. An unknown name resolves
// to English (United States) and so gets '.' and ','.
TFormatSettings LocaleFormatSettings(std::string_view locale_name) {
  TFormatSettings fs;
  if (const TLanguageInfo* l = ExactLangID(LangIDFromLocaleName(locale_name))) {
    fs.DecimalSeparator = l->DecimalSeparator;
    fs.ThousandSeparator = l->ThousandSeparator;
  }
  return fs;
}

// Takes effect at the next UserFormatSettings call. Settings already handed out, and
// LocaleFormatSettings, are not affected.
void ForceDecimalSeparator(char separator) { g_forced_separator.store(separator); }

TFormatSettings UserFormatSettings() {
  // Reads LC_NUMERIC where the language lookup reads LC_MESSAGES, so numbers may follow another
  // locale than the texts do. LC_ALL overrides both.
  TFormatSettings fs = LocaleFormatSettings(FirstEnv({"LC_ALL", "LC_NUMERIC", "LANG"}));
  // Loaded once, so the test and the uses below see the same value even if another thread changes
  // it meanwhile.
  if (const char forced = g_forced_separator.load()) {
    // Forcing '.' on German settings (',' and '.') would leave '.' in both places, so the thousand
    // separator becomes ','. Swiss settings keep their apostrophe, as it does not clash.
    fs.DecimalSeparator = forced;
    // Never the same character for both.
    if (fs.ThousandSeparator == static_cast<char32_t>(forced))
      fs.ThousandSeparator = forced == ',' ? '.' : ',';
  }
  return fs;
}

}  // namespace plat
