/*
 * Draws text labels and sizes them to their text, with links, shadows and labels for composed
 * dialogs built on top. Measuring and painting share one path: AdjustBoundsBy calls the virtual
 * DoDrawText with DT_CALCRECT on a private canvas, and painting calls it without that flag.
 * PrepareText runs first in both, since it sets the canvas font and completes the flags. A class
 * that changes the drawing must therefore handle the measuring call as well, or size and picture
 * drift apart.
 */
#include "ui/labels.h"

#include <cctype>

#include "core/core_app.h"
#include "core/notification_kinds.h"
#include "core/screen_metrics.h"
#include "core/system.h"
#include "platform/draw_text.h"
#include "platform/text.h"
#include "ui/shared_fonts.h"

namespace {

constexpr const char* kEllipsis = "...";

unsigned EllipsisFlag(TXEllipsis position) {
  switch (position) {
    case xepPathEllipsis: return plat::DT_PATH_ELLIPSIS;
    case xepEndEllipsis: return plat::DT_END_ELLIPSIS;
    case xepWordEllipsis: return plat::DT_WORD_ELLIPSIS;
    // xepNone ends up here and adds no flag.
    default: return 0;
  }
}

}  // namespace

// TXCustomLabel

void TXCustomLabel::RegisterHandlers() {
  plat::OnMessage<&TXCustomLabel::CMStyleChanged, TXCustomLabel>(plat::CM_STYLECHANGED);
}

void TXCustomLabel::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TXSkinned<plat::TCustomLabel>::Construct();
  // A change of skin and the CM_STYLECHANGED message both end in StyleChanged, so the opaque flag
  // follows either one. A label without a skin has only the message.
  if (TXControlSkin* skin = Skin())
    skin->Subscribe(AspectClass<TXSkinChangedAspect>(),
                    TXObserverMethod::Of<&TXCustomLabel::SkinChanged>(this));
}

void TXCustomLabel::SetVerticalAutoSize(bool value) {
  if (value == vertical_auto_size_) return;
  vertical_auto_size_ = value;
  // With both kinds of automatic sizing off this does nothing, so switching off keeps the present
  // height.
  AdjustBounds();
}

void TXCustomLabel::SetEllipsis(TXEllipsis value) {
  if (value == ellipsis_) return;
  ellipsis_ = value;
  Invalidate();
}

void TXCustomLabel::SetAutoSize(bool value) {
  // Read before the base call, which changes what AutoSize returns.
  const bool changed = value != AutoSize();
  plat::TCustomLabel::SetAutoSize(value);
  if (changed && value) AdjustBounds();
}

void TXCustomLabel::SkinChanged(IXNotification*) { StyleChanged(); }

void TXCustomLabel::CMStyleChanged(plat::TMessage&) { StyleChanged(); }

void TXCustomLabel::StyleChanged() {
  // An enabled style draws the label's background itself.
  const plat::TControlStyle style = ControlStyle();
  // An opaque control promises to fill its whole area. Under an enabled style that promise is
  // withdrawn, so that what lies behind gets painted.
  SetControlStyle(plat::StyleServices().Enabled() ? style & ~plat::csOpaque
                                                  : style | plat::csOpaque);
  Invalidate();
}

void TXCustomLabel::DrawStyledText(plat::TCanvas& canvas, const std::string& text, unsigned flags,
                                   plat::TRect& rect) {
  // Colour and glow are skipped while measuring, so the glow adds nothing to the label's size.
  if (!EnabledWithParents() && !(flags & plat::DT_CALCRECT)) canvas.Font.SetColor(plat::clGrayText);
  if (glow_size_ > 0 && !(flags & plat::DT_CALCRECT)) {
    // The glow: the text in the window colour, spread GlowSize pixels round
    // it, under the text itself.
    const plat::TColor colour = canvas.Font.Color();
    canvas.Font.SetColor(plat::clWindow);
    const int g = glow_size_;
    for (int dy = -g; dy <= g; ++dy)
      for (int dx = -g; dx <= g; ++dx) {
        // Keeps the offsets inside a circle and leaves out the centre, where the text itself goes.
        // A glow of 1 draws 4 copies, as the diagonals have 1 + 1 > 1; a glow of 2 draws 12.
        if ((dx == 0 && dy == 0) || dx * dx + dy * dy > g * g) continue;
        // DrawText takes the rectangle by reference, so each copy gets its own and the caller's
        // stays as it was for the real text.
        plat::TRect moved =
            plat::Rect(rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy);
        plat::DrawText(canvas, text, moved, flags);
      }
    // Puts back the colour from before the glow, which is grey for a disabled label.
    canvas.Font.SetColor(colour);
  }
  plat::DrawText(canvas, text, rect, flags);
}

// Returns the text to draw and readies the canvas for it. The flags are changed in place, so the
// caller has to pass the same variable on to the drawing call.
std::string TXCustomLabel::PrepareText(plat::TCanvas& canvas, const plat::TRect& rect,
                                       unsigned& flags) {
  std::string text = GetLabelText();
  // An empty line still has a height when measured.
  if ((flags & plat::DT_CALCRECT) && (text.empty() || (ShowAccelChar() && text == "&")))
    text += " ";
  if (!ShowAccelChar()) flags |= plat::DT_NOPREFIX;
  // Comes before any measuring below, and also wipes out a colour left on the canvas by an earlier
  // drawing.
  canvas.Font.Assign(&Font());
  canvas.Brush.Style = plat::TBrushStyle::bsClear;
  // A label that sizes itself to its text has nothing to cut.
  if (ellipsis_ == xepNone || AutoSize()) return text;

  // Tab expansion is removed because DrawText does not allow it together with the ellipsis flags.
  flags = (flags & ~plat::DT_EXPANDTABS) | EllipsisFlag(ellipsis_);
  // Single lines and path ellipses are left to DrawText and its flag; only wrapped text with an
  // end or word ellipsis needs the loop below.
  if (!WordWrap() || (ellipsis_ != xepEndEllipsis && ellipsis_ != xepWordEllipsis)) return text;
  // Wrapped text is cut at its last blank, with "..." after it, until it
  // fits the label's height or is one line high.
  plat::TRect one_line = rect;
  // The height of a single line, below which cutting more words cannot make the text any lower.
  const int line_height = plat::DrawText(canvas, "W", one_line, plat::DT_CALCRECT);
  std::string shown = text;
  // The first pass measures the full text without dots, so text that fits is returned untouched.
  // Otherwise "one two three" becomes "one two...", then "one...", and with no blank left it loses
  // one character at a time. Each pass shortens the text, so the loop ends.
  while (!text.empty()) {
    plat::TRect measure = rect;
    // Measured narrower by the width of the dots, to leave room for them on the last line.
    measure.Right -= canvas.TextWidth(kEllipsis);
    plat::DrawText(canvas, shown, measure, flags | plat::DT_CALCRECT);
    const int height = measure.Height();
    if (height <= ClientHeight() || height <= line_height) break;
    const size_t blank = text.find_last_of(" \t");
    text.resize(blank == std::string::npos ? text.size() - 1 : blank);
    shown = text + kEllipsis;
  }
  // When everything has been cut away, nothing is shown rather than the dots alone.
  return text.empty() ? text : shown;
}

void TXCustomLabel::DoDrawText(plat::TCanvas& canvas, plat::TRect& rect, unsigned flags) {
  // Has to be a statement of its own before the drawing, because it changes flags.
  const std::string text = PrepareText(canvas, rect, flags);
  DrawStyledText(canvas, text, flags, rect);
}

void TXCustomLabel::AdjustBounds() { AdjustBoundsBy(0); }

// Measures the text and resizes the label, adding extra pixels to both width and height for what a
// derived class draws beyond the text.
void TXCustomLabel::AdjustBoundsBy(int extra) {
  // During reading and loading the caption, font and width may not all be set yet, so sizing is
  // left alone.
  if (HasState(plat::csReading) || HasState(plat::csLoading)) return;
  if (!AutoSize() && !vertical_auto_size_) return;
  if (!measure_) measure_ = plat::MakeOwned<plat::TCanvas>();
  // Wrapped text is measured in the present width and only grows downwards. Unwrapped text gets a
  // very wide rectangle instead, so that the current width does not limit the result.
  plat::TRect rect = ClientRect();
  unsigned flags = plat::DT_CALCRECT | plat::DT_EXPANDTABS;
  if (WordWrap())
    flags |= plat::DT_WORDBREAK;
  else
    rect.Right = rect.Left + 0x7FFF;
  DoDrawText(*measure_, rect, flags);
  const int width = rect.Width() + extra;
  const int height = rect.Height() + extra;
  // Right-aligned text keeps its right edge.
  int left = Left();
  // A label 100 wide that shrinks to 80 moves 20 to the right; one that grows moves left.
  if (Alignment() == plat::TAlignment::taRightJustify) left += Width() - width;
  SetControlState(plat::csCreating, true);
  // Vertical sizing wins when both kinds are on: left edge and width stay, and only the height
  // follows the text.
  if (vertical_auto_size_)
    SetBounds(Left(), Top(), Width(), height);
  else
    SetBounds(left, Top(), width, height);
  SetControlState(plat::csCreating, false);
}

void TXCustomLabel::DescribeProperties(plat::TPropTable& t) {
  t.String("Caption", &plat::TControl::Caption, &plat::TControl::SetCaption);
  t.Boolean("AutoSize", &plat::TControl::AutoSize, &TXCustomLabel::SetAutoSize, true);
  t.Boolean("WordWrap", &plat::TCustomLabel::WordWrap, &plat::TCustomLabel::SetWordWrap, false);
  t.Boolean("ShowAccelChar", &plat::TCustomLabel::ShowAccelChar,
            &plat::TCustomLabel::SetShowAccelChar, true);
  t.Boolean("Transparent", &plat::TCustomLabel::Transparent, &plat::TCustomLabel::SetTransparent,
            false);
  t.Boolean("Enabled", &plat::TControl::Enabled, &plat::TControl::SetEnabled, true);
  t.Boolean("Visible", &plat::TControl::Visible, &plat::TControl::SetVisible, true);
  t.Integer("GlowSize", &TXCustomLabel::GlowSize, &TXCustomLabel::SetGlowSize, 0);
  t.Enum("Ellipsis", {"xepNone", "xepPathEllipsis", "xepEndEllipsis", "xepWordEllipsis"},
         &TXCustomLabel::Ellipsis, &TXCustomLabel::SetEllipsis, xepNone);
  t.Boolean("VerticalAutoSize", &TXCustomLabel::VerticalAutoSize,
            &TXCustomLabel::SetVerticalAutoSize, false);
}

// TXLinkLabel

void TXLinkLabel::RegisterHandlers() {
  plat::OnMessage<&TXLinkLabel::CMMouseEnter, TXLinkLabel>(plat::CM_MOUSEENTER);
  plat::OnMessage<&TXLinkLabel::CMMouseLeave, TXLinkLabel>(plat::CM_MOUSELEAVE);
}

void TXLinkLabel::Construct() {
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TXCustomLabel::Construct();
  TakeLinkFont();
}

void TXLinkLabel::Loaded() {
  TXCustomLabel::Loaded();
  // Loading may have brought in a stored font, and scaling below may have changed its size, so
  // each of them is followed by taking the link font again.
  TakeLinkFont();
}

void TXLinkLabel::ChangeScale(int m, int d) {
  TXCustomLabel::ChangeScale(m, d);
  TakeLinkFont();
}

void TXLinkLabel::TakeLinkFont() {
  // The shared link font wins over any stored or scaled font.
  Font().Assign(XSkinData::UILinkFont());
  UpdateLinkColor();
}

void TXLinkLabel::UpdateLinkColor() {
  // Only the system style exists: its links have the link font's colour.
  Font().SetColor(XSkinData::UILinkFont().Color());
}

void TXLinkLabel::DrawStyledText(plat::TCanvas& canvas, const std::string& text, unsigned flags,
                                 plat::TRect& rect) {
  UpdateLinkColor();
  // PrepareText copied the label's font before its colour was refreshed, so the canvas needs the
  // colour as well. The glow and the disabled grey of the base version do not apply to links.
  canvas.Font.SetColor(Font().Color());
  plat::DrawText(canvas, text, rect, flags);
}

void TXLinkLabel::CMMouseEnter(plat::TMessage& m) {
  Inherited(StaticClass(), m);
  // Only the style changes, so hovering keeps the link font's size and colour. In the designer the
  // label stays as it is.
  if (!HasState(plat::csDesigning)) Font().SetStyle(Font().Style() | plat::fsUnderline);
}

void TXLinkLabel::CMMouseLeave(plat::TMessage& m) {
  Inherited(StaticClass(), m);
  if (!HasState(plat::csDesigning)) Font().SetStyle(Font().Style() & ~plat::fsUnderline);
}

// A link takes precedence: the action code is sent only when the link is empty, even if no system
// object was there to open it. The inherited click follows in every case.
void TXLinkLabel::Click() {
  if (!link_.empty()) {
    if (TXCVSystem* system = XPlatform::System::CVSystem()) {
      if (XPulse::VCL::Labels::IsMailLink(link_))
        system->OpenMailTo(link_);
      else
        system->OpenDocument(link_);
    }
  } else if (action_code_ != 0) {
    if (TXAppEngine* engine = XCore::App::GetAppEngine())
      engine->Notify(TXNotification<TXActionAspect>::Make(plat::New<TXActionAspect>(action_code_)));
  }
  TXCustomLabel::Click();
}

void TXLinkLabel::DescribeProperties(plat::TPropTable& t) {
  t.Integer("ActionCode", &TXLinkLabel::ActionCode, &TXLinkLabel::SetActionCode, 0);
  t.String("Link", &TXLinkLabel::Link, &TXLinkLabel::SetLink);
}

namespace XPulse::VCL::Labels {

// Decides how Click opens a link. With a scheme, only "mailto" counts, in any letter case; without
// one, an "@" anywhere is enough.
bool IsMailLink(const std::string& link) {
  // A scheme is a letter, then letters, digits, "+", "-" or ".", then ":".
  size_t i = 0;
  // The casts matter because isalpha and isalnum are undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  if (!link.empty() && std::isalpha(static_cast<unsigned char>(link[0]))) {
    i = 1;
    while (i < link.size() && (std::isalnum(static_cast<unsigned char>(link[i])) ||
                               link[i] == '+' || link[i] == '-' || link[i] == '.'))
      ++i;
  }
  // For "MAILTO:box" the scan stops at 6, on the colon, and the first six letters are compared.
  // Text that starts with a digit leaves i at 0 and so has no scheme.
  const bool has_scheme = i > 0 && i < link.size() && link[i] == ':';
  if (!has_scheme) return link.find('@') != std::string::npos;
  return plat::LowerCase(std::string_view(link).substr(0, i)) == "mailto";
}

}  // namespace XPulse::VCL::Labels

// TXEffectLabel

void TXEffectLabel::SetShadowColor(plat::TColor value) {
  if (value == shadow_color_) return;
  shadow_color_ = value;
  Invalidate();
}

void TXEffectLabel::SetShadowDistance(int value) {
  if (value == shadow_distance_) return;
  shadow_distance_ = value;
  // The shadow's distance is part of the label's size, so the bounds are worked out before the
  // repaint.
  AdjustBounds();
  Invalidate();
}

void TXEffectLabel::AdjustBounds() { AdjustBoundsBy(shadow_distance_); }

void TXEffectLabel::DoDrawText(plat::TCanvas& canvas, plat::TRect& rect, unsigned flags) {
  // Without a shadow, or when disabled, the label draws like a plain one, including glow and grey.
  // With a shadow the text is drawn directly and the glow is left out.
  if (shadow_distance_ == 0 || !EnabledWithParents()) {
    TXLabel::DoDrawText(canvas, rect, flags);
    return;
  }
  const std::string text = PrepareText(canvas, rect, flags);
  if (flags & plat::DT_CALCRECT) {
    // Measures the text alone. AdjustBounds adds the shadow's distance, and adding it here too
    // would count it twice.
    plat::DrawText(canvas, text, rect, flags);
    return;
  }
  const plat::TColor color = canvas.Font.Color();
  plat::TRect shadow = rect;
  // A distance of 2 moves a text rectangle of (0, 0)-(50, 13) to (2, 2)-(52, 15), which is why the
  // label needs 2 more pixels each way. The shadow is drawn first, so the text lies over it.
  shadow.Left += shadow_distance_;
  shadow.Top += shadow_distance_;
  shadow.Right += shadow_distance_;
  shadow.Bottom += shadow_distance_;
  canvas.Font.SetColor(shadow_color_);
  plat::DrawText(canvas, text, shadow, flags);
  canvas.Font.SetColor(color);
  plat::DrawText(canvas, text, rect, flags);
}

void TXEffectLabel::DescribeProperties(plat::TPropTable& t) {
  t.Integer("ShadowColor", &TXEffectLabel::ShadowColor, &TXEffectLabel::SetShadowColor,
            static_cast<int32_t>(plat::clBtnShadow));
  t.Integer("ShadowDistance", &TXEffectLabel::ShadowDistance, &TXEffectLabel::SetShadowDistance, 0);
}

// The composable labels

namespace {

// Puts a label made for a composition on the parent, below the position by
// the composition's gap, and moves the position past it.
void PlaceComposedLabel(TXCustomLabel* label, IXComposer* composer, plat::TWinControl* parent,
                        plat::TPoint& position, const std::string& skin_name,
                        const std::string& text, plat::TFont* font) {
  if (TXControlSkin* skin = label->Skin()) skin->SetSkinName(skin_name);
  label->SetParent(parent);
  const int gap = composer->IsScaled() ? XCore::Screen::Scaled(5) : 5;
  // The gap shifts only the label, not the position: from (10, 20) with a gap of 5 it stands at
  // (10, 25), and with a width of 60 the position becomes (70, 20), ready for the next control on
  // the row.
  label->SetBounds(position.X, position.Y + gap, label->Width(), label->Height());
  if (font) label->Font().Assign(*font);
  // The trailing blank keeps the next control apart. Font and caption are set before the width is
  // read below, so that a self-sizing label has reached its final width.
  label->SetCaption(text + " ");
  position.X += label->Width();
}

}  // namespace

plat::TControl* TXComposableLabel::CreateControl(IXComposer* composer, plat::TWinControl* parent,
                                                 plat::TPoint& position,
                                                 const std::string& skin_name) {
  // Made without an owner; the parent is set during placing, and the caller gets a plain pointer.
  auto* label = plat::New<TXLabel>(static_cast<plat::TComponent*>(nullptr));
  PlaceComposedLabel(label, composer, parent, position, skin_name, text_, font_);
  return label;
}

plat::TControl* TXComposableLinkLabel::CreateControl(IXComposer* composer,
                                                     plat::TWinControl* parent,
                                                     plat::TPoint& position,
                                                     const std::string& skin_name) {
  auto* label = plat::New<TXLinkLabel>(static_cast<plat::TComponent*>(nullptr));
  // No font is passed, because a link label uses the shared link font that it took on
  // construction.
  PlaceComposedLabel(label, composer, parent, position, skin_name, text_, nullptr);
  label->SetLink(link_);
  label->SetActionCode(action_code_);
  label->SetCursor(plat::crHandPoint);
  return label;
}
