/*
 * Turns a Qt text document, or a range of it, into RTF. WriteRtf bounds the range and hands it to
 * a new Writer, whose Run walks the blocks in order: Block writes table and paragraph codes,
 * Fragment the text and Object the pictures. Font and colour numbers are given out while the body
 * is built, so the header that lists them is assembled afterwards and put in front. The place of
 * the previous block in a table is kept between Block calls, because a paragraph, cell or row is
 * ended when the next block arrives.
 */
#include "platform/rtf_writer_qt.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/rtf_reader_qt.h"

namespace plat::detail {
namespace {

// Good for one Run: the font and colour lists and the block state fill up and are not reset. The
// document is held by reference and must outlive the Writer.
class Writer {
 public:
  Writer(const QTextDocument& doc, int from, int to, bool objects)
      : doc_(doc), pixels_per_twip_(PixelsPerTwip(doc)), from_(from), to_(to), objects_(objects) {}

  std::string Run() {
    std::string body;
    bool first = true;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
      if (b.position() + b.length() <= from_) continue;
      // The first block taken is written even if the range is empty, so from == to inside a
      // document still gives one paragraph format without text.
      if (b.position() >= to_ && !first) break;
      Block(b, first, body);
      first = false;
      last_empty_ = b.length() <= 1;
      blocks_++;
    }
    // The reader drops a final \par, so an empty last paragraph needs its own.
    if (blocks_ > 1 && last_empty_ && !table_) body += "\\par ";
    // Block closes a cell when another block follows, so a table that ends the output has its last
    // cell and row closed here.
    if (table_) body += "\\cell \\row ";
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl";
    if (fonts_.empty()) out += "{\\f0 Arial;}";
    for (size_t i = 0; i < fonts_.size(); ++i)
      out += "{\\f" + std::to_string(i) + " " + Text(fonts_[i]) + ";}";
    // The empty entry is colour 0, the default, so colors_[0] is \cf1.
    out += "}{\\colortbl;";
    for (QRgb c : colors_)
      out += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue" +
             std::to_string(qBlue(c)) + ";";
    out += "}\n" + body + "}";
    return out;
  }

 private:
  void Block(const QTextBlock& b, bool first, std::string& out) {
    QTextCursor at(b);
    QTextTable* table = at.currentTable();
    if (!first) {
      // Ends the previous paragraph: a cell, a row, or a plain paragraph.
      if (table_ && (table != table_ || !SameCell(b))) {
        out += "\\cell ";
        QTextTableCell previous = table_->cellAt(b.previous().position());
        // Another cell of the same row gives \cell alone; a new row, or leaving the table, adds
        // \row. The tables are compared first so that table_ is not asked about a position outside
        // it.
        if (table != table_ || table_->cellAt(b.position()).row() != previous.row())
          out += "\\row ";
      } else {
        out += "\\par\n";
      }
    }
    // The block that enters a row at column 0 defines it. row_ keeps further paragraphs in that
    // cell from writing \trowd again.
    if (table && (table != table_ || table->cellAt(b.position()).row() != row_) &&
        table->cellAt(b.position()).column() == 0) {
      out += "\\trowd";
      for (int c = 1; c <= table->columns(); ++c) out += "\\cellx" + std::to_string(c * 2000);
      out += ' ';
      row_ = table->cellAt(b.position()).row();
    }
    table_ = table;
    cell_start_ = table ? table->cellAt(b.position()).firstPosition() : -1;

    QTextBlockFormat f = b.blockFormat();
    // \pard clears the previous paragraph's settings, so zero margins and indents can be left out
    // below.
    out += "\\pard";
    if (table) out += "\\intbl";
    switch (f.alignment() & Qt::AlignHorizontal_Mask) {
      case Qt::AlignRight: out += "\\qr"; break;
      case Qt::AlignHCenter: out += "\\qc"; break;
      case Qt::AlignJustify: out += "\\qj"; break;
      default: out += "\\ql"; break;
    }
    if (f.leftMargin() != 0) out += "\\li" + std::to_string(Twips(f.leftMargin()));
    if (f.rightMargin() != 0) out += "\\ri" + std::to_string(Twips(f.rightMargin()));
    if (f.textIndent() != 0) out += "\\fi" + std::to_string(Twips(f.textIndent()));
    for (const auto& t : f.tabPositions()) out += "\\tx" + std::to_string(Twips(t.position));
    out += ' ';

    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment frag = it.fragment();
      // Clips the fragment to the range: with from_ 2 and to_ 10, a fragment at 0 of length 4
      // gives 2 to 4, its last two characters.
      int start = std::max(frag.position(), from_);
      int end = std::min(frag.position() + frag.length(), to_);
      if (start >= end) continue;
      QString text = frag.text().mid(start - frag.position(), end - start);
      Fragment(frag.charFormat(), text, out);
    }
  }

  bool SameCell(const QTextBlock& b) const {
    return table_->cellAt(b.position()).firstPosition() == cell_start_;
  }

  void Fragment(const QTextCharFormat& f, const QString& text, std::string& out) {
    if (f.isImageFormat()) {
      if (!objects_) return;
      // Equal pictures side by side share one fragment, with one character for each of them.
      for (int i = 0; i < text.size(); ++i) Object(f.toImageFormat(), out);
      return;
    }
    // \plain starts from default formatting, and the braces keep these codes from reaching the
    // next fragment.
    std::string group = "{\\plain";
    if (f.hasProperty(QTextFormat::FontFamilies)) {
      QStringList families = f.fontFamilies().toStringList();
      if (!families.isEmpty()) group += "\\f" + std::to_string(FontIndex(families.front()));
    }
    // RTF counts half points, so 10.5 becomes \fs21.
    if (f.fontPointSize() > 0) group += "\\fs" + std::to_string(std::lround(f.fontPointSize() * 2));
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
      group += "\\cf" + std::to_string(ColorIndex(f.foreground().color().rgb()));
    if (f.fontWeight() >= QFont::Bold) group += "\\b";
    if (f.fontItalic()) group += "\\i";
    if (f.fontUnderline()) group += "\\ul";
    if (f.fontStrikeOut()) group += "\\strike";
    if (f.boolProperty(kProtectedProperty)) group += "\\protect";
    group += ' ' + Text(text) + '}';
    if (f.isAnchor() && !f.anchorHref().isEmpty()) {
      QString href = f.anchorHref();
      href.remove(QChar('"'));
      out += "{\\field{\\*\\fldinst HYPERLINK \"" + Text(href) + "\"}{\\fldrslt " + group + "}}";
    } else {
      out += group;
    }
  }

  // Document pixels back into the twips the reader made them from.
  int Twips(double pixels) const {
    // At 96 dpi a twip is 1/15 pixel: 48 pixels give 720 and -24.2 give -363. Rounding absorbs the
    // floating-point error that truncation would turn into a twip lost.
    return static_cast<int>(std::lround(pixels / pixels_per_twip_));
  }

  // A picture; a linked one as the field that names its file, with the
  // picture as the field's result. A picture shown as an icon is written as
  // itself.
  void Object(const QTextImageFormat& f, std::string& out) {
    const QString source = f.stringProperty(kLinkSourceProperty);
    if (source.isEmpty()) {
      Picture(f, out);
      return;
    }
    QString argument;
    for (QChar c : source) {
      if (c == '"') continue;
      argument += c;
      // Doubled here for the field argument and again by Text for RTF, so one backslash in the
      // source becomes four in the output.
      if (c == '\\') argument += c;
    }
    out += "{\\field";
    if (f.boolProperty(kLinkManualProperty)) out += "\\fldlock";
    out += "{\\*\\fldinst INCLUDEPICTURE \"" + Text(argument) + "\"}{\\fldrslt ";
    Picture(f, out);
    out += "}}";
  }

  void Picture(const QTextImageFormat& f, std::string& out) {
    const bool icon = f.hasProperty(kContentNameProperty);
    const QString name = icon ? f.stringProperty(kContentNameProperty) : f.name();
    QVariant v = doc_.resource(QTextDocument::ImageResource, QUrl(name));
    QImage image =
        v.typeId() == QMetaType::QPixmap ? v.value<QPixmap>().toImage() : v.value<QImage>();
    // This return and the one after a failed save come before anything is added to out, so no
    // group is left open. A linked picture then has an empty field result.
    if (image.isNull()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return;
    const double width = icon ? f.doubleProperty(kContentWidthProperty) : f.width();
    const double height = icon ? f.doubleProperty(kContentHeightProperty) : f.height();
    // Without a positive size in the format, the image's own pixel size counts.
    double w = width > 0 ? width : image.width();
    double h = height > 0 ? height : image.height();
    out += "{\\pict\\pngblip\\picw" + std::to_string(image.width()) + "\\pich" +
           std::to_string(image.height()) + "\\picwgoal" + std::to_string(Twips(w)) + "\\pichgoal" +
           std::to_string(Twips(h)) + "\n";
    static const char* const digits = "0123456789abcdef";
    for (int i = 0; i < png.size(); ++i) {
      auto byte = static_cast<unsigned char>(png[i]);
      out.push_back(digits[byte >> 4]);
      out.push_back(digits[byte & 15]);
      if (i % 64 == 63) out.push_back('\n');
    }
    out += '}';
  }

  int FontIndex(const QString& family) {
    auto it = std::find(fonts_.begin(), fonts_.end(), family);
    if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin());
    fonts_.push_back(family);
    return static_cast<int>(fonts_.size()) - 1;
  }

  int ColorIndex(QRgb color) {
    // Alpha is set to opaque so that colours differing only in it share an entry.
    color |= 0xFF000000u;
    auto it = std::find(colors_.begin(), colors_.end(), color);
    if (it != colors_.end()) return static_cast<int>(it - colors_.begin()) + 1;
    colors_.push_back(color);
    return static_cast<int>(colors_.size());
  }

  static std::string Text(const QString& s) {
    std::string out;
    for (QChar ch : s) {
      char16_t c = ch.unicode();
      if (c == '\\' || c == '{' || c == '}') {
        out.push_back('\\');
        out.push_back(static_cast<char>(c));
      } else if (c == '\t') {
        out += "\\tab ";
      } else if (c == 0x2028) {
        out += "\\line ";
      } else if (c == 0x00A0) {
        out += "\\~";
      } else if (c >= 0x20 && c < 0x7F) {
        out.push_back(static_cast<char>(c));
      } else if (c >= 0x20) {
        out += "\\u" +
               std::to_string(c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c)) + "?";
      }
    }
    return out;
  }

  const QTextDocument& doc_;
  const double pixels_per_twip_;
  int from_, to_;
  const bool objects_;
  std::vector<QString> fonts_;
  std::vector<QRgb> colors_;
  QTextTable* table_ = nullptr;
  int row_ = -1;
  int cell_start_ = -1;
  bool last_empty_ = false;
  int blocks_ = 0;
};

}  // namespace

std::string WriteRtf(const QTextDocument& doc, int from, int to, bool objects) {
  int end = doc.characterCount();
  if (to < 0 || to > end) to = end;
  // Done after to is settled, since clamp needs a valid upper bound. A from of 12 with a to of 10
  // becomes 10, an empty range.
  from = std::clamp(from, 0, to);
  return Writer(doc, from, to, objects).Run();
}

}  // namespace plat::detail
