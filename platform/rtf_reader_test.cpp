/*
 * Runs small RTF strings through the reader and compares the text, formats, links, pictures and
 * tables that come out. Tests of formats and layout go through Read, which fills a QTextDocument,
 * and then look at single characters with FormatAt; tests of plain words go through PlainText and
 * the window-free functions. The fixture creates the GUI application before any document is built.
 * Read keeps its one document in a static, so a result lasts only until the next call.
 * HostileInputs feeds both the survival test and the fuzzer's seed files.
 */
#include "platform/rtf_reader.h"
#include "platform/rtf_reader_qt.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/fuzz_seeds.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/media_builders.h"

namespace {

using plat::detail::ReadRtf;

// Two lowercase digits for each byte, high half first, so 0xe8 becomes "e8"; this is the form
// picture data takes inside a \pict group.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

// The image is 4 by 2 pixels but asks to be shown at 1500 by 300 twips, which is 100 by 20 pixels
// at 96 dpi. The two sizes differ on purpose of the checks: a test can tell the goal size from the
// stored one.
std::string PngPicture() {
  return "{\\pict\\pngblip\\picw4\\pich2\\picwgoal1500\\pichgoal300 " +
         Hex(plat::test::MakeOpaquePng(4, 2, plat::clRed)) + "}";
}

// The character format at a position of the plain text.
QTextCharFormat FormatAt(QTextDocument& doc, int position) {
  QTextCursor c(&doc);
  c.setPosition(position);
  // charFormat() answers for the character just before the cursor's position, so the cursor has to
  // stand one past the character asked about.
  c.setPosition(position + 1, QTextCursor::KeepAnchor);
  return c.charFormat();
}

// The document stays owned by this function and is deleted by the next call, so a test must finish
// with one result, and with blocks or tables taken from it, before reading again. A failed read is
// recorded but still returns the document.
QTextDocument* Read(const std::string& rtf) {
  static QTextDocument* doc = nullptr;
  delete doc;
  // A new document for each read keeps image resources and formats of the previous case out of
  // this one.
  doc = new QTextDocument;
  EXPECT_TRUE(ReadRtf(rtf.data(), rtf.size(), *doc)) << rtf;
  return doc;
}

class RtfReader : public ::testing::Test {
 protected:
  // Laying out text needs Qt's fonts, which exist only once a GUI application does; this runs
  // before each test body.
  void SetUp() override { plat::test::EnsureGuiApplication(); }
};

TEST_F(RtfReader, ReadsTextOfFragments) {
  struct Case {
    std::string rtf;
    std::u16string text;
  };
  const Case cases[] = {
      {"{\\rtf1 a{\\b b}c}", u"abc"},
      {"{\\rtf1\\ansi\\ansicpg1250 \\'e8}", u"č"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f1\\'c0}", u"А"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0\\'82\\'a0}", u"あ"},
      {"{\\rtf1{\\fonttbl{\\f0\\cpg1251 X;}}\\f0\\'c0}", u"А"},
      {"{\\rtf1\\ansicpg2500 \\'e8}", u"è"},  // a code page iconv lacks reads as 1252
      {"{\\rtf1\\uc1\\u8364?}", u"€"},
      {"{\\rtf1\\uc1\\u8364\\'80}", u"€"},
      {"{\\rtf1\\uc0\\u8364 x}", u"€x"},
      {"{\\rtf1\\u-3971?}", u"\uF07D"},
      {"{\\rtf1\\u-10179?\\u-8704?}", u"\U0001F600"},
      {"{\\rtf1 a{\\*\\unknowndest b{\\c d}}e}", u"ae"},
      {"{\\rtf1 a\\unknownword b}", u"ab"},
      {"{\\rtf1 a\\par b\\tab c\\line d}", u"a\u2029b\tc\u2028d"},
      {"{\\rtf1 \\{\\}\\\\\\~}", u"{}\\\u00a0"},
      {"{\\rtf1 {\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result shown}}}",
       u"shown"},
      {"{\\rtf1 {\\stylesheet{\\s0 Normal;}}x}", u"x"},
  };
  for (const auto& c : cases) {
    QTextDocument* doc = Read(c.rtf);
    // toRawText keeps U+2029, U+2028 and the no-break space as they are; toPlainText would turn
    // them into line feeds and ordinary spaces and hide a mix-up.
    EXPECT_EQ(doc->toRawText().toStdU16String(), c.text) << c.rtf;
  }
}

// Takes the route of callers without a document. Success is expected here, so a test of rejected
// bytes has to call the reader itself.
std::u16string PlainText(const std::string& rtf) {
  std::u16string text;
  EXPECT_TRUE(plat::RtfToPlainText(rtf.data(), rtf.size(), text)) << rtf;
  return text;
}

// Every byte from 0x80 up of each single-byte code page a font's character set
// names, escaped as a writer escapes it; the text is what Python's codecs make
// of the bytes (bytes that are no character as U+FFFD).
TEST_F(RtfReader, ReadsTheHighHalfOfEverySingleByteCodePage) {
  struct Case {
    int charset;
    std::u16string text;
  };
  const Case cases[] = {
      {0,
       u"€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFDŽ\uFFFD\uFFFD‘’“”•–—˜™š›œ\uFFFDžŸ\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶"
       u"·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"},
      {77,
       u"ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘"
       u"’÷◊ÿŸ⁄€‹›ﬁﬂ‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ"},
      {161,
       u"€\uFFFD‚ƒ„…†‡\uFFFD‰\uFFFD‹\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD‘’“”•–—\uFFFD™\uFFFD›\uFFFD\uFFFD"
       u"\uFFFD\uFFFD\u00A0΅Ά£¤¥¦§¨©\uFFFD«¬\u00AD®―°±²³΄µ¶·ΈΉΊ»Ό½ΎΏΐΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡ\uFFFDΣΤΥΦΧΨΩ"
       u"ΪΫάέήίΰαβγδεζηθικλμνξοπρςστυφχψωϊϋόύώ\uFFFD"},
      {162,
       u"€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFD\uFFFD\uFFFD\uFFFD‘’“”•–—˜™š›œ\uFFFD\uFFFDŸ\u00A0¡¢£¤¥¦§¨©ª«¬"
       u"\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏĞÑÒÓÔÕÖ×ØÙÚÛÜİŞßàáâãäåæçèéêëìíîïğñòóôõö÷øùúûüışÿ"},
      {163,
       u"€\uFFFD‚ƒ„…†‡ˆ‰\uFFFD‹Œ\uFFFD\uFFFD\uFFFD\uFFFD‘’“”•–—˜™\uFFFD›œ\uFFFD\uFFFDŸ\u00A0¡¢£¤¥¦§"
       u"¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂĂÄÅÆÇÈÉÊË\u0300ÍÎÏĐÑ\u0309ÓÔƠÖ×ØÙÚÛÜƯ\u0303ßàáâăäåæçèéêë"
       u"\u0301íîïđñ\u0323óôơö÷øùúûüư₫ÿ"},
      {177,
       u"€\uFFFD‚ƒ„…†‡ˆ‰\uFFFD‹\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD‘’“”•–—˜™\uFFFD›\uFFFD\uFFFD\uFFFD"
       u"\uFFFD\u00A0¡¢£₪¥¦§¨©×«¬\u00AD®¯°±²³´µ¶·¸¹÷»¼½¾¿\u05B0\u05B1\u05B2\u05B3\u05B4\u05B5\u05B6"
       u"\u05B7\u05B8\u05B9\uFFFD\u05BB\u05BC\u05BD־\u05BF׀\u05C1\u05C2׃װױײ׳״\uFFFD\uFFFD\uFFFD"
       u"\uFFFD\uFFFD\uFFFD\uFFFDאבגדהוזחטיךכלםמןנסעףפץצקרשת\uFFFD\uFFFD\u200E\u200F\uFFFD"},
      {178,
       u"€پ‚ƒ„…†‡ˆ‰ٹ‹Œچژڈگ‘’“”•–—ک™ڑ›œ\u200C\u200Dں\u00A0،¢£¤¥¦§¨©ھ«¬\u00AD®¯°±²³´µ¶·¸¹؛»¼½¾؟ہءآأؤإ"
       u"ئابةتثجحخدذرزسشصض×طظعغـفقكàلâمنهوçèéêëىيîï\u064B\u064C\u064D\u064Eô\u064F\u0650÷\u0651ù"
       u"\u0652ûü\u200E\u200Fے"},
      {186,
       u"€\uFFFD‚\uFFFD„…†‡\uFFFD‰\uFFFD‹\uFFFD¨ˇ¸\uFFFD‘’“”•–—\uFFFD™\uFFFD›\uFFFD¯˛\uFFFD\u00A0"
       u"\uFFFD¢£¤\uFFFD¦§Ø©Ŗ«¬\u00AD®Æ°±²³´µ¶·ø¹ŗ»¼½¾æĄĮĀĆÄÅĘĒČÉŹĖĢĶĪĻŠŃŅÓŌÕÖ×ŲŁŚŪÜŻŽßąįāćäåęēčéźė"
       u"ģķīļšńņóōõö÷ųłśūüżž˙"},
      {204,
       u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\uFFFD™љ›њќћџ\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕїАБВГДЕЖЗИЙК"
       u"ЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"},
      {222,
       u"€\uFFFD\uFFFD\uFFFD\uFFFD…\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"
       u"\uFFFD‘’“”•–—\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u00A0กขฃคฅฆงจฉชซฌญฎฏฐฑฒณดตถท"
       u"ธนบปผฝพฟภมยรฤลฦวศษสหฬอฮฯะ\u0E31าำ\u0E34\u0E35\u0E36\u0E37\u0E38\u0E39\u0E3A\uFFFD\uFFFD"
       u"\uFFFD\uFFFD฿เแโใไๅๆ\u0E47\u0E48\u0E49\u0E4A\u0E4B\u0E4C\u0E4D\u0E4E๏๐๑๒๓๔๕๖๗๘๙๚๛\uFFFD"
       u"\uFFFD\uFFFD\uFFFD"},
      {238,
       u"€\uFFFD‚\uFFFD„…†‡\uFFFD‰Š‹ŚŤŽŹ\uFFFD‘’“”•–—\uFFFD™š›śťžź\u00A0ˇ˘Ł¤Ą¦§¨©Ş«¬\u00AD®Ż°±˛ł´µ¶"
       u"·¸ąş»Ľ˝ľżŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖ×ŘŮÚŰÜÝŢßŕáâăäĺćçčéęëěíîďđńňóôőö÷řůúűüýţ˙"},
      {255,
       u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘"
       u"┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"},
  };
  // One body serves every case: 128 escapes from \'80 to \'ff, whose meaning changes only with the
  // character set of font 0.
  std::string bytes;
  // The counter is an int because a byte could never reach 0x100 and the loop would not end.
  for (int b = 0x80; b < 0x100; ++b) {
    static const char* const digits = "0123456789abcdef";
    bytes += std::string("\\'") + digits[b >> 4] + digits[b & 15];
  }
  for (const auto& c : cases) {
    // The space before F ends the \fcharset number and the one after \f0 ends that control word;
    // neither becomes text.
    const std::string rtf =
        "{\\rtf1{\\fonttbl{\\f0\\fcharset" + std::to_string(c.charset) + " F;}}\\f0 " + bytes + "}";
    EXPECT_EQ(PlainText(rtf), c.text) << "charset " << c.charset;
  }
}

// Phrases of each double-byte code page as writers escape them: trail bytes
// that are ASCII stay plain characters, "\\", "{" and "}" escaped; then a lead
// byte before a space and one at the end. The text is Python's.
TEST_F(RtfReader, ReadsEveryDoubleByteCodePage) {
  struct Case {
    int charset;
    std::string body;
    std::u16string text;
  };
  const Case cases[] = {
      {128,
       "\\'93\\'fa\\'96\\{\\'8c\\'ea\\'82\\'cc\\'83e\\'83L\\'83X\\'83g\\'81A\\'b6\\'c0\\'b6\\'c5\\'"
       "95\\\\\\'83\\\\\\'80\\'a0\\'fd\\'fe\\'ff\\'81 x\\'81",
       u"日本語のテキスト、ｶﾀｶﾅ表ソ\u0080\uF8F0\uF8F1\uF8F2\uF8F3\uFFFD x\uFFFD"},
      {134, "\\'bc\\'f2\\'cc\\'e5\\'d6\\'d0\\'ce\\'c4\\'ce\\'c4\\'b1\\'be\\'81 x\\'81",
       u"简体中文文本\uFFFD x\uFFFD"},
      {129, "\\'c7\\'d1\\'b1\\'b9\\'be\\'ee \\'c5\\'d8\\'bd\\'ba\\'c6\\'ae\\'81 x\\'81",
       u"한국어 텍스트\uFFFD x\uFFFD"},
      {136, "\\'c1c\\'c5\\'e9\\'a4\\'a4\\'a4\\'e5\\'81 x\\'81", u"繁體中文\uFFFD x\uFFFD"},
      {130, "\\'d0e\\'8a\\'82\\'b4\\'e1\\'81 x\\'81", u"한국어\uFFFD x\uFFFD"},
      // Windows maps these bytes alone where Python's codecs have no character.
      {134, "\\'80", u"€"},
      {136, "\\'80", u"\u0080"},
  };
  for (const auto& c : cases) {
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset" + std::to_string(c.charset) +
                            " F;}}\\f0 " + c.body + "}";
    EXPECT_EQ(PlainText(rtf), c.text) << rtf;
  }
}

// A run of escaped bytes ends at its last byte: no letter waits for a mark
// that may combine with it, and nothing of a run reaches the next one.
TEST_F(RtfReader, EndsEachRunOfCodePageBytesWithItsLastLetter) {
  struct Case {
    std::string rtf;
    std::u16string text;
  };
  // The Hebrew and Vietnamese cases expect base letter and mark as separate characters, not
  // composed into one: \'ea\'ec stays U+00EA U+0301. A line break in the source is no text, so
  // \'83 still pairs with the e after it, whereas an opening brace ends the run and leaves the
  // lone lead byte as U+FFFD.
  const Case cases[] = {
      {"{\\rtf1\\ansi\\ansicpg1255 \\'f2\\'e1\\'f8\\'e9\\'fax}", u"עבריתx"},
      {"{\\rtf1\\ansi\\ansicpg1255 \\'f2\\'e1\\'f8\\'e9\\'fa{\\b \\'fa}\\'fa\\par \\'fa}",
       u"עבריתתת\u2029ת"},
      {"{\\rtf1\\ansi\\ansicpg1255 \\'f9\\'d1\\'e0\\'c7}", u"\u05E9\u05C1\u05D0\u05B7"},
      {"{\\rtf1\\ansi\\ansicpg1258 Vi\\'ea\\'ecn}", u"Vi\u00EA\u0301n"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'83e\\'83L\\'83X\\'83g}", u"テキスト"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'83\r\ne}", u"テ"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'83{e}}", u"\uFFFDe"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.rtf), c.text) << c.rtf;
}

TEST_F(RtfReader, ReadsSpacesHiddenTextAndUnicodeAlternatives) {
  struct Case {
    std::string rtf;
    std::u16string text;
  };
  const Case cases[] = {
      {"{\\rtf1 a\\emspace b\\enspace c\\qmspace d}", u"a\u2003b\u2002c\u2005d"},
      {"{\\rtf1 shown{\\v hidden}\\v  more\\v0  again\\plain\\v\\par x\\plain  end}",
       u"shown again\u2029 end"},
      {"{\\rtf1\\ansi\\ansicpg1252 {\\upr{\\fs20 ansi ?}{\\*\\ud{\\fs20 unicode \\u8364?}}} after}",
       u"unicode € after"},
      {"{\\rtf1 {\\field{\\*\\fldinst{\\upr{ HYPERLINK \"a\" }{\\*\\ud{ HYPERLINK \"b\" "
       "}}}}{\\fldrslt link}}}",
       u"link"},
      {"{\\rtf1 a{\\*\\ud b}c}", u"ac"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.rtf), c.text) << c.rtf;
  // The link of the Unicode alternative is the one that counts.
  const std::string rtf = cases[3].rtf;
  // The shown text is the same for either alternative, so only the list of targets reveals which
  // HYPERLINK was taken.
  std::vector<std::string> targets;
  ASSERT_TRUE(plat::RtfLinkTargets(rtf.data(), rtf.size(), targets));
  EXPECT_EQ(targets, std::vector<std::string>{"b"});
}

TEST_F(RtfReader, ReadsRaisedLoweredAndCapitalLetters) {
  // Each letter sits in its own group, so its format ends with the closing brace; d and g also
  // switch the format off again inside the group and must come out normal.
  QTextDocument* doc = Read(
      "{\\rtf1 a{\\super b}{\\sub c}{\\super\\nosupersub d}{\\caps e}{\\scaps f}{\\caps\\caps0 "
      "g}}");
  EXPECT_EQ(doc->toPlainText(), "abcdefg");  // capitals are shown, not stored
  EXPECT_EQ(FormatAt(*doc, 0).verticalAlignment(), QTextCharFormat::AlignNormal);
  EXPECT_EQ(FormatAt(*doc, 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(FormatAt(*doc, 2).verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(FormatAt(*doc, 3).verticalAlignment(), QTextCharFormat::AlignNormal);
  EXPECT_EQ(FormatAt(*doc, 4).fontCapitalization(), QFont::AllUppercase);
  EXPECT_EQ(FormatAt(*doc, 5).fontCapitalization(), QFont::SmallCaps);
  EXPECT_EQ(FormatAt(*doc, 6).fontCapitalization(), QFont::MixedCase);
}

TEST_F(RtfReader, ReadsCharacterFormats) {
  // Colours count from 0 and each semicolon closes one: entry 0 is empty, 1 is red, 2 is empty
  // again and 3 is blue. Nothing groups the letters, so each format carries on to the next letter
  // until it is switched off or \plain clears it.
  QTextDocument* doc = Read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier "
      "New;}}{\\colortbl;\\red255\\green0\\blue0;;\\red0\\green0\\blue255;}"
      "a\\b b\\b0 c\\fs24 d\\fs40\\cf1 e\\cf2 f\\cf3\\i\\ul\\strike g\\plain h\\f1 i}");
  EXPECT_EQ(doc->toPlainText(), "abcdefghi");
  EXPECT_FALSE(FormatAt(*doc, 0).fontWeight() == QFont::Bold);
  EXPECT_EQ(FormatAt(*doc, 1).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatAt(*doc, 2).fontWeight(), QFont::Bold);
  // \fs counts half points, so \fs24 is 12 points and \fs40 is 20.
  EXPECT_DOUBLE_EQ(FormatAt(*doc, 3).fontPointSize(), 12.0);
  EXPECT_DOUBLE_EQ(FormatAt(*doc, 4).fontPointSize(), 20.0);
  EXPECT_EQ(FormatAt(*doc, 4).foreground().color(), QColor(255, 0, 0));
  // e was red just before, so an empty entry has to remove the colour and not merely leave it
  // unchanged.
  EXPECT_FALSE(FormatAt(*doc, 5).hasProperty(QTextFormat::ForegroundBrush));  // the "auto" entry
  QTextCharFormat g = FormatAt(*doc, 6);
  EXPECT_EQ(g.foreground().color(), QColor(0, 0, 255));
  EXPECT_TRUE(g.fontItalic() && g.fontUnderline() && g.fontStrikeOut());
  QTextCharFormat h = FormatAt(*doc, 7);
  EXPECT_FALSE(h.fontItalic() || h.fontUnderline() || h.fontStrikeOut());
  EXPECT_FALSE(h.hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_EQ(FormatAt(*doc, 8).fontFamilies().toStringList(), QStringList{"Courier New"});
}

TEST_F(RtfReader, ReadsParagraphFormats) {
  // Paragraph settings carry over \par until \pard resets them: b changes its alignment but keeps
  // the margin of a, while c starts from the defaults.
  QTextDocument* doc = Read(
      "{\\rtf1\\pard\\qc\\li720\\ri360\\fi-360\\tx1440\\tx2880 a\\par\\qr b\\par\\pard c\\par\\qj "
      "d}");
  QTextBlock a = doc->begin(), b = a.next(), c = b.next(), d = c.next();
  // Twips become the document's pixels: half an inch is 48 of them at 96 dpi.
  EXPECT_EQ(a.blockFormat().alignment(), Qt::AlignHCenter);
  EXPECT_DOUBLE_EQ(a.blockFormat().leftMargin(), 48.0);
  EXPECT_DOUBLE_EQ(a.blockFormat().rightMargin(), 24.0);
  EXPECT_DOUBLE_EQ(a.blockFormat().textIndent(), -24.0);
  // Fatal on a mismatch, since the next line indexes the second stop.
  ASSERT_EQ(a.blockFormat().tabPositions().size(), 2);
  // 2880 twips are two inches, 192 pixels at 96 dpi; the left margin of 48 is neither added nor
  // taken off.
  EXPECT_DOUBLE_EQ(a.blockFormat().tabPositions()[1].position, 192.0);
  EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignRight);
  EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), 48.0);
  EXPECT_EQ(c.blockFormat().alignment(), Qt::AlignLeft);
  EXPECT_DOUBLE_EQ(c.blockFormat().leftMargin(), 0.0);
  EXPECT_EQ(d.blockFormat().alignment(), Qt::AlignJustify);
}

TEST_F(RtfReader, ReadsHyperlinkFieldsAsAnchors) {
  // In the resulting text "the site" covers positions 4 to 11, " now" 12 to 15, the page number 16
  // and "green" 17 to 21; the positions checked below lie inside those runs.
  QTextDocument* doc = Read(
      "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}see {\\field{\\*\\fldinst{ HYPERLINK "
      "\"https://example.org/a\" }}"
      "{\\fldrslt{\\ul the site}}} now"
      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}{\\field{\\*\\fldinst HYPERLINK "
      "\"b\"}{\\fldrslt\\cf1 green}}}");
  EXPECT_EQ(doc->toPlainText(), "see the site now3green");
  QTextCharFormat link = FormatAt(*doc, 4);
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref(), "https://example.org/a");
  // Links show in the link colour unless the document colours them.
  EXPECT_EQ(link.foreground().color(), plat::detail::LinkColor());
  EXPECT_EQ(FormatAt(*doc, 18).foreground().color(), QColor(0, 128, 0));
  // The link must end with its field, and a field other than HYPERLINK shows its result as
  // ordinary text.
  EXPECT_FALSE(FormatAt(*doc, 13).isAnchor());
  EXPECT_FALSE(FormatAt(*doc, 16).isAnchor());
}

TEST_F(RtfReader, ListsLinkTargetsOncePerLinkInReadingOrder) {
  // The first link changes format inside its result; the same target twice
  // apart is two links.
  const std::string rtf =
      "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a\"}{\\fldrslt a\\b b}}"
      " and {\\field{\\*\\fldinst HYPERLINK \"mailto:a@b.org\"}{\\fldrslt mail}}\\par "
      "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a\"}{\\fldrslt again}}"
      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}";
  // The PAGE field directly after the last link must add no target, so three are expected from
  // four fields.
  std::vector<std::string> targets;
  ASSERT_TRUE(plat::RtfLinkTargets(rtf.data(), rtf.size(), targets));
  EXPECT_EQ(targets, (std::vector<std::string>{"https://example.org/a", "mailto:a@b.org",
                                               "https://example.org/a"}));
  EXPECT_FALSE(plat::RtfLinkTargets("plain", 5, targets));
}

TEST_F(RtfReader, ReadsPicturesAtTheirGoalSize) {
  auto png = plat::test::MakeOpaquePng(4, 2, plat::clRed);
  // Copied by range, so zero bytes inside the PNG are kept; \bin has to announce exactly the
  // number of raw bytes that follow.
  const std::string binary(png.begin(), png.end());
  // Four ways to carry the same picture: hex digits, raw \bin bytes, a \shppict group beside its
  // \nonshppict substitute, and the result of an object.
  for (const std::string& picture :
       {PngPicture(),
        "{\\pict\\pngblip\\picwgoal1500\\pichgoal300\\bin" + std::to_string(binary.size()) + " " +
            binary + "}",
        "{\\*\\shppict" + PngPicture() + "}{\\nonshppict{\\pict\\wmetafile8 0102}}",
        "{\\object{\\*\\objdata 01}{\\result" + PngPicture() + "}}"}) {
    QTextDocument* doc = Read("{\\rtf1 a" + picture + "b}");
    // A picture takes up one character, so "a", picture and "b" make 3. A length of 4 would mean
    // that the \nonshppict substitute was inserted as well.
    ASSERT_EQ(doc->toPlainText().size(), 3) << picture;
    QTextCharFormat f = FormatAt(*doc, 1);
    ASSERT_TRUE(f.isImageFormat());
    QTextImageFormat image = f.toImageFormat();
    // 1500 twips / 1440 * 96 = 100 pixels, and 300 twips make 20. Only the format carries this
    // size; the resource checked below keeps its own 4 by 2 pixels.
    EXPECT_DOUBLE_EQ(image.width(), 100.0);
    EXPECT_DOUBLE_EQ(image.height(), 20.0);
    QImage stored = doc->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    EXPECT_EQ(stored.size(), QSize(4, 2));
  }
}

TEST_F(RtfReader, ReadsTables) {
  QTextDocument* doc = Read(
      "{\\rtf1 before\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\\pard after}");
  QTextTable* table = nullptr;
  // The cast gives null for a frame that is no table, and the last child frame decides, so the
  // document must hold this one table and no frame after it.
  for (QTextFrame* f : doc->rootFrame()->childFrames()) table = qobject_cast<QTextTable*>(f);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 2);
  // Selects from the first to the last position of the cell, so anything that spilled over from a
  // neighbouring cell shows up in the text.
  auto cell = [&](int r, int col) {
    QTextTableCell x = table->cellAt(r, col);
    QTextCursor s = x.firstCursorPosition();
    s.setPosition(x.lastPosition(), QTextCursor::KeepAnchor);
    return s.selectedText();
  };
  EXPECT_EQ(cell(0, 0), "a");
  EXPECT_EQ(cell(0, 1), "b");
  EXPECT_EQ(cell(1, 0), "c");
  EXPECT_EQ(cell(1, 1), "d");
  // \pard without \intbl leaves the table, so this text must land in a block behind it and not in
  // a further cell.
  EXPECT_EQ(doc->lastBlock().text(), "after");
  EXPECT_EQ(doc->begin().text(), "before");
}

// A table's text is its rows, one paragraph each with the cells apart by tabs,
// between the paragraphs around it; the document's frame markers stay inside.
TEST_F(RtfReader, ExtractsTablesAsRowsOfCells) {
  const std::string row = "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl ";
  struct Case {
    std::string rtf;
    std::u16string text;
  };
  // An empty cell leaves two tabs side by side, and a \par within a cell breaks the row's line
  // just as a row end does. A table starts a new paragraph even without \par before it, and adds
  // none when it ends the document. In the last case one U+2029 ends the row and the other two
  // come from the \par words.
  const Case cases[] = {
      {"{\\rtf1 before\\par" + row + "a\\cell\\cell c\\cell\\row" + row +
           "d\\par e\\cell f\\cell g\\cell\\row\\pard after}",
       u"before\u2029a\t\tc\u2029d\u2029e\tf\tg\u2029after"},
      {"{\\rtf1 before" + row + "a\\cell b\\cell c\\cell\\row}", u"before\u2029a\tb\tc"},
      {"{\\rtf1 " + row + "a\\cell b\\cell c\\cell\\row\\pard\\par\\par x}",
       u"a\tb\tc\u2029\u2029\u2029x"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.rtf), c.text) << c.rtf;
}

TEST_F(RtfReader, KeepsEachRunInTheFontOfItsName) {
  std::string rtf = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < 3000; ++i)
    rtf += "{\\f" + std::to_string(i) + " Font " + std::to_string(i) + ";}";
  rtf += "}";
  // Every new font is followed by one of the first seven, so the reader keeps jumping between far
  // and near entries of a large font table.
  for (int i = 0; i < 3000; ++i)
    rtf += "{\\f" + std::to_string(i) + " x}{\\f" + std::to_string(i % 7) + " y}";
  QTextDocument* doc = Read(rtf + "}");
  // 3000 pairs of letters make 6000 characters, and Qt counts the final paragraph's end as one
  // more.
  ASSERT_EQ(doc->characterCount(), 6001);
  // The x of pair i stands at 2 * i and its y right after it. For 2999 these are positions 5998
  // and 5999, in Font 2999 and, as 2999 % 7 is 3, in Font 3.
  for (int i : {0, 1, 2999}) {
    EXPECT_EQ(FormatAt(*doc, 2 * i).fontFamilies().toStringList(),
              QStringList{QString("Font %1").arg(i)});
    EXPECT_EQ(FormatAt(*doc, 2 * i + 1).font().families(),
              QStringList{QString("Font %1").arg(i % 7)});
  }
}

TEST_F(RtfReader, AnswersFalseForOtherBytes) {
  QTextDocument doc;
  // Nothing at all, a cut-off signature, plain text, and a group whose rtf1 lacks the backslash.
  for (std::string s : {"", "{\\rt", "hello", "{rtf1}"})
    EXPECT_FALSE(ReadRtf(s.data(), s.size(), doc)) << s;
  std::string spaced = " \r\n{\\rtf1 x}";
  EXPECT_TRUE(ReadRtf(spaced.data(), spaced.size(), doc));
  EXPECT_EQ(doc.toPlainText(), "x");
}

// Inputs that once would exhaust the stack, memory or time of a naive reader.
std::vector<std::string> HostileInputs() {
  // SurvivesHostileInput refers to entries 0, 2, 6 and 8 by index, so a new input goes at the end.
  std::vector<std::string> v;
  // The x sits 100000 groups deep and is dropped, yet closing braces must still be matched beyond
  // the depth limit, or the y would not be found back at the outer level.
  v.push_back("{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "y}");
  // Announces about 2 GB of raw data with only a few bytes behind it, so the length has to be cut
  // to what is left.
  v.push_back("{\\rtf1{\\pict\\pngblip\\bin2147483647 0123456789}}");
  v.push_back("{\\rtf1 a\\bin-5 b}");
  v.push_back("{\\rtf1 a\\'zz b\\'e");
  v.push_back("{\\rtf1{{{ unterminated");
  v.push_back("{\\rtf1\\" + std::string(10000, 'a') + " x\\fs" + std::string(50, '9') + " y}");
  v.push_back("{\\rtf1\\uc2147483647\\u8364 abc}d}");
  v.push_back("{\\rtf1{\\pict\\pngblip\\picwgoal2000000000\\pichgoal2000000000 89504e}}");
  // The text uses the very last of 100000 fonts, and its bytes read as あ only if that font's
  // character set was kept and found.
  std::string fonts = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < 100000; ++i) fonts += "{\\f" + std::to_string(i) + "\\fcharset128 F;}";
  v.push_back(fonts + "}\\f99999\\'82\\'a0}");
  v.push_back(
      "{\\rtf1{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452ffffff}{\\pict\\jpegblip "
      "ffd8ffe0}}");
  return v;
}

TEST_F(RtfReader, SurvivesHostileInput) {
  const auto inputs = HostileInputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    QTextDocument doc;
    // Damage after a valid start is no failure: the reader returns true and keeps what it could
    // make out.
    EXPECT_TRUE(ReadRtf(inputs[i].data(), inputs[i].size(), doc)) << i;
  }
  QTextDocument doc;
  // The same document serves several reads, as ReadRtf clears it first.
  ReadRtf(inputs[0].data(), inputs[0].size(), doc);
  EXPECT_EQ(doc.toPlainText(), "y");  // content nested beyond reason is dropped
  ReadRtf(inputs[2].data(), inputs[2].size(), doc);
  // A negative \bin length takes no bytes, and the space after it only ends the control word.
  EXPECT_EQ(doc.toPlainText(), "ab");
  ReadRtf(inputs[6].data(), inputs[6].size(), doc);
  EXPECT_EQ(doc.toPlainText(), "€");
  ReadRtf(inputs[8].data(), inputs[8].size(), doc);
  EXPECT_EQ(doc.toPlainText(), "あ");
}

// Writes the reader fuzzer's seeds when CORVANE_FUZZ_CORPUS names a folder.
TEST(FuzzSeeds, WritesTheRtfReaderSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  // An empty variable counts as unset, so an ordinary test run writes no files.
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  std::vector<std::string> seeds = {
      "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset128 "
      "B;}}{\\colortbl;\\red1\\green2\\blue3;}"
      "\\pard\\qc\\li720\\b\\fs40\\cf1 "
      "a\\b0\\'e8\\f0\\'c0\\f1\\'82\\'a0\\uc1\\u8364?\\uc0\\u-10179\\u-8704 \\par"
      "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt link}}{\\*\\x y}"
      "{\\object{\\result r}}\\trowd\\cellx1\\cellx2\\pard\\intbl a\\cell b\\cell\\row}",
      "{\\rtf1 " + PngPicture() + "}",
      "{\\rtf1\\ansi\\ansicpg1255{\\fonttbl{\\f0\\fcharset128 J;}{\\f1\\fcharset136 "
      "T;}{\\f2\\cpg1258 V;}}"
      "\\'f9\\'d1\\'fa{\\f0\\'83e\\'95\\\\\\'96\\{\\'81}{\\f1\\'c1c}{\\f2 Vi\\'ea\\'ecn}{\\v "
      "hidden}\\emspace\\enspace\\qmspace"
      "{\\super a}{\\sub b}{\\caps "
      "c}{\\upr{x}{\\*\\ud{\\u8364?}}}\\par\\trowd\\cellx1\\cellx2\\pard\\intbl a\\par b\\cell "
      "c\\cell\\row}",
  };
  // Only small inputs become seeds, which leaves out the deep nesting, the 10000-letter control
  // word and the huge font table; the other seven join the three above.
  for (const auto& s : HostileInputs())
    if (s.size() < 4096) seeds.push_back(s);
  EXPECT_TRUE(plat::testing::WriteFuzzSeeds({{"rtf_reader", seeds}}));
}

}  // namespace
