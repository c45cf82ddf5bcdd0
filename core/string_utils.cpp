/*
 * Implements the text helpers as thin public functions over a few shared routines, followed by the
 * field splitter and the string stream. Searches answer 1-based positions with 0 for no match, and
 * the cutting functions turn these back into 0-based offsets just before they take a substring.
 * Tag readers build the opening and closing tag and hand them to the cutting functions, while
 * escaping and the replace functions run through one replacement loop. The radix encoders and
 * decoders agree on a fixed group width, which is what lets groups stand side by side without a
 * separator. The free functions keep no state between calls; the two classes at the end hold their
 * own data.
 */
#include "core/string_utils.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/exceptions.h"

namespace XCore::Strings {

namespace {

using SV = std::string_view;

// Turns a 0-based find result into a 1-based position: npos gives 0, offset 4 gives 5.
int Found(size_t pos) { return pos == SV::npos ? 0 : static_cast<int>(pos) + 1; }

// The loop runs over the length of a and reads b at the same index, so b must be at least as long;
// the caller passes equal lengths.
bool SameFolded(SV a, SV b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (plat::UpCase(a[i]) != plat::UpCase(b[i])) return false;
  return true;
}

// Positions count from 1 and are clamped to it.
size_t FromIndex(int start) { return start < 1 ? 0 : static_cast<size_t>(start) - 1; }

// The finder is a parameter so that both delimiters follow the same case rule. In "<b>hi</b>" with
// start 1, open is 1, inner is 4 and close is 6, so two bytes are taken from offset 3: "hi". The
// closing search starts at inner, so the length is never negative. An empty delimiter is never
// found and gives an empty result.
std::string Between(SV opening, SV closing, SV text, int start, int (*find)(SV, SV, int)) {
  const int open = find(opening, text, start);
  if (open == 0) return {};
  const int inner = open + static_cast<int>(opening.size());
  const int close = find(closing, text, inner);
  if (close == 0) return {};
  return std::string(
      text.substr(static_cast<size_t>(inner) - 1, static_cast<size_t>(close - inner)));
}

std::string ReplaceManyImpl(SV text, std::span<const SV> patterns,
                            std::span<const SV> replacements) {
  // Patterns and replacements pair up by index; surplus entries of the longer list are ignored.
  const size_t n = std::min(patterns.size(), replacements.size());
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    for (size_t k = 0; k < n; ++k) {
      const SV p = patterns[k];
      // Near the end substr answers fewer bytes than the pattern has, so the comparison fails
      // without a separate bounds check. As the first match wins, a longer pattern must stand
      // before its own prefix: with "a" ahead of "ab", the second is never used.
      if (!p.empty() && text.substr(i, p.size()) == p) {
        out.append(replacements[k]);
        i += p.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The two tables pair up by index and serve both directions, so an entry added to one needs its
// partner at the same place in the other.
constexpr SV kXmlChars[] = {"<", ">", "&", "'", "\""};
constexpr SV kXmlEntities[] = {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"};

// Lower-case letters are not in the alphabet: 'A' gives 10, 'a' gives -1.
int DigitValue(char c) {
  const size_t p = kDigitAlphabet.find(c);
  return p == SV::npos ? -1 : static_cast<int>(p);
}

// A tab is not in this set and would be read as a digit of the next group.
bool IsGroupBreak(char c) { return c == 8 || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

// --- searching and cutting

int PosFrom(SV pattern, SV text, int start) {
  // A string_view finds an empty pattern at the starting offset; this test makes it count as not
  // found.
  if (pattern.empty() || text.empty()) return 0;
  const size_t from = FromIndex(start);
  if (from >= text.size()) return 0;
  return Found(text.find(pattern, from));
}

int PosFromIgnoreCase(SV pattern, SV text, int start) {
  if (pattern.empty() || text.empty()) return 0;
  // Adding the pattern size to i, instead of subtracting it from the text size, keeps the unsigned
  // arithmetic from wrapping when the pattern is longer than the text. It also gives SameFolded
  // two views of equal length.
  for (size_t i = FromIndex(start); i + pattern.size() <= text.size(); ++i)
    if (SameFolded(text.substr(i, pattern.size()), pattern)) return static_cast<int>(i) + 1;
  return 0;
}

int PosFromAnsi(SV pattern, SV bytes, int start) { return PosFrom(pattern, bytes, start); }

int LastPos(SV pattern, SV text, int limit) {
  if (limit == 0 || pattern.empty() || text.empty()) return 0;
  // The text is cut before the backward search, so a match must end within the limit: "ab" in
  // "abab" with limit 3 is found at 1, not at 3.
  const size_t end = limit < 0 ? text.size() : std::min(text.size(), static_cast<size_t>(limit));
  if (end < pattern.size()) return 0;
  return Found(text.substr(0, end).rfind(pattern));
}

int LastPosAnsi(SV pattern, SV bytes, int limit) { return LastPos(pattern, bytes, limit); }

std::string TextBetween(SV opening, SV closing, SV text, int start) {
  return Between(opening, closing, text, start, &PosFrom);
}

std::string TextBetweenIgnoreCase(SV opening, SV closing, SV text, int start) {
  return Between(opening, closing, text, start, &PosFromIgnoreCase);
}

std::string TextBetweenAnsi(SV opening, SV closing, SV bytes, int start) {
  return Between(opening, closing, bytes, start, &PosFromAnsi);
}

// In "<a><a>x</a></a>" the first opening tag puts inner at 4 and the last closing tag is at 12, so
// the eight bytes "<a>x</a>" come back.
std::string OuterTextBetweenAnsi(SV opening, SV closing, SV bytes, int start) {
  const int open = PosFromAnsi(opening, bytes, start);
  if (open == 0) return {};
  const int inner = open + static_cast<int>(opening.size());
  const int close = LastPosAnsi(closing, bytes, -1);
  // The closing search covers the whole string, whatever start was, so its match can lie ahead of
  // inner; without this test the length would be negative.
  if (close == 0 || close < inner) return {};
  return std::string(
      bytes.substr(static_cast<size_t>(inner) - 1, static_cast<size_t>(close - inner)));
}

std::string TextBefore(SV text, SV separator) {
  const int p = PosFrom(separator, text, 1);
  return std::string(p == 0 ? text : text.substr(0, static_cast<size_t>(p) - 1));
}

std::string TextAfter(SV text, SV separator) {
  const int p = PosFrom(separator, text, 1);
  if (p == 0) return {};
  // A separator at the very end makes the offset equal to the text size, which substr accepts and
  // answers with an empty view.
  return std::string(text.substr(static_cast<size_t>(p) - 1 + separator.size()));
}

std::string ReplaceAll(SV old_pattern, SV new_pattern, SV text) {
  const SV p[] = {old_pattern};
  const SV r[] = {new_pattern};
  return ReplaceManyImpl(text, p, r);
}

std::string ReplaceMany(SV text, std::span<const SV> patterns, std::span<const SV> replacements) {
  return ReplaceManyImpl(text, patterns, replacements);
}

std::string ReplaceMany(SV text, std::initializer_list<SV> patterns,
                        std::initializer_list<SV> replacements) {
  return ReplaceManyImpl(text, std::span<const SV>(patterns.begin(), patterns.size()),
                         std::span<const SV>(replacements.begin(), replacements.size()));
}

std::string ReplaceManyAnsi(SV bytes, std::span<const SV> patterns,
                            std::span<const SV> replacements) {
  return ReplaceManyImpl(bytes, patterns, replacements);
}

// --- quoting, identifiers and padding

std::string QuoteText(SV text, char quote) {
  // Because a quoted result begins with the quote, quoting it again changes nothing.
  if (text.empty() || text[0] == quote) return std::string(text);
  return plat::QuotedStr(text, quote);
}

std::string DequoteText(SV text, char quote) { return plat::DequotedStr(text, quote); }

std::string InParentheses(SV text) {
  std::string out = "(";
  out.append(text);
  out += ')';
  return out;
}

std::string SafeIdentifier(SV text) {
  // Trimming comes first, so outer blanks vanish instead of being kept as allowed characters: "
  // a/b c " becomes "a_b c".
  const std::string trimmed = plat::Trim(text);
  std::string out;
  out.reserve(trimmed.size());
  size_t pos = 0;
  char32_t cp;
  while (plat::NextCodePoint(trimmed, pos, cp)) {
    const bool keep = cp == ' ' || cp == '!' || cp == '#' || cp == '*' || cp == '-' || cp == '.' ||
                      (cp >= '0' && cp <= '9') || cp == ':' || (cp >= 'A' && cp <= 'Z') ||
                      cp == '_' || (cp >= 'a' && cp <= 'z');
    // The cast to char loses nothing, since every kept character is ASCII.
    out += keep ? static_cast<char>(cp) : '_';
  }
  return out;
}

std::string StringOfChar(char32_t ch, int count) {
  std::string one;
  // The character is encoded once and the bytes are repeated, so count means characters even when
  // one takes several bytes. A count of zero or less gives an empty text, which PadLeft relies on.
  plat::AppendUtf8(one, ch);
  std::string out;
  for (int i = 0; i < count; ++i) out += one;
  return out;
}

std::string StringOfCharAnsi(char ch, int count) {
  return count < 1 ? std::string() : std::string(static_cast<size_t>(count), ch);
}

std::string PadLeft(SV text, char32_t ch, int width) {
  const int len = static_cast<int>(plat::CodePointCount(text));
  // A text already wider than the width makes the count negative and comes back whole; padding
  // never cuts.
  return StringOfChar(ch, width - len) + std::string(text);
}

std::string PadLeftAnsi(SV bytes, char ch, int width) {
  return StringOfCharAnsi(ch, width - static_cast<int>(bytes.size())) + std::string(bytes);
}

std::string IntToStrPad(int32_t value, char32_t ch, int width) {
  return PadLeft(plat::IntToStr(value), ch, width);
}

std::string IntToStrZeroPad(int32_t value, int width) { return IntToStrPad(value, '0', width); }

std::string SafeFormat(SV pattern, std::initializer_list<plat::TFormatArg> args) {
  return plat::Format(pattern, args);
}

std::string FormatQuotient(int32_t divisor, double value) {
  return SafeFormat("%0.2f", {value / divisor});
}

std::string ByteSizeText(double size) {
  if (size < 1024) return SafeFormat("%0.0f bytes", {size});
  if (size < 1048576) return SafeFormat("%0.2f KB", {size / 1024});
  // Gigabytes are tested before the final return, which leaves megabytes for the rest: 1572864
  // fails the first three tests and gives 1.50 MB.
  if (size >= 1073741824) return SafeFormat("%0.2f GB", {size / 1073741824});
  return SafeFormat("%0.2f MB", {size / 1048576});
}

std::string BytesToHexText(std::span<const uint8_t> bytes, SV separator) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * (2 + separator.size()));
  for (uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
    // The separator also follows the last byte: 0A and FF with "-" give "0A-FF-".
    out.append(separator);
  }
  return out;
}

// --- radix digits and digit groups

std::string IntToRadixAnsi(uint32_t value, int radix, int width) {
  const auto r = static_cast<uint32_t>(radix);
  std::string digits;
  // Digits come out least significant first and are reversed afterwards. For 255 in radix 8 they
  // are 7, 7, 3, which become "377" and, with width 4, "0377".
  while (value != 0) {
    digits += kDigitAlphabet[value % r];
    value /= r;
  }
  std::reverse(digits.begin(), digits.end());
  digits = PadLeftAnsi(digits, '0', width);
  // Zero yields no digits in the loop. A positive width has already padded it with zeros, so this
  // covers zero without a width.
  return digits.empty() ? "0" : digits;
}

// Each step multiplies by the radix and adds the next digit: "377" in radix 8 runs through 3, 31
// and 255. A digit value of -1 becomes the largest unsigned number, so adding it subtracts one.
uint32_t RadixToInt(SV digits, int radix) {
  uint32_t value = 0;
  for (char c : digits)
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(DigitValue(c));
  return value;
}

// Encoders and decoders must both take the width from here, because the groups carry no separator.
// Radix 10 gives 3 plus 1 for the remainder, thus 4; from 16 upwards two digits are enough, as 16
// * 16 covers the 256 byte values.
int RadixDigitsPerByte(int radix) {
  if (radix >= 16) return 2;
  return 32 / radix + (32 % radix != 0 ? 1 : 0);
}

std::string EncodeRadixGroups(SV bytes, int radix) {
  const int width = RadixDigitsPerByte(radix);
  std::string out;
  out.reserve(bytes.size() * static_cast<size_t>(width));
  // Without the cast to uint8_t, a byte above 127 would be sign-extended where char is signed and
  // yield more digits than the group width.
  for (char b : bytes) out += IntToRadixAnsi(static_cast<uint8_t>(b), radix, width);
  return out;
}

std::string DecodeRadixGroups(SV digits, int radix) {
  const size_t width = static_cast<size_t>(RadixDigitsPerByte(radix));
  std::string out;
  out.reserve(digits.size() / width);
  // "0101" in radix 8 gives 65, the letter A. Four octal digits can reach 4095, so the mask keeps
  // the low byte. Unlike the stream variant, this loop does not skip line breaks or blanks; they
  // would count as digits and shift the groups.
  for (size_t i = 0; i + width <= digits.size(); i += width)
    out += static_cast<char>(RadixToInt(digits.substr(i, width), radix) & 0xFF);
  return out;
}

std::string DecodeOctalGroups(SV digits) { return DecodeRadixGroups(digits, 8); }

std::string DecodeRadixText(SV digits, int radix) {
  const size_t width = static_cast<size_t>(RadixDigitsPerByte(radix));
  std::u16string units;
  size_t i = 0;
  while (i < digits.size()) {
    // Breaks are recognised only where a group would begin; inside a group the same character is
    // read as a digit of value -1.
    if (IsGroupBreak(digits[i])) {
      units += static_cast<char16_t>(digits[i++]);
      continue;
    }
    if (i + width > digits.size()) break;
    units += static_cast<char16_t>(RadixToInt(digits.substr(i, width), radix) & 0xFFFF);
    i += width;
  }
  // Conversion waits until all units are collected, because a character outside the basic plane
  // takes two units and therefore two groups.
  return plat::Utf16ToUtf8(units);
}

void DecodeRadixGroupsToStream(SV digits, plat::TStream& stream, int radix) {
  const size_t width = static_cast<size_t>(RadixDigitsPerByte(radix));
  std::string bytes;
  size_t i = 0;
  while (i < digits.size()) {
    if (IsGroupBreak(digits[i])) {
      ++i;
      continue;
    }
    if (i + width > digits.size()) break;
    bytes += static_cast<char>(RadixToInt(digits.substr(i, width), radix) & 0xFF);
    i += width;
  }
  // The bytes are gathered first and written in one call; an incomplete last group does not
  // discard the groups before it.
  WriteStreamBytes(stream, bytes);
}

// --- streams

std::string ReadStreamText(plat::TStream& stream, int64_t count) {
  // The handler covers the size query, the allocation and the read alike, so the caller cannot
  // tell a failure from an empty text.
  try {
    if (count == 0) return {};
    if (count == -1) count = stream.Size() - stream.Position();
    if (count <= 0) return {};
    std::string bytes(static_cast<size_t>(count), '\0');
    stream.ReadBuffer(bytes.data(), count);
    // Unlike ReadStreamUTF8, which returns the bytes as read, this passes them through the
    // platform's UTF-8 clean-up.
    return plat::SanitizeUtf8(bytes);
  } catch (...) {
    return {};
  }
}

std::string ReadStreamUTF8(plat::TStream& stream, int64_t count) {
  if (count == -1) count = stream.Size() - stream.Position();
  if (count <= 0) return {};
  std::string bytes(static_cast<size_t>(count), '\0');
  stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

void WriteStreamBytes(plat::TStream& stream, SV bytes) {
  // An empty view may hold a null pointer, so it is not passed on to the stream.
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// --- XML-style tags

std::string OpenTag(SV name) { return "<" + std::string(name) + ">"; }
std::string CloseTag(SV name) { return "</" + std::string(name) + ">"; }

// The opening tag is matched as exactly "<name>", so one with attributes is not found. With nested
// tags of the same name the result ends at the first closing tag.
std::string TagText(SV name, SV text, int start) {
  return TextBetween(OpenTag(name), CloseTag(name), text, start);
}

int64_t TagInt64(SV name, SV text, int start) {
  return plat::StrToInt64Def(TagText(name, text, start), 0);
}

int32_t TagInt(SV name, SV text, int start) {
  return plat::StrToIntDef(TagText(name, text, start), 0);
}

std::string MakeTag(SV name, SV value) { return OpenTag(name) + EscapeXml(value) + CloseTag(name); }

std::string MakeTagInt64(SV name, int64_t value) {
  return OpenTag(name) + plat::IntToStr(value) + CloseTag(name);
}

std::string MakeTagUInt(SV name, uint32_t value) {
  return OpenTag(name) + plat::UIntToStr(value) + CloseTag(name);
}

// The text goes in unescaped, unlike in MakeTag, so it can hold further tags. TagText returns it
// with the two line breaks around it.
std::string MakeTagBlock(SV name, SV text) {
  return OpenTag(name) + "\r\n" + std::string(text) + "\r\n" + CloseTag(name);
}

// The single pass matters here: the "&" of an inserted entity is not escaped again, so "a<b&c"
// becomes "a&lt;b&amp;c".
std::string EscapeXml(SV text) { return ReplaceManyImpl(text, kXmlChars, kXmlEntities); }
// One pass also undoes just one level: "&amp;lt;" becomes "&lt;" and not "<".
std::string UnescapeXml(SV text) { return ReplaceManyImpl(text, kXmlEntities, kXmlChars); }
std::string UnescapeXmlAnsi(SV bytes) { return ReplaceManyImpl(bytes, kXmlEntities, kXmlChars); }

std::string OpenTagAnsi(SV name) { return OpenTag(name); }
std::string CloseTagAnsi(SV name) { return CloseTag(name); }

// With a value the tag no longer has the plain "<name>" form that TagTextAnsi and OuterTagTextAnsi
// search for.
std::string OpenTagAttrAnsi(SV name, SV value) {
  if (value.empty()) return OpenTagAnsi(name);
  return "<" + std::string(name) + " name=\"" + std::string(value) + "\">";
}

std::string TagTextAnsi(SV name, SV bytes, int start) {
  return TextBetweenAnsi(OpenTagAnsi(name), CloseTagAnsi(name), bytes, start);
}

std::string OuterTagTextAnsi(SV name, SV bytes, int start) {
  return OuterTextBetweenAnsi(OpenTagAnsi(name), CloseTagAnsi(name), bytes, start);
}

std::string MakeTagBlockAnsi(SV name, SV data) {
  return OpenTagAnsi(name) + "\r\n" + std::string(data) + "\r\n" + CloseTagAnsi(name);
}

std::string MakeTagBlockAttrAnsi(SV name, SV value, SV data) {
  return OpenTagAttrAnsi(name, value) + "\r\n" + std::string(data) + "\r\n" + CloseTagAnsi(name);
}

}  // namespace XCore::Strings

// --- TXStrFields

void TXStrFields::Split(std::string_view text, std::string_view delimiters) {
  // Clearing comes before the test for an empty text, so fields of an earlier call never remain.
  Fields.clear();
  if (text.empty()) return;
  // Delimiters are compared as code points, so one that takes several bytes cuts as a whole and
  // never in the middle of another character.
  std::u32string cuts;
  size_t pos = 0;
  char32_t cp;
  while (plat::NextCodePoint(delimiters, pos, cp)) cuts += cp;
  size_t begin = 0;
  pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    plat::NextCodePoint(text, pos, cp);
    if (cuts.find(cp) != std::u32string::npos) {
      // Here at is the first byte of the delimiter and pos the byte behind it, so the field leaves
      // the delimiter out. "a;;b" cut at ";" gives "a", an empty field and "b".
      Fields.emplace_back(text.substr(begin, at - begin));
      begin = pos;
    }
  }
  // The rest is added unconditionally, so a text ending in a delimiter gets an empty last field.
  Fields.emplace_back(text.substr(begin));
}

std::string TXStrFields::GetField(int index) const {
  if (index < 0 || index >= Count()) return {};
  return Fields[static_cast<size_t>(index)];
}

// --- TXRawStringStream

TXRawStringStream* TXRawStringStream::CreateFromString(std::string_view bytes) {
  // Nothing here keeps the pointer, so owning the new stream falls to the caller.
  return plat::New<TXRawStringStream>(bytes);
}

void TXRawStringStream::Clear() {
  data_.clear();
  position_ = 0;
}

int64_t TXRawStringStream::Read(void* buffer, int64_t count) {
  const int64_t left = static_cast<int64_t>(data_.size()) - position_;
  // A read past the end is shortened to the bytes left; at the end, or for a negative count, it
  // returns 0 and the position stays.
  const int64_t n = std::min(count, left);
  if (n <= 0) return 0;
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += static_cast<int32_t>(n);
  return n;
}

int64_t TXRawStringStream::Write(const void* buffer, int64_t count) {
  if (count < 0 || position_ < 0) return 0;
  const int64_t end = int64_t{position_} + count;
  // The range is checked in 64 bits before anything changes, so a write that would pass the 32-bit
  // limit stores nothing and returns 0.
  if (end > std::numeric_limits<int32_t>::max()) return 0;
  // This one resize both grows and cuts: two bytes written at position 1 of "abcdef" leave three
  // bytes in all.
  data_.resize(static_cast<size_t>(end));
  if (count > 0) std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int32_t>(end);
  return count;
}

int64_t TXRawStringStream::Seek(int64_t offset, plat::TSeekOrigin origin) {
  const int64_t length = static_cast<int64_t>(data_.size());
  int64_t pos = position_;
  switch (origin) {
    case plat::TSeekOrigin::soBeginning: pos = offset; break;
    case plat::TSeekOrigin::soCurrent: pos += offset; break;
    // As every other stream: the offset counts forward from the end, so a
    // negative offset lands inside the data.
    case plat::TSeekOrigin::soEnd: pos = length + offset; break;
  }
  // Clamping before the narrowing cast keeps the position inside the data, which Read and Write
  // rely on for their pointer arithmetic. With length 10, an offset of -4 from the end gives 6 and
  // +3 gives 10.
  position_ = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, length));
  return position_;
}

void TXRawStringStream::SetSize(int64_t new_size) {
  const int64_t size = std::clamp<int64_t>(new_size, 0, std::numeric_limits<int32_t>::max());
  // Growing fills the new range with zero bytes; when shrinking, the position must follow so that
  // it does not point past the end.
  data_.resize(static_cast<size_t>(size));
  if (position_ > size) position_ = static_cast<int32_t>(size);
}
