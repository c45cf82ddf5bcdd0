/*
 * Checks the RTF writer mainly by round trip: RTF is read into a document, written out, read into
 * a second document, and the two are compared. One test repeats this at several resolutions to
 * show that twips survive the conversion to pixels and back, and another writes part of a document
 * built by hand. The round trip depends on the reader too, so a failure can come from either side.
 */
#include "platform/rtf_writer_qt.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <string>
#include <vector>

#include "platform/rtf_reader_qt.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/media_builders.h"

namespace {

using plat::detail::ReadRtf;
using plat::detail::WriteRtf;

// A cursor reports the format of the character before it, hence the position + 1. The const_cast
// is there because QTextCursor takes a non-const document; nothing is changed through it.
QTextCharFormat CharFormatAt(const QTextDocument& doc, int position) {
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  c.setPosition(position + 1);
  return c.charFormat();
}

std::string Sample() {
  std::string png;
  for (uint8_t b : plat::test::MakeOpaquePng(4, 2, plat::clRed)) {
    static const char* const digits = "0123456789abcdef";
    png.push_back(digits[b >> 4]);
    png.push_back(digits[b & 15]);
  }
  // Covers the writer's special cases: characters outside ASCII, among them a surrogate pair,
  // escaped braces and backslash, a picture whose goal size differs from its 4 by 2 pixels, and a
  // table cell with two paragraphs, which must not be split into two cells.
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier "
         "New;}}{\\colortbl;\\red200\\green10\\blue20;}"
         "\\pard\\qc plain {\\b bold} {\\cf1 red} {\\f1\\fs30\\i\\ul\\strike mono}\\par"
         "\\pard\\qr\\li720\\fi-360\\tx1440 {\\field{\\*\\fldinst HYPERLINK "
         "\"https://example.org/x?a=\\{b\\}\"}{\\fldrslt link}}"
         "\\tab \\u269?\\u1040?\\u-10179?\\u-8704? \\{\\\\\\}\\line end\\par"
         "\\pard\\qj{\\pict\\pngblip\\picwgoal1500\\pichgoal300 " +
         png +
         "}\\par"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\par c2\\cell d\\cell\\row\\pard last}";
}

class RtfWriter : public ::testing::Test {
 protected:
  // Fonts and text layout in Qt need a GUI application to exist first.
  void SetUp() override { plat::test::EnsureGuiApplication(); }
};

TEST_F(RtfWriter, SavedRtfReadsBackEqual) {
  const std::string rtf = Sample();
  QTextDocument original, copy;
  ASSERT_TRUE(ReadRtf(rtf.data(), rtf.size(), original));
  const std::string written = WriteRtf(original);
  for (char c : written) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  ASSERT_TRUE(ReadRtf(written.data(), written.size(), copy)) << written;
  // Raw text keeps paragraph separators and picture placeholders, so a shifted or missing one
  // shows up here.
  EXPECT_EQ(copy.toRawText(), original.toRawText()) << written;
  // Must stop the test on a mismatch, because the loop below steps through both documents but
  // checks only the first for its end.
  ASSERT_EQ(copy.blockCount(), original.blockCount());
  for (QTextBlock a = original.begin(), b = copy.begin(); a.isValid(); a = a.next(), b = b.next()) {
    EXPECT_EQ(b.blockFormat().alignment(), a.blockFormat().alignment()) << a.text().toStdString();
    EXPECT_EQ(b.blockFormat().leftMargin(), a.blockFormat().leftMargin());
    EXPECT_EQ(b.blockFormat().textIndent(), a.blockFormat().textIndent());
    EXPECT_EQ(b.blockFormat().tabPositions().size(), a.blockFormat().tabPositions().size());
  }
  // The last character is the final paragraph separator; stopping before it keeps position + 1 a
  // valid cursor position.
  for (int i = 0; i + 1 < original.characterCount(); ++i) {
    QTextCharFormat a = CharFormatAt(original, i), b = CharFormatAt(copy, i);
    EXPECT_EQ(b.fontWeight() >= QFont::Bold, a.fontWeight() >= QFont::Bold) << i;
    EXPECT_EQ(b.fontItalic(), a.fontItalic()) << i;
    EXPECT_EQ(b.fontUnderline(), a.fontUnderline()) << i;
    EXPECT_EQ(b.fontStrikeOut(), a.fontStrikeOut()) << i;
    EXPECT_EQ(b.fontPointSize(), a.fontPointSize()) << i;
    EXPECT_EQ(b.foreground().color(), a.foreground().color()) << i;
    EXPECT_EQ(b.fontFamilies(), a.fontFamilies()) << i;
    EXPECT_EQ(b.isAnchor(), a.isAnchor()) << i;
    EXPECT_EQ(b.anchorHref(), a.anchorHref()) << i;
    ASSERT_EQ(b.isImageFormat(), a.isImageFormat()) << i;
    if (a.isImageFormat()) {
      EXPECT_EQ(b.toImageFormat().width(), a.toImageFormat().width());
      EXPECT_EQ(b.toImageFormat().height(), a.toImageFormat().height());
      QImage image = copy.resource(QTextDocument::ImageResource, QUrl(b.toImageFormat().name()))
                         .value<QImage>();
      EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    }
  }
  // The first paragraph, "plain bold red mono", takes 0 to 18 and its separator 19, so "link" is
  // 20 to 23 and this is its last letter.
  EXPECT_EQ(CharFormatAt(copy, 23).anchorHref(), "https://example.org/x?a={b}");
  int tables = 0;
  for (QTextFrame* f : copy.rootFrame()->childFrames())
    if (auto* t = qobject_cast<QTextTable*>(f)) {
      ++tables;
      EXPECT_EQ(t->rows(), 2);
      EXPECT_EQ(t->columns(), 2);
    }
  EXPECT_EQ(tables, 1);
}

TEST_F(RtfWriter, IndentsAndTabStopsGoBackAsTheTwipsTheyCameAs) {
  // -363 and 2887 twips fall between whole pixels at all three resolutions, so storing whole
  // pixels would lose them.
  const std::string rtf = "{\\rtf1\\pard\\li720\\ri375\\fi-363\\tx1440\\tx2887 a\\tab b}";
  for (const int dpi : {96, 120, 144}) {
    SCOPED_TRACE(dpi);
    // The layout draws on a device of that resolution, as a rendered picture does.
    QImage device(10, 10, QImage::Format_RGB32);
    // 96 dpi gives 3780 dots per metre after rounding; the assertion below confirms that this
    // still reads back as the dpi wanted.
    device.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    device.setDotsPerMeterY(device.dotsPerMeterX());
    ASSERT_EQ(device.logicalDpiX(), dpi);
    QTextDocument doc;
    // Set before reading, because the reader turns twips into pixels at this device's resolution.
    // The image is declared before the document and so outlives the layout that points to it.
    doc.documentLayout()->setPaintDevice(&device);
    ASSERT_TRUE(ReadRtf(rtf.data(), rtf.size(), doc));
    const QTextBlockFormat f = doc.begin().blockFormat();
    EXPECT_DOUBLE_EQ(f.leftMargin(), dpi / 2.0);  // half an inch
    EXPECT_DOUBLE_EQ(f.textIndent(), -363.0 * dpi / 1440);
    // The first line starts at the indent, where the text is laid out.
    doc.setTextWidth(1000);
    const QTextLine line = doc.begin().layout()->lineAt(0);
    // At 96 dpi this is 357 / 15 = 23.8 pixels.
    EXPECT_NEAR(line.x(), (720.0 - 363.0) * dpi / 1440, 0.5);
    EXPECT_NE(WriteRtf(doc).find("\\li720\\ri375\\fi-363\\tx1440\\tx2887 "), std::string::npos)
        << WriteRtf(doc);
  }
}

TEST_F(RtfWriter, WritesARangeOfTheDocument) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText("one ");
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  c.insertText("two", bold);
  c.insertBlock();
  c.insertText("three");
  // "one two" takes 0 to 6, its separator 7 and "three" starts at 8, so 2 to 10 cuts into both
  // paragraphs.
  const std::string part = WriteRtf(doc, 2, 10);
  QTextDocument copy;
  ASSERT_TRUE(ReadRtf(part.data(), part.size(), copy));
  EXPECT_EQ(copy.toPlainText(), "e two\nth");
  EXPECT_EQ(CharFormatAt(copy, 3).fontWeight(), QFont::Bold);
  EXPECT_NE(CharFormatAt(copy, 0).fontWeight(), QFont::Bold);
}

}  // namespace
