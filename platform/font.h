// The class library's font: face name, size in points or height in pixels,
// style, colour, character set and pitch, with a change event for the
// controls that follow it. Faces of the Windows desktop ("Segoe UI",
// "Tahoma", "MS Sans Serif", "Calibri", ...) are drawn with the closest
// installed face, so that forms designed for them keep their proportions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/colors.h"
#include "platform/method.h"
#include "platform/persistent.h"

namespace plat {

using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

// A font description as the system hands it out (the non-client metrics'
// fonts): height in pixels (negative: character height), weight 100-900.
struct TLogFont {
  int Height = 0;
  int Weight = FW_NORMAL;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TFontCharset CharSet = DEFAULT_CHARSET;
  TFontPitch Pitch = TFontPitch::fpDefault;
  std::string FaceName;
  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

class TFont : public TPersistent {
  PLAT_CLASS(TFont, TPersistent)

 public:
  // The platform's default font: "Tahoma", 8 points, clWindowText, at the screen's
  // pixels per inch.
  TFont();

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Points; derived from Height at PixelsPerInch.
  int Size() const;
  void SetSize(int points);
  // Pixels: negative is the character height, positive the cell height.
  int Height() const { return height_; }
  void SetHeight(int height);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch pitch);
  // The resolution Size and Height convert at; changing it keeps Height.
  int PixelsPerInch() const { return ppi_; }
  void SetPixelsPerInch(int ppi) { ppi_ = ppi > 0 ? ppi : 96; }

  // The description of this font, and the font made from one (the colour
  // is kept).
  TLogFont LogFont() const;
  void SetLogFont(const TLogFont& font);

  // Takes name, height, style, colour, charset and pitch of another font,
  // converting the height when the resolutions differ; one OnChange.
  void Assign(TPersistent* source) override;
  void Assign(const TFont& source);
  bool Equals(const TFont& other) const;

  TNotifyEvent OnChange;

  static void DescribeProperties(TPropTable& t);

 protected:
  virtual void Changed();

 private:
  int GetSizeProp() const { return Size(); }
  bool False() const { return false; }

  std::string name_ = "Tahoma";
  int height_;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = TFontPitch::fpDefault;
  int ppi_;
};

}  // namespace plat
