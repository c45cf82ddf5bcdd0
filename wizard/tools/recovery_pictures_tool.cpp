// Draws the recovery wizard's pictures and writes the C++ source that embeds
// them into the wizard: the welcome page's card and photos, the header's tile
// and top, the smiley and the arrow, the file-kind backgrounds and an
// overlay per file extension at 72 x 72 and 22 x 16, the sort arrows, and the
// share frame's glyphs. Names in the table are those of the skin's boxes;
// the extension overlays carry the box's prefix ("large.jpg", "small.jpg").
// The same drawing gives the same bytes on every run.
//
//   recovery_pictures_tool --embed recovery_pictures_data.cpp [--out DIR]
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/icon.h"
#include "platform/stream.h"
#include "platform/vector_picture.h"
#include "recovery/scan_format.h"
#include "ui/tools/picture_tool.h"

namespace {

using picture_tool::Grid;
using picture_tool::TPictureFile;
using plat::TArgb;
using plat::TPointF;
using plat::TRectF;
using plat::TShapeStyle;
using plat::TVectorPicture;

const char* const kTool = "recovery_pictures_tool";
const char* const kFace = "DejaVu Sans";
constexpr TArgb kWhite = 0xFFFFFFFF;

TShapeStyle Plain(TArgb c) { return {c, c, 0, 0}; }

// Each file kind has its colour: a gradient for the page, a darker one for
// the band that carries an extension's letters.
struct Kind {
  TArgb top, bottom, outline, band_top, band_bottom;
};
const Kind kImageKind{0xFF5AA7F0, 0xFF1F66BE, 0xFF174E96, 0xFF1F5FA8, 0xFF123D73};
const Kind kVideoKind{0xFFEF7583, 0xFFBF2D42, 0xFF8E1F30, 0xFFA82638, 0xFF6E1422};
const Kind kAudioKind{0xFF4CC98A, 0xFF1F8C57, 0xFF166A41, 0xFF1B7A4B, 0xFF0F4F30};

// --- small helpers

TPointF Turn(TPointF p, TPointF centre, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  const double x = p.X - centre.X, y = p.Y - centre.Y;
  return {centre.X + x * c - y * s, centre.Y + x * s + y * c};
}

std::vector<TPointF> Turn(std::vector<TPointF> points, TPointF centre, double degrees) {
  for (auto& p : points) p = Turn(p, centre, degrees);
  return points;
}

std::vector<TPointF> Box(double l, double t, double w, double h) {
  return {{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}};
}

// One whole pixel: on the pixel grid an antialiased square covers exactly it.
void Dot(TVectorPicture& p, int x, int y, TArgb c) { p.Polygon(Box(x, y, 1, 1), Plain(c)); }

TArgb Mix(TArgb a, TArgb b, double t) {
  auto channel = [&](int shift) {
    const double va = (a >> shift) & 255, vb = (b >> shift) & 255;
    return static_cast<TArgb>(std::lround(va + (vb - va) * t)) << shift;
  };
  return channel(24) | channel(16) | channel(8) | channel(0);
}

std::string Upper(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '.') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// --- the 3 x 5 pixel font of the small overlays: rows top down, 'X' set

const std::map<char, const char*> kFont = {
    {'A', ".X.X.XXXXX.XX.X"}, {'B', "XX.X.XXX.X.XXX."}, {'C', ".XXX..X..X...XX"},
    {'D', "XX.X.XX.XX.XXX."}, {'E', "XXXX..XX.X..XXX"}, {'F', "XXXX..XX.X..X.."},
    {'G', ".XXX..X.XX.X.XX"}, {'H', "X.XX.XXXXX.XX.X"}, {'I', "XXX.X..X..X.XXX"},
    {'J', "..X..X..XX.X.X."}, {'K', "X.XX.XXX.X.XX.X"}, {'L', "X..X..X..X..XXX"},
    {'M', "X.XXXXXXXX.XX.X"}, {'N', "XX.X.XX.XX.XX.X"}, {'O', "XXXX.XX.XX.XXXX"},
    {'P', "XX.X.XXX.X..X.."}, {'Q', ".X.X.XX.XXX..XX"}, {'R', "XX.X.XXX.X.XX.X"},
    {'S', ".XXX...X...XXX."}, {'T', "XXX.X..X..X..X."}, {'U', "X.XX.XX.XX.XXXX"},
    {'V', "X.XX.XX.XX.X.X."}, {'W', "X.XX.XXXXXXXX.X"}, {'X', "X.XX.X.X.X.XX.X"},
    {'Y', "X.XX.X.X..X..X."}, {'Z', "XXX..X.X.X..XXX"}, {'0', ".X.X.XX.XX.X.X."},
    {'1', ".X.XX..X..X.XXX"}, {'2', "XX...X.X.X..XXX"}, {'3', "XX...X.X...XXX."},
    {'4', "X.XX.XXXX..X..X"}, {'5', "XXXX..XX...XXX."}, {'6', ".XXX..XXXX.XXXX"},
    {'7', "XXX..X.X..X..X."}, {'8', "XXXX.XXXXX.XXXX"}, {'9', "XXXX.XXXX..XXX."},
};

// Text in the pixel font with its top-left at (x, y); false for a letter the
// font lacks.
bool PixelText(TVectorPicture& p, int x, int y, const std::string& text, TArgb c) {
  for (char ch : text) {
    const auto glyph = kFont.find(ch);
    if (glyph == kFont.end()) return false;
    for (int i = 0; i < 15; ++i)
      if (glyph->second[i] == 'X') Dot(p, x + i % 3, y + i / 3, c);
    x += 4;
  }
  return true;
}

int PixelTextWidth(const std::string& text) { return static_cast<int>(text.size()) * 4 - 1; }

// A pattern of pixels: one string per row, '.' left as it is, other letters
// looked up in the palette.
void PixelArt(TVectorPicture& p, int x, int y, std::initializer_list<const char*> rows,
              const std::map<char, TArgb>& palette) {
  int row = 0;
  for (const char* r : rows) {
    for (int col = 0; r[col]; ++col)
      if (auto c = palette.find(r[col]); c != palette.end()) Dot(p, x + col, y + row, c->second);
    ++row;
  }
}

// --- the welcome page

// A memory card standing at (l, t), w x h, its top-right corner cut.
void Card(TVectorPicture& p, double l, double t, double w, double h) {
  const double cut = w * 0.22;
  const std::vector<TPointF> outline = {
      {l, t}, {l + w - cut, t}, {l + w, t + cut}, {l + w, t + h}, {l, t + h}};
  std::vector<TPointF> shadow = outline;
  for (auto& pt : shadow) pt = {pt.X + 5, pt.Y + 6};
  p.Polygon(shadow, Plain(0x2A000000));
  p.Polygon(outline, {0xFF4A5863, 0xFF222B33, 0xFF161C21, 2});
  // Contacts along the top edge.
  for (int i = 0; i < 7; ++i)
    p.RoundRect({l + 10 + i * (w - 20 - cut * 0.6) / 7, t + 8, 8, 18}, 2,
                {0xFFF2CB5A, 0xFFC8931E, 0, 0});
  // The label, with a picture on it.
  p.RoundRect({l + 10, t + h * 0.36, w - 20, h * 0.56}, 6, {0xFFF7F9FA, 0xFFD9E0E5, 0, 0});
  const double px = l + 22, py = t + h * 0.36 + 12, pw = w - 44, ph = h * 0.56 - 34;
  p.RoundRect({px, py, pw, ph}, 3, {0xFF8FD0FF, 0xFF3E8FDB, 0, 0});
  p.Ellipse({px + pw * 0.62, py + ph * 0.14, pw * 0.2, pw * 0.2}, {0xFFFFE066, 0xFFFFC53D, 0, 0});
  p.Polygon({{px, py + ph},
             {px + pw * 0.32, py + ph * 0.42},
             {px + pw * 0.55, py + ph * 0.75},
             {px + pw * 0.7, py + ph * 0.58},
             {px + pw, py + ph}},
            {0xFF5CC060, 0xFF2E7D32, 0, 0});
  p.Text({l + 10, t + h * 0.92 - 18, w - 20, 14}, "64 GB", kFace, 11, true, 0xFF3A4650);
  // The write-protect switch on the left edge.
  p.RoundRect({l - 3, t + h * 0.42, 6, 16}, 2, Plain(0xFFE7EBEE));
}

struct Scenery {
  TArgb sky_top, sky_bottom, hill_top, hill_bottom, sun;
};

// A print with a white border, turned about its centre.
void Photo(TVectorPicture& p, double cx, double cy, double w, double h, double degrees,
           const Scenery& s) {
  const TPointF c{cx, cy};
  const double l = cx - w / 2, t = cy - h / 2;
  auto turned = [&](std::vector<TPointF> pts) { return Turn(std::move(pts), c, degrees); };
  std::vector<TPointF> shadow = turned(Box(l + 4, t + 6, w, h));
  p.Polygon(shadow, Plain(0x30000000));
  p.Polygon(turned(Box(l, t, w, h)), {0xFFFFFFFF, 0xFFEEF1F3, 0xFFC9D1D8, 1});
  const double il = l + 7, it = t + 7, iw = w - 14, ih = h - 24;
  p.Polygon(turned(Box(il, it, iw, ih)), {s.sky_top, s.sky_bottom, 0, 0});
  const TPointF sun = Turn(TPointF{il + iw * 0.74, it + ih * 0.28}, c, degrees);
  p.Ellipse({sun.X - ih * 0.13, sun.Y - ih * 0.13, ih * 0.26, ih * 0.26}, Plain(s.sun));
  p.Polygon(turned({{il, it + ih},
                    {il, it + ih * 0.72},
                    {il + iw * 0.3, it + ih * 0.38},
                    {il + iw * 0.52, it + ih * 0.68},
                    {il + iw * 0.68, it + ih * 0.52},
                    {il + iw, it + ih * 0.82},
                    {il + iw, it + ih}}),
            {s.hill_top, s.hill_bottom, 0, 0});
}

// A chevron pointing right, its tip at (x, y).
void Chevron(TVectorPicture& p, double x, double y, double size, TArgb c) {
  const double t = size * 0.38;
  p.Polygon({{x - size, y - size},
             {x - size + t, y - size},
             {x, y},
             {x - size + t, y + size},
             {x - size, y + size},
             {x - t, y}},
            Plain(c));
}

void DrawStart(TVectorPicture& p) {
  p.Ellipse({28, 168, 344, 26}, Plain(0x14000000));
  Card(p, 44, 26, 104, 142);
  for (int i = 0; i < 3; ++i) Chevron(p, 176 + i * 15, 98, 9, Mix(0x662FB5A8, 0xFF1F8F84, i / 2.0));
  Photo(p, 272, 94, 112, 96, -13, {0xFFA9DCFF, 0xFF5AA7F0, 0xFF7BC77E, 0xFF3C8F40, 0xFFFFD75A});
  Photo(p, 322, 106, 112, 96, 9, {0xFFFFC9A3, 0xFFF28C6B, 0xFF6F8FAF, 0xFF3F5E7D, 0xFFFFF1B5});
  Photo(p, 294, 118, 116, 100, -2, {0xFF9EE6E0, 0xFF3FB3C8, 0xFF5CC060, 0xFF2E7D32, 0xFFFFE066});
}

// --- the header: the tile repeats sideways; the top continues it at the right

constexpr int kTileWidth = 404;
constexpr int kHeaderHeight = 60;
constexpr int kStripePeriod = 101;  // divides the tile's width, so the stripes meet

// The header's background over [0, width): the same at x and x + 404, so
// that copies of the tile meet without a seam and the top continues them.
void HeaderBackground(TVectorPicture& p, int width) {
  p.Polygon(Box(0, 0, width, kHeaderHeight), {0xFF1B5878, 0xFF0F3A52, 0, 0});
  for (int k = -1; k * kStripePeriod < width + kStripePeriod; ++k) {
    const double x = k * kStripePeriod;
    p.Polygon({{x + 8, 0}, {x + 52, 0}, {x + 22, 60}, {x - 22, 60}}, Plain(0x10FFFFFF));
    p.Polygon({{x + 62, 0}, {x + 70, 0}, {x + 40, 60}, {x + 32, 60}}, Plain(0x0CFFFFFF));
  }
  p.Polygon(Box(0, 0, width, 1), Plain(0x1AFFFFFF));
  p.Polygon(Box(0, kHeaderHeight - 2, width, 2), Plain(0x40000000));
}

void DrawTile(TVectorPicture& p) { HeaderBackground(p, kTileWidth); }

// The top: the tile's pattern, and at its right end a card and two prints
// on a soft glow; the left part stays plain for the page caption.
void DrawTop(TVectorPicture& p) {
  HeaderBackground(p, p.Width());
  const double r = p.Width();
  p.Ellipse({r - 150, -60, 180, 180}, {0x1A9FE8FF, 0x00000000, 0, 0});
  p.Ellipse({r - 110, -30, 120, 120}, {0x149FE8FF, 0x00000000, 0, 0});
  // A small card.
  p.Polygon({{r - 112, 12}, {r - 92, 12}, {r - 86, 18}, {r - 86, 50}, {r - 112, 50}},
            {0xFFEFF3F5, 0xFFC5D0D8, 0xFF0F3A52, 1});
  for (int i = 0; i < 4; ++i) p.RoundRect({r - 109 + i * 5, 15, 3, 7}, 1, Plain(0xFFE0A526));
  p.RoundRect({r - 108, 28, 18, 17}, 2, {0xFF8FD0FF, 0xFF3E8FDB, 0, 0});
  // Two prints beside it.
  Photo(p, r - 48, 30, 44, 38, -8, {0xFFA9DCFF, 0xFF5AA7F0, 0xFF7BC77E, 0xFF3C8F40, 0xFFFFD75A});
  Photo(p, r - 26, 34, 40, 34, 10, {0xFFFFC9A3, 0xFFF28C6B, 0xFF6F8FAF, 0xFF3F5E7D, 0xFFFFF1B5});
}

// --- the welcome page's smiley and the arrow of the welcome and finish pages

void Badge(TVectorPicture& p, const Grid& g, TArgb top, TArgb bottom, TArgb rim) {
  p.Ellipse(g.R(4, 6, 58, 58), Plain(0x30000000));
  p.Ellipse(g.R(3, 3, 58, 58), {top, bottom, rim, g(2)});
  // A gloss on the upper half.
  p.Ellipse(g.R(12, 6, 40, 24), {0x60FFFFFF, 0x00FFFFFF, 0, 0});
}

void DrawSmiley(TVectorPicture& p, const Grid& g) {
  Badge(p, g, 0xFFFFE066, 0xFFF5A70A, 0xFFB97A0C);
  const TShapeStyle dark = Plain(0xFF4A3200);
  p.Ellipse(g.R(21, 20, 7, 10), dark);
  p.Ellipse(g.R(36, 20, 7, 10), dark);
  // The smile: a band between two arcs.
  std::vector<TPointF> smile;
  for (int i = 0; i <= 16; ++i) {
    const double a = 3.14159265358979323846 * (0.15 + 0.7 * i / 16.0);
    smile.push_back(g.P(32 - 16 * std::cos(a), 34 + 14 * std::sin(a)));
  }
  for (int i = 16; i >= 0; --i) {
    const double a = 3.14159265358979323846 * (0.2 + 0.6 * i / 16.0);
    smile.push_back(g.P(32 - 13 * std::cos(a), 36 + 8 * std::sin(a)));
  }
  p.Polygon(smile, dark);
}

void DrawArrow(TVectorPicture& p, const Grid& g) {
  Badge(p, g, 0xFF6FD383, 0xFF23994A, 0xFF1B7A3A);
  p.Polygon(
      {g.P(15, 27), g.P(33, 27), g.P(33, 16), g.P(50, 32), g.P(33, 48), g.P(33, 37), g.P(15, 37)},
      {kWhite, 0xFFE8F5EC, 0xFF1B7A3A, g(1)});
}

// --- file kinds at 72 x 72: a page with a folded corner and the kind's glyph

void Page(TVectorPicture& p, const Kind& k) {
  const std::vector<TPointF> page = {{14, 4}, {46, 4}, {60, 18}, {60, 68}, {14, 68}};
  std::vector<TPointF> shadow = page;
  for (auto& pt : shadow) pt = {pt.X + 2, pt.Y + 2};
  p.Polygon(shadow, Plain(0x28000000));
  p.Polygon(page, {k.top, k.bottom, k.outline, 1.5});
  p.Polygon({{46, 4}, {46, 18}, {60, 18}}, {0xC0FFFFFF, 0x80FFFFFF, k.outline, 1.5});
}

void DrawImageKind(TVectorPicture& p) {
  Page(p, kImageKind);
  p.RoundRect({22, 16, 30, 24}, 2, {0, 0, kWhite, 2.5});
  p.Ellipse({39, 20, 7, 7}, Plain(kWhite));
  p.Polygon({{24, 38}, {31, 27}, {37, 34}, {41, 30}, {50, 38}}, Plain(kWhite));
}

void DrawVideoKind(TVectorPicture& p) {
  Page(p, kVideoKind);
  p.Ellipse({22, 13, 30, 30}, {kWhite, 0xFFF3E1E4, 0, 0});
  p.Polygon({{33, 20}, {45, 28}, {33, 36}}, Plain(kVideoKind.bottom));
}

void DrawAudioKind(TVectorPicture& p) {
  Page(p, kAudioKind);
  const TShapeStyle white = Plain(kWhite);
  p.Ellipse({21, 33, 11, 8}, white);
  p.Ellipse({39, 29, 11, 8}, white);
  p.Polygon(Box(29, 15, 3, 22), white);
  p.Polygon(Box(47, 11, 3, 22), white);
  p.Polygon({{29, 15}, {50, 11}, {50, 17}, {29, 21}}, white);
}

// The overlay of an extension: its letters on a band across the page's foot.
void DrawLargeOverlay(TVectorPicture& p, const Kind& k, const std::string& extension) {
  p.RoundRect({5, 47, 62, 20}, 4, {k.band_top, k.band_bottom, 0xE6FFFFFF, 1.5});
  p.Text({5, 47, 62, 20}, Upper(extension), kFace, 14, true, kWhite);
}

// --- file kinds at 22 x 16: pixel drawn, so they stay crisp

// A small page at x 4 to 17 with a folded corner, filled top to bottom.
void SmallPage(TVectorPicture& p, const Kind& k) {
  const int l = 4, r = 17, fold = 4;
  auto inside = [&](int x, int y) {
    return x >= l && x <= r && y >= 0 && y <= 15 && x - (r - fold) <= y;
  };
  for (int y = 0; y < 16; ++y) {
    for (int x = l; x <= r; ++x) {
      if (!inside(x, y)) continue;
      // The fold is a light triangle under the cut, framed like the page.
      const bool in_fold = x >= r - fold && y <= fold;
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                        !inside(x, y + 1) || (in_fold && (x == r - fold || y == fold));
      Dot(p, x, y, edge ? k.outline : in_fold ? 0xFFE6EEF5 : Mix(k.top, k.bottom, y / 15.0));
    }
  }
}

void DrawSmallImageKind(TVectorPicture& p) {
  SmallPage(p, kImageKind);
  // A framed landscape: the sun, and two hills.
  PixelArt(p, 6, 1,
           {"wwwwwwww", "w....yyw", "w.g..yyw", "wggg...w", "wgggg.gw", "wggggggw", "wwwwwwww"},
           {{'w', kWhite}, {'y', 0xFFFFD75A}, {'g', 0xFF8FE39A}});
}

void DrawSmallVideoKind(TVectorPicture& p) {
  SmallPage(p, kVideoKind);
  PixelArt(p, 8, 1, {"w....", "www..", "wwww.", "wwwww", "wwww.", "www..", "w...."},
           {{'w', kWhite}});
}

void DrawSmallAudioKind(TVectorPicture& p) {
  SmallPage(p, kAudioKind);
  PixelArt(p, 7, 1, {"..wwwww", "..w...w", "..w...w", "..w...w", "www.www", "www.www"},
           {{'w', kWhite}});
}

// The band of a small overlay: rows 9 to 15 from x 1 to 20, the letters in
// the pixel font; false for a letter the font lacks.
bool DrawSmallOverlay(TVectorPicture& p, const Kind& k, const std::string& extension) {
  for (int y = 9; y <= 15; ++y) {
    const int inset = y == 9 || y == 15 ? 2 : 1;  // rounded ends
    p.Polygon(Box(inset, y, 22 - 2 * inset, 1),
              Plain(Mix(k.band_top, k.band_bottom, (y - 9) / 6.0)));
  }
  const std::string text = Upper(extension);
  return PixelText(p, 1 + (20 - PixelTextWidth(text)) / 2, 10, text, kWhite);
}

// --- sort arrows, 22 x 16

void DrawSortArrow(TVectorPicture& p, bool ascend) {
  for (int row = 0; row < 5; ++row) {
    const int y = ascend ? 6 + row : 10 - row;
    p.Polygon(Box(11 - row - 1, y, 2 * row + 1, 1), Plain(0xFF5A6570));
  }
}

// --- share frame, 23 x 23: a plain glyph and a hot one on a coloured tile

enum class ShareGlyph { Share, Plus, Bubble, Pin };

// The glyph in colour c; the bubble's dots in colour `dots`.
void Glyph(TVectorPicture& p, ShareGlyph glyph, TArgb c, TArgb dots) {
  const TShapeStyle fill = Plain(c);
  switch (glyph) {
    case ShareGlyph::Share:  // three linked dots
      p.Polygon({{7.2, 10.2}, {15, 5.6}, {15.9, 7.1}, {8.1, 11.7}}, fill);
      p.Polygon({{8.1, 11.3}, {15.9, 15.9}, {15, 17.4}, {7.2, 12.8}}, fill);
      p.Ellipse({4, 8.5, 6, 6}, fill);
      p.Ellipse({13.5, 3.5, 6, 6}, fill);
      p.Ellipse({13.5, 13.5, 6, 6}, fill);
      break;
    case ShareGlyph::Plus:  // a ring with a plus
      p.Ellipse({4, 4, 15, 15}, {0, 0, c, 2});
      p.Polygon(Box(10.5, 7.5, 2, 8), fill);
      p.Polygon(Box(7.5, 10.5, 8, 2), fill);
      break;
    case ShareGlyph::Bubble:  // a speech bubble with three dots
      p.RoundRect({3.5, 4.5, 16, 11}, 3.5, fill);
      p.Polygon({{7, 14}, {11, 14}, {6, 19}}, fill);
      for (int i = 0; i < 3; ++i) p.Ellipse({6.5 + i * 4, 8.8, 2.4, 2.4}, Plain(dots));
      break;
    case ShareGlyph::Pin:  // a push pin
      p.Ellipse({7, 3, 9, 9}, fill);
      p.Polygon({{9, 10}, {14, 10}, {12.3, 15}, {10.7, 15}}, fill);
      p.Polygon({{11, 14.5}, {12, 14.5}, {11.7, 20}, {11.3, 20}}, fill);
      break;
  }
}

void DrawShare(TVectorPicture& p, ShareGlyph glyph, bool hot, TArgb hot_colour) {
  if (hot) {
    p.RoundRect({0.5, 0.5, 22, 22}, 4,
                {Mix(hot_colour, kWhite, 0.25), hot_colour, Mix(hot_colour, 0xFF000000, 0.3), 1});
    Glyph(p, glyph, kWhite, hot_colour);
  } else {
    Glyph(p, glyph, 0xFF5A6570, kWhite);
  }
}

// --- output

std::string StreamBytes(const plat::TGraphic& graphic) {
  plat::TMemoryStream s;
  graphic.SaveToStream(s);
  return plat::MemoryText(s);
}

// The picture as a 32-bit bitmap; `alpha` keeps its transparency.
void CopyPixels(const TVectorPicture& p, plat::TBitmap& bitmap, bool alpha) {
  bitmap.SetPixelFormat(plat::TPixelFormat::pf32bit);
  bitmap.SetSize(p.Width(), p.Height());
  bitmap.SetAlphaFormat(alpha ? plat::TAlphaFormat::afDefined : plat::TAlphaFormat::afIgnored);
  const std::vector<TArgb> pixels = p.Pixels();
  for (int y = 0; y < p.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
    for (int x = 0; x < p.Width(); ++x)
      row[x] = pixels[static_cast<size_t>(y * p.Width() + x)] | (alpha ? 0 : 0xFF000000u);
  }
}

enum class Stored { Png, Bitmap, Icon };

// Draws a picture and stores it as the skin keeps it.
template <class Draw>
TPictureFile Make(Stored stored, const std::string& name, int w, int h, Draw draw) {
  TVectorPicture p(w, h);
  draw(p);
  if (stored == Stored::Png) return {name, ".png", p.PngBytes()};
  plat::TBitmap bitmap;
  CopyPixels(p, bitmap, stored == Stored::Icon);
  if (stored == Stored::Bitmap) return {name, ".bmp", StreamBytes(bitmap)};
  plat::TIcon icon;
  icon.SetImage(bitmap);
  return {name, ".ico", StreamBytes(icon)};
}

// The extensions with their kinds, in the order of the file-type filter.
std::vector<std::pair<std::string, const Kind*>> Extensions() {
  std::vector<std::pair<std::string, const Kind*>> out;
  for (const char* e : ImageExtensions()) out.push_back({e, &kImageKind});
  for (const char* e : VideoExtensions()) out.push_back({e, &kVideoKind});
  for (const char* e : AudioExtensions()) out.push_back({e, &kAudioKind});
  return out;
}

bool DrawAll(std::vector<TPictureFile>& out) {
  const Stored png = Stored::Png;
  out.push_back(Make(png, "start", 400, 200, DrawStart));
  out.push_back(Make(Stored::Bitmap, "tile", kTileWidth, kHeaderHeight, DrawTile));
  out.push_back(Make(Stored::Bitmap, "top", 473, kHeaderHeight, DrawTop));
  out.push_back(Make(png, "smiley", 64, 64, [](TVectorPicture& p) { DrawSmiley(p, Grid{1}); }));
  out.push_back(Make(png, "arrow", 64, 64, [](TVectorPicture& p) { DrawArrow(p, Grid{1}); }));
  out.push_back(Make(png, "image", 72, 72, DrawImageKind));
  out.push_back(Make(png, "video", 72, 72, DrawVideoKind));
  out.push_back(Make(png, "audio", 72, 72, DrawAudioKind));
  out.push_back(Make(png, "simage", 22, 16, DrawSmallImageKind));
  out.push_back(Make(png, "svideo", 22, 16, DrawSmallVideoKind));
  out.push_back(Make(png, "saudio", 22, 16, DrawSmallAudioKind));
  out.push_back(
      Make(Stored::Icon, "ascend", 22, 16, [](TVectorPicture& p) { DrawSortArrow(p, true); }));
  out.push_back(
      Make(Stored::Icon, "descend", 22, 16, [](TVectorPicture& p) { DrawSortArrow(p, false); }));
  bool legible = true;
  for (const auto& [extension, kind] : Extensions()) {
    const Kind& k = *kind;
    const std::string& e = extension;
    out.push_back(
        Make(png, "large" + e, 72, 72, [&](TVectorPicture& p) { DrawLargeOverlay(p, k, e); }));
    out.push_back(Make(png, "small" + e, 22, 16,
                       [&](TVectorPicture& p) { legible = DrawSmallOverlay(p, k, e) && legible; }));
  }
  const struct {
    ShareGlyph glyph;
    TArgb hot;
  } shares[] = {{ShareGlyph::Share, 0xFF2F6FC4},
                {ShareGlyph::Plus, 0xFFC8453A},
                {ShareGlyph::Bubble, 0xFF1E9BD0},
                {ShareGlyph::Pin, 0xFFB8283F}};
  for (int i = 0; i < 4; ++i) {
    for (bool hot : {false, true}) {
      const std::string name = "share" + std::to_string(i + 1) + (hot ? "hot" : "");
      out.push_back(Make(png, name, 23, 23, [&](TVectorPicture& p) {
        DrawShare(p, shares[i].glyph, hot, shares[i].hot);
      }));
    }
  }
  return legible;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  if (!picture_tool::ReadOptions(kTool, argc, argv, {"--embed", "--out"}, options)) return 1;
  std::vector<TPictureFile> pictures;
  if (!DrawAll(pictures))
    return picture_tool::Fail(kTool, "an extension has a letter the small font lacks");
  return picture_tool::WriteOutputs(
      kTool, options, pictures,
      {"wizard/embedded_recovery_pictures.h", "wizard::EmbeddedRecoveryPictures"});
}
