// The system's formatted text drawing: lines broken at words, tabs
// expanded, "&" marking the accelerator letter, ellipses for text that does
// not fit, alignment in a rectangle, and measuring without drawing.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace plat {

// Format flags, valued as the system's.
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_TABSTOP = 0x80;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_EXTERNALLEADING = 0x200;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_INTERNAL = 0x1000;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;
inline constexpr unsigned DT_MODIFYSTRING = 0x10000;
inline constexpr unsigned DT_RTLREADING = 0x20000;
inline constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
inline constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;
inline constexpr unsigned DT_HIDEPREFIX = 0x100000;
inline constexpr unsigned DT_PREFIXONLY = 0x200000;

// Draws text into rect in the canvas's font and colour, on the brush colour
// unless the brush is clear, and answers the height of the text.
//
// - Lines end at line breaks (none with DT_SINGLELINE); DT_WORDBREAK breaks
//   them between words to fit the width (a word wider than that stays whole
//   unless DT_EDITCONTROL); DT_EXPANDTABS sets tab stops every 8 characters.
// - Unless DT_NOPREFIX, "&" underlines the next letter and "&&" is one "&";
//   DT_HIDEPREFIX leaves the underline out.
// - A line wider than rect loses its end (DT_END_ELLIPSIS), its last words
//   (DT_WORD_ELLIPSIS) or the middle of its path before the file name
//   (DT_PATH_ELLIPSIS) for "...", so that it fits.
// - DT_CENTER, DT_RIGHT place lines across; DT_VCENTER, DT_BOTTOM place a
//   single line down. DT_RTLREADING reads the text right to left.
// - DT_CALCRECT draws nothing: rect's right moves to the end of the widest
//   line and its bottom to the end of the last.
// Empty text measures 0 high, or one line with DT_SINGLELINE (the answer is
// a line's height either way). Text is clipped to rect unless DT_NOCLIP.
int DrawText(TCanvas& canvas, const std::string& text, TRect& rect, unsigned format);

// Text from outside (a server, a file name) for a caption that takes "&" as
// an accelerator mark: every "&" doubled, so that it shows as it stands.
std::string EscapeAccelChars(const std::string& text);
// What DrawText shows of a caption without DT_NOPREFIX: the marks removed,
// "&&" as one "&".
std::string StripAccelChars(const std::string& text);

}  // namespace plat
