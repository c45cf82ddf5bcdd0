// The framework's text labels: the skinned label drawn through its skin's
// style services, the link label that opens a web or mail address or raises
// an application action, the label with a drop shadow of the wizard's
// header, and the factories through which the composer places plain and
// link labels.
#pragma once

#include <cstdint>
#include <string>

#include "core/image_geometry.h"
#include "platform/ext_controls.h"
#include "ui/composer.h"
#include "ui/control_skin.h"

class TXCustomLabel : public TXSkinned<plat::TCustomLabel> {
  PLAT_CLASS(TXCustomLabel, plat::TCustomLabel)

 public:
  TXCustomLabel() = default;
  explicit TXCustomLabel(plat::TComponent* owner) : TXSkinned<plat::TCustomLabel>(owner) {}
  void Construct() override;

  // Only the height follows the text; the width stays.
  bool VerticalAutoSize() const { return vertical_auto_size_; }
  void SetVerticalAutoSize(bool value);
  // How text that does not fit is shortened (only while AutoSize is off).
  TXEllipsis Ellipsis() const { return ellipsis_; }
  void SetEllipsis(TXEllipsis value);
  // The glow round the text, in pixels (0: none); repaints.
  int GlowSize() const { return glow_size_; }
  void SetGlowSize(int value) {
    if (value == glow_size_) return;
    glow_size_ = value;
    Invalidate();
  }
  void SetAutoSize(bool value) override;

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // Draws (or with DT_CALCRECT measures) the text in the canvas's font.
  virtual void DrawStyledText(plat::TCanvas& canvas, const std::string& text, unsigned flags,
                              plat::TRect& rect);
  void DoDrawText(plat::TCanvas& canvas, plat::TRect& rect, unsigned flags) override;
  void AdjustBounds() override;
  // AdjustBounds with `extra` pixels added to the measured width and height.
  void AdjustBoundsBy(int extra);
  // The text as it will be drawn: a blank for an empty measure, and with an
  // ellipsis cut to the rectangle; `flags` gets the prefix and ellipsis
  // flags, and the canvas the label's font.
  std::string PrepareText(plat::TCanvas& canvas, const plat::TRect& rect, unsigned& flags);

  static void RegisterHandlers();
  void CMStyleChanged(plat::TMessage& m);
  void SkinChanged(IXNotification* notification);

 private:
  void StyleChanged();

  bool vertical_auto_size_ = false;
  TXEllipsis ellipsis_ = xepNone;
  int glow_size_ = 0;
  plat::Owned<plat::TCanvas> measure_;
};

class TXLabel : public TXCustomLabel {
  PLAT_CLASS(TXLabel, TXCustomLabel)

 public:
  TXLabel() = default;
  explicit TXLabel(plat::TComponent* owner) : TXCustomLabel(owner) {}
};

// A label that opens its Link, or raises its ActionCode on the application
// engine, when clicked. It always shows in the shared link font.
class TXLinkLabel : public TXCustomLabel {
  PLAT_CLASS(TXLinkLabel, TXCustomLabel)

 public:
  TXLinkLabel() = default;
  explicit TXLinkLabel(plat::TComponent* owner) : TXCustomLabel(owner) {}
  void Construct() override;
  void Loaded() override;
  void ChangeScale(int m, int d) override;

  int32_t ActionCode() const { return action_code_; }
  void SetActionCode(int32_t value) { action_code_ = value; }
  const std::string& Link() const { return link_; }
  void SetLink(const std::string& value) { link_ = value; }

  // The colour links have in the label's skin.
  void UpdateLinkColor();

  // A mail link opens the mail program, any other link the desktop's
  // handler; without a link a set action code is told to the application
  // engine; then OnClick.
  void Click() override;

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  void DrawStyledText(plat::TCanvas& canvas, const std::string& text, unsigned flags,
                      plat::TRect& rect) override;
  static void RegisterHandlers();
  void CMMouseEnter(plat::TMessage& m);
  void CMMouseLeave(plat::TMessage& m);

 private:
  void TakeLinkFont();

  int32_t action_code_ = 0;
  std::string link_;
};

// A label with a drop shadow ShadowDistance pixels right and down.
class TXEffectLabel : public TXLabel {
  PLAT_CLASS(TXEffectLabel, TXLabel)

 public:
  TXEffectLabel() = default;
  explicit TXEffectLabel(plat::TComponent* owner) : TXLabel(owner) {}

  plat::TColor ShadowColor() const { return shadow_color_; }
  void SetShadowColor(plat::TColor value);
  int ShadowDistance() const { return shadow_distance_; }
  void SetShadowDistance(int value);

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  void AdjustBounds() override;
  void DoDrawText(plat::TCanvas& canvas, plat::TRect& rect, unsigned flags) override;

 private:
  plat::TColor shadow_color_ = plat::clBtnShadow;
  int shadow_distance_ = 0;
};

namespace XPulse::VCL::Labels {

// Whether a link goes to the mail program: a "mailto:" link, or an address
// with "@" and no scheme of its own. Links of other schemes that happen to
// hold "@" open with the desktop's handler.
bool IsMailLink(const std::string& link);

}  // namespace XPulse::VCL::Labels

// Places a TXLabel of the text (and one blank) 5 pixels below the position,
// in the font when one is given (not owned: the shared fonts).
class TXComposableLabel : public TXComposableControl {
  PLAT_CLASS(TXComposableLabel, TXComposableControl)

 public:
  TXComposableLabel() = default;
  explicit TXComposableLabel(std::string text, plat::TFont* font = nullptr)
      : text_(std::move(text)), font_(font) {}

 protected:
  plat::TControl* CreateControl(IXComposer* composer, plat::TWinControl* parent,
                                plat::TPoint& position, const std::string& skin_name) override;

 private:
  std::string text_;
  plat::TFont* font_ = nullptr;  // not owned
};

// Places a TXLinkLabel in the link font: with a link (action code 0), or
// with an action code and no link.
class TXComposableLinkLabel : public TXComposableControl {
  PLAT_CLASS(TXComposableLinkLabel, TXComposableControl)

 public:
  TXComposableLinkLabel() = default;
  TXComposableLinkLabel(std::string text, std::string link)
      : text_(std::move(text)), link_(std::move(link)) {}
  TXComposableLinkLabel(std::string text, int32_t action_code)
      : text_(std::move(text)), action_code_(action_code) {}

 protected:
  plat::TControl* CreateControl(IXComposer* composer, plat::TWinControl* parent,
                                plat::TPoint& position, const std::string& skin_name) override;

 private:
  std::string text_;
  std::string link_;
  int32_t action_code_ = 0;
};
