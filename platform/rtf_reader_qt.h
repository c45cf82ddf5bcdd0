// Rich text from RTF bytes into a Qt text document. Help, licence and
// catalogue texts come from files users receive, so every byte is hostile:
// groups live on an explicit stack, lengths are clamped, and anything the
// reader does not know is skipped rather than trusted.
#pragma once

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>

namespace plat::detail {

// The colour of a link whose text has none of its own, on screen and in
// rendered pictures alike.
inline QColor LinkColor() { return QColor(0, 0, 255); }

// Indents, tab stops and picture sizes are stored in twips (1/20 point) and
// laid out in the document's pixels: at the resolution its layout draws on,
// else the screen's (the one Qt turns point sizes into pixels with), else 96.
double PixelsPerTwip(const QTextDocument& doc);

// Whether the bytes start as RTF does ("{\rtf", leading white space allowed).
bool IsRtf(const char* data, size_t size);

// Inserts the RTF at the cursor; pictures become image resources of the
// cursor's document. False (nothing inserted) when the bytes are not RTF.
bool ReadRtf(const char* data, size_t size, QTextCursor& cursor);

// Clears doc and fills it from the RTF; false when the bytes are not RTF.
bool ReadRtf(const char* data, size_t size, QTextDocument& doc);

}  // namespace plat::detail
