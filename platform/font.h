// A control's font as the class library describes it: face name, size in
// points (or height in pixels, negative for the character height), style and
// colour, told to its owner through OnChange. The face goes to fontconfig, so
// a name the system lacks falls back to a face it has.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics.h"
#include "platform/method.h"
#include "platform/object.h"

namespace plat {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

class TFont : public TObject {
  PLAT_CLASS(TFont, TObject)

 public:
  TFont() = default;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Points; follows Height at the font's PixelsPerInch.
  int Size() const;
  void SetSize(int points);
  // Pixels; negative: the character height without internal leading.
  int Height() const { return height_; }
  void SetHeight(int height);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // The resolution Size converts at (the screen's when made).
  int PixelsPerInch() const { return ppi_; }
  void SetPixelsPerInch(int ppi) { ppi_ = ppi; }

  void Assign(const TFont& source);
  bool SameAs(const TFont& other) const;

  TNotifyEvent OnChange;

 private:
  void Changed();

  std::string name_ = "Tahoma";
  int height_ = -11;  // 8 points at 96 pixels per inch
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  int ppi_ = 96;
};

}  // namespace plat
