/*
 * Turns text into lines by font metrics, then measures or paints them. DrawText hands the text to
 * LayOut, which splits it into paragraphs, strips the "&" marks and lets Layout wrap each
 * paragraph and shorten lines that are too wide. The underlined letter travels along as an index
 * into its line, adjusted when characters before it are removed and set to -1 once it is cut away.
 * Measuring and painting use the same lines and metrics.
 */
#include "platform/draw_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "platform/graphics_qt.h"

namespace plat {

namespace {

// One line to draw, with the position of its underlined letter (-1: none).
struct Line {
  QString Text;
  qsizetype Accel = -1;
};

const QString kEllipsis = QStringLiteral("...");

// Strips the "&" marks; accel is where the underlined letter landed.
QString StripPrefix(const QString& text, qsizetype& accel) {
  QString out;
  out.reserve(text.size());
  accel = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      // out.size() is read before the letter is appended, so it is the letter's index in the
      // result. A later mark replaces an earlier one: "&a&b" gives "ab" with accel 1.
      if (text[i] != u'&') accel = out.size();
    } else if (text[i] == u'&') {
      continue;  // a lone "&" at the end shows nothing
    }
    out += text[i];
  }
  return out;
}

// Pads to the next multiple of eight characters of output: a tab after "ab" adds six blanks, one
// after eight characters adds eight.
QString ExpandTabs(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == u'\t') {
      out += QString(8 - out.size() % 8, u' ');
    } else {
      out += c;
    }
  }
  return out;
}

// Holds the metrics by reference, so a Layout must not outlive the QFontMetrics it was made with.
class Layout {
 public:
  Layout(const QFontMetrics& metrics, int width, unsigned format)
      : m_(metrics), width_(width), format_(format) {}

  int Width(const QString& s) const { return m_.horizontalAdvance(s); }

  // Splits a paragraph into lines no wider than the rectangle, breaking
  // between words; accel follows the text.
  void Wrap(const QString& para, qsizetype accel, std::vector<Line>& out) const {
    // A paragraph that fits is passed on whole; with a width of 0 or more this includes the empty
    // one, so a blank line keeps its height.
    if (!(format_ & DT_WORDBREAK) || (format_ & DT_SINGLELINE) || Width(para) <= width_) {
      out.push_back({para, accel});
      return;
    }
    const qsizetype size = para.size();
    qsizetype start = 0;
    bool first = true;
    while (start < size) {
      // Blanks at a break belong to neither line.
      if (!first)
        while (start < size && para[start] == u' ') ++start;
      first = false;
      if (start >= size) break;
      qsizetype end = start;
      for (;;) {
        // next runs over the blanks and the word after them, and end moves up to it only if that
        // still fits. With room for "one two" but not for "one two three", end stops at 7 and
        // "three" opens the next line.
        qsizetype next = end;
        while (next < size && para[next] == u' ') ++next;
        while (next < size && para[next] != u' ') ++next;
        if (next == end) break;
        if (Width(para.mid(start, next - start)) <= width_) {
          end = next;
          continue;
        }
        if (end == start) {
          // A first word wider than the line: split only for edit controls.
          end = next;
          if (format_ & DT_EDITCONTROL) {
            // At least one character is taken even if it is too wide, as otherwise start would not
            // advance and the loop would not end.
            qsizetype n = 1;
            while (start + n < next && Width(para.mid(start, n + 1)) <= width_) ++n;
            end = start + n;
          }
        }
        break;
      }
      QString piece = para.mid(start, end - start);
      while (!piece.isEmpty() && piece.back() == u' ') piece.chop(1);
      out.push_back({piece, accel >= start && accel < start + piece.size() ? accel - start : -1});
      start = end;
    }
  }

  // Shortens a line wider than the rectangle by the chosen ellipsis.
  void Ellipsize(Line& line) const {
    if (Width(line.Text) <= width_) return;
    // t is line.Text itself, so the new text is built in full before it is assigned, and each
    // branch returns right after.
    const QString& t = line.Text;
    if (format_ & DT_PATH_ELLIPSIS) {
      const qsizetype sep = std::max(t.lastIndexOf(u'\\'), t.lastIndexOf(u'/'));
      if (sep > 0) {
        const QString tail = t.mid(sep);
        for (qsizetype keep = sep - 1; keep >= 0; --keep) {
          const QString candidate = t.left(keep) + kEllipsis + tail;
          if (Width(candidate) <= width_) {
            // In "/a/bcd/e.jpg" sep is 6; with keep at 2 the line becomes "/a.../e.jpg" and a mark
            // on the e moves from 7 to 7 - 6 + 2 + 3 = 6. A mark in the dropped middle is lost.
            line.Accel = line.Accel < keep   ? line.Accel
                         : line.Accel >= sep ? line.Accel - sep + keep + kEllipsis.size()
                                             : -1;
            line.Text = candidate;
            return;
          }
        }
      }
      // Even the file name does not fit: cut its end instead.
    } else if (format_ & DT_WORD_ELLIPSIS) {
      qsizetype cut = t.size();
      // Tries the blanks from the right: "Recovering the card" is cut at 14, then at 10. If no
      // head fits, the cut by characters below takes over.
      while ((cut = t.lastIndexOf(u' ', cut - 1)) > 0) {
        QString head = t.left(cut);
        while (!head.isEmpty() && head.back() == u' ') head.chop(1);
        if (!head.isEmpty() && Width(head + kEllipsis) <= width_) {
          if (line.Accel >= head.size()) line.Accel = -1;
          line.Text = head + kEllipsis;
          return;
        }
        if (cut == 0) break;
      }
    }
    // Drops characters one by one. At 0 the dots stand alone, even where they are wider than the
    // rectangle.
    qsizetype keep = t.size();
    while (keep > 0 && Width(t.left(keep) + kEllipsis) > width_) --keep;
    if (line.Accel >= keep) line.Accel = -1;
    line.Text = t.left(keep) + kEllipsis;
  }

 private:
  const QFontMetrics& m_;
  int width_;
  unsigned format_;
};

std::vector<Line> LayOut(const QFontMetrics& metrics, const QString& text, int width,
                         unsigned format) {
  QString source = text;
  if (format & DT_EXPANDTABS) source = ExpandTabs(source);
  std::vector<QString> paragraphs;
  if (format & DT_SINGLELINE) {
    source.remove(u'\r');
    source.remove(u'\n');
    paragraphs.push_back(source);
  } else {
    // The pair goes first, or its "\r" and "\n" would count as two breaks.
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source.replace(u'\r', u'\n');
    for (const QString& p : source.split(u'\n')) paragraphs.push_back(p);
    // A break at the very end opens no further line: "one\n" is one line, "one\n\n" two.
    if (paragraphs.size() > 1 && paragraphs.back().isEmpty()) paragraphs.pop_back();
  }
  const Layout layout(metrics, width, format);
  std::vector<Line> lines;
  for (const QString& p : paragraphs) {
    qsizetype accel = -1;
    const QString shown = (format & DT_NOPREFIX) ? p : StripPrefix(p, accel);
    layout.Wrap(shown, (format & DT_HIDEPREFIX) ? -1 : accel, lines);
  }
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (Line& l : lines) layout.Ellipsize(l);
  return lines;
}

}  // namespace

int DrawText(TCanvas& canvas, const std::string& text, TRect& rect, unsigned format) {
  // Qt's font metrics need a QGuiApplication, so without one the text measures as nothing.
  if (!detail::HasGuiApplication()) {
    if (format & DT_CALCRECT) {
      rect.Right = rect.Left;
      rect.Bottom = rect.Top;
    }
    return 0;
  }
  const QFont font = detail::ToQFont(canvas.Font);
  const QFontMetrics metrics(font);
  const int line_height =
      metrics.height() + ((format & DT_EXTERNALLEADING) ? metrics.leading() : 0);
  if (text.empty()) {
    // No line at all, except that a single line keeps its height.
    if (format & DT_CALCRECT) {
      rect.Right = rect.Left;
      rect.Bottom = rect.Top + ((format & DT_SINGLELINE) ? line_height : 0);
    }
    return line_height;
  }
  const std::vector<Line> lines =
      LayOut(metrics, QString::fromStdString(text), rect.Width(), format);
  const int height = line_height * static_cast<int>(lines.size());

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, metrics.horizontalAdvance(l.Text));
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + height;
    return height;
  }

  // Only a single line is placed down the rectangle. A line of 16 centred in a height of 10 starts
  // 3 above it.
  int top = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect.Top + (rect.Height() - height) / 2;
    else if (format & DT_BOTTOM)
      top = rect.Bottom - height;
  }
  const bool opaque = canvas.Brush.Style != TBrushStyle::bsClear;
  const QColor back = detail::ToQColor(canvas.Brush.Color);
  const QColor fore = detail::ToQColor(canvas.Font.Color());
  detail::WithPainter(canvas, [&](QPainter& p) {
    if (!(format & DT_NOCLIP))
      p.setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::IntersectClip);
    p.setFont(font);
    p.setPen(fore);
    p.setLayoutDirection((format & DT_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight);
    const int text_flags =
        (format & DT_RTLREADING) ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    int y = top;
    for (const Line& l : lines) {
      const int w = metrics.horizontalAdvance(l.Text);
      int x = rect.Left;
      if (format & DT_CENTER)
        x = rect.Left + (rect.Width() - w) / 2;
      else if (format & DT_RIGHT)
        x = rect.Right - w;
      const QRect box(x, y, w, line_height);
      if (opaque) p.fillRect(box, back);
      p.drawText(box, text_flags | Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, l.Text);
      if (l.Accel >= 0 && l.Accel < l.Text.size()) {
        // The underline under the accelerator letter.
        const int ux = x + metrics.horizontalAdvance(l.Text.left(l.Accel));
        const int uw = metrics.horizontalAdvance(l.Text.mid(l.Accel, 1));
        const int uy = y + metrics.ascent() + metrics.underlinePos();
        p.fillRect(QRect(ux, uy, std::max(uw, 1), std::max(metrics.lineWidth(), 1)), fore);
      }
      y += line_height;
    }
  });
  return height;
}

// Works byte by byte, which UTF-8 allows because the byte of "&" is never part of a longer
// character.
std::string EscapeAccelChars(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

std::string StripAccelChars(const std::string& text) {
  qsizetype accel = -1;
  return StripPrefix(QString::fromStdString(text), accel).toStdString();
}

}  // namespace plat
