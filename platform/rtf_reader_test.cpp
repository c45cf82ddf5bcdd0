#include "platform/rtf_reader_qt.h"
#include "platform/rtf_reader.h"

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

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

std::string PngPicture() {
  return "{\\pict\\pngblip\\picw4\\pich2\\picwgoal1500\\pichgoal300 " +
         Hex(plat::test::MakeOpaquePng(4, 2, plat::clRed)) + "}";
}

// The character format at a position of the plain text.
QTextCharFormat FormatAt(QTextDocument& doc, int position) {
  QTextCursor c(&doc);
  c.setPosition(position);
  c.setPosition(position + 1, QTextCursor::KeepAnchor);
  return c.charFormat();
}

QTextDocument* Read(const std::string& rtf) {
  static QTextDocument* doc = nullptr;
  delete doc;
  doc = new QTextDocument;
  EXPECT_TRUE(ReadRtf(rtf.data(), rtf.size(), *doc)) << rtf;
  return doc;
}

class RtfReader : public ::testing::Test {
 protected:
  void SetUp() override { plat::test::EnsureGuiApplication(); }
};

TEST_F(RtfReader, ReadsTextOfFragments) {
  struct Case { std::string rtf; std::u16string text; };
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
      {"{\\rtf1 {\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result shown}}}", u"shown"},
      {"{\\rtf1 {\\stylesheet{\\s0 Normal;}}x}", u"x"},
  };
  for (const auto& c : cases) {
    QTextDocument* doc = Read(c.rtf);
    EXPECT_EQ(doc->toRawText().toStdU16String(), c.text) << c.rtf;
  }
}

TEST_F(RtfReader, ReadsCharacterFormats) {
  QTextDocument* doc = Read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;;\\red0\\green0\\blue255;}"
      "a\\b b\\b0 c\\fs24 d\\fs40\\cf1 e\\cf2 f\\cf3\\i\\ul\\strike g\\plain h\\f1 i}");
  EXPECT_EQ(doc->toPlainText(), "abcdefghi");
  EXPECT_FALSE(FormatAt(*doc, 0).fontWeight() == QFont::Bold);
  EXPECT_EQ(FormatAt(*doc, 1).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatAt(*doc, 2).fontWeight(), QFont::Bold);
  EXPECT_DOUBLE_EQ(FormatAt(*doc, 3).fontPointSize(), 12.0);
  EXPECT_DOUBLE_EQ(FormatAt(*doc, 4).fontPointSize(), 20.0);
  EXPECT_EQ(FormatAt(*doc, 4).foreground().color(), QColor(255, 0, 0));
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
  QTextDocument* doc = Read(
      "{\\rtf1\\pard\\qc\\li720\\ri360\\fi-360\\tx1440\\tx2880 a\\par\\qr b\\par\\pard c\\par\\qj d}");
  QTextBlock a = doc->begin(), b = a.next(), c = b.next(), d = c.next();
  // Twips become the document's pixels: half an inch is 48 of them at 96 dpi.
  EXPECT_EQ(a.blockFormat().alignment(), Qt::AlignHCenter);
  EXPECT_DOUBLE_EQ(a.blockFormat().leftMargin(), 48.0);
  EXPECT_DOUBLE_EQ(a.blockFormat().rightMargin(), 24.0);
  EXPECT_DOUBLE_EQ(a.blockFormat().textIndent(), -24.0);
  ASSERT_EQ(a.blockFormat().tabPositions().size(), 2);
  EXPECT_DOUBLE_EQ(a.blockFormat().tabPositions()[1].position, 192.0);
  EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignRight);
  EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), 48.0);
  EXPECT_EQ(c.blockFormat().alignment(), Qt::AlignLeft);
  EXPECT_DOUBLE_EQ(c.blockFormat().leftMargin(), 0.0);
  EXPECT_EQ(d.blockFormat().alignment(), Qt::AlignJustify);
}

TEST_F(RtfReader, ReadsHyperlinkFieldsAsAnchors) {
  QTextDocument* doc = Read(
      "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}see {\\field{\\*\\fldinst{ HYPERLINK \"https://example.org/a\" }}"
      "{\\fldrslt{\\ul the site}}} now"
      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}{\\field{\\*\\fldinst HYPERLINK \"b\"}{\\fldrslt\\cf1 green}}}");
  EXPECT_EQ(doc->toPlainText(), "see the site now3green");
  QTextCharFormat link = FormatAt(*doc, 4);
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref(), "https://example.org/a");
  // Links show in the link colour unless the document colours them.
  EXPECT_EQ(link.foreground().color(), plat::detail::LinkColor());
  EXPECT_EQ(FormatAt(*doc, 18).foreground().color(), QColor(0, 128, 0));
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
  std::vector<std::string> targets;
  ASSERT_TRUE(plat::RtfLinkTargets(rtf.data(), rtf.size(), targets));
  EXPECT_EQ(targets, (std::vector<std::string>{"https://example.org/a", "mailto:a@b.org",
                                               "https://example.org/a"}));
  EXPECT_FALSE(plat::RtfLinkTargets("plain", 5, targets));
}

TEST_F(RtfReader, ReadsPicturesAtTheirGoalSize) {
  auto png = plat::test::MakeOpaquePng(4, 2, plat::clRed);
  const std::string binary(png.begin(), png.end());
  for (const std::string& picture :
       {PngPicture(), "{\\pict\\pngblip\\picwgoal1500\\pichgoal300\\bin" + std::to_string(binary.size()) + " " + binary + "}",
        "{\\*\\shppict" + PngPicture() + "}{\\nonshppict{\\pict\\wmetafile8 0102}}",
        "{\\object{\\*\\objdata 01}{\\result" + PngPicture() + "}}"}) {
    QTextDocument* doc = Read("{\\rtf1 a" + picture + "b}");
    ASSERT_EQ(doc->toPlainText().size(), 3) << picture;
    QTextCharFormat f = FormatAt(*doc, 1);
    ASSERT_TRUE(f.isImageFormat());
    QTextImageFormat image = f.toImageFormat();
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
  for (QTextFrame* f : doc->rootFrame()->childFrames()) table = qobject_cast<QTextTable*>(f);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 2);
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
  EXPECT_EQ(doc->lastBlock().text(), "after");
  EXPECT_EQ(doc->begin().text(), "before");
}

TEST_F(RtfReader, AnswersFalseForOtherBytes) {
  QTextDocument doc;
  for (std::string s : {"", "{\\rt", "hello", "{rtf1}"}) EXPECT_FALSE(ReadRtf(s.data(), s.size(), doc)) << s;
  std::string spaced = " \r\n{\\rtf1 x}";
  EXPECT_TRUE(ReadRtf(spaced.data(), spaced.size(), doc));
  EXPECT_EQ(doc.toPlainText(), "x");
}

// Inputs that once would exhaust the stack, memory or time of a naive reader.
std::vector<std::string> HostileInputs() {
  std::vector<std::string> v;
  v.push_back("{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "y}");
  v.push_back("{\\rtf1{\\pict\\pngblip\\bin2147483647 0123456789}}");
  v.push_back("{\\rtf1 a\\bin-5 b}");
  v.push_back("{\\rtf1 a\\'zz b\\'e");
  v.push_back("{\\rtf1{{{ unterminated");
  v.push_back("{\\rtf1\\" + std::string(10000, 'a') + " x\\fs" + std::string(50, '9') + " y}");
  v.push_back("{\\rtf1\\uc2147483647\\u8364 abc}d}");
  v.push_back("{\\rtf1{\\pict\\pngblip\\picwgoal2000000000\\pichgoal2000000000 89504e}}");
  std::string fonts = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < 100000; ++i) fonts += "{\\f" + std::to_string(i) + "\\fcharset128 F;}";
  v.push_back(fonts + "}\\f99999\\'82\\'a0}");
  v.push_back("{\\rtf1{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452ffffff}{\\pict\\jpegblip ffd8ffe0}}");
  return v;
}

TEST_F(RtfReader, SurvivesHostileInput) {
  const auto inputs = HostileInputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    QTextDocument doc;
    EXPECT_TRUE(ReadRtf(inputs[i].data(), inputs[i].size(), doc)) << i;
  }
  QTextDocument doc;
  ReadRtf(inputs[0].data(), inputs[0].size(), doc);
  EXPECT_EQ(doc.toPlainText(), "y");  // content nested beyond reason is dropped
  ReadRtf(inputs[2].data(), inputs[2].size(), doc);
  EXPECT_EQ(doc.toPlainText(), "ab");
  ReadRtf(inputs[6].data(), inputs[6].size(), doc);
  EXPECT_EQ(doc.toPlainText(), "€");
  ReadRtf(inputs[8].data(), inputs[8].size(), doc);
  EXPECT_EQ(doc.toPlainText(), "あ");
}

// Writes the reader fuzzer's seeds when CORVANE_FUZZ_CORPUS names a folder.
TEST(FuzzSeeds, WritesTheRtfReaderSeeds) {
  const char* root = std::getenv("CORVANE_FUZZ_CORPUS");
  if (!root || !*root) GTEST_SKIP() << "CORVANE_FUZZ_CORPUS not set";
  std::vector<std::string> seeds = {
      "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset128 B;}}{\\colortbl;\\red1\\green2\\blue3;}"
      "\\pard\\qc\\li720\\b\\fs40\\cf1 a\\b0\\'e8\\f0\\'c0\\f1\\'82\\'a0\\uc1\\u8364?\\uc0\\u-10179\\u-8704 \\par"
      "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt link}}{\\*\\x y}"
      "{\\object{\\result r}}\\trowd\\cellx1\\cellx2\\pard\\intbl a\\cell b\\cell\\row}",
      "{\\rtf1 " + PngPicture() + "}",
  };
  for (const auto& s : HostileInputs())
    if (s.size() < 4096) seeds.push_back(s);
  EXPECT_TRUE(plat::testing::WriteFuzzSeeds({{"rtf_reader", seeds}}));
}

}  // namespace
