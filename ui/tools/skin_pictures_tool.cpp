// Draws the skins' own pictures: the 64 x 64 information, question, error
// and warning pictures of the message boxes, the application icon at 16, 32,
// 48 and 256 pixels and the 15 x 15 roll-up arrows of the group panels, as
// PNG files, and writes the C++ source that embeds them into the window
// layer. A picture is one drawing routine and one row of kPictures; the same
// drawing gives the same bytes on every run. --hicolor writes the icon as the
// desktop's icon theme wants it: DIR/hicolor/NxN/apps/keldane.png.
//
//   skin_pictures_tool --embed skin_pictures_data.cpp [--out DIR] [--hicolor DIR]
#include <map>
#include <string>
#include <vector>

#include "platform/vector_picture.h"
#include "ui/tools/picture_tool.h"

namespace {

using picture_tool::Grid;
using plat::TArgb;
using plat::TShapeStyle;
using plat::TVectorPicture;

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
    {"MAINICON256", 256, DrawApplication},
    {"XUARROWB", 15, DrawUpArrow},
    {"XDARROWB", 15, DrawDownArrow},
};

}  // namespace

int main(int argc, char** argv) {
  const char* tool = "skin_pictures_tool";
  std::map<std::string, std::string> options;
  if (!picture_tool::ReadOptions(tool, argc, argv, {"--embed", "--out", "--hicolor"}, options))
    return 1;
  std::vector<picture_tool::TPictureFile> pictures;
  for (const Picture& picture : kPictures) {
    TVectorPicture p(picture.size, picture.size);
    picture.draw(p, Grid{picture.size / 64.0});
    pictures.push_back({picture.name, ".png", p.PngBytes()});
  }
  if (const auto hicolor = options.find("--hicolor"); hicolor != options.end()) {
    for (const auto& picture : pictures) {
      if (picture.Name.rfind("MAINICON", 0) != 0) continue;
      const std::string size = picture.Name.substr(8);
      const std::string name =
          hicolor->second + "/hicolor/" + size + "x" + size + "/apps/keldane.png";
      if (!picture_tool::WriteFile(name, picture.Bytes))
        return picture_tool::Fail(tool, "cannot write " + name);
    }
    options.erase(hicolor);
    if (options.empty()) return 0;
  }
  return picture_tool::WriteOutputs(
      tool, options, pictures,
      {"ui/embedded_skin_pictures.h", "XPulse::Skin::EmbeddedSkinPictures"});
}
