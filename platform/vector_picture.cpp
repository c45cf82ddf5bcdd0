/*
 * Draws antialiased shapes and text onto a transparent QImage and gives the result as PNG bytes or
 * plain pixels. The shape methods each build a QPainterPath and pass it to DrawPath, which does
 * the filling and outlining; Text paints directly. Later drawing lies over earlier drawing, so the
 * order of calls matters. The canvas holds premultiplied colours, and the reading methods convert
 * a copy back, leaving the canvas as it was.
 */
#include "platform/vector_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/controls_qt.h"
#include "platform/graphics.h"

namespace plat {
namespace {

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb would ignore: 0x80FF0000
// stays half-transparent red.
QColor ToColor(TArgb c) { return QColor::fromRgba(c); }

// Fills and outlines a path in the style; the gradient runs over the path's
// own bounds, so a shape looks the same wherever it sits.
void DrawPath(QImage& image, const QPainterPath& path, const TShapeStyle& style) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  // These bounds leave out the outline, so its width does not shift the gradient.
  const QRectF b = path.boundingRect();
  if (style.Top == style.Bottom) {
    p.setBrush(ToColor(style.Top));
  } else {
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, ToColor(style.Top));
    g.setColorAt(1, ToColor(style.Bottom));
    p.setBrush(g);
  }
  // The pen is centred on the path: an outline of width 4 reaches 2 pixels outside the shape, and
  // a shape at the canvas edge loses that part.
  if (style.OutlineWidth > 0)
    p.setPen(QPen(ToColor(style.Outline), style.OutlineWidth, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
  else
    p.setPen(Qt::NoPen);
  p.drawPath(path);
}

QRectF ToQRect(const TRectF& r) { return QRectF(r.Left, r.Top, r.Width, r.Height); }

}  // namespace

TVectorPicture::TVectorPicture(int width, int height) {
  detail::EnsureGui();
  // Premultiplied colours suit QPainter's blending; fully transparent pixels hold no colour of
  // their own.
  image_ = std::make_unique<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
  image_->fill(Qt::transparent);
  // No resolution of the screen's: the file carries none that could differ.
  image_->setDotsPerMeterX(3780);
  image_->setDotsPerMeterY(3780);
}

TVectorPicture::~TVectorPicture() = default;

int TVectorPicture::Width() const { return image_->width(); }
int TVectorPicture::Height() const { return image_->height(); }

void TVectorPicture::Ellipse(const TRectF& rect, const TShapeStyle& style) {
  QPainterPath path;
  path.addEllipse(ToQRect(rect));
  DrawPath(*image_, path, style);
}

void TVectorPicture::RoundRect(const TRectF& rect, double radius, const TShapeStyle& style) {
  QPainterPath path;
  path.addRoundedRect(ToQRect(rect), radius, radius);
  DrawPath(*image_, path, style);
}

void TVectorPicture::Polygon(const std::vector<TPointF>& points, const TShapeStyle& style) {
  QPolygonF polygon;
  for (const auto& pt : points) polygon << QPointF(pt.X, pt.Y);
  QPainterPath path;
  path.addPolygon(polygon);
  // Joins the last point to the first, so the outline has no gap and callers need not repeat the
  // first point. Where edges cross, the path's default odd-even rule can leave holes.
  path.closeSubpath();
  DrawPath(*image_, path, style);
}

void TVectorPicture::Text(const TRectF& rect, const std::string& text, const std::string& face,
                          double pixels, bool bold, TArgb color) {
  QPainter p(image_.get());
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font(QString::fromStdString(face));
  // Rounds to the nearest whole pixel, 10.4 to 10 and 10.5 to 11. The minimum of 1 is there
  // because Qt rejects a pixel size of zero or less.
  font.setPixelSize(std::max(1, static_cast<int>(pixels + 0.5)));
  font.setBold(bold);
  // Without hinting, glyphs are not bent to the pixel grid and keep their proportions from one
  // size to another.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  p.setFont(font);
  p.setPen(ToColor(color));
  p.drawText(ToQRect(rect), Qt::AlignCenter, QString::fromStdString(text));
}

std::string TVectorPicture::PngBytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // PNG stores colours that are not premultiplied, so the canvas is converted before saving.
  if (!image_->convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
    throw EInvalidGraphic("The PNG image cannot be saved");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

TArgb TVectorPicture::Pixel(int x, int y) const {
  // Converts the whole picture for one pixel, so Pixels suits reading many. The coordinates must
  // lie inside the picture.
  return image_->convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

std::vector<TArgb> TVectorPicture::Pixels() const {
  const QImage plain = image_->convertToFormat(QImage::Format_ARGB32);
  std::vector<TArgb> out;
  out.reserve(static_cast<size_t>(plain.width()) * static_cast<size_t>(plain.height()));
  for (int y = 0; y < plain.height(); ++y) {
    // Rows follow one another without gaps, so pixel (x, y) lands at y * width + x: at width 32,
    // (5, 2) is element 69.
    const auto* row = reinterpret_cast<const TArgb*>(plain.constScanLine(y));
    out.insert(out.end(), row, row + plain.width());
  }
  return out;
}

}  // namespace plat
