// Text and numbers as the class library had them, over UTF-8 std::string:
// code-page conversion for formats that store 8-bit Windows-1252 text, UTF-16
// for formats that store code units, ASCII-only case folding, the class
// library's number conversions and rounding, and the one safe formatter of
// Delphi-style patterns.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

// --- UTF-8

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at text[pos] and moves pos behind it. A malformed
// sequence (overlong, surrogate, above U+10FFFF, cut short) gives U+FFFD and
// moves on by one byte. False at the end of the text.
bool NextCodePoint(std::string_view text, size_t& pos, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);
// The text with every malformed sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);
size_t CodePointCount(std::string_view text);

// --- Windows-1252 ("ANSI") <-> UTF-8
// Both ways without loss: the five bytes with no character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value, and back.

std::string AnsiToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become `replacement`.
std::string Utf8ToAnsi(std::string_view text, char replacement = '?');
// The byte of one code point; false when Windows-1252 has none.
bool CodePointToAnsi(char32_t cp, uint8_t& byte);
char32_t AnsiToCodePoint(uint8_t byte);

// --- UTF-16 code units

std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

// --- ASCII-only case (letters A-Z and a-z; every other byte is kept)

inline constexpr char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline constexpr char LowCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// <0, 0, >0 as the class library's comparisons: bytes compared unsigned.
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Removes the control characters and blanks (bytes up to 0x20) at the ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// The class library's quoted strings: the text enclosed in `quote` with every
// quote inside doubled; and back, from a leading quote to its matching
// closing quote (a text that does not begin with the quote, or that is not
// properly closed, comes back unchanged).
std::string QuotedStr(std::string_view text, char quote);
std::string DequotedStr(std::string_view text, char quote);

// --- numbers

std::string IntToStr(int64_t value);
std::string UIntToStr(uint64_t value);
// Upper-case hexadecimal, at least `digits` digits.
std::string IntToHex(uint64_t value, int digits);
// Decimal with an optional sign, or hexadecimal after "$", "0x" or "x";
// leading blanks allowed; false on anything else or on overflow.
bool TryStrToInt64(std::string_view text, int64_t& value);
bool TryStrToInt(std::string_view text, int32_t& value);
int64_t StrToInt64Def(std::string_view text, int64_t def);
int32_t StrToIntDef(std::string_view text, int32_t def);

// Round half to even, as the class library's Round.
int64_t Round(double value);
// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when
// c is 0 or the result does not fit in 32 bits (as the system's MulDiv).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// --- the safe formatter

// The number-format settings that formatting uses.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char32_t ThousandSeparator = ',';  // 0: none
};

// Settings with "." and ",": for stored text that must read back anywhere.
inline constexpr TFormatSettings kInvariantFormatSettings{};

// The user's settings (platform/locale.h decides them).
TFormatSettings UserFormatSettings();

// Floating-point text in the general format with up to 15 significant digits
// ("1.5", "1E20", "1.5E-7"), and its reverse (which also takes exponents with
// signs and leading zeros). A text that is not a number fails.
std::string FloatToStr(double value, const TFormatSettings& fs = UserFormatSettings());
bool TryStrToFloat(std::string_view text, double& value,
                   const TFormatSettings& fs = UserFormatSettings());

// One argument of a formatting call. Integers keep their width, so that %x of
// a negative 32-bit value gives 8 digits as the class library's does. Texts
// are held as views: an argument lives as long as the call that formats it.
class TFormatArg {
 public:
  enum class Kind { Int, UInt, Float, String, Pointer, Other };

  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
      TFormatArg(T v)
      : wide_(sizeof(T) > 4) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Int;
      i_ = v;
    } else {
      kind_ = Kind::UInt;
      u_ = v;
    }
  }
  template <class T>
  requires std::is_floating_point_v<T> TFormatArg(T v)
      : kind_(Kind::Float), f_(static_cast<double>(v)) {}
  TFormatArg(char c) : kind_(Kind::String), c_(c), is_char_(true) {}
  TFormatArg(const char* s) : kind_(Kind::String), s_(s ? s : "") {}
  TFormatArg(std::string_view s) : kind_(Kind::String), s_(s) {}
  TFormatArg(const std::string& s) : kind_(Kind::String), s_(s) {}
  TFormatArg(const void* p) : kind_(Kind::Pointer), p_(p) {}
  // Booleans fit no conversion, as in the class library.
  TFormatArg(bool) : kind_(Kind::Other) {}

  Kind kind() const { return kind_; }
  bool wide() const { return wide_; }
  int64_t i() const { return i_; }
  uint64_t u() const { return u_; }
  double f() const { return f_; }
  std::string_view s() const { return is_char_ ? std::string_view(&c_, 1) : s_; }
  const void* p() const { return p_; }

 private:
  Kind kind_ = Kind::Other;
  bool wide_ = false;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double f_ = 0;
  std::string_view s_;
  const void* p_ = nullptr;
  char c_ = 0;
  bool is_char_ = false;
};

// Formats a Delphi-style pattern: "%" [index ":"] ["-"] [width] ["." precision]
// type, with the types d, u, x, e, f, g, n, p, s and "%%" for a percent sign;
// index, width and precision may be "*" (taken from the arguments). The width
// pads with blanks ("-" pads on the right; a leading "0" is just a width
// digit), the precision is the minimum digit count of d, u and x, the decimals
// of f and n (2 by default), the significant digits of e and g (15), and the
// maximum length of s. Unused arguments are ignored.
//
// When the arguments do not fit the pattern (too few, a wrong type, an
// unknown or unfinished specifier) the answer is false and `out` is the
// pattern unchanged.
bool TryFormat(std::string_view pattern, std::span<const TFormatArg> args,
               const TFormatSettings& fs, std::string& out);

// The safe formatter: the pattern itself when the arguments do not fit.
std::string FormatWith(const TFormatSettings& fs, std::string_view pattern,
                       std::span<const TFormatArg> args);
inline std::string FormatWith(const TFormatSettings& fs, std::string_view pattern,
                              std::initializer_list<TFormatArg> args) {
  return FormatWith(fs, pattern, std::span<const TFormatArg>(args.begin(), args.size()));
}
// With the user's number settings.
std::string Format(std::string_view pattern, std::span<const TFormatArg> args);
inline std::string Format(std::string_view pattern, std::initializer_list<TFormatArg> args) {
  return Format(pattern, std::span<const TFormatArg>(args.begin(), args.size()));
}

}  // namespace plat
