// The window side of the framework's small window utilities: text measured
// in a font on a scratch bitmap, coordinate conversions between a control,
// its parent and its form's window, the caption-button width of the
// system's non-client metrics that the skinned captions size themselves by,
// and the framework's cursors. (The message pump for one window is in
// core/window_utils.h.)
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/font.h"

namespace XCore::WinUtils {

// The width in pixels of text drawn in font on one line ("&" as it stands);
// 0 for an empty text.
int TextWidthInFont(const std::string& text, const plat::TFont& font);
// Width and height measured the same way.
void TextExtentInFont(const std::string& text, const plat::TFont& font, int& width, int& height);

// The control's client origin in its parent's client coordinates (in
// screen coordinates without a parent).
plat::TPoint ClientOriginInParent(const plat::TControl& control);
// A point in the form's client coordinates, relative to the top-left corner
// of the form's window, so that the non-client parts count.
plat::TPoint ClientToWindowPoint(const plat::TControl& form, plat::TPoint point);

// A new control of T owned and parented by `parent` (a form built in code),
// at the bounds and with the anchors given.
template <class T>
T* PlaceControl(plat::TWinControl* parent, int left, int top, int width, int height,
                plat::TAnchors anchors) {
  T* control = plat::New<T>(parent);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  control->SetAnchors(anchors);
  return control;
}

// Design pixels at the screen's present pixels per inch (MulDiv by 96). Unlike
// XCore::Screen::Scaled, this follows a resolution changed after start-up.
int ScaledToScreen(int pixels);

// The framework's cursors in the screen's cursor table.
inline constexpr plat::TCursor crXHandMove = 4;   // "XCRHMOVE": an open hand
inline constexpr plat::TCursor crXHandPoint = 5;  // "XCRHPOINT": a pointing hand
inline constexpr plat::TCursor crXPick = 6;       // "XCRPICK": a cross

// The width of a caption button as the non-client metrics give it, read at
// start-up; 16 when the system does not answer.
int CaptionButtonWidth();

// Unit start-up and shut-down: reads the caption-button width, makes the
// scratch bitmap and installs the cursors; frees the bitmap at the end. A program with windows adds
// these to the start-up table at the window utilities' step. (Main thread.)
void InitializeWindowUnit();
void FinalizeWindowUnit();

}  // namespace XCore::WinUtils
