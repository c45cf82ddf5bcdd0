// Draws the skins' own pictures: the 64 x 64 information, question, error
// and warning pictures of the message boxes and the application icon at 16,
// 32 and 48 pixels, the 15 x 15 roll-up arrows of the group panels, as PNG files, and writes the C++ source that embeds them
// into the window layer. A picture is one drawing routine and one row of
// kPictures; the same drawing gives the same bytes on every run.
//
//   skin_pictures_tool --embed skin_pictures_data.cpp [--out DIR]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/vector_picture.h"

namespace {

using plat::TArgb;
using plat::TPointF;
using plat::TRectF;
using plat::TShapeStyle;
using plat::TVectorPicture;

// Drawing routines work on a grid of `grid` units across the picture, so one
// routine serves every size.
struct Grid {
  double unit;
  double operator()(double v) const { return v * unit; }
  TRectF R(double l, double t, double w, double h) const { return {l * unit, t * unit, w * unit, h * unit}; }
  TPointF P(double x, double y) const { return {x * unit, y * unit}; }
};

constexpr TArgb kWhite = 0xFFFFFFFF;
const char* const kFace = "DejaVu Sans";

// A round badge on a 64 grid: a soft shadow, a gradient disc and a light rim.
void Badge(TVectorPicture& p, const Grid& g, TArgb top, TArgb bottom, TArgb rim) {
  p.Ellipse(g.R(4, 6, 58, 58), {0x30000000, 0x30000000, 0, 0});
  p.Ellipse(g.R(3, 3, 58, 58), {top, bottom, rim, g(2)});
}

void DrawInformation(TVectorPicture& p, const Grid& g) {
  Badge(p, g, 0xFF5AA7F0, 0xFF1C5FB8, 0xFF174E96);
  p.Ellipse(g.R(27, 12, 10, 10), {kWhite, kWhite, 0, 0});
  p.RoundRect(g.R(27.5, 26, 9, 25), g(2.5), {kWhite, kWhite, 0, 0});
}

void DrawQuestion(TVectorPicture& p, const Grid& g) {
  Badge(p, g, 0xFF5AA7F0, 0xFF1C5FB8, 0xFF174E96);
  p.Text(g.R(3, 4, 58, 58), "?", kFace, g(44), true, kWhite);
}

void DrawError(TVectorPicture& p, const Grid& g) {
  Badge(p, g, 0xFFF26B5B, 0xFFB3241A, 0xFF8E1B14);
  const TShapeStyle white{kWhite, kWhite, 0, 0};
  // Two crossed bars, each a rectangle turned by 45 degrees.
  p.Polygon({g.P(19, 24), g.P(24, 19), g.P(45, 40), g.P(40, 45)}, white);
  p.Polygon({g.P(40, 19), g.P(45, 24), g.P(24, 45), g.P(19, 40)}, white);
}

void DrawWarning(TVectorPicture& p, const Grid& g) {
  p.Polygon({g.P(33, 7), g.P(62, 59), g.P(4, 59)}, {0x30000000, 0x30000000, 0x30000000, g(4)});
  p.Polygon({g.P(32, 5), g.P(60, 56), g.P(4, 56)}, {0xFFFFD75A, 0xFFF2A516, 0xFFB97A0C, g(4)});
  const TShapeStyle dark{0xFF2B2B2B, 0xFF2B2B2B, 0, 0};
  p.Polygon({g.P(28.5, 20), g.P(35.5, 20), g.P(34, 41), g.P(30, 41)}, dark);
  p.Ellipse(g.R(28, 44, 8, 8), dark);
}

// The program's icon: a memory card on a rounded tile, with a photograph
// on its label (64 grid).
void DrawApplication(TVectorPicture& p, const Grid& g) {
  p.RoundRect(g.R(2, 2, 60, 60), g(12), {0xFF2FB5A8, 0xFF137268, 0xFF0E5A52, g(2)});
  p.Polygon({g.P(16, 8), g.P(40, 8), g.P(50, 18), g.P(50, 56), g.P(16, 56)},
            {0xFFF4F6F8, 0xFFD5DCE2, 0xFF3A4650, g(2.5)});
  p.RoundRect(g.R(21, 26, 24, 24), g(2), {0xFF8FD0FF, 0xFF3E8FDB, 0, 0});
  p.Ellipse(g.R(35, 29, 7, 7), {0xFFFFE066, 0xFFFFC53D, 0, 0});
  p.Polygon({g.P(21, 50), g.P(29, 36), g.P(36, 45), g.P(39, 41), g.P(45, 50)},
            {0xFF4CB050, 0xFF2E7D32, 0, 0});
  for (int i = 0; i < 4; ++i)
    p.RoundRect(g.R(21 + i * 5.5, 12, 3.5, 8), g(1), {0xFFE0A526, 0xFFB57D12, 0, 0});
}

// The group panels' roll-up button: a bold chevron, pointing up (roll up)
// or down (roll down), on a 64 grid.
void Chevron(TVectorPicture& p, const Grid& g, bool up) {
  auto y = [up](double v) { return up ? v : 64 - v; };
  p.Polygon({g.P(4, y(44)), g.P(32, y(14)), g.P(60, y(44)), g.P(50, y(54)), g.P(32, y(34)),
             g.P(14, y(54))},
            {0xFF3A4650, 0xFF3A4650, 0, 0});
}

void DrawUpArrow(TVectorPicture& p, const Grid& g) { Chevron(p, g, true); }
void DrawDownArrow(TVectorPicture& p, const Grid& g) { Chevron(p, g, false); }

struct Picture {
  const char* name;
  int size;
  void (*draw)(TVectorPicture&, const Grid&);
};

const Picture kPictures[] = {
    {"Information", 64, DrawInformation},
    {"Question", 64, DrawQuestion},
    {"Error", 64, DrawError},
    {"Warning", 64, DrawWarning},
    {"MAINICON16", 16, DrawApplication},
    {"MAINICON32", 32, DrawApplication},
    {"MAINICON48", 48, DrawApplication},
    {"XUARROWB", 15, DrawUpArrow},
    {"XDARROWB", 15, DrawDownArrow},
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "skin_pictures_tool: %s\n", why.c_str());
  return 1;
}

bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

void AppendBytes(std::string& out, const std::string& bytes) {
  static const char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out += "\n   ";
    const auto b = static_cast<uint8_t>(bytes[i]);
    out += " 0x";
    out += hex[b >> 4];
    out += hex[b & 15];
    out += ',';
  }
}

std::string EmbeddingSource(const std::vector<std::string>& pngs) {
  std::string out =
      "// Made by skin_pictures_tool; not edited by hand.\n"
      "#include \"ui/embedded_skin_pictures.h\"\n\nnamespace {\n";
  for (size_t i = 0; i < pngs.size(); ++i) {
    out += "const uint8_t kPicture" + std::to_string(i) + "[] = {";
    AppendBytes(out, pngs[i]);
    out += "\n};\n";
  }
  out += "const XPulse::Skin::TXEmbeddedPicture kPictures[] = {\n";
  for (size_t i = 0; i < pngs.size(); ++i)
    out += "    {\"" + std::string(kPictures[i].name) + "\", kPicture" + std::to_string(i) + "},\n";
  out += "};\n}  // namespace\n\n"
         "std::span<const XPulse::Skin::TXEmbeddedPicture> XPulse::Skin::EmbeddedSkinPictures() {\n"
         "  return kPictures;\n}\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string embed_file, out_dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--embed")
      embed_file = value;
    else if (key == "--out")
      out_dir = value;
    else
      return Fail("unknown argument " + key);
  }
  if (embed_file.empty() && out_dir.empty()) return Fail("--embed or --out is needed");

  std::vector<std::string> pngs;
  for (const Picture& picture : kPictures) {
    TVectorPicture p(picture.size, picture.size);
    picture.draw(p, Grid{picture.size / 64.0});
    pngs.push_back(p.PngBytes());
    if (!out_dir.empty() && !WriteFile(out_dir + "/" + picture.name + ".png", pngs.back()))
      return Fail("cannot write " + out_dir + "/" + picture.name + ".png");
  }
  if (!embed_file.empty() && !WriteFile(embed_file, EmbeddingSource(pngs)))
    return Fail("cannot write " + embed_file);
  return 0;
}

// fontconfig keeps its configuration until the process ends, and Qt never
// releases it; the leak checker of the sanitized build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
