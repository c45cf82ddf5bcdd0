/*
 * Checks TFont on its own and through a canvas. The first three tests need no running application:
 * they cover size and height conversion, change notification and the exchange with TLogFont. The
 * last two start the GUI application first, because they ask Qt which face it matched and measure
 * real text. Those compare against installed families or between two measurements, so no pixel
 * width of a particular face is built in.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "platform/graphics.h"
#include "platform/graphics_qt.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/media_builders.h"

namespace plat {
namespace {

struct ChangeCounter {
  int Count = 0;
  void Changed(TObject*) { ++Count; }
};

TEST(Font, SizeAndHeightConvertAtItsResolution) {
  TFont f;
  f.SetPixelsPerInch(96);
  f.SetSize(8);
  // Height is the negated size in pixels: 8 points at 96 per inch is 8 * 96 / 72 = 10.67, rounded
  // to 11. Back again, 16 * 72 / 96 = 12 points.
  EXPECT_EQ(f.Height(), -11);
  f.SetHeight(-16);
  EXPECT_EQ(f.Size(), 12);
  f.SetSize(9);
  EXPECT_EQ(f.Height(), -12);

  TFont big;
  big.SetPixelsPerInch(120);
  big.Assign(&f);
  EXPECT_EQ(big.Size(), 9);  // the size survives a change of resolution
  // Nine points at 120 per inch is 9 * 120 / 72 = 15 pixels, where it was 12 at 96.
  EXPECT_EQ(big.Height(), -15);
}

TEST(Font, OnChangeFiresOncePerRealChange) {
  TFont f;
  ChangeCounter counter;
  f.OnChange = TNotifyEvent::Of<&ChangeCounter::Changed>(&counter);
  f.SetName("Segoe UI");
  f.SetName("Segoe UI");
  f.SetStyle(fsBold);
  f.SetStyle(fsBold);
  f.SetColor(clRed);
  f.SetSize(f.Size());
  // Name, bold and red count once each; the two repeats and the font's own size add nothing.
  EXPECT_EQ(counter.Count, 3);

  TFont other;
  other.SetStyle(fsItalic | fsUnderline);
  f.Assign(&other);
  // Assign notifies once for the whole copy, not once for each property.
  EXPECT_EQ(counter.Count, 4);
  EXPECT_TRUE(f.Equals(other));
}

TEST(Font, LogFontCarriesFaceHeightAndStyle) {
  TLogFont lf;
  lf.FaceName = "Segoe UI";
  lf.Height = -12;
  lf.Weight = FW_BOLD;
  lf.Underline = true;
  TFont f;
  f.SetColor(clRed);
  f.SetLogFont(lf);
  EXPECT_EQ(f.Name(), "Segoe UI");
  EXPECT_EQ(f.Height(), -12);
  EXPECT_EQ(f.Style(), fsBold | fsUnderline);
  EXPECT_EQ(f.Color(), clRed);  // a description has no colour
  EXPECT_EQ(f.LogFont(), lf);
}

TEST(Font, WindowsFacesFallBackToAnInstalledFaceOfTheirKind) {
  test::EnsureGuiApplication();
  const QStringList installed = QFontDatabase::families();
  for (const char* name : {"Segoe UI", "Tahoma", "MS Sans Serif", "Calibri", "Courier New"}) {
    SCOPED_TRACE(name);
    TFont f;
    f.SetName(name);
    // QFontInfo describes the font Qt really matched, while the QFont would just repeat the
    // requested name.
    const QFontInfo info(detail::ToQFont(f));
    EXPECT_TRUE(installed.contains(info.family())) << info.family().toStdString();
  }
  TFont mono;
  mono.SetName("Courier New");
  EXPECT_TRUE(QFontInfo(detail::ToQFont(mono)).fixedPitch());
}

TEST(Font, TextGrowsWithSizeAndWeight) {
  test::EnsureGuiApplication();
  auto bmp = test::MakeBitmap(10, 10, clWhite);
  TCanvas& c = bmp->Canvas();
  c.Font.SetName("Segoe UI");
  c.Font.SetSize(9);
  const TSize regular = c.TextExtent("Recover lost photos");
  c.Font.SetStyle(fsBold);
  const TSize bold = c.TextExtent("Recover lost photos");
  c.Font.SetStyle(0);
  c.Font.SetSize(18);
  const TSize large = c.TextExtent("Recover lost photos");
  EXPECT_GT(regular.cx, 0);
  // Equality is allowed here, since a bold face need not be wider.
  EXPECT_GE(bold.cx, regular.cx);
  EXPECT_GT(large.cx, regular.cx);
  EXPECT_GT(large.cy, regular.cy);
  EXPECT_EQ(c.TextWidth(""), 0);
  // A positive height is the whole cell, so it draws smaller than the same
  // negative (character) height.
  c.Font.SetHeight(-20);
  const int character = c.TextWidth("Photos");
  c.Font.SetHeight(20);
  EXPECT_LT(c.TextWidth("Photos"), character);
}

}  // namespace
}  // namespace plat
