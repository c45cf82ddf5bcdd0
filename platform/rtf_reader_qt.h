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

// Properties the reader gives the formats it makes, for the writer and the
// memo to read back.
enum : int {
  // Text the user may not change freely (RTF \protect).
  kProtectedProperty = QTextFormat::UserProperty + 2,
  // On a picture: the format of its bytes ("PNG", "JPEG", ...).
  kPictureFormatProperty,
  // On the picture an RTF object shows: the object's class.
  kObjectClassProperty,
  // On a picture linked to its file (an INCLUDEPICTURE field): the file,
  // and whether the link is updated only on request (a locked field).
  kLinkSourceProperty,
  kLinkManualProperty,
  // On a picture shown as an icon: its own image's name and size.
  kContentNameProperty,
  kContentWidthProperty,
  kContentHeightProperty,
};

// Inserts the RTF at the cursor; pictures become image resources of the
// cursor's document, or are left out without `pictures`. False (nothing
// inserted) when the bytes are not RTF.
bool ReadRtf(const char* data, size_t size, QTextCursor& cursor, bool pictures = true);

// Clears doc and fills it from the RTF; false when the bytes are not RTF.
bool ReadRtf(const char* data, size_t size, QTextDocument& doc);

}  // namespace plat::detail
