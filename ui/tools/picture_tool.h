// What the build's picture tools share: a grid on which one drawing routine
// serves every size, and the output side of their command line, which writes
// the pictures as files and as a C++ source that embeds them.
//
//   TOOL --embed pictures_data.cpp [--out DIR] [further options of the tool]
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/vector_picture.h"

namespace picture_tool {

// Coordinates in units of `unit` pixels.
struct Grid {
  double unit;
  double operator()(double v) const { return v * unit; }
  plat::TRectF R(double l, double t, double w, double h) const {
    return {l * unit, t * unit, w * unit, h * unit};
  }
  plat::TPointF P(double x, double y) const { return {x * unit, y * unit}; }
};

// One picture as the program stores it: its name in the embedded table, the
// extension its file gets with --out, and the file's bytes.
struct TPictureFile {
  std::string Name;
  std::string Extension;
  std::string Bytes;
};

// The source file embeds the pictures as a table of XPulse::Skin's embedded
// pictures, answered by `function` (qualified) and declared in `header`.
struct TEmbedding {
  std::string Header;
  std::string Function;
};

// "--key value" pairs; false, after a message, for a key not in `keys` or a
// key without its value.
bool ReadOptions(const char* tool, int argc, char** argv, const std::vector<std::string>& keys,
                 std::map<std::string, std::string>& options);
// Prints why and answers the tool's failure code.
int Fail(const char* tool, const std::string& why);
bool WriteFile(const std::string& name, const std::string& bytes);
std::string EmbeddingSource(const std::vector<TPictureFile>& pictures, const TEmbedding& embedding);
// Writes what --embed and --out ask for (at least one of them must be given).
int WriteOutputs(const char* tool, const std::map<std::string, std::string>& options,
                 const std::vector<TPictureFile>& pictures, const TEmbedding& embedding);

}  // namespace picture_tool
