// Small text helpers that every part of the framework calls: search and cut,
// one-pass replacement, quoting, padding, size texts, radix digit groups (in
// which language tables and stored proxy data are written), XML-style tags,
// a field splitter and a stream over a byte string.
//
// Texts are UTF-8. Positions are 1-based byte indexes, 0 meaning "not found",
// so that a position found in a text cuts the same text. The "Ansi" twins
// take byte strings whose bytes are used as they are.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"
#include "platform/text.h"

namespace XCore::Strings {

// --- searching and cutting

int PosFrom(std::string_view pattern, std::string_view text, int start);
// Letters A-Z and a-z match either case; every other byte matches exactly.
int PosFromIgnoreCase(std::string_view pattern, std::string_view text, int start);
int PosFromAnsi(std::string_view pattern, std::string_view bytes, int start);
// The last occurrence that lies wholly within the first `limit` bytes (-1:
// the whole text; a limit past the end counts as the length); 0 for none.
int LastPos(std::string_view pattern, std::string_view text, int limit);
int LastPosAnsi(std::string_view pattern, std::string_view bytes, int limit);

// The text strictly between the first opening delimiter at or after start and
// the first closing delimiter behind it; empty when either is missing.
std::string TextBetween(std::string_view opening, std::string_view closing, std::string_view text,
                        int start);
std::string TextBetweenIgnoreCase(std::string_view opening, std::string_view closing,
                                  std::string_view text, int start);
std::string TextBetweenAnsi(std::string_view opening, std::string_view closing,
                            std::string_view bytes, int start);
// From behind the first opening delimiter to the last closing delimiter of the
// whole string (nested tags of the same name stay inside).
std::string OuterTextBetweenAnsi(std::string_view opening, std::string_view closing,
                                 std::string_view bytes, int start);

// The text before the first separator (all of it when there is none), and
// behind it (nothing when there is none).
std::string TextBefore(std::string_view text, std::string_view separator);
std::string TextAfter(std::string_view text, std::string_view separator);

// Every occurrence, case-sensitive; an empty pattern replaces nothing.
std::string ReplaceAll(std::string_view old_pattern, std::string_view new_pattern,
                       std::string_view text);
// One left-to-right pass: at each position the patterns are tried in order and
// the first that matches in full is replaced, the scan going on behind it, so
// that replacements are never scanned again. Empty patterns never match.
std::string ReplaceMany(std::string_view text, std::span<const std::string_view> patterns,
                        std::span<const std::string_view> replacements);
std::string ReplaceMany(std::string_view text, std::initializer_list<std::string_view> patterns,
                        std::initializer_list<std::string_view> replacements);
std::string ReplaceManyAnsi(std::string_view bytes, std::span<const std::string_view> patterns,
                            std::span<const std::string_view> replacements);

// --- quoting, identifiers and padding

// Empty stays empty, a text that begins with the quote is left alone, any
// other is enclosed with the inner quotes doubled.
std::string QuoteText(std::string_view text, char quote);
std::string DequoteText(std::string_view text, char quote);
std::string InParentheses(std::string_view text);
// The trimmed text with every character outside blank ! # * - . 0-9 : A-Z _
// a-z replaced by "_" (one for each character, not for each byte).
std::string SafeIdentifier(std::string_view text);
std::string StringOfChar(char32_t ch, int count);
std::string StringOfCharAnsi(char ch, int count);
// Width counts characters (Ansi: bytes).
std::string PadLeft(std::string_view text, char32_t ch, int width);
std::string PadLeftAnsi(std::string_view bytes, char ch, int width);
std::string IntToStrPad(int32_t value, char32_t ch, int width);
std::string IntToStrZeroPad(int32_t value, int width);

// The platform's formatter, which answers the pattern itself when the
// arguments do not fit it.
std::string SafeFormat(std::string_view pattern, std::initializer_list<plat::TFormatArg> args);
// value / divisor as "%0.2f".
std::string FormatQuotient(int32_t divisor, double value);
// "1023 bytes", "1.00 KB", "1.50 MB", "2.00 GB" with the user's separator.
std::string ByteSizeText(double size);
// Two upper-case hexadecimal digits per byte, each followed by the separator.
std::string BytesToHexText(std::span<const uint8_t> bytes, std::string_view separator);

// --- radix digits and digit groups
//
// One alphabet for every radix: digit value v is the (v+1)-th symbol. Its
// order is part of every stored digit group (language tables, proxy data), so
// it never changes.
inline constexpr std::string_view kDigitAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Radixes run from 2 to 36 (the caller's limit).
std::string IntToRadixAnsi(uint32_t value, int radix, int width = 0);
// The last character is the least significant digit; a character outside the
// alphabet counts as digit value -1. Wraps as 32-bit unsigned arithmetic.
uint32_t RadixToInt(std::string_view digits, int radix);
// Digits per byte: ceil(32 / radix) below 16, else 2 (radix 8: 4).
int RadixDigitsPerByte(int radix);
std::string EncodeRadixGroups(std::string_view bytes, int radix);
// Whole groups only; a shorter group at the end is ignored.
std::string DecodeRadixGroups(std::string_view digits, int radix);
std::string DecodeOctalGroups(std::string_view digits);
// Each group is one UTF-16 code unit; backspace, line feed, carriage return
// and blank where a group would begin are copied. Answers UTF-8.
std::string DecodeRadixText(std::string_view digits, int radix);
// Writes each byte; backspace, line feed, carriage return and blank between
// groups are skipped.
void DecodeRadixGroupsToStream(std::string_view digits, plat::TStream& stream, int radix);

// --- streams

// count 0: nothing; -1: the rest of the stream; otherwise count bytes, read as
// UTF-8 text. Any failure, a short stream included, gives an empty text.
std::string ReadStreamText(plat::TStream& stream, int64_t count);
// count -1: the rest; above 0: exactly count bytes (a short stream raises the
// platform's read error); otherwise nothing.
std::string ReadStreamUTF8(plat::TStream& stream, int64_t count);
void WriteStreamBytes(plat::TStream& stream, std::string_view bytes);

// --- XML-style tags

std::string OpenTag(std::string_view name);
std::string CloseTag(std::string_view name);
// The text between the tags, not unescaped.
std::string TagText(std::string_view name, std::string_view text, int start);
// 0 when missing or not a number.
int64_t TagInt64(std::string_view name, std::string_view text, int start);
int32_t TagInt(std::string_view name, std::string_view text, int start);
std::string MakeTag(std::string_view name, std::string_view value);
std::string MakeTagInt64(std::string_view name, int64_t value);
std::string MakeTagUInt(std::string_view name, uint32_t value);
// Opening tag, CR LF, the text, CR LF, closing tag.
std::string MakeTagBlock(std::string_view name, std::string_view text);
std::string EscapeXml(std::string_view text);
std::string UnescapeXml(std::string_view text);
std::string UnescapeXmlAnsi(std::string_view bytes);
std::string OpenTagAnsi(std::string_view name);
std::string CloseTagAnsi(std::string_view name);
// <name name="value">, or the plain opening tag for an empty value.
std::string OpenTagAttrAnsi(std::string_view name, std::string_view value);
std::string TagTextAnsi(std::string_view name, std::string_view bytes, int start);
// To the last closing tag of that name.
std::string OuterTagTextAnsi(std::string_view name, std::string_view bytes, int start);
std::string MakeTagBlockAnsi(std::string_view name, std::string_view data);
std::string MakeTagBlockAttrAnsi(std::string_view name, std::string_view value,
                                 std::string_view data);

}  // namespace XCore::Strings

// The fields of a split line.
struct TXStrFields {
  std::vector<std::string> Fields;

  // Cuts at every character of `delimiters`: n delimiters give n + 1 fields,
  // empty ones included; an empty text gives none.
  void Split(std::string_view text, std::string_view delimiters);
  // Empty outside the fields.
  std::string GetField(int index) const;
  int Count() const { return static_cast<int>(Fields.size()); }
};

// A stream over a byte string that it owns, with a 32-bit position.
class TXRawStringStream : public plat::TStream {
  PLAT_CLASS(TXRawStringStream, plat::TStream)

 public:
  TXRawStringStream() = default;
  explicit TXRawStringStream(std::string_view bytes) : data_(bytes) {}
  static TXRawStringStream* CreateFromString(std::string_view bytes);

  void Clear();
  const std::string& Data() const { return data_; }

  int64_t Read(void* buffer, int64_t count) override;
  // Cuts the data at the end of the written range.
  int64_t Write(const void* buffer, int64_t count) override;
  // The result is clamped to 0 .. length.
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t new_size) override;

 private:
  std::string data_;
  int32_t position_ = 0;
};
