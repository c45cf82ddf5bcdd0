// The ten fonts every window of the framework shares, taken once at start-up
// from the system's non-client metrics (the message font and the caption
// font) and then never changed, and the monitor look-ups that forms, dialogs
// and command rows place themselves by.
#pragma once

#include <cstdint>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/message_queue.h"

namespace XSkinData {

// From the message font.
plat::TFont& UIFont();         // as it is: the forms' default font
plat::TFont& UISmallFont();    // one point smaller
plat::TFont& UIFont10();       // 10 points
plat::TFont& UIBoldFont();     // bold
plat::TFont& UIBoldFont10();   // 10 points, bold
plat::TFont& UIHeadingFont();  // UIFont's size + 3, clHotLight
plat::TFont& UILinkFont();     // blue of links
plat::TFont& UIHotLinkFont();  // lighter blue, underlined
// From the caption font.
plat::TFont& UICaptionFont();  // as it is
plat::TFont& UITitleFont();    // "Calibri" beside a "Segoe" message font, when installed

inline constexpr plat::TColor kLinkColor = 0xCC6600;     // red 0, green 102, blue 204
inline constexpr plat::TColor kHotLinkColor = 0xFF9933;  // red 51, green 153, blue 255

// Fills the ten fonts from the metrics source of the platform; when the
// metrics cannot be read, from the platform's default font, changed alike.
void InitSharedFonts();

// The index in the screen's monitor list of the monitor that holds the
// window (a form's handle) or the point; the option's low seven bits are the
// system's flags (0: none, 1: the primary, 2: the nearest monitor when on
// none). 0 when no listed monitor is found.
inline constexpr uint8_t MONITOR_DEFAULTTONULL = 0;
inline constexpr uint8_t MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr uint8_t MONITOR_DEFAULTTONEAREST = 2;
int MonitorIndexOfWindow(plat::HWND window, uint8_t option);
int MonitorIndexOfPoint(plat::TPoint point, uint8_t option);

// Unit start-up and shut-down: the ten fonts made and filled; freed.
void InitializeSharedFontsUnit();
void FinalizeSharedFontsUnit();

}  // namespace XSkinData
