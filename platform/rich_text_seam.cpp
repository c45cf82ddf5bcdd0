/*
 * Tells RTF from other bytes, inserts it at a cursor and writes a fragment back as RTF. When the
 * full reader's header is found at compile time, the three functions pass their arguments on to
 * it. Otherwise the versions here keep text and paragraph breaks and drop formatting, with a group
 * depth counter as the reader's main state.
 */
#include "platform/rich_text_seam.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#if __has_include("platform/rtf_reader_qt.h")
#include "platform/rtf_reader_qt.h"
#include "platform/rtf_writer_qt.h"
#define PLAT_FULL_RTF 1
#endif

#include "platform/text.h"

namespace plat::detail {

#ifdef PLAT_FULL_RTF

bool LooksLikeRtf(std::string_view bytes) { return IsRtf(bytes.data(), bytes.size()); }
bool InsertRtf(std::string_view bytes, QTextCursor& cursor) {
  return ReadRtf(bytes.data(), bytes.size(), cursor);
}
std::string FragmentToRtf(const QTextDocumentFragment& fragment) { return WriteRtf(fragment); }

#else

bool LooksLikeRtf(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  return bytes.substr(i, 5) == "{\\rtf";
}

// Text only: groups that start with a destination word are skipped whole.
bool InsertRtf(std::string_view bytes, QTextCursor& cursor) {
  if (!LooksLikeRtf(bytes)) return false;
  std::string out;
  int depth = 0, skip_below = -1;
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '{') { ++depth; ++i; continue; }
    // The depth is compared before it drops, so the group that started the skipping also ends it.
    // In "{\rtf1{\fonttbl x}y}" the table sets skip_below to 2, the first "}" meets depth 2 and
    // clears it, and y is kept.
    if (c == '}') { if (depth-- == skip_below) skip_below = -1; ++i; continue; }
    if (c == '\r' || c == '\n') { ++i; continue; }
    const bool skipping = skip_below >= 0;
    if (c != '\\') { if (!skipping) out += c; ++i; continue; }
    ++i;
    size_t w = i;
    while (w < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[w]))) ++w;
    const std::string_view word = bytes.substr(i, w - i);
    if (word.empty()) {
      if (i < bytes.size() && bytes[i] == '*' && !skipping) skip_below = depth;
      else if (i < bytes.size() && !skipping && bytes[i] != '\'') out += bytes[i];
      ++i;
      continue;
    }
    i = w;
    while (i < bytes.size() && (bytes[i] == '-' || std::isdigit(static_cast<unsigned char>(bytes[i])))) ++i;
    // One space after a control word ends the word and is no text; a second space would be.
    if (i < bytes.size() && bytes[i] == ' ') ++i;
    if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info") {
      if (!skipping) skip_below = depth;
    } else if ((word == "par" || word == "line") && !skipping) {
      out += '\n';
    }
  }
  cursor.insertText(QString::fromStdString(SanitizeUtf8(out)));
  return true;
}

std::string FragmentToRtf(const QTextDocumentFragment& fragment) {
  std::string out = "{\\rtf1\\ansi ";
  const QString text = fragment.toPlainText();
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == '\n' || u == 0x2029) out += "\\par\n";
    else if (u == '\\' || u == '{' || u == '}') { out += '\\'; out += char(u); }
    else if (u < 0x80) out += char(u);
    else out += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?";
  }
  return out + "}";
}

#endif

}  // namespace plat::detail
