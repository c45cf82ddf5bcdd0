/*
 * Keeps one lazily made font per FontIndex and answers monitor positions in the screen's list. The
 * accessors hand out references into a single static array. InitSharedFonts resets every slot,
 * loads a system font into it when one can be read and then applies the per-font changes;
 * FinalizeSharedFontsUnit empties the array, which ends the life of references handed out before.
 * The look-ups turn the option into the platform's fallback and share IndexOfMonitor for the
 * answer.
 */
#include "ui/shared_fonts.h"

#include <array>
#include <memory>
#include <string>

#include "core/screen_metrics.h"
#include "platform/forms.h"
#include "platform/system_metrics.h"
#include "platform/text.h"

namespace XSkinData {
namespace {

// Order counts: InitSharedFonts gives entries before kCaption the message font and the rest the
// caption font, so a new font must go on the proper side.
enum FontIndex {
  kUI,
  kSmall,
  k10,
  kBold,
  kBold10,
  kHeading,
  kLink,
  kHotLink,  // message font
  kCaption,
  kTitle,  // caption font
  kFontCount
};

std::array<std::unique_ptr<plat::TFont>, kFontCount>& Fonts() {
  static std::array<std::unique_ptr<plat::TFont>, kFontCount> fonts;
  return fonts;
}

plat::TFont& Font(FontIndex index) {
  auto& slot = Fonts()[index];
  if (!slot) slot = std::make_unique<plat::TFont>();
  return *slot;
}

bool ContainsName(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names)
    if (plat::SameText(n, name)) return true;
  return false;
}

// Bit 7 is masked off, so 0x81 selects the primary monitor just as 1 does; unlisted values mean no
// fallback.
plat::TMonitorDefaultTo DefaultTo(uint8_t option) {
  switch (option & 0x7F) {
    case MONITOR_DEFAULTTOPRIMARY: return plat::TMonitorDefaultTo::mdPrimary;
    case MONITOR_DEFAULTTONEAREST: return plat::TMonitorDefaultTo::mdNearest;
    default: return plat::TMonitorDefaultTo::mdNull;
  }
}

// 0 stands both for the first monitor and for a null or unlisted one; callers cannot tell them
// apart.
int IndexOfMonitor(const plat::TMonitor* monitor) {
  const plat::TScreen& screen = plat::Screen();
  for (int i = 0; monitor && i < screen.MonitorCount(); ++i)
    if (screen.Monitors(i) == monitor) return i;
  return 0;
}

}  // namespace

plat::TFont& UIFont() { return Font(kUI); }
plat::TFont& UISmallFont() { return Font(kSmall); }
plat::TFont& UIFont10() { return Font(k10); }
plat::TFont& UIBoldFont() { return Font(kBold); }
plat::TFont& UIBoldFont10() { return Font(kBold10); }
plat::TFont& UIHeadingFont() { return Font(kHeading); }
plat::TFont& UILinkFont() { return Font(kLink); }
plat::TFont& UIHotLinkFont() { return Font(kHotLink); }
plat::TFont& UICaptionFont() { return Font(kCaption); }
plat::TFont& UITitleFont() { return Font(kTitle); }

void InitSharedFonts() {
  plat::TNonClientMetrics metrics;
  const bool read = plat::GetNonClientMetrics(metrics);
  for (int i = 0; i < kFontCount; ++i) {
    plat::TFont& font = Font(static_cast<FontIndex>(i));
    // Starting from a fresh font keeps repeated calls from piling up: with unreadable metrics the
    // small font would otherwise lose another point each time.
    font.Assign(plat::TFont());
    if (read) font.SetLogFont(i < kCaption ? metrics.MessageFont : metrics.CaptionFont);
  }
  UISmallFont().SetSize(UISmallFont().Size() - 1);
  UIFont10().SetSize(10);
  UIBoldFont().SetStyle(UIBoldFont().Style() | plat::fsBold);
  UIBoldFont10().SetSize(10);
  UIBoldFont10().SetStyle(UIBoldFont10().Style() | plat::fsBold);
  UILinkFont().SetColor(kLinkColor);
  UIHotLinkFont().SetColor(kHotLinkColor);
  UIHotLinkFont().SetStyle(UIHotLinkFont().Style() | plat::fsUnderline);
  // UIFont keeps its loaded size, so 9 points give a heading of 12.
  UIHeadingFont().SetSize(UIFont().Size() + 3);
  UIHeadingFont().SetColor(plat::clHotLight);
  if (XCore::Screen::IsWindows6OrLater() && UIFont().Name().find("Segoe") != std::string::npos &&
      ContainsName(plat::ScreenFontNames(), "Calibri"))
    UITitleFont().SetName("Calibri");
}

int MonitorIndexOfWindow(plat::HWND window, uint8_t option) {
  const plat::TScreen& screen = plat::Screen();
  const plat::TCustomForm* form = nullptr;
  for (int i = 0; window && i < screen.FormCount() && !form; ++i)
    if (screen.Forms(i)->QueueHandle() == window) form = screen.Forms(i);
  return IndexOfMonitor(screen.MonitorFromWindow(form, DefaultTo(option)));
}

int MonitorIndexOfPoint(plat::TPoint point, uint8_t option) {
  return IndexOfMonitor(plat::Screen().MonitorFromPoint(point, DefaultTo(option)));
}

void InitializeSharedFontsUnit() { InitSharedFonts(); }

void FinalizeSharedFontsUnit() {
  for (auto& font : Fonts()) font.reset();
}

}  // namespace XSkinData
