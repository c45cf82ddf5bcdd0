// The window side of the framework's small window utilities: text measured
// in a font on a scratch bitmap, and the caption-button width of the
// system's non-client metrics that the skinned captions size themselves by.
// (The message pump for one window is in core/window_utils.h.)
#pragma once

#include <string>

#include "platform/font.h"

namespace XCore::WinUtils {

// The width in pixels of text drawn in font on one line ("&" as it stands);
// 0 for an empty text.
int TextWidthInFont(const std::string& text, const plat::TFont& font);
// Width and height measured the same way.
void TextExtentInFont(const std::string& text, const plat::TFont& font, int& width, int& height);

// The width of a caption button as the non-client metrics give it, read at
// start-up; 16 when the system does not answer.
int CaptionButtonWidth();

// Unit start-up and shut-down: reads the caption-button width and makes the
// scratch bitmap; frees it at the end. (Main thread.)
void InitializeWindowUnit();
void FinalizeWindowUnit();

}  // namespace XCore::WinUtils
