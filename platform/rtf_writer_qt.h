// Rich text from a Qt text document back into RTF, for saving, copying and
// the editor's RTF text: it writes what the RTF reader reads (text, character
// and paragraph formats, fonts, colours, links, pictures as PNG, tables).
#pragma once

#include <QTextDocument>

#include <string>

namespace plat::detail {

// The document, or the part of it from position `from` up to `to` (-1: the
// end), as RTF: 7-bit bytes, other characters as \u.
// Without `objects` the pictures are left out.
std::string WriteRtf(const QTextDocument& doc, int from = 0, int to = -1, bool objects = true);

}  // namespace plat::detail
