/*
 * Checks drawing, loading and painter binding, mostly by reading single pixels back from small
 * bitmaps made by the test builders. Encoded pictures are built in memory or in a temporary
 * directory, loaded through a stream or by file name, and compared by size, class name or colour.
 * The last test lends a QPainter to a bitmap's canvas, so it looks for the result in the window
 * image first and in the bitmap only after the binding has ended.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include "platform/graphics_qt.h"
#include "platform/icon.h"
#include "platform/jpeg.h"
#include "platform/picture.h"
#include "platform/png.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/media_builders.h"

namespace plat {
namespace {

// Rectangles are half-open: Rect(2, 2, 5, 4) covers x 2 to 4 and y 2 to 3, so the checks sit on
// the last pixel inside and the first outside.
TEST(Canvas, FillFrameAndLinesWriteTheirPixelsOnly) {
  auto bmp = test::MakeBitmap(10, 10, clWhite);
  TCanvas& c = bmp->Canvas();
  c.Brush.Color = clRed;
  c.FillRect(Rect(2, 2, 5, 4));
  EXPECT_EQ(c.Pixel(2, 2), clRed);
  EXPECT_EQ(c.Pixel(4, 3), clRed);
  EXPECT_EQ(c.Pixel(5, 3), clWhite);  // right edge outside
  EXPECT_EQ(c.Pixel(4, 4), clWhite);  // bottom edge outside

  c.Brush.Color = clBlue;
  // The frame takes the brush colour, not the pen's, and is one pixel wide: (9, 9) turns blue
  // while (1, 1) stays white.
  c.FrameRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(c.Pixel(0, 5), clBlue);
  EXPECT_EQ(c.Pixel(9, 9), clBlue);
  EXPECT_EQ(c.Pixel(1, 1), clWhite);

  c.Pen.Color = clLime;
  c.MoveTo(1, 8);
  c.LineTo(6, 8);
  EXPECT_EQ(c.Pixel(1, 8), clLime);
  EXPECT_EQ(c.Pixel(5, 8), clLime);
  EXPECT_EQ(c.Pixel(6, 8), clWhite);  // the end point is left out
  EXPECT_EQ(c.PenPos(), (TPoint{6, 8}));
  // Drawing outside the bitmap is clipped.
  c.FillRect(Rect(-5, -5, 100, 1));
  // Reading outside the 10 pixel wide bitmap gives clNone instead of failing.
  EXPECT_EQ(c.Pixel(20, 0), clNone);
}

TEST(Canvas, DrawsAndStretchesPictures) {
  auto target = test::MakeBitmap(20, 20, clWhite);
  auto red = test::MakeBitmap(4, 4, clRed);
  target->Canvas().Draw(3, 5, *red);
  EXPECT_EQ(target->Canvas().Pixel(3, 5), clRed);
  EXPECT_EQ(target->Canvas().Pixel(6, 8), clRed);
  // The 4 by 4 picture drawn at (3, 5) ends at (6, 8), so x 7 is the first untouched column.
  EXPECT_EQ(target->Canvas().Pixel(7, 8), clWhite);
  target->Canvas().StretchDraw(Rect(10, 10, 20, 20), *red);
  EXPECT_EQ(target->Canvas().Pixel(10, 10), clRed);
  EXPECT_EQ(target->Canvas().Pixel(19, 19), clRed);
}

TEST(Canvas, TransparentPngBlendsOverTheBackground) {
  TPngImage png;
  auto s = test::StreamOf(test::MakePng(4, 4, 0x00FF0000u));  // fully transparent red
  png.LoadFromStream(*s);
  EXPECT_TRUE(png.HasAlpha());
  auto target = test::MakeBitmap(8, 8, clBlue);
  target->Canvas().StretchDraw(Rect(0, 0, 8, 8), png);
  // Were the alpha ignored, the stretched picture would cover this pixel with red.
  EXPECT_EQ(target->Canvas().Pixel(4, 4), clBlue);
}

TEST(Bitmap, RoundTripsThroughBmpAndKeepsPixelsWhenResized) {
  auto bmp = test::MakeBitmap(3, 2, RGB(10, 20, 30));
  TMemoryStream s;
  bmp->SaveToStream(s);
  // Saving leaves the position behind the data, so loading needs it set back to the start.
  s.SetPosition(0);
  TBitmap back;
  back.LoadFromStream(s);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.Height(), 2);
  EXPECT_EQ(back.Canvas().Pixel(2, 1), RGB(10, 20, 30));
  back.SetSize(5, 5);
  EXPECT_EQ(back.Canvas().Pixel(0, 0), RGB(10, 20, 30));

  TMemoryStream junk;
  junk.WriteBuffer("not a bitmap", 12);
  junk.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(junk), EInvalidGraphic);
}

TEST(Graphics, PictureClassesAreFoundByTheirStoredNames) {
  for (const char* name : {"TBitmap", "TPngImage", "TJPEGImage", "TIcon", "TMetafile"}) {
    TGraphicClass cls = FindGraphicClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(cls->ClassName(), name);
    EXPECT_NE(NewGraphic(cls), nullptr);
  }
  EXPECT_EQ(FindGraphicClass("TStream"), nullptr);  // registered or not, not a picture
  EXPECT_EQ(FindGraphicClass("TNothing"), nullptr);
  EXPECT_EQ(GraphicClassForExtension(".JPG"), &TJPEGImage::StaticClass());
  EXPECT_EQ(GraphicClassForExtension("txt"), nullptr);
}

TEST(Graphics, AMetafileLoadsAsAFailure) {
  TMetafile m;
  TMemoryStream s;
  s.WriteBuffer("\xD7\xCD\xC6\x9A", 4);
  s.SetPosition(0);
  EXPECT_THROW(m.LoadFromStream(s), EInvalidGraphic);
  EXPECT_TRUE(m.Empty());
}

TEST(Picture, LoadsFilesByTheirExtension) {
  const std::string dir = test::MakeTempDir();
  test::WriteFile(dir + "/a.PNG", test::MakePng(7, 5, 0x80112233u));
  test::WriteFile(dir + "/b.jpeg", test::MakeJpeg(9, 4, clRed));
  test::WriteFile(dir + "/c.xyz", {1, 2, 3});
  TPicture p;
  p.LoadFromFile(dir + "/a.PNG");
  ASSERT_NE(p.Graphic(), nullptr);
  EXPECT_EQ(p.Graphic()->ClassName(), "TPngImage");
  EXPECT_EQ(p.Width(), 7);
  p.LoadFromFile(dir + "/b.jpeg");
  EXPECT_EQ(p.Graphic()->ClassName(), "TJPEGImage");
  EXPECT_EQ(p.Height(), 4);
  TPicture copy;
  copy.Assign(p);
  // Assign gives the copy a graphic of its own: the pointers differ, while the width of 9 from
  // b.jpeg is the same.
  EXPECT_NE(copy.Graphic(), p.Graphic());
  EXPECT_EQ(copy.Width(), 9);
  EXPECT_THROW(p.LoadFromFile(dir + "/c.xyz"), EInvalidGraphic);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(Canvas, Frame3DDrawsItsEdgesAndShrinksTheRectangle) {
  auto bmp = test::MakeBitmap(10, 10, clWhite);
  TRect r = Rect(0, 0, 10, 10);
  Frame3D(bmp->Canvas(), r, clRed, clBlue, 2);
  // Two pixels come off each side, so 0 becomes 2 and 10 becomes 8; the first colour takes the top
  // and left edges, the second the bottom and right.
  EXPECT_EQ(r, Rect(2, 2, 8, 8));
  const TCanvas& c = bmp->Canvas();
  EXPECT_EQ(c.Pixel(0, 0), clRed);
  EXPECT_EQ(c.Pixel(1, 5), clRed);
  EXPECT_EQ(c.Pixel(5, 1), clRed);
  EXPECT_EQ(c.Pixel(9, 9), clBlue);
  EXPECT_EQ(c.Pixel(8, 5), clBlue);
  EXPECT_EQ(c.Pixel(5, 9), clBlue);
  EXPECT_EQ(c.Pixel(2, 2), clWhite);
}

TEST(Canvas, ABoundPainterTakesTheDrawingUntilReleased) {
  test::EnsureGuiApplication();
  auto bmp = test::MakeBitmap(20, 20, clWhite);
  TCanvas& c = bmp->Canvas();
  QImage window(30, 30, QImage::Format_ARGB32);
  window.fill(Qt::white);
  {
    // Declaration order matters: the binding is released first, then the painter ends, and only
    // then is the window image read.
    QPainter painter(&window);
    detail::TCanvasBinding bind(c, painter, Rect(0, 0, 30, 30));
    EXPECT_EQ(c.ClipRect(), Rect(0, 0, 30, 30));
    c.Brush.Color = clRed;
    c.FillRect(Rect(25, 25, 30, 30));
    c.Font.SetColor(clBlack);
    c.TextOut(0, 0, "W");
    EXPECT_EQ(c.Pixel(0, 0), clNone);  // a window is not read back
  }
  EXPECT_EQ(detail::FromArgb(window.pixel(27, 27)), clRed);
  // The red square starts at 25, so a non-white pixel in the top left 15 by 15 must come from the
  // text.
  bool ink = false;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) ink |= window.pixel(x, y) != 0xFFFFFFFFu;
  EXPECT_TRUE(ink);
  // The bitmap saw none of it, and gets the drawing again afterwards.
  EXPECT_EQ(c.Pixel(19, 19), clWhite);
  // The brush is still red from the bound drawing, so this fill needs no new colour.
  c.FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(c.Pixel(19, 19), clRed);
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 20, 20));
}

}  // namespace
}  // namespace plat
