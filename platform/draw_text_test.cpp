/*
 * Checks DrawText by what it measures and by the pixels it leaves on a 200 by 60 bitmap. Measure
 * works through DT_CALCRECT, and its results are compared mostly with each other, so that those
 * checks do not depend on exact font sizes. Ink finds the bounds of the dark pixels after a real
 * drawing. Tests that compare separate drawings call SetUp again, which gives them an empty
 * bitmap.
 */
#include "platform/draw_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/gui_application.h"
#include "platform/testing/media_builders.h"

namespace plat {
namespace {

class DrawTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, because without a GUI application DrawText answers 0 and draws nothing.
    test::EnsureGuiApplication();
    bmp_ = test::MakeBitmap(200, 60, clWhite);
    Canvas().Font.SetName("Segoe UI");
    Canvas().Font.SetSize(9);
    Canvas().Font.SetColor(clBlack);
    // A clear brush leaves the paper white, so the dark pixels are text.
    Canvas().Brush.Style = TBrushStyle::bsClear;
  }
  TCanvas& Canvas() { return bmp_->Canvas(); }

  // The rectangle the text needs, starting at (0, 0) of width wide.
  TRect Measure(const std::string& text, unsigned format, int width = 1000) {
    // The rectangle starts 0 high, so the check below shows that DrawText itself moved the bottom
    // by the height it answers.
    TRect r = Rect(0, 0, width, 0);
    const int h = DrawText(Canvas(), text, r, format | DT_CALCRECT);
    EXPECT_EQ(h, r.Height());
    return r;
  }

  // Columns and rows holding dark pixels: the ink of the drawn text.
  TRect Ink() {
    // The sides start inside out so that the first dark pixel sets all four. Right and Bottom lie
    // one past the ink: a single pixel at (5, 7) gives 5, 7, 6, 8.
    TRect ink{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < bmp_->Height(); ++y)
      for (int x = 0; x < bmp_->Width(); ++x)
        if (GetRValue(Canvas().Pixel(x, y)) < 128) {
          ink.Left = std::min(ink.Left, x);
          ink.Top = std::min(ink.Top, y);
          ink.Right = std::max(ink.Right, x + 1);
          ink.Bottom = std::max(ink.Bottom, y + 1);
        }
    return ink;
  }

  Owned<TBitmap> bmp_;
};

TEST_F(DrawTextTest, HeightGrowsWithTextAtAFixedWidth) {
  const int line = Measure("Photos", 0).Height();
  ASSERT_GT(line, 0);
  std::string text = "Photos";
  int last = line;
  for (int i = 0; i < 4; ++i) {
    text += " and videos and audio from memory cards";
    const TRect r = Measure(text, DT_WORDBREAK, 150);
    EXPECT_GT(r.Height(), last);
    EXPECT_EQ(r.Height() % line, 0);
    EXPECT_LE(r.Width(), 150);
    last = r.Height();
  }
  EXPECT_EQ(Measure(text, 0, 150).Height(), line);  // without word breaks one line
  EXPECT_EQ(Measure(text, DT_SINGLELINE | DT_WORDBREAK, 150).Height(), line);
  EXPECT_EQ(Measure("one\ntwo\r\nthree", 0).Height(), 3 * line);
  EXPECT_EQ(Measure("one\ntwo", DT_SINGLELINE).Height(), line);
  // A word wider than the line stays whole, unless the text is an edit's.
  const TRect whole = Measure("Unrecoverable", DT_WORDBREAK, 20);
  EXPECT_EQ(whole.Height(), line);
  EXPECT_GT(whole.Width(), 20);
  EXPECT_GT(Measure("Unrecoverable", DT_WORDBREAK | DT_EDITCONTROL, 20).Height(), line);
}

TEST_F(DrawTextTest, EmptyTextIsNoLineUnlessSingleLine) {
  const int line = Measure("Photos", 0).Height();
  for (unsigned format : {0u, DT_WORDBREAK, DT_SINGLELINE}) {
    // The rectangle starts with a size, so that 0 shows it was collapsed rather than left alone.
    TRect r = Rect(5, 5, 100, 100);
    EXPECT_EQ(DrawText(Canvas(), "", r, format | DT_CALCRECT), line);
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), format == DT_SINGLELINE ? line : 0);
  }
}

TEST_F(DrawTextTest, AmpersandMarksTheAcceleratorUnlessNoPrefix) {
  EXPECT_EQ(Measure("&File", 0).Width(), Measure("File", 0).Width());
  EXPECT_EQ(Measure("&File", 0).Width(), Measure("File", DT_NOPREFIX).Width());
  EXPECT_GT(Measure("&File", DT_NOPREFIX).Width(), Measure("File", 0).Width());
  EXPECT_EQ(Measure("Save && exit", 0).Width(), Measure("Save & exit", DT_NOPREFIX).Width());
  EXPECT_EQ(Measure("&&", 0).Width(), Measure("&", DT_NOPREFIX).Width());

  // The underline of the marked letter reaches below the plain letter's ink.
  TRect r = Rect(10, 10, 190, 50);
  // Drawing without DT_CALCRECT leaves r as it is, so it serves both calls. An x has no descender,
  // so with the mark the underline is the lowest ink.
  DrawText(Canvas(), "&x", r, 0);
  const TRect marked = Ink();
  bmp_ = test::MakeBitmap(200, 60, clWhite);
  SetUp();
  DrawText(Canvas(), "&x", r, DT_HIDEPREFIX);
  const TRect hidden = Ink();
  EXPECT_GT(marked.Bottom, hidden.Bottom);
}

TEST_F(DrawTextTest, EscapedTextShowsAsItStandsWhereAmpersandMarksAnAccelerator) {
  for (const std::string text : {"Tools & Downloads", "&&", "<b>A&B</b>", "ends in &", "&"}) {
    const std::string escaped = EscapeAccelChars(text);
    EXPECT_EQ(StripAccelChars(escaped), text);
    EXPECT_EQ(Measure(escaped, 0).Width(), Measure(text, DT_NOPREFIX).Width()) << text;
  }
  // Left undoubled, the "&" marks the blank after it and vanishes, so two blanks stand side by
  // side.
  EXPECT_EQ(StripAccelChars("Tools & Downloads"), "Tools  Downloads");
  EXPECT_EQ(StripAccelChars("&File && more"), "File & more");
}

TEST_F(DrawTextTest, EllipsesMakeLongTextFit) {
  const std::string path = "/media/card/DCIM/100CANON/holidays/IMG_0001.JPG";
  const std::string words = "Recovering the lost photos from the memory card";
  for (unsigned flag : {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS, DT_PATH_ELLIPSIS}) {
    SCOPED_TRACE(flag);
    for (const std::string& text : {path, words}) {
      const TRect r = Measure(text, flag | DT_SINGLELINE, 120);
      EXPECT_LE(r.Width(), 120);
      // Wider than the dots alone means that some of the text was kept.
      EXPECT_GT(r.Width(), Measure("...", 0).Width());
    }
    EXPECT_EQ(Measure("Short", flag, 120).Width(), Measure("Short", 0).Width());  // fits already
  }
  // The path keeps its file name: shortening it to the name's width plus the
  // dots leaves the name whole, where the end ellipsis cuts into it.
  const int name = Measure("/IMG_0001.JPG", 0).Width() + Measure("...", 0).Width();
  // With no head left the line is "..." and "/IMG_0001.JPG", the two widths that name adds up, and
  // the 2 pixels are slack.
  EXPECT_GE(Measure(path, DT_PATH_ELLIPSIS | DT_SINGLELINE, name + 2).Width(), name);
}

TEST_F(DrawTextTest, AlignmentPlacesTheInk) {
  struct Case {
    unsigned format;
    int min_left, max_right;  // where the ink may lie in the 200 x 60 bitmap
  };
  const Case cases[] = {
      {DT_LEFT, 0, 40},
      {DT_CENTER, 80, 120},
      {DT_RIGHT, 160, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    bmp_ = test::MakeBitmap(200, 60, clWhite);
    SetUp();
    TRect r = Rect(0, 0, 200, 60);
    DrawText(Canvas(), "W", r, c.format | DT_SINGLELINE | DT_VCENTER);
    const TRect ink = Ink();
    EXPECT_GE(ink.Left, c.min_left);
    EXPECT_LE(ink.Right, c.max_right);
    EXPECT_GT(ink.Top, 15);  // centred down the rectangle
    EXPECT_LT(ink.Bottom, 45);
  }
}

TEST_F(DrawTextTest, DrawsInTheFontColourInsideTheRectangleOnly) {
  Canvas().Font.SetColor(clRed);
  TRect r = Rect(20, 0, 60, 60);
  DrawText(Canvas(), "Wide text that runs past the rectangle", r, DT_SINGLELINE);
  const TRect ink = Ink();
  EXPECT_GE(ink.Left, 20);
  EXPECT_LE(ink.Right, 60);
  // Smoothed edges blend with the white paper, so one pixel of the exact colour is enough.
  bool red = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 20; x < 60; ++x)
      if (Canvas().Pixel(x, y) == clRed) red = true;
  EXPECT_TRUE(red);
  // A solid brush fills behind the text; right-to-left text draws as well.
  Canvas().Brush.Style = TBrushStyle::bsSolid;
  Canvas().Brush.Color = clBlue;
  r = Rect(100, 0, 200, 60);
  DrawText(Canvas(), "abc", r, DT_RTLREADING);
  // DT_RTLREADING alone does not move the line to the right: its box still starts at 100, so the
  // fill covers this pixel.
  EXPECT_EQ(Canvas().Pixel(101, 1), clBlue);
}

}  // namespace
}  // namespace plat
