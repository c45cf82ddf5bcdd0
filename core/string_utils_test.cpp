/*
 * Pins the results of the string helpers, partly with tables of inputs and wanted values. Many
 * rows go through a helper and its Ansi twin, which agree except where the twin counts bytes
 * instead of characters. Encoders are checked against their decoders, and the stream tests run
 * chains of calls in which the position left by one call matters to the next. The size test
 * switches a shared decimal separator, so its calls depend on their order.
 */
#include "core/string_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/locale.h"
#include "platform/stream.h"

namespace {

using namespace XCore::Strings;

TEST(Strings, PositionsAreOneBasedAndZeroForNone) {
  struct Case {
    const char* pattern;
    const char* text;
    int start;
    int want;
  };
  // Starts of 0 and -5 count as 1, while a start behind the text finds nothing. In "abab" the
  // match at 1 lies before start 2, so 3 is the answer.
  const Case cases[] = {
      {"ab", "aab", 1, 2},  {"", "aab", 1, 0},    {"ab", "", 1, 0},     {"ab", "aab", 0, 2},
      {"ab", "aab", -5, 2}, {"ab", "abab", 2, 3}, {"ab", "abab", 4, 0}, {"ab", "abab", 99, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PosFrom(c.pattern, c.text, c.start), c.want) << c.pattern << " in " << c.text;
    EXPECT_EQ(PosFromAnsi(c.pattern, c.text, c.start), c.want);
  }
  EXPECT_EQ(PosFromIgnoreCase("aB", "xxAb", 1), 3);
  // Positions count bytes: the capital fills bytes 1 and 2 in UTF-8, so the small letter is found
  // at 3.
  EXPECT_EQ(PosFromIgnoreCase("\u00E9", "\u00C9\u00E9", 1), 3);  // other letters match exactly

  // Here `start` holds the last position a match may cover. With limit 3 the match at 3 would need
  // position 4, so 1 is returned; 0 leaves no room, and -1 stands for the whole text.
  const Case last[] = {
      {"ab", "abab", 3, 1},  // the second occurrence ends behind the limit
      {"ab", "abab", 4, 3},  {"ab", "abab", 0, 0}, {"ab", "abab", -1, 3},
      {"ab", "abab", 99, 3}, {"ab", "a", -1, 0},   {"", "abab", -1, 0},
  };
  for (const auto& c : last) {
    EXPECT_EQ(LastPosAnsi(c.pattern, c.text, c.start), c.want) << "limit " << c.start;
    EXPECT_EQ(LastPos(c.pattern, c.text, c.start), c.want);
  }
}

TEST(Strings, CutsBetweenAndAroundDelimiters) {
  EXPECT_EQ(TextBetween("<a>", "</a>", "x<a>1</a><a>2</a>", 1), "1");
  EXPECT_EQ(TextBetween("<a>", "</a>", "x<a>1</a><a>2</a>", 6), "2");
  EXPECT_EQ(TextBetween("<a>", "</a>", "x<a>1", 1), "");
  EXPECT_EQ(TextBetween("[", "]", "a[]b", 1), "");
  EXPECT_EQ(TextBetweenIgnoreCase("<A>", "</a>", "<a>v</A>", 1), "v");
  // The outer form pairs the first opening tag with the last closing one, which keeps a nested
  // pair of the same name whole.
  EXPECT_EQ(OuterTagTextAnsi("o", "<o>1<o>2</o></o>", 1), "1<o>2</o>");
  EXPECT_EQ(OuterTextBetweenAnsi("<o>", "</o>", "</o><o>x", 1), "");  // closing before opening
  EXPECT_EQ(TextAfter("a=b=c", "="), "b=c");
  EXPECT_EQ(TextBefore("a=b=c", "="), "a");
  EXPECT_EQ(TextBefore("abc", "="), "abc");
  EXPECT_EQ(TextAfter("abc", "="), "");
}

TEST(Strings, ReplaceManyScansOnceInPatternOrder) {
  struct Case {
    const char* text;
    std::vector<std::string_view> patterns, replacements;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"abcabc", {"b", "bc"}, {"X", "Y"}, "aXcaXc"},  // the first pattern that matches wins
      {"abcabc", {"bc", "b"}, {"Y", "X"}, "aYaY"},
      {"aaa", {"a"}, {"aa"}, "aaaaaa"},     // replacements are not scanned again
      {"ab", {"", "b"}, {"X", "Y"}, "aY"},  // empty patterns never match
      {"", {"a"}, {"b"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceMany(c.text, c.patterns, c.replacements), c.want) << c.text;
    EXPECT_EQ(ReplaceManyAnsi(c.text, c.patterns, c.replacements), c.want);
  }
  // The arguments are pattern, replacement, text. The first "ab" turns into "b" behind an "a", and
  // the new "ab" this forms is left alone.
  EXPECT_EQ(ReplaceAll("ab", "b", "aabab"), "abb");
  EXPECT_EQ(ReplaceAll("", "x", "abc"), "abc");
}

TEST(Strings, XmlEscapingRoundTripsInOnePass) {
  EXPECT_EQ(EscapeXml("a<b&c"), "a&lt;b&amp;c");
  EXPECT_EQ(UnescapeXml("a&lt;b&amp;c"), "a<b&c");
  EXPECT_EQ(EscapeXml("'\">"), "&apos;&quot;&gt;");
  EXPECT_EQ(UnescapeXml("&amp;lt;"), "&lt;");  // no rescan
  EXPECT_EQ(UnescapeXmlAnsi("&quot;&apos;&gt;&unknown;"), "\"'>&unknown;");
}

TEST(Strings, TagsWriteAndReadBack) {
  // Both numbers lie outside the signed 32-bit range, so a detour through int32_t would show up in
  // the text.
  const std::string doc = MakeTag("Name", "a<b") + MakeTagInt64("Size", -5000000000) +
                          MakeTagUInt("Serial", 4294967295u);
  EXPECT_EQ(doc, "<Name>a&lt;b</Name><Size>-5000000000</Size><Serial>4294967295</Serial>");
  EXPECT_EQ(TagText("Name", doc, 1), "a&lt;b");  // not unescaped
  EXPECT_EQ(TagInt64("Size", doc, 1), -5000000000);
  // A missing tag and a text that is no number both read as 0, so the result alone cannot tell
  // them from a stored 0.
  EXPECT_EQ(TagInt("Missing", doc, 1), 0);
  EXPECT_EQ(TagInt("Name", doc, 1), 0);
  EXPECT_EQ(MakeTagBlock("B", "x"), "<B>\r\nx\r\n</B>");
  EXPECT_EQ(OpenTagAttrAnsi("item", "v1"), "<item name=\"v1\">");
  EXPECT_EQ(OpenTagAttrAnsi("item", ""), "<item>");
  EXPECT_EQ(MakeTagBlockAttrAnsi("g", "n", "d"), "<g name=\"n\">\r\nd\r\n</g>");
  EXPECT_EQ(TagTextAnsi("g", MakeTagBlockAnsi("g", "data"), 1), "\r\ndata\r\n");
}

TEST(Strings, QuotingIdentifiersAndPadding) {
  EXPECT_EQ(QuoteText("it's", '\''), "'it''s'");
  EXPECT_EQ(QuoteText("'quoted", '\''), "'quoted");
  EXPECT_EQ(QuoteText("", '\''), "");
  EXPECT_EQ(DequoteText("'it''s'", '\''), "it's");
  EXPECT_EQ(DequoteText("plain", '\''), "plain");
  EXPECT_EQ(InParentheses("x"), "(x)");
  EXPECT_EQ(SafeIdentifier(" a/b "), "a_b");
  EXPECT_EQ(SafeIdentifier("x\u65E5y\u00E9!#*-.:_Z9"), "x_y_!#*-.:_Z9");  // one "_" per character
  EXPECT_EQ(StringOfChar('x', 3), "xxx");
  EXPECT_EQ(StringOfChar(U'\u00E9', 2), "\u00E9\u00E9");
  EXPECT_EQ(StringOfChar('x', 0), "");
  EXPECT_EQ(StringOfCharAnsi('x', -2), "");
  EXPECT_EQ(PadLeft("\u00E9", '.', 3), "..\u00E9");     // width counts characters
  EXPECT_EQ(PadLeftAnsi("\u00E9", '.', 3), ".\u00E9");  // and bytes in the twin
  EXPECT_EQ(PadLeft("abcd", '.', 3), "abcd");
  EXPECT_EQ(IntToStrZeroPad(7, 2), "07");
  // Padding works on the finished text: "-7" is two characters wide, so the zero lands before the
  // sign.
  EXPECT_EQ(IntToStrZeroPad(-7, 3), "0-7");
  EXPECT_EQ(IntToStrPad(123, ' ', 2), "123");
  const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
  EXPECT_EQ(BytesToHexText(bytes, " "), "00 AB 7F ");
  EXPECT_EQ(BytesToHexText({}, " "), "");
}

TEST(Strings, SizeTextsUseTheUsersDecimalSeparator) {
  struct Case {
    double size;
    const char* dot;
    const char* comma;
  };
  // The unit changes at exact powers of 1024. One byte below 1 GB is still shown in MB and rounds
  // up to 1024.00; 1536000 / 1048576 is about 1.4648, shown as 1.46.
  const Case cases[] = {
      {0, "0 bytes", "0 bytes"},
      {1023, "1023 bytes", "1023 bytes"},
      {1024, "1.00 KB", "1,00 KB"},
      {1536000, "1.46 MB", "1,46 MB"},
      {1073741823, "1024.00 MB", "1024,00 MB"},
      {1073741824, "1.00 GB", "1,00 GB"},
      {5.5 * 1073741824, "5.50 GB", "5,50 GB"},
  };
  for (const auto& c : cases) {
    plat::ForceDecimalSeparator('.');
    EXPECT_EQ(ByteSizeText(c.size), c.dot);
    plat::ForceDecimalSeparator(',');
    EXPECT_EQ(ByteSizeText(c.size), c.comma);
  }
  plat::ForceDecimalSeparator('.');
  // The second argument is divided by the first: 3 / 4.
  EXPECT_EQ(FormatQuotient(4, 3), "0.75");
  EXPECT_EQ(SafeFormat("%s of %d", {"a"}), "%s of %d");
  plat::ForceDecimalSeparator(0);
}

// A width need not be the least that holds a byte: three decimal digits reach 999, yet radix 10
// uses four. Radix 11 needs three, since two digits give just 121 values.
TEST(Radix, GroupWidthsAndDigits) {
  EXPECT_EQ(RadixDigitsPerByte(2), 16);
  EXPECT_EQ(RadixDigitsPerByte(8), 4);
  EXPECT_EQ(RadixDigitsPerByte(10), 4);
  EXPECT_EQ(RadixDigitsPerByte(11), 3);
  EXPECT_EQ(RadixDigitsPerByte(16), 2);
  EXPECT_EQ(RadixDigitsPerByte(36), 2);
  EXPECT_EQ(IntToRadixAnsi(0, 10), "0");
  EXPECT_EQ(IntToRadixAnsi(0, 10, 3), "000");
  EXPECT_EQ(IntToRadixAnsi(255, 16), "FF");
  EXPECT_EQ(IntToRadixAnsi(35, 36), "Z");
  EXPECT_EQ(IntToRadixAnsi(4294967295u, 36), "1Z141Z3");
  EXPECT_EQ(IntToRadixAnsi(1000, 10, 2), "1000");  // never cut
  EXPECT_EQ(RadixToInt("1Z141Z3", 36), 4294967295u);
  EXPECT_EQ(RadixToInt("0Z", 36), 35u);
  // The sum is 1 * 10 - 1 = 9; a bad digit raises no error.
  EXPECT_EQ(RadixToInt("1?", 10), 9u);  // outside the alphabet: digit value -1
  EXPECT_EQ(EncodeRadixGroups("A", 8), "0101");
  EXPECT_EQ(DecodeRadixGroups("0101", 8), "A");
  EXPECT_EQ(DecodeOctalGroups("01010"), "A");  // a short group at the end is ignored
}

TEST(Radix, EveryByteRoundTripsInEveryRadix) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int radix = 2; radix <= 36; ++radix) {
    const std::string digits = EncodeRadixGroups(all, radix);
    // Groups have a fixed width because nothing separates them; radix 16, for example, must give
    // 256 * 2 = 512 digits.
    ASSERT_EQ(digits.size(), all.size() * static_cast<size_t>(RadixDigitsPerByte(radix)));
    EXPECT_EQ(DecodeRadixGroups(digits, radix), all) << "radix " << radix;
    plat::TMemoryStream stream;
    DecodeRadixGroupsToStream(digits, stream, radix);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), all);
  }
}

TEST(Radix, TextGroupsAreUtf16UnitsAndKeepLineBreaks) {
  // Line breaks and blanks where a group would begin are copied.
  EXPECT_EQ(DecodeRadixText("48\r\n65 41", 16), "H\r\ne A");
  EXPECT_EQ(DecodeRadixText("2S2T", 36), "de");  // 'd' = 100 = 2S, 'e' = 101 = 2T
  EXPECT_EQ(DecodeRadixText("2S2", 36), "d");
  // Radix 3 has 11 digits a group: room for a whole code unit, pairs joined.
  std::string euro_and_clef;
  // The width of 11 pads small units to a full group; 3^11 is 177147, above the largest unit,
  // 65535. D834 and DD1E are a surrogate pair and must come out as one character.
  for (uint32_t unit : {0x20ACu, 0xD834u, 0xDD1Eu}) euro_and_clef += IntToRadixAnsi(unit, 3, 11);
  EXPECT_EQ(DecodeRadixText(euro_and_clef, 3), "\u20AC\U0001D11E");
  plat::TMemoryStream stream;
  // Unlike the text form, the stream form drops line breaks and blanks between groups.
  DecodeRadixGroupsToStream("41 42\r\n43\b", stream, 16);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "ABC");
}

TEST(Strings, FieldsSplitAtEveryDelimiter) {
  TXStrFields f;
  // The second argument is a set of delimiter characters, and two delimiters in a row enclose an
  // empty field.
  f.Split("a,b;;c", ",;");
  EXPECT_EQ(f.Fields, (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(f.GetField(3), "c");
  EXPECT_EQ(f.GetField(4), "");
  EXPECT_EQ(f.GetField(-1), "");
  // One delimiter makes two empty fields, but an empty text makes none.
  f.Split(",", ",");
  EXPECT_EQ(f.Count(), 2);
  f.Split("", ",");
  EXPECT_EQ(f.Count(), 0);
  // The middle dot is two bytes in UTF-8; splitting at single bytes would leave an empty field in
  // between.
  f.Split("a\u00B7b", "\u00B7");
  EXPECT_EQ(f.Fields, (std::vector<std::string>{"a", "b"}));
}

TEST(Strings, StreamTextReaders) {
  plat::TMemoryStream s;
  s.Write("hello", 5);
  s.SetPosition(1);
  EXPECT_EQ(ReadStreamText(s, -1), "ello");
  EXPECT_EQ(ReadStreamText(s, -1), "");  // at the end
  s.SetPosition(0);
  EXPECT_EQ(ReadStreamText(s, 0), "");
  EXPECT_EQ(ReadStreamText(s, 9), "");  // short: empty, no exception
  s.SetPosition(0);
  EXPECT_EQ(ReadStreamUTF8(s, 2), "he");
  EXPECT_EQ(ReadStreamUTF8(s, -1), "llo");
  s.SetPosition(0);
  // The same short read that gives ReadStreamText an empty result throws here.
  EXPECT_THROW(ReadStreamUTF8(s, 9), plat::EReadError);
  WriteStreamBytes(s, "");
  EXPECT_EQ(s.Size(), 5);
}

TEST(RawStringStream, WritesCutTheTailAndSeeksClamp) {
  TXRawStringStream s("abcde");
  EXPECT_EQ(s.Seek(1, plat::TSeekOrigin::soBeginning), 1);
  // The write at 1 keeps "a" and drops whatever stood from there on, "de" included.
  EXPECT_EQ(s.Write("XY", 2), 2);
  EXPECT_EQ(s.Data(), "aXY");
  EXPECT_EQ(s.Seek(0, plat::TSeekOrigin::soEnd), 3);
  EXPECT_EQ(s.Seek(-2, plat::TSeekOrigin::soEnd), 1);
  EXPECT_EQ(s.Seek(-10, plat::TSeekOrigin::soCurrent), 0);
  EXPECT_EQ(s.Seek(99, plat::TSeekOrigin::soBeginning), 3);
  char buf[8];
  EXPECT_EQ(s.Read(buf, 8), 0);
  s.SetPosition(1);
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "XY");
  // The read left the position at 3; shrinking the data to one byte pulls it back to 1.
  s.SetSize(1);
  EXPECT_EQ(s.Position(), 1);
  EXPECT_EQ(s.Data(), "a");
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  plat::Owned<TXRawStringStream> copy(TXRawStringStream::CreateFromString("xyz"));
  EXPECT_EQ(copy->Data(), "xyz");
  EXPECT_EQ(copy->Position(), 0);
}

}  // namespace
