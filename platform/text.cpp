/*
 * Converts text between UTF-8, Windows-1252 and UTF-16, compares, trims and quotes strings, and
 * turns numbers into text and back. Code that walks UTF-8 goes through NextCodePoint, and code
 * points are written back with AppendUtf8, so malformed input is treated alike in conversions,
 * counting and padding. Floating-point output passes through a Decimal: ToDecimal makes the
 * digits, RoundTo shortens them, and FixedText, ExponentText or GeneralText lays them out.
 * TryFormat runs a Formatter over a pattern, which parses each specifier, converts one argument
 * with these helpers and pads the result.
 */
#include "platform/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace plat {

// --- UTF-8

bool NextCodePoint(std::string_view text, size_t& pos, char32_t& cp) {
  if (pos >= text.size()) return false;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t b0 = byte(pos);
  if (b0 < 0x80) {
    cp = b0;
    ++pos;
    return true;
  }
  int extra;
  char32_t value;
  char32_t min;
  // The lead byte gives the sequence length and the first payload bits. C0, C1 and F5 to FF are no
  // lead bytes here, as they could only begin overlong forms or values above U+10FFFF. `min` is
  // the smallest value that needs this length.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, value = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, value = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, value = b0 & 0x07, min = 0x10000;
  } else {
    cp = kReplacementChar;
    ++pos;
    return true;
  }
  for (int k = 1; k <= extra; ++k) {
    // A missing or wrong continuation byte uses up only the lead byte, so the bytes after it are
    // decoded afresh: E2 82 41 gives U+FFFD, U+FFFD and "A".
    if (pos + k >= text.size() || (byte(pos + k) & 0xC0) != 0x80) {
      cp = kReplacementChar;
      ++pos;
      return true;
    }
    value = (value << 6) | (byte(pos + k) & 0x3F);
  }
  // Catches what the lead byte cannot show: E0 80 80 (overlong, below 0x800), ED A0 80 (surrogate
  // D800) and F4 90 80 80 (0x110000).
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    cp = kReplacementChar;
    ++pos;
    return true;
  }
  cp = value;
  pos += static_cast<size_t>(extra) + 1;
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Replacing surrogates and values out of range first keeps the appended bytes valid UTF-8
  // whatever the caller passes.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string SanitizeUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  // A malformed byte grows to the three bytes of U+FFFD, so the result can be longer than the
  // input; the extra 8 covers four such bytes before the string must grow.
  out.reserve(text.size() + 8);
  size_t pos = 0;
  char32_t cp;
  while (NextCodePoint(text, pos, cp)) AppendUtf8(out, cp);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  char32_t cp;
  // NextCodePoint moves on by at least one byte while text is left, so this loop ends.
  while (pos < text.size()) {
    const size_t before = pos;
    NextCodePoint(text, pos, cp);
    // U+FFFD from one byte is a fault; the real character takes three.
    if (cp == kReplacementChar && pos - before == 1) return false;
  }
  return true;
}

size_t CodePointCount(std::string_view text) {
  // A malformed byte counts as one, matching the single U+FFFD that NextCodePoint gives for it.
  size_t n = 0, pos = 0;
  char32_t cp;
  while (NextCodePoint(text, pos, cp)) ++n;
  return n;
}

// --- Windows-1252

namespace {

// The characters of the bytes 0x80..0x9F; the five bytes without one keep
// their C1 control.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t AnsiToCodePoint(uint8_t byte) {
  // Outside 0x80..0x9F the byte value is the code point itself; inside, the table decides, so 0x80
  // becomes U+20AC.
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

bool CodePointToAnsi(char32_t cp, uint8_t& byte) {
  // U+0080..U+009F must not take this shortcut, because most of those bytes stand for other
  // characters. The table search accepts just the five controls it lists: U+0081 gives 0x81, while
  // U+0080 fails. On failure `byte` is left as it was.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    byte = static_cast<uint8_t>(cp);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == cp) {
      byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string AnsiToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, AnsiToCodePoint(static_cast<uint8_t>(c)));
  return out;
}

std::string Utf8ToAnsi(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  char32_t cp;
  while (NextCodePoint(text, pos, cp)) {
    uint8_t b;
    // One byte comes out per code point. A malformed input byte decodes to U+FFFD, which the table
    // lacks, so it becomes `replacement` too.
    out += CodePointToAnsi(cp, b) ? static_cast<char>(b) : replacement;
  }
  return out;
}

// --- UTF-16

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t pos = 0;
  char32_t cp;
  while (NextCodePoint(text, pos, cp)) {
    // Values above the 16-bit range are split into a surrogate pair: U+1F600 less 0x10000 is
    // 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give DE00. NextCodePoint
    // yields no surrogates, so the other branch writes no stray halves.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    // Only a high unit directly followed by a low one is joined, and the extra step of `i` skips
    // the low unit. The bounds test comes first so that a high unit at the end is not read past.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

// --- case and trimming

std::string UpperCase(std::string_view text) {
  std::string out(text);
  // Bytes of multi-byte UTF-8 sequences are all 0x80 or above and stay untouched, so valid text
  // stays valid and keeps its length.
  for (char& c : out) c = UpCase(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowCase(c);
  return out;
}

int CompareStr(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  // With equal common parts the shorter text sorts first. Callers may rely on the sign alone, not
  // on the size of the result.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folding to upper case decides where the characters between "Z" and "a" sort: "_" (0x5F)
    // comes after every letter, since "a" counts as 0x41.
    const int x = static_cast<uint8_t>(UpCase(a[i]));
    const int y = static_cast<uint8_t>(UpCase(b[i]));
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  // ASCII folding never changes the length, so differing sizes settle the answer without a
  // comparison.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

namespace {
// The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
// blanks, and trimming would eat into non-ASCII characters.
bool IsBlank(char c) { return static_cast<uint8_t>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string QuotedStr(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

std::string DequotedStr(std::string_view text, char quote) {
  // Also keeps text[0] and the later text.back() away from an empty view.
  if (text.empty() || text[0] != quote) return std::string(text);
  std::string out;
  size_t i = 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      // A doubled quote stands for one quote in the result and does not close the string.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out += quote;
        i += 2;
        continue;
      }
      // A single quote closes the string, and what follows it is dropped: 'ab'cd gives ab.
      ++i;
      break;
    }
    out += text[i++];
  }
  // As the class library: an empty result, or one that ran to the end,
  // counts only when the text also ends with the quote.
  const bool at_end = i >= text.size();
  // For example 'abc ran to the end without a closing quote and ''x has an empty result but more
  // text behind it, so both come back whole, while '' alone gives an empty string.
  if ((out.empty() || at_end) && text.back() != quote) return std::string(text);
  return out;
}

// --- numbers

std::string IntToStr(int64_t value) { return fmt::format("{}", value); }
std::string UIntToStr(uint64_t value) { return fmt::format("{}", value); }

std::string IntToHex(uint64_t value, int digits) {
  // `digits` is passed as the field width, so longer values are not cut. The lower bound of 0 is
  // needed because fmt throws on a negative width.
  return fmt::format("{:0{}X}", value, std::max(digits, 0));
}

namespace {

// Parses into the magnitude; hexadecimal may use all 64 bits.
bool ParseInteger(std::string_view text, bool& negative, bool& hex, uint64_t& magnitude) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  negative = false;
  // The sign stands before the hexadecimal prefix, so "-$10" gives negative, hex and magnitude 16.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true, ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true, i += 2;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    hex = true, ++i;
  }
  // A lone sign or prefix with no digits behind it, such as "$", fails here.
  if (i >= text.size()) return false;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // Parsing as unsigned makes from_chars refuse a second sign. It must also reach the end of the
  // text, so trailing blanks fail, as does a magnitude beyond 64 bits.
  const auto r = std::from_chars(first, last, magnitude, hex ? 16 : 10);
  return r.ec == std::errc() && r.ptr == last;
}

}  // namespace

bool TryStrToInt64(std::string_view text, int64_t& value) {
  bool negative, hex;
  uint64_t m;
  if (!ParseInteger(text, negative, hex, m)) return false;
  if (hex) {
    // Hexadecimal is taken as a bit pattern, not range-checked as signed: $FFFFFFFFFFFFFFFF gives
    // -1. Negating while unsigned wraps instead of overflowing.
    value = static_cast<int64_t>(negative ? 0 - m : m);
    return true;
  }
  // The negative side reaches one further than the positive. Subtracting from 0 while unsigned
  // lets the magnitude 2^63 become the lowest int64_t without signed overflow.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (m > limit) return false;
  value = negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
  return true;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  bool negative, hex;
  uint64_t m;
  if (!ParseInteger(text, negative, hex, m)) return false;
  if (hex) {
    // Up to eight significant hexadecimal digits fit: $FFFFFFFF gives -1, and $100000000 fails
    // rather than being cut to 0.
    if (m > 0xFFFFFFFFu) return false;
    const uint32_t u = static_cast<uint32_t>(m);
    value = static_cast<int32_t>(negative ? 0u - u : u);
    return true;
  }
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (m > limit) return false;
  // The negation is done in 64 bits because the magnitude 2^31 has no positive int32_t.
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m));
  return true;
}

int64_t StrToInt64Def(std::string_view text, int64_t def) {
  int64_t v;
  // The default also stands in for numbers that are well formed but out of range.
  return TryStrToInt64(text, v) ? v : def;
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
  int32_t v;
  return TryStrToInt(text, v) ? v : def;
}

int64_t Round(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the current rounding mode; under the default one ties go to the even
  // neighbour, 2.5 to 2 and 3.5 to 4.
  const double r = std::nearbyint(value);
  // Casting a double outside the int64_t range is undefined, so such values, infinities included,
  // stop at the limits. The test is >= because 2^63 itself is a double but no int64_t.
  if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  int64_t q = p / c;
  const int64_t r = p % c;
  // Division truncates toward zero, so a remainder of at least half the divisor moves the quotient
  // one step outward. For -5 * 1 / 2 the quotient is -2 and the remainder -1, giving -3. The
  // direction comes from the signs of `p` and `c`, since the quotient may be 0 and carry no sign.
  // Widening `c` first keeps the negation of the lowest int32_t in range.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<int64_t>(c) : c))
    q += ((p < 0) != (c < 0)) ? -1 : 1;
  // -1 is also an ordinary result, so a caller cannot tell failure from it by the value alone.
  if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(q);
}

// --- floating-point text

namespace {

// A finite value as 0.<digits> x 10^exponent; digits empty for zero.
struct Decimal {
  // 1234.5 is held as "12345" with exponent 4, and 0.05 as "5" with exponent -1. Trailing zeros
  // are removed, and DigitAt supplies them again on output.
  std::string digits;
  int exponent = 0;
  bool negative = false;
};

// Seventeen significant digits, then rounding half up at the digit asked
// for, as the class library's float-to-text does.
Decimal ToDecimal(double value) {
  Decimal d;
  // Negative zero loses its sign here.
  d.negative = std::signbit(value) && value != 0;
  if (value == 0) return d;
  const std::string s = fmt::format("{:.16e}", std::fabs(value));
  const size_t e = s.find('e');
  // The text looks like "1.2345000000000000e+03": the point at index 1 is skipped, and the
  // exponent grows by one because the point now stands before the first digit.
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.exponent = std::stoi(s.substr(e + 1)) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `count` significant digits, rounding half up.
void RoundTo(Decimal& d, int count) {
  if (static_cast<int>(d.digits.size()) <= count) return;
  // The first digit lies more than one place below the last one kept, so it cannot round up: 0.004
  // to one decimal has exponent -2 and count -1, and becomes zero.
  if (count < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[static_cast<size_t>(count)] >= '5';
  d.digits.resize(static_cast<size_t>(count));
  if (up) {
    // The carry runs left through nines. 9.996 to two decimals keeps three digits, "999" turns to
    // "000", and a new leading 1 with a raised exponent gives 10.00. With `count` 0 the loop is
    // skipped, and 0.6 becomes 1 the same way.
    int i = count - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
      d.digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[static_cast<size_t>(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

char DigitAt(const Decimal& d, int index) {
  // Places outside the stored digits read as zero on both sides; the layout functions below depend
  // on this.
  return index >= 0 && index < static_cast<int>(d.digits.size())
             ? d.digits[static_cast<size_t>(index)]
             : '0';
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

std::string FixedText(double value, int decimals, const TFormatSettings& fs, bool thousands) {
  if (!std::isfinite(value)) return NonFinite(value);
  Decimal d = ToDecimal(value);
  // Digits before the point plus the decimals wanted make the significant digits to keep. Half
  // goes up on the decimal digits, so 0.125 to two decimals gives 0.13.
  RoundTo(d, d.exponent + decimals);
  std::string integer;
  if (d.exponent <= 0 || d.digits.empty()) {
    integer = "0";
  } else {
    for (int i = 0; i < d.exponent; ++i) integer += DigitAt(d, i);
  }
  std::string out;
  // The sign is dropped when rounding leaves nothing: -0.001 to two decimals reads 0.00.
  if (d.negative && !d.digits.empty()) out += '-';
  if (thousands && fs.ThousandSeparator) {
    for (size_t i = 0; i < integer.size(); ++i) {
      // A separator goes in wherever a multiple of three digits remains: 1234567 gets one with six
      // and with three left. It is a code point that may need several bytes, hence AppendUtf8.
      if (i > 0 && (integer.size() - i) % 3 == 0) AppendUtf8(out, fs.ThousandSeparator);
      out += integer[i];
    }
  } else {
    out += integer;
  }
  if (decimals > 0) {
    out += fs.DecimalSeparator;
    // The exponent is also the index of the first decimal. For 0.05 it is -1, so two decimals read
    // index -1 (a zero) and index 0 (the 5).
    const int base = d.digits.empty() ? 0 : d.exponent;
    for (int k = 0; k < decimals; ++k) out += DigitAt(d, base + k);
  }
  return out;
}

std::string ExponentText(double value, int precision, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return NonFinite(value);
  Decimal d = ToDecimal(value);
  // `precision` counts all significant digits, the one before the point included: 1234.5 with 3
  // gives 1.23E+003.
  RoundTo(d, precision);
  std::string out;
  if (d.negative && !d.digits.empty()) out += '-';
  out += DigitAt(d, 0);
  if (precision > 1) {
    out += fs.DecimalSeparator;
    for (int k = 1; k < precision; ++k) out += DigitAt(d, k);
  }
  const int e = d.digits.empty() ? 0 : d.exponent - 1;
  out += fmt::format("E{}{:03d}", e < 0 ? '-' : '+', e < 0 ? -e : e);
  return out;
}

std::string GeneralText(double value, int precision, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return NonFinite(value);
  Decimal d = ToDecimal(value);
  RoundTo(d, precision);
  if (d.digits.empty()) return "0";
  std::string out;
  if (d.negative) out += '-';
  const int n = static_cast<int>(d.digits.size());
  // Fixed notation holds while the integer part fits in `precision` digits and at most four zeros
  // follow the point: 0.00001 (exponent -4) stays fixed, 0.000001 becomes 1E-6.
  if (d.exponent > precision || d.exponent < -4) {
    out += d.digits[0];
    if (n > 1) {
      out += fs.DecimalSeparator;
      out += d.digits.substr(1);
    }
    out += fmt::format("E{}", d.exponent - 1);
  } else if (d.exponent <= 0) {
    out += '0';
    out += fs.DecimalSeparator;
    out.append(static_cast<size_t>(-d.exponent), '0');
    out += d.digits;
  } else {
    // DigitAt fills in the zeros that were stripped: 1500 is stored as "15" with exponent 4.
    for (int i = 0; i < d.exponent; ++i) out += DigitAt(d, i);
    if (n > d.exponent) {
      out += fs.DecimalSeparator;
      out += d.digits.substr(static_cast<size_t>(d.exponent));
    }
  }
  return out;
}

}  // namespace

std::string FloatToStr(double value, const TFormatSettings& fs) {
  // Fifteen digits hide binary noise, so 0.1 + 0.2 reads 0.3, but not every double reads back to
  // the same bits.
  return GeneralText(value, 15, fs);
}

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  // Only the settings' separator counts as the decimal point.
  for (char& c : s) {
    // With "," as separator "1,5" is read and "1.5" fails. Thousands separators are not accepted
    // in the input.
    if (c == fs.DecimalSeparator) {
      c = '.';
    } else if (c == '.' || c == ',') {
      return false;
    }
  }
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars does not take a leading plus sign. Reading the first character is fine because an
  // empty text has already returned.
  if (*first == '+') ++first;
  // No "inf", "nan" or hexadecimal floats.
  for (const char* p = first; p < last; ++p) {
    const char c = *p;
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
          c == '+' || c == '-'))
      return false;
  }
  double v;
  const auto r = std::from_chars(first, last, v);
  // The whole text must be used and the value must be in range, so "1e999" fails; `value` is
  // written only on success.
  if (r.ec != std::errc() || r.ptr != last) return false;
  value = v;
  return true;
}

// --- the formatter

namespace {

struct Spec {
  bool left = false;
  // -1 means not given, which for the precision differs from 0: Convert then picks the default of
  // the type.
  int width = -1;
  int precision = -1;
  char type = 0;
};

// Handles one pattern per object, as `next_` is the single cursor into the arguments: "*" values,
// index prefixes and converted values all move it. The arguments and settings are only referenced
// and must outlive the object.
class Formatter {
 public:
  Formatter(std::span<const TFormatArg> args, const TFormatSettings& fs) : args_(args), fs_(fs) {}

  bool Run(std::string_view pattern, std::string& out) {
    size_t i = 0;
    while (i < pattern.size()) {
      const size_t pct = pattern.find('%', i);
      if (pct == std::string_view::npos) {
        out.append(pattern.substr(i));
        break;
      }
      out.append(pattern.substr(i, pct - i));
      i = pct + 1;
      if (i < pattern.size() && pattern[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      Spec spec;
      // A failure here or in Convert leaves the text built so far in `out`, so the caller has to
      // discard it.
      if (!ParseSpec(pattern, i, spec)) return false;
      std::string text;
      if (!Convert(spec, text)) return false;
      Pad(spec, text, out);
    }
    return true;
  }

 private:
  // A number or "*" (taken from the arguments); -1 when there is neither.
  bool ParseNumber(std::string_view p, size_t& i, int& value) {
    value = -1;
    if (i < p.size() && p[i] == '*') {
      ++i;
      const TFormatArg* a = NextArg();
      if (!a || (a->kind() != TFormatArg::Kind::Int && a->kind() != TFormatArg::Kind::UInt))
        return false;
      const int64_t v = a->kind() == TFormatArg::Kind::Int ? a->i() : static_cast<int64_t>(a->u());
      // Negative values become -1, the same as not given, and the upper bound of 1048576 limits
      // how much padding a pattern can ask for.
      value = static_cast<int>(std::clamp<int64_t>(v, -1, 1 << 20));
      return true;
    }
    if (i < p.size() && p[i] >= '0' && p[i] <= '9') {
      int64_t v = 0;
      while (i < p.size() && p[i] >= '0' && p[i] <= '9') {
        // Capping at every digit, not after the loop, keeps a long run of digits from overflowing
        // `v`.
        v = std::min<int64_t>(v * 10 + (p[i] - '0'), 1 << 20);
        ++i;
      }
      value = static_cast<int>(v);
    }
    return true;
  }

  bool ParseSpec(std::string_view p, size_t& i, Spec& spec) {
    int n;
    // The first number may be an index or a width, and only a following ":" tells which. In
    // "%1:-8.3d" 1 becomes the index, then "-" sets left alignment, 8 is the width and 3 the
    // precision.
    if (!ParseNumber(p, i, n)) return false;
    if (i < p.size() && p[i] == ':') {
      if (n < 0) return false;
      // Later specifiers go on from the new position: "%1:s %s" uses arguments 1 and 2, counted
      // from 0. An index past the end fails in NextArg.
      next_ = static_cast<size_t>(n);
      ++i;
      if (!ParseNumber(p, i, n)) return false;
    }
    if (n < 0 && i < p.size() && p[i] == '-') {
      spec.left = true;
      ++i;
      if (!ParseNumber(p, i, n)) return false;
    }
    spec.width = n;
    if (i < p.size() && p[i] == '.') {
      ++i;
      if (!ParseNumber(p, i, spec.precision)) return false;
      // A bare point means precision 0, so "%.f" prints no decimals instead of the default two.
      if (spec.precision < 0) spec.precision = 0;
    }
    if (i >= p.size()) return false;
    spec.type = UpCase(p[i++]);
    return true;
  }

  const TFormatArg* NextArg() {
    if (next_ >= args_.size()) return nullptr;
    return &args_[next_++];
  }

  bool Convert(const Spec& spec, std::string& text) {
    const TFormatArg* a = NextArg();
    if (!a) return false;
    using K = TFormatArg::Kind;
    const bool integer = a->kind() == K::Int || a->kind() == K::UInt;
    switch (spec.type) {
      case 'D':
        if (!integer) return false;
        // The magnitude is formed by unsigned subtraction, which also works for the lowest
        // int64_t. The sign is not counted in the precision: -5 with ".3" gives -005.
        if (a->kind() == K::Int && a->i() < 0)
          text = "-" + MinDigits(UIntToStr(0 - static_cast<uint64_t>(a->i())), spec.precision);
        else
          text = MinDigits(UIntToStr(Unsigned(*a)), spec.precision);
        return true;
      case 'U':
        if (!integer) return false;
        text = MinDigits(UIntToStr(Unsigned(*a)), spec.precision);
        return true;
      case 'X':
        if (!integer) return false;
        text = MinDigits(IntToHex(Unsigned(*a), 0), spec.precision);
        return true;
      case 'F':
      case 'N':
        if (a->kind() != K::Float) return false;
        // More than 18 decimals are cut to 18, unlike the minimum digits of the integer types.
        text = FixedText(a->f(), spec.precision < 0 ? 2 : std::min(spec.precision, 18), fs_,
                         spec.type == 'N');
        return true;
      case 'E':
        if (a->kind() != K::Float) return false;
        // At least one significant digit is needed for the layout, so precision 0 is treated as 1.
        text =
            ExponentText(a->f(), std::clamp(spec.precision < 0 ? 15 : spec.precision, 1, 18), fs_);
        return true;
      case 'G':
        if (a->kind() != K::Float) return false;
        text =
            GeneralText(a->f(), std::clamp(spec.precision < 0 ? 15 : spec.precision, 1, 18), fs_);
        return true;
      case 'P':
        if (a->kind() != K::Pointer) return false;
        text = IntToHex(reinterpret_cast<uintptr_t>(a->p()), sizeof(void*) * 2);
        return true;
      case 'S': {
        if (a->kind() != K::String) return false;
        std::string_view s = a->s();
        // Cutting by code points, not bytes, never splits a UTF-8 character.
        if (spec.precision >= 0) s = FirstCodePoints(s, static_cast<size_t>(spec.precision));
        text.assign(s);
        return true;
      }
      default: return false;
    }
  }

  // Negative values of the argument's own width as two's complement.
  static uint64_t Unsigned(const TFormatArg& a) {
    if (a.kind() == TFormatArg::Kind::UInt) return a.u();
    if (a.wide()) return static_cast<uint64_t>(a.i());
    // The stored value was widened to 64 bits, so it is cut back to 32: -1 as an int gives
    // FFFFFFFF. Narrower types also show as 32 bits.
    return static_cast<uint32_t>(static_cast<int32_t>(a.i()));
  }

  static std::string MinDigits(std::string digits, int precision) {
    if (precision > static_cast<int>(digits.size()))
      digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return digits;
  }

  static std::string_view FirstCodePoints(std::string_view s, size_t count) {
    size_t pos = 0;
    char32_t cp;
    // The count is tested first, so `pos` stops right behind the last code point wanted; the work
    // is all in the condition.
    for (size_t n = 0; n < count && NextCodePoint(s, pos, cp); ++n) {
    }
    return s.substr(0, pos);
  }

  static void Pad(const Spec& spec, const std::string& text, std::string& out) {
    // The width counts code points: "é" is two bytes but gets two blanks in a width of 3. Text
    // longer than the width is kept whole.
    const size_t len = CodePointCount(text);
    const size_t fill = spec.width > 0 && static_cast<size_t>(spec.width) > len
                            ? static_cast<size_t>(spec.width) - len
                            : 0;
    if (!spec.left) out.append(fill, ' ');
    out += text;
    if (spec.left) out.append(fill, ' ');
  }

  std::span<const TFormatArg> args_;
  const TFormatSettings& fs_;
  size_t next_ = 0;
};

}  // namespace

bool TryFormat(std::string_view pattern, std::span<const TFormatArg> args,
               const TFormatSettings& fs, std::string& out) {
  // Building in a separate string keeps a failed run's partial text out of `out`, and lets
  // arguments that view `out` stay valid while they are formatted.
  std::string result;
  result.reserve(pattern.size() + 16);
  if (Formatter(args, fs).Run(pattern, result)) {
    out = std::move(result);
    return true;
  }
  out.assign(pattern);
  return false;
}

std::string FormatWith(const TFormatSettings& fs, std::string_view pattern,
                       std::span<const TFormatArg> args) {
  std::string out;
  // The result flag can be ignored, because on failure `out` already holds the pattern.
  TryFormat(pattern, args, fs, out);
  return out;
}

std::string Format(std::string_view pattern, std::span<const TFormatArg> args) {
  return FormatWith(UserFormatSettings(), pattern, args);
}

}  // namespace plat
