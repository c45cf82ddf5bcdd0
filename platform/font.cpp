#include "platform/font.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/graphics_qt.h"
#include "platform/properties.h"
#include "platform/screen.h"
#include "platform/text.h"

Q_GUI_EXPORT int qt_defaultDpiY();

namespace plat {

TFont::TFont() : ppi_(ScreenPixelsPerInchY()) { height_ = -MulDiv(8, ppi_, 72); }

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& name) {
  if (name.empty() || name == name_) return;
  name_ = name;
  Changed();
}

int TFont::Size() const { return -MulDiv(height_, 72, ppi_); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ppi_, 72)); }

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  style &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  Changed();
}

TLogFont TFont::LogFont() const {
  TLogFont f;
  f.Height = height_;
  f.Weight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
  f.Italic = style_ & fsItalic;
  f.Underline = style_ & fsUnderline;
  f.StrikeOut = style_ & fsStrikeOut;
  f.CharSet = charset_;
  f.Pitch = pitch_;
  f.FaceName = name_;
  return f;
}

void TFont::SetLogFont(const TLogFont& font) {
  TFontStyles style = 0;
  if (font.Weight >= FW_BOLD) style |= fsBold;
  if (font.Italic) style |= fsItalic;
  if (font.Underline) style |= fsUnderline;
  if (font.StrikeOut) style |= fsStrikeOut;
  const bool same = name_ == font.FaceName && height_ == font.Height && style_ == style &&
                    charset_ == font.CharSet && pitch_ == font.Pitch;
  if (!font.FaceName.empty()) name_ = font.FaceName;
  height_ = font.Height;
  style_ = style;
  charset_ = font.CharSet;
  pitch_ = font.Pitch;
  if (!same) Changed();
}

void TFont::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TFont*>(source))
    Assign(*other);
  else
    TPersistent::Assign(source);
}

void TFont::Assign(const TFont& source) {
  const TFont* other = &source;
  if (other == this) return;
  name_ = other->name_;
  height_ = other->ppi_ == ppi_ ? other->height_ : MulDiv(other->height_, ppi_, other->ppi_);
  style_ = other->style_;
  color_ = other->color_;
  charset_ = other->charset_;
  pitch_ = other->pitch_;
  Changed();
}

bool TFont::Equals(const TFont& other) const {
  return name_ == other.name_ && height_ == other.height_ && style_ == other.style_ &&
         color_ == other.color_ && charset_ == other.charset_ && pitch_ == other.pitch_;
}

void TFont::DescribeProperties(TPropTable& t) {
  t.Integer("Charset", &TFont::Charset, &TFont::SetCharset, DEFAULT_CHARSET);
  t.Integer("Color", &TFont::Color, &TFont::SetColor, clWindowText);
  t.Integer("Height", &TFont::Height, &TFont::SetHeight).NoDefault();
  t.String("Name", &TFont::Name, &TFont::SetName).NoDefault();
  t.Enum("Pitch", {"fpDefault", "fpVariable", "fpFixed"}, &TFont::Pitch, &TFont::SetPitch,
         TFontPitch::fpDefault);
  t.Integer("Size", &TFont::GetSizeProp, &TFont::SetSize).Stored(&TFont::False);
  t.Set("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFont::Style,
        &TFont::SetStyle, 0);
}

namespace detail {

namespace {

// The kind of a Windows face, so that its stand-in keeps fixed or serif
// letters; everything else is drawn sans-serif.
QFont::StyleHint KindOf(const std::string& name, TFontPitch pitch) {
  for (const char* mono :
       {"Courier New", "Courier", "Consolas", "Lucida Console", "Fixedsys", "Terminal"})
    if (SameText(name, mono)) return QFont::Monospace;
  if (pitch == TFontPitch::fpFixed) return QFont::Monospace;
  for (const char* serif : {"Times New Roman", "Times", "Georgia", "Cambria", "Book Antiqua"})
    if (SameText(name, serif)) return QFont::Serif;
  return QFont::SansSerif;
}

// The dialog face of the original platform, as wide as its average letter
// (the 52 letters A to Z and a to z, in em): the forms were laid out in it.
constexpr double kDialogFaceLetter = 0.548;
constexpr double kDialogFaceBoldLetter = 0.631;

bool IsDialogFace(const std::string& name) {
  for (const char* face : {"Tahoma", "MS Shell Dlg", "MS Shell Dlg 2"})
    if (SameText(name, face)) return true;
  return false;
}

// How much smaller than asked a face is drawn. A face that is installed is
// drawn as asked. A stand-in for a proportional face is drawn at the size at
// which its average letter is as wide as the dialog face's, never larger, so
// that a caption fits the control it was designed for, as it did in the face
// the form asked for (faces we know no figure of are taken as wide as it).
double StandInScale(const QFont& f, const std::string& name, QFont::StyleHint kind) {
  if (kind == QFont::Monospace) return 1.0;
  struct Key {
    std::string name;
    bool bold;
    bool operator<(const Key& o) const { return name != o.name ? name < o.name : bold < o.bold; }
  };
  static std::mutex mutex;
  static std::map<Key, double> known;
  const Key key{name, f.bold()};
  std::lock_guard hold(mutex);
  if (auto it = known.find(key); it != known.end()) return it->second;
  double scale = 1.0;
  QFont probe = f;
  probe.setPixelSize(100);
  const QString drawn = QFontInfo(probe).family();
  if (!IsDialogFace(drawn.toStdString()) || !IsDialogFace(name)) {
    if (drawn.compare(QString::fromStdString(name), Qt::CaseInsensitive) != 0) {
      static const QString letters =
          QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
      const double letter =
          QFontMetricsF(probe).horizontalAdvance(letters) / letters.size() / 100.0;
      const double want = f.bold() ? kDialogFaceBoldLetter : kDialogFaceLetter;
      if (letter > want) scale = want / letter;
    }
  }
  known.emplace(key, scale);
  return scale;
}

}  // namespace

QFont ToQFont(const TFont& font) {
  QFont f;
  const QFont::StyleHint kind = KindOf(font.Name(), font.Pitch());
  const char* stand_in = kind == QFont::Monospace ? "DejaVu Sans Mono"
                         : kind == QFont::Serif   ? "DejaVu Serif"
                                                  : "DejaVu Sans";
  // Qt takes the first installed face of the list; fontconfig fills in when
  // none is.
  f.setFamilies({QString::fromStdString(font.Name()), QString::fromLatin1(stand_in)});
  f.setStyleHint(kind);
  if (kind == QFont::Monospace) f.setFixedPitch(true);
  f.setBold(font.Style() & fsBold);
  f.setItalic(font.Style() & fsItalic);
  f.setUnderline(font.Style() & fsUnderline);
  f.setStrikeOut(font.Style() & fsStrikeOut);
  int pixels = font.Height();
  if (pixels > 0 && HasGuiApplication()) {
    // A positive height is the whole cell: the character height is less by
    // the face's leading.
    QFont probe = f;
    probe.setPixelSize(100);
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    if (cell > 0) pixels = static_cast<int>(std::lround(pixels * 100.0 / cell));
  } else {
    pixels = -pixels;
  }
  if (pixels == 0) pixels = MulDiv(8, font.PixelsPerInch(), 72);
  pixels = std::max(pixels, 1);
  const double scale = HasGuiApplication() ? StandInScale(f, font.Name(), kind) : 1.0;
  if (scale < 1.0) {
    // A fractional size: whole pixels would miss the width by up to half a
    // pixel a letter.
    f.setPointSizeF(pixels * scale * 72.0 / qt_defaultDpiY());
  } else {
    f.setPixelSize(pixels);
  }
  return f;
}

bool HasGuiApplication() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace detail

}  // namespace plat
