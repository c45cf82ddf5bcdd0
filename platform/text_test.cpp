/*
 * Pins the text helpers to exact results: code page and UTF-16 conversion, case, quoting, number
 * parsing and printing, and pattern formatting. Most tests walk a table of inputs and expected
 * outputs, so a new case is normally one more row. The format tables go through CheckFormats with
 * explicit settings; the last test instead forces a decimal separator that plat::Format picks up,
 * and resets it at its end.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/locale.h"

namespace {

using plat::TFormatArg;

TEST(Text, EveryWindows1252ByteRoundTrips) {
  // The counter is an int because an unsigned char would never reach 256. Byte 0 takes part too:
  // the count-and-character constructor makes a one-character string of it, not an empty one.
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = plat::AnsiToUtf8(byte);
    EXPECT_TRUE(plat::IsValidUtf8(utf8)) << b;
    EXPECT_EQ(plat::Utf8ToAnsi(utf8), byte) << b;
  }
  EXPECT_EQ(plat::AnsiToUtf8("\x80"), "\u20AC");
  EXPECT_EQ(plat::AnsiToUtf8("\x9F\xE9"), "\u0178\u00E9");
  // The five bytes that Windows-1252 leaves unassigned become the C1 controls of the same number,
  // which keeps the round trip lossless.
  EXPECT_EQ(plat::AnsiToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
  // Characters that the code page lacks, and C1 controls that stand for
  // characters, cannot be stored.
  EXPECT_EQ(plat::Utf8ToAnsi("a\u65E5b\u0080"), "a?b?");
}

TEST(Text, Utf16KeepsSurrogatePairsAndReplacesLoneOnes) {
  const std::string s = "a\u20AC\U0001D11E";
  const std::u16string u = plat::Utf8ToUtf16(s);
  // U+1D11E less 0x10000 is 0xD11E: its upper bits, 0x34, give 0xD834 and its lower ten, 0x11E,
  // give 0xDD1E.
  EXPECT_EQ(u, (std::u16string{u'a', 0x20AC, 0xD834, 0xDD1E}));
  EXPECT_EQ(plat::Utf16ToUtf8(u), s);
  // Only the lone high surrogate is replaced; the unit after it is kept.
  EXPECT_EQ(plat::Utf16ToUtf8(std::u16string{0xD834, u'x'}), "\uFFFDx");
}

TEST(Text, MalformedUtf8IsReplaced) {
  struct Case {
    std::string in, want;
  };
  // In these rows each rejected byte gives one U+FFFD, so the three bytes of an encoded surrogate
  // give three. The last input is split in two literals because the hex escape would otherwise
  // swallow the b.
  const Case cases[] = {
      {"ok", "ok"},
      {"\xC3", "\uFFFD"},                      // cut short
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"a\xFF"
       "b",
       "a\uFFFDb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::SanitizeUtf8(c.in), c.want);
    // Valid text comes back unchanged and malformed text does not, so the wanted text also tells
    // whether the input is valid.
    EXPECT_EQ(plat::IsValidUtf8(c.in), c.in == c.want);
  }
  EXPECT_EQ(plat::CodePointCount("a\u00E9\u65E5"), 3u);
}

TEST(Text, CaseFoldsAsciiOnly) {
  EXPECT_EQ(plat::UpperCase("abc\u00E9z"), "ABC\u00E9Z");
  EXPECT_EQ(plat::LowerCase("ABC\u00C9"), "abc\u00C9");
  EXPECT_TRUE(plat::SameText("Hello", "hELLO"));
  EXPECT_FALSE(plat::SameText("\u00C9", "\u00E9"));
  // Only a folded comparison gives this sign: by exact bytes 'a' sorts after 'A'.
  EXPECT_LT(plat::CompareText("abc", "ABD"), 0);
  EXPECT_GT(plat::CompareText("abcd", "ABC"), 0);
  EXPECT_GT(plat::CompareStr("a", "B"), 0);  // exact: 'a' sorts after 'B'
}

TEST(Text, QuotingAsTheClassLibrary) {
  EXPECT_EQ(plat::QuotedStr("it's", '\''), "'it''s'");
  struct Case {
    std::string in, want;
  };
  // A closing quote ends the text and what follows it is dropped. Without an opening or a closing
  // quote the text comes back as it was, but a lone quote gives an empty text, and in the last row
  // the doubled quote at the end is read as one quote.
  const Case cases[] = {
      {"'it''s'", "it's"}, {"abc", "abc"}, {"'ab'cd", "ab"}, {"'abc", "'abc"},
      {"''", ""},          {"", ""},       {"'", ""},        {"'ab''", "ab'"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::DequotedStr(c.in, '\''), c.want) << c.in;
  EXPECT_EQ(plat::Trim(" \t a b \r\n"), "a b");
}

TEST(Text, IntegerTextReadsDecimalAndHexadecimal) {
  struct Case {
    const char* in;
    bool ok;
    int32_t want;
  };
  // Hexadecimal may fill all 32 bits and is then read as signed, so $FFFFFFFF is -1, while decimal
  // 2147483648 is out of range. A blank is accepted before the number but not after it.
  const Case cases[] = {
      {"12", true, 12},
      {" -7", true, -7},
      {"+3", true, 3},
      {"$FF", true, 255},
      {"0x10", true, 16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"12 ", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1a", false, 0},
      {"$", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(plat::TryStrToInt(c.in, v), c.ok) << c.in;
    // For refused text only the answer is checked; the wanted number in those rows is unused.
    if (c.ok) {
      EXPECT_EQ(v, c.want) << c.in;
    }
  }
  EXPECT_EQ(plat::StrToInt64Def("9223372036854775807", 0), INT64_MAX);
  // One past the largest value: the default of 5 shows that the result is neither clamped nor
  // wrapped.
  EXPECT_EQ(plat::StrToInt64Def("9223372036854775808", 5), 5);
  EXPECT_EQ(plat::IntToHex(255, 4), "00FF");
}

TEST(Text, RoundHalfToEvenAndMulDivHalfAwayFromZero) {
  const std::pair<double, int64_t> rounds[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},  {-0.5, 0},
                                               {-1.5, -2}, {2.4999, 2}, {-2.6, -3}};
  for (auto [v, want] : rounds) EXPECT_EQ(plat::Round(v), want) << v;
  struct Case {
    int32_t a, b, c, want;
  };
  // 5 * 1 / 2 is 2.5 and gives 3, where Round gives 2; 100 * 96 / 72 is 133.3 and gives 133. A
  // zero divisor and a quotient that does not fit both answer -1.
  const Case cases[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, -2, 3},        {1, 1, 3, 0},
                        {2, 1, 3, 1}, {7, 1, 0, -1},  {INT32_MAX, 2, 1, -1}, {100, 96, 72, 133}};
  for (const auto& c : cases) EXPECT_EQ(plat::MulDiv(c.a, c.b, c.c), c.want);
}

TEST(Text, FloatTextInTheGeneralFormat) {
  struct Case {
    double v;
    const char* want;
  };
  // Fifteen significant digits are kept. The 15-digit number therefore prints in full, while the
  // 16-digit one is rounded and moves to an exponent.
  const Case cases[] = {
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e20, "1E20"},
      {-2, "-2"},
      {0, "0"},
      {1e-5, "0.00001"},
      {1.5e-7, "1.5E-7"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::FloatToStr(c.v, plat::kInvariantFormatSettings), c.want);
  EXPECT_EQ(plat::FloatToStr(2.25, {','}), "2,25");

  double v = 0;
  EXPECT_TRUE(plat::TryStrToFloat(" 2.5 ", v, plat::kInvariantFormatSettings));
  EXPECT_EQ(v, 2.5);
  EXPECT_TRUE(plat::TryStrToFloat("-1E3", v, plat::kInvariantFormatSettings));
  EXPECT_EQ(v, -1000);
  EXPECT_TRUE(plat::TryStrToFloat("2,5", v, {','}));
  EXPECT_EQ(v, 2.5);
  // "2,5" was accepted just above with a comma as separator, so the settings alone decide.
  // Infinity and hexadecimal floats are refused, though the C library's strtod reads them.
  for (const char* bad : {"2,5", "abc", "", "inf", "1.2.3", "0x1p3"})
    EXPECT_FALSE(plat::TryStrToFloat(bad, v, plat::kInvariantFormatSettings)) << bad;
}

struct FormatCase {
  const char* pattern;
  std::vector<TFormatArg> args;
  const char* want;
};

// Takes the settings from the caller, so that the results do not depend on the user's locale.
void CheckFormats(const std::vector<FormatCase>& cases, const plat::TFormatSettings& fs) {
  for (const auto& c : cases)
    EXPECT_EQ(plat::FormatWith(fs, c.pattern, c.args), c.want) << c.pattern;
}

TEST(Format, ConvertsAsTheClassLibrary) {
  int dummy = 0;
  const void* p = &dummy;
  const std::string b = "b";  // arguments refer to their texts: keep them alive
  const std::vector<FormatCase> cases = {
      {"%s - %s", {"a", b}, "a - b"},
      {"%d|%5d|%-5d|%.5d", {42, 42, 42, -12}, "42|   42|42   |-00012"},
      {"%05d", {3}, "    3"},  // a leading 0 is only a width digit
      {"%x %x %.4x", {255, -1, 255}, "FF FFFFFFFF 00FF"},
      {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%d", {uint64_t{18446744073709551615u}}, "18446744073709551615"},
      {"%0.2f|%0.2f|%0.2f", {1.005, 0.125, -0.001}, "1.00|0.13|0.00"},
      {"%0.0f bytes", {1023.0}, "1023 bytes"},
      {"%.0f %.0f", {2.5, -2.5}, "3 -3"},
      {"%f", {1.0 / 3}, "0.33"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123456}, "-1.23E-004"},
      {"%g %g", {0.5, 1e20}, "0.5 1E20"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
      {"%*d|%-*d|%.*f", {5, 42, 4, 7, 1, 2.25}, "   42|7   |2.3"},
      {"%.3s|%4s", {"abcdef", "\u00E9"}, "abc|   \u00E9"},
      {"%s%s", {'c', 'd'}, "cd"},
      {"100%% of %d", {3}, "100% of 3"},
      {"%d", {1, 2}, "1"},  // unused arguments are ignored
      {"%X", {255}, "FF"},
      {"no args", {}, "no args"},
      {"%f %f", {std::numeric_limits<double>::infinity(), std::nan("")}, "INF NAN"},
  };
  CheckFormats(cases, plat::kInvariantFormatSettings);
  // The address differs from run to run, so only the length is checked: two digits for each byte
  // of a pointer.
  EXPECT_EQ(plat::FormatWith(plat::kInvariantFormatSettings, "%p", {p}).size(), sizeof(void*) * 2);
}

TEST(Format, AnswersThePatternWhenTheArgumentsDoNotFit) {
  // The whole pattern is the answer even when an earlier part could be converted, as the first row
  // shows.
  const std::vector<FormatCase> cases = {
      {"%d of %d", {1}, "%d of %d"},  // too few
      {"%0.2f MB", {1}, "%0.2f MB"},  // an integer for a float
      {"%d", {1.5}, "%d"},            // a float for an integer
      {"%s", {7}, "%s"},              // an integer for a text
      {"%d", {true}, "%d"},           // booleans fit nothing
      {"%p", {"x"}, "%p"},
      {"50%", {}, "50%"},  // unfinished
      {"%5", {1}, "%5"},
      {"%k", {1}, "%k"},         // unknown type
      {"%m", {1.0}, "%m"},       // currency is not offered
      {"%*d", {"x", 1}, "%*d"},  // a width that is not an integer
      {"%3:d", {1}, "%3:d"},     // an index past the arguments
  };
  CheckFormats(cases, plat::kInvariantFormatSettings);
  // The old text shows that a failed call still replaces the output.
  std::string out = "old";
  EXPECT_FALSE(plat::TryFormat("%d", {}, plat::kInvariantFormatSettings, out));
  EXPECT_EQ(out, "%d");
}

TEST(Format, UsesTheUsersDecimalSeparator) {
  plat::ForceDecimalSeparator(',');
  EXPECT_EQ(plat::Format("%0.2f KB", {1.5}), "1,50 KB");
  // With a comma for decimals, the thousands are grouped by a point.
  EXPECT_EQ(plat::Format("%n", {1234.5}), "1.234,50");
  plat::ForceDecimalSeparator('.');
  EXPECT_EQ(plat::Format("%0.2f KB", {1.5}), "1.50 KB");
  // A failed EXPECT does not leave the test, so this reset is reached even when a check above
  // fails.
  plat::ForceDecimalSeparator(0);
}

}  // namespace
