// Drawing pictures into rectangles: at their own size, stretched (resampled
// with a filter kernel when one is given), fitted, covering, framed; reading
// the best image of an icon file for a wanted size and display depth. Image
// objects (encoded picture bytes with their class name) are drawn through the
// same routines after conversion.
#pragma once

#include "core/image_geometry.h"
#include "core/resampling.h"
#include "platform/graphics.h"
#include "platform/icon.h"

class TXImageObject;

namespace XMedia::VCL::Graphics {

// A rectangle's width or height below 0 counts as 0 in all of these.

// Nothing for no picture, a picture without size or an empty rectangle.
// Without a kernel, or at the picture's own size, the canvas stretches the
// picture; otherwise a PNG with transparency is resampled with the kernel and
// anything else is scaled as a 32-bit bitmap.
void DrawGraphicStretched(plat::TCanvas& canvas, const plat::TRect& rect,
                          const plat::TGraphic* graphic, const TXFilterKernel* kernel);
// Fills rect with the brush, then draws the picture fitted (never enlarged)
// and centred.
void DrawGraphicFit(plat::TCanvas& canvas, const plat::TRect& rect, const plat::TGraphic* graphic,
                    const TXFilterKernel* kernel);
// Fills rect, then draws the picture across the full width, vertically
// centred (what does not fit is drawn outside rect too).
void DrawGraphicFitWidth(plat::TCanvas& canvas, const plat::TRect& rect,
                         const plat::TGraphic* graphic, const TXFilterKernel* kernel);
// The same with width and height exchanged.
void DrawGraphicFitHeight(plat::TCanvas& canvas, const plat::TRect& rect,
                          const plat::TGraphic* graphic, const TXFilterKernel* kernel);

// Sizes bitmap to the fit of the picture in the box, fills it with its brush
// and draws the picture into it (the engine's thumbnails, without kernel).
void RenderPngFit(plat::TBitmap& bitmap, int box_width, int box_height,
                  const TXFilterKernel* kernel, const plat::TGraphic* graphic);

// Left and top edges in colour1, right and bottom edges in colour2.
void DrawBevelFrame(plat::TCanvas& canvas, const plat::TRect& rect, plat::TColor colour1,
                    plat::TColor colour2);
// The line in colour1 and, when the colours differ, one pixel lower in colour2.
void DrawEtchedLine(plat::TCanvas& canvas, int x1, int y1, int x2, int y2, plat::TColor colour1,
                    plat::TColor colour2);
// Target takes source's pixel format, size and pixels.
void CopyBitmap(plat::TBitmap& target, const plat::TBitmap& source);

// The image of an icon file chosen for a size: Icon is none when the data is
// not a well-formed icon file.
struct TXBestIcon {
  plat::Owned<plat::TIcon> Icon;
  TXSize Size;
};
// Reads the icon file from the stream's start and picks the entry that suits
// wanted (the standard icon size for (0, 0)) on a display of display_bits
// (0: the screen's). Every offset is checked against the data.
TXBestIcon ReadBestIcon(plat::TStream& stream, TXSize wanted, int display_bits = 0);
// Draws the best icon for rect's size into rect.
void DrawIconStream(plat::TCanvas& canvas, const plat::TRect& rect, plat::TStream& stream);

// Image objects (nothing unless the object has data and a data class).
void DrawStreamImage(plat::TCanvas& canvas, int x, int y, const TXImageObject* image);
void DrawStreamImageStretched(plat::TCanvas& canvas, const plat::TRect& rect,
                              const TXImageObject* image, const TXFilterKernel* kernel);
void DrawStreamImageFit(plat::TCanvas& canvas, const plat::TRect& rect, const TXImageObject* image,
                        const TXFilterKernel* kernel);
// Covers the whole rectangle keeping the proportions (cut at the sides or at
// top and bottom).
void DrawStreamImageFill(plat::TCanvas& canvas, const plat::TRect& rect, const TXImageObject* image,
                         const TXFilterKernel* kernel);
// Fitted into the box less a pixel on each side, inside a bevel frame.
void DrawStreamImageFramed(plat::TCanvas& canvas, const plat::TRect& rect,
                           const TXImageObject* image, const TXFilterKernel* kernel,
                           plat::TColor colour1, plat::TColor colour2);
void RenderStreamImageFramed(plat::TBitmap& bitmap, int width, int height,
                             const TXFilterKernel* kernel, plat::TColor colour1,
                             plat::TColor colour2, const TXImageObject* image);

}  // namespace XMedia::VCL::Graphics
