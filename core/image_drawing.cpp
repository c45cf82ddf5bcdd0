/*
 * Draws pictures, icon files and encoded image objects onto canvases. The stream routines decode
 * an object into a temporary picture, except that plain and stretched drawing send icon data to
 * the icon reader. Scaled drawing then works out a target rectangle and ends in
 * DrawGraphicStretched, which chooses between the canvas's own stretching and kernel resampling.
 * Icon data is read whole, one directory entry is chosen by size and colours, and only that entry
 * is decoded. The fitting routines fill their box with the canvas's current brush, so callers set
 * the brush beforehand.
 */
#include "core/image_drawing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/image_containers.h"
#include "core/image_converters.h"
#include "platform/picture.h"
#include "platform/png.h"

namespace XMedia::VCL::Graphics {

namespace {

int Clamp0(int v) { return v < 0 ? 0 : v; }

// Gives a * b / c rounded, halves to even: 40 * 50 / 100 is 20, 5 * 1 / 2 is 2. c must not be 0,
// which the callers rule out by returning early for a picture without size. The result is clamped
// while still a double, since casting a value outside int's range is undefined.
int RoundRatio(int64_t a, int64_t b, int64_t c) {
  const double v =
      std::nearbyint(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c));
  return static_cast<int>(
      std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Holds two canvases' locks for a scope.
class CanvasLocks {
 public:
  // Both canvases must outlive this object, as it keeps only references to them.
  CanvasLocks(plat::TCanvas& a, plat::TCanvas& b) : a_(a), b_(b) {
    a_.Lock();
    b_.Lock();
  }
  ~CanvasLocks() {
    b_.Unlock();
    a_.Unlock();
  }

 private:
  plat::TCanvas& a_;
  plat::TCanvas& b_;
};

}  // namespace

void DrawGraphicStretched(plat::TCanvas& canvas, const plat::TRect& rect,
                          const plat::TGraphic* graphic, const TXFilterKernel* kernel) {
  if (!graphic || graphic->Width() == 0 || graphic->Height() == 0) return;
  const int w = Clamp0(rect.Width()), h = Clamp0(rect.Height());
  if (w == 0 || h == 0) return;
  if (!kernel || (w == graphic->Width() && h == graphic->Height())) {
    canvas.StretchDraw(rect, *graphic);
    return;
  }
  if (auto* png = dynamic_cast<const plat::TPngImage*>(graphic); png && png->HasAlpha()) {
    // The scaled copy stays a PNG instead of passing through the bitmap path below, so its
    // transparency can reach the final Draw.
    plat::TPngImage scaled;
    XMedia::Graphics::Filters::ResizePngLanczos(*png, scaled, w, h, kernel);
    canvas.Draw(rect.Left, rect.Top, scaled);
    return;
  }
  // Other kinds of graphic are first drawn at their own size into a 32-bit bitmap, which
  // ResizeBitmap32 then scales.
  plat::TBitmap own;
  own.SetPixelFormat(plat::TPixelFormat::pf32bit);
  own.SetSize(graphic->Width(), graphic->Height());
  plat::TBitmap scaled;
  {
    // The locks span both the copy and the resize and end with this block, before scaled is drawn
    // onto the target canvas.
    CanvasLocks hold(own.Canvas(), scaled.Canvas());
    own.Canvas().Draw(0, 0, *graphic);
    XMedia::Graphics::Filters::ResizeBitmap32(own, scaled, w, h, kernel);
  }
  canvas.Draw(rect.Left, rect.Top, scaled);
}

void DrawGraphicFit(plat::TCanvas& canvas, const plat::TRect& rect, const plat::TGraphic* graphic,
                    const TXFilterKernel* kernel) {
  // Filled before the null check, so a missing picture leaves a cleared box instead of old
  // contents.
  canvas.FillRect(rect);
  if (!graphic) return;
  const int bw = Clamp0(rect.Width()), bh = Clamp0(rect.Height());
  const TXSize fit = XMedia::Types::FitSize(graphic->Width(), graphic->Height(), bw, bh);
  const int left = rect.Left + (bw - fit.Width) / 2;
  const int top = rect.Top + (bh - fit.Height) / 2;
  DrawGraphicStretched(canvas, plat::Bounds(left, top, fit.Width, fit.Height), graphic, kernel);
}

void DrawGraphicFitWidth(plat::TCanvas& canvas, const plat::TRect& rect,
                         const plat::TGraphic* graphic, const TXFilterKernel* kernel) {
  canvas.FillRect(rect);
  if (!graphic || graphic->Width() == 0 || graphic->Height() == 0) return;
  const int bw = Clamp0(rect.Width()), bh = Clamp0(rect.Height());
  // The width alone sets the scale. A 50x100 picture in a 40x40 box gets h = 80, and top lies (40
  // - 80) / 2 = -20 from the box top, so the overhang is split evenly.
  const int h = RoundRatio(bw, graphic->Height(), graphic->Width());
  const int top = rect.Top + (bh - h) / 2;
  DrawGraphicStretched(canvas, plat::Rect(rect.Left, top, rect.Left + bw, top + h), graphic,
                       kernel);
}

void DrawGraphicFitHeight(plat::TCanvas& canvas, const plat::TRect& rect,
                          const plat::TGraphic* graphic, const TXFilterKernel* kernel) {
  canvas.FillRect(rect);
  if (!graphic || graphic->Width() == 0 || graphic->Height() == 0) return;
  const int bw = Clamp0(rect.Width()), bh = Clamp0(rect.Height());
  // Here the height sets the scale: a 100x50 picture in a 40x40 box gets w = 80 and starts 20
  // pixels left of the box.
  const int w = RoundRatio(bh, graphic->Width(), graphic->Height());
  const int left = rect.Left + (bw - w) / 2;
  DrawGraphicStretched(canvas, plat::Rect(left, rect.Top, left + w, rect.Top + bh), graphic,
                       kernel);
}

// The bitmap ends up with no margin around the picture: 800x600 in a 72x72 box makes it 72x54. A
// null graphic leaves the bitmap as it was, size included.
void RenderPngFit(plat::TBitmap& bitmap, int box_width, int box_height,
                  const TXFilterKernel* kernel, const plat::TGraphic* graphic) {
  if (!graphic) return;
  const TXSize fit =
      XMedia::Types::FitSize(graphic->Width(), graphic->Height(), box_width, box_height);
  bitmap.SetSize(fit.Width, fit.Height);
  const plat::TRect all = plat::Rect(0, 0, bitmap.Width(), bitmap.Height());
  bitmap.Canvas().FillRect(all);
  DrawGraphicStretched(bitmap.Canvas(), all, graphic, kernel);
}

void DrawBevelFrame(plat::TCanvas& canvas, const plat::TRect& rect, plat::TColor colour1,
                    plat::TColor colour2) {
  // The caller's pen is copied and put back at the end, since style, width and colour all change
  // here.
  const plat::TPen keep = canvas.Pen;
  canvas.Pen.Style = plat::TPenStyle::psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Color = colour1;
  // The path runs up the left edge, along the top, down the right and back along the bottom.
  // LineTo leaves its end pixel unpainted, so for Rect(1, 1, 9, 8) the top-right pixel (8, 1)
  // takes colour2 while the bottom-left pixel (1, 7) keeps colour1.
  canvas.MoveTo(rect.Left, rect.Bottom - 1);
  canvas.LineTo(rect.Left, rect.Top);
  canvas.LineTo(rect.Right - 1, rect.Top);
  canvas.Pen.Color = colour2;
  canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
  canvas.LineTo(rect.Left, rect.Bottom - 1);
  canvas.Pen = keep;
}

void DrawEtchedLine(plat::TCanvas& canvas, int x1, int y1, int x2, int y2, plat::TColor colour1,
                    plat::TColor colour2) {
  const plat::TPen keep = canvas.Pen;
  // Only the colour is set; style and width stay those of the caller's pen.
  canvas.Pen.Color = colour1;
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
  if (colour1 != colour2) {
    canvas.Pen.Color = colour2;
    canvas.MoveTo(x1, y1 + 1);
    canvas.LineTo(x2, y2 + 1);
  }
  canvas.Pen = keep;
}

void CopyBitmap(plat::TBitmap& target, const plat::TBitmap& source) { target.Assign(source); }

// --- icons

namespace {

// Upper bound of 64 MiB for an icon stream, checked before a buffer of the stream's size is
// allocated.
constexpr int64_t kMaxIconFile = int64_t{64} << 20;

// The number of colours a depth can show: 4 bits give 16 and 8 give 256, while 9 to 16 count as
// 65536. Deeper displays get INT32_MAX, the highest figure EntryColours returns, so they admit
// every entry.
int64_t DisplayCapacity(int bits) {
  if (bits <= 8) return int64_t{1} << std::max(bits, 0);
  if (bits <= 16) return 65536;
  return INT32_MAX;
}

// With a directory count of 0 the bit count decides: 32 bits give INT32_MAX, anything else 65536.
// Such a 32-bit entry is therefore passed over on a 16-bit display.
int64_t EntryColours(const plat::TIconDirEntry& e) {
  if (e.ColorCount != 0) return e.ColorCount;
  return e.BitCount == 32 ? INT32_MAX : 65536;
}

// Whether candidate is the better size than best for the wanted size.
bool BetterSize(const plat::TIconDirEntry& best, const plat::TIconDirEntry& candidate,
                TXSize wanted) {
  // Differences are negative where an image is smaller than wanted. A candidate loses if its width
  // is further off, or if it is too wide and best is narrower; height follows the same rule. For a
  // wanted 24x24, 16x16 and 32x32 are both 8 off and the 16 wins in either order. Equal sizes go
  // to the candidate.
  const int dx_old = best.PixelWidth() - wanted.Width;
  const int dx_new = candidate.PixelWidth() - wanted.Width;
  const int dy_old = best.PixelHeight() - wanted.Height;
  const int dy_new = candidate.PixelHeight() - wanted.Height;
  if (std::abs(dx_old) < std::abs(dx_new) || (dx_new > 0 && dx_old < dx_new)) return false;
  return std::abs(dy_old) >= std::abs(dy_new) && (dy_new < 1 || dy_old >= dy_new);
}

}  // namespace

TXBestIcon ReadBestIcon(plat::TStream& stream, TXSize wanted, int display_bits) {
  TXBestIcon result;
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  if (size <= 0 || size > kMaxIconFile) return result;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (stream.Read(data.data(), size) != size) return result;
  std::vector<plat::TIconDirEntry> entries;
  if (!plat::ReadIconDirectory(data.data(), data.size(), entries)) return result;

  // Only (0, 0) selects the standard size; with a single side of 0 the value is used as given.
  if (wanted.Width == 0 && wanted.Height == 0)
    wanted = {plat::GetSystemMetrics(plat::SM_CXICON), plat::GetSystemMetrics(plat::SM_CXICON)};
  const int64_t capacity =
      DisplayCapacity(display_bits > 0 ? display_bits : plat::ScreenColorDepth());
  // Entry 0 is the starting choice without a test of its colours, so there is a result even when
  // every entry exceeds the display. A later entry must fit the display, have at least as many
  // colours as best and pass the size test.
  size_t best = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    const int64_t colours = EntryColours(entries[i]);
    if (colours <= capacity && colours >= EntryColours(entries[best]) &&
        BetterSize(entries[best], entries[i], wanted))
      best = i;
  }

  plat::TBitmap image;
  if (!plat::DecodeIconImage(data.data(), data.size(), entries[best], image)) return result;
  result.Icon = plat::MakeOwned<plat::TIcon>();
  result.Icon->SetImage(image);
  // This is the size of the chosen entry, not the wanted one: 16x16 for a wanted 20x20 when the
  // file holds 16x16 and 32x32.
  result.Size = {entries[best].PixelWidth(), entries[best].PixelHeight()};
  return result;
}

void DrawIconStream(plat::TCanvas& canvas, const plat::TRect& rect, plat::TStream& stream) {
  // The stream is read from its start.
  TXBestIcon icon = ReadBestIcon(stream, {Clamp0(rect.Width()), Clamp0(rect.Height())});
  if (icon.Icon) canvas.StretchDraw(rect, *icon.Icon);
}

// --- image objects

namespace {

bool Drawable(const TXImageObject* image) {
  return image && !image->IsEmpty() && !image->DataClass().empty();
}

// The image object decoded into a picture (without graphic when it does not
// convert).
void ToPicture(const TXImageObject* image, plat::TPicture& picture) {
  TXImageObjectToPictureConverter converter(image);
  converter.Convert(picture);
}

}  // namespace

void DrawStreamImage(plat::TCanvas& canvas, int x, int y, const TXImageObject* image) {
  if (!Drawable(image)) return;
  if (image->IsIcon()) {
    image->DataStream()->SetPosition(0);
    // The object's own size serves both as the target and as the size the icon entry is picked
    // for.
    DrawIconStream(canvas, plat::Rect(x, y, x + image->Width(), y + image->Height()),
                   *image->DataStream());
    return;
  }
  plat::TPicture picture;
  ToPicture(image, picture);
  if (picture.Graphic()) canvas.Draw(x, y, *picture.Graphic());
}

void DrawStreamImageStretched(plat::TCanvas& canvas, const plat::TRect& rect,
                              const TXImageObject* image, const TXFilterKernel* kernel) {
  if (!Drawable(image)) return;
  if (image->IsIcon()) {
    DrawIconStream(canvas, rect, *image->DataStream());
    return;
  }
  plat::TPicture picture;
  ToPicture(image, picture);
  // Graphic() can be null after a failed conversion; the callee returns on that, so no test is
  // needed here.
  DrawGraphicStretched(canvas, rect, picture.Graphic(), kernel);
}

void DrawStreamImageFit(plat::TCanvas& canvas, const plat::TRect& rect, const TXImageObject* image,
                        const TXFilterKernel* kernel) {
  // A null object leaves the box untouched, while an object that does not convert still gets its
  // box filled by DrawGraphicFit.
  if (!image) return;
  plat::TPicture picture;
  ToPicture(image, picture);
  DrawGraphicFit(canvas, rect, picture.Graphic(), kernel);
}

// Picks the side to fit from the object's own size. For a 100x50 image in a 40x40 box, 40 * 50 =
// 2000 is below 100 * 40 = 4000, so the height is fitted and the width comes out as 80.
void DrawStreamImageFill(plat::TCanvas& canvas, const plat::TRect& rect, const TXImageObject* image,
                         const TXFilterKernel* kernel) {
  canvas.FillRect(rect);
  if (!image || image->Width() == 0 || image->Height() == 0 || XMedia::Types::RectIsEmpty(rect))
    return;
  plat::TPicture picture;
  ToPicture(image, picture);
  // Box width / box height >= width / height, compared without division.
  if (int64_t{rect.Width()} * image->Height() >= int64_t{image->Width()} * rect.Height())
    DrawGraphicFitWidth(canvas, rect, picture.Graphic(), kernel);
  else
    DrawGraphicFitHeight(canvas, rect, picture.Graphic(), kernel);
}

void DrawStreamImageFramed(plat::TCanvas& canvas, const plat::TRect& rect,
                           const TXImageObject* image, const TXFilterKernel* kernel,
                           plat::TColor colour1, plat::TColor colour2) {
  canvas.FillRect(rect);
  if (!image) return;
  // The pixel taken off each side is where the frame goes. For a 74x74 rect at (0, 0) and an
  // 800x600 image, the box is 72x72, the fit 72x54, inner (1, 10, 73, 64) and the frame (0, 9, 74,
  // 65).
  const plat::TRect box = XMedia::Types::GrowRect(rect, -1, -1);
  const int bw = Clamp0(box.Width()), bh = Clamp0(box.Height());
  const TXSize fit = XMedia::Types::FitSize(image->Width(), image->Height(), bw, bh);
  const plat::TRect inner = plat::Bounds(box.Left + (bw - fit.Width) / 2,
                                         box.Top + (bh - fit.Height) / 2, fit.Width, fit.Height);
  // Placed by the object's stated size before decoding, so the frame appears even when the data
  // does not decode.
  DrawBevelFrame(canvas, XMedia::Types::GrowRect(inner, 1, 1), colour1, colour2);
  plat::TPicture picture;
  ToPicture(image, picture);
  DrawGraphicStretched(canvas, inner, picture.Graphic(), kernel);
}

void RenderStreamImageFramed(plat::TBitmap& bitmap, int width, int height,
                             const TXFilterKernel* kernel, plat::TColor colour1,
                             plat::TColor colour2, const TXImageObject* image) {
  // Without an image the bitmap is still resized, but neither filled nor framed.
  bitmap.SetSize(width, height);
  if (image)
    DrawStreamImageFramed(bitmap.Canvas(), plat::Rect(0, 0, width, height), image, kernel, colour1,
                          colour2);
}

}  // namespace XMedia::VCL::Graphics
