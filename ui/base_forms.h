// The framework's older family of forms, on which the dialog components and
// the message box are built. TXWinForm adds the shared font, a language
// listener, the application's list of shown windows, request events for
// minimise, maximise and close, and the link to the dialog that owns it.
// TXForm is driven by a TXFormStyle (border, position, monitor, task-bar
// listing) and may carry form skin data that paints its frame, with a
// caption frame, fades and a translucent shadow form behind it. The frame is
// painted on the real window, and the alpha and the region are the window's.
// No skin this system ships carries form skin data: a program (or a skin
// file) that adds one gets the painted frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/component_gears.h"
#include "core/object_model.h"
#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/regions.h"
#include "ui/skin_data.h"
#include "ui/skinned_frame.h"

class TXStartTimer;

// The private messages a skinned form sends its children when it is
// activated or deactivated, and when its caption changed.
inline constexpr plat::UINT XM_FORMACTIVECHANGED = 0x807A;
inline constexpr plat::UINT XM_FORMTEXTCHANGED = 0x807B;

// The command that closes a dialog; its argument is the result as text.
inline constexpr int32_t kDialogCloseCommand = 104;

namespace XForms {
// Lists the form among the application's shown windows, or takes it off
// (not at design time).
void ListInApplication(plat::TCustomForm& form, bool listed);
// The application's list of shown windows changed, or may have.
void ApplicationFormsChanged();
// A transparent panel's WM_ERASEBKGND: its parent's background and the
// parent's windowless controls painted behind it; answers 1.
void PaintParentBackground(plat::TWinControl& panel, plat::TMessage& erase);
}  // namespace XForms

// A request that a handler may take over by setting Handled.
using TXFormRequestEvent = plat::TMethod<void(plat::TObject* form, bool& handled)>;

class TXWinForm : public plat::TForm {
  PLAT_CLASS(TXWinForm, plat::TForm)

 public:
  TXWinForm() = default;
  explicit TXWinForm(plat::TComponent* owner) : plat::TForm(owner) {}
  void Construct() override;
  void Loaded() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  // The name, else the name followed by 1, 2, 3 ... until the owner takes it.
  void SetName(const std::string& name) override;

  bool ListInApp() const { return list_in_app_; }
  // A visible form with the flag on is listed among the application's shown
  // windows, any other is not.
  void SetListInApp(bool value);

  // The dialog component that owns the form (a gear that closes on command
  // 104); kept with a free notification.
  XEngine::TXGear* OwnerDialog() const { return owner_dialog_; }
  void SetOwnerDialog(XEngine::TXGear* dialog);

  // With poDesigned and both coordinates non-zero, a form anchored right or
  // bottom is shown with that edge at the point.
  plat::TPoint AnchorPoint;

  TXFormRequestEvent OnRequestClose;
  TXFormRequestEvent OnRequestMinimize;
  TXFormRequestEvent OnRequestMaximize;

  virtual void Localize() {}

 protected:
  virtual void InitializeForm() {}
  virtual void FinalizeForm() {}
  virtual void FormShowing() {}
  virtual void FormHiding() {}
  virtual void FormResized() {}

  void DoCreate() override;
  void DoDestroy() override;
  void DoShow() override;
  void DoHide() override;
  void Resize() override;

  static void RegisterHandlers();
  void WMSysCommand(plat::TMessage& m);
  void CMShowingChanged(plat::TMessage& m);

 private:
  bool list_in_app_ = true;
  XEngine::TXGear* owner_dialog_ = nullptr;  // not owned; free notification
};

// The shadow behind a skinned form: never active, borderless, black at half
// opacity, and not listed among the application's windows.
class TXAlphaForm : public TXWinForm {
  PLAT_CLASS(TXAlphaForm, TXWinForm)

 public:
  TXAlphaForm() = default;
  explicit TXAlphaForm(plat::TComponent* owner) : TXWinForm(owner) {}

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  void InitializeForm() override;
};

// The frame a skinned form shows as its caption (a command-row descendant);
// plain when the form has no skin data.
class IXCaptionFrame {
 public:
  virtual void SetPlainFrame(bool plain) = 0;

 protected:
  ~IXCaptionFrame() = default;
};

// The caption frame a skin names with "TXSkinCaptionFrame": the form's
// caption on a strip in the skin's caption colour for the form's state (the
// system's face colours when plain); a press on it moves the form.
class TXSkinCaptionFrame : public plat::TFrame, public IXCaptionFrame {
  PLAT_CLASS(TXSkinCaptionFrame, plat::TFrame)

 public:
  TXSkinCaptionFrame() = default;
  explicit TXSkinCaptionFrame(plat::TComponent* owner) : plat::TFrame(owner) {}
  void Construct() override;
  void SetPlainFrame(bool plain) override;
  bool PlainFrame() const { return plain_; }
  // Takes the form's caption and the colours of its state.
  void UpdateCaption();
  plat::TLabel* Title() const { return title_; }

 protected:
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  static void RegisterHandlers();
  void XMFormChanged(plat::TMessage& m);

 private:
  void TitleMouseDown(plat::TObject* sender, plat::TMouseButton button, plat::TShiftState shift,
                      int x, int y);
  plat::TLabel* title_ = nullptr;  // owned by the frame
  bool plain_ = true;
};

// A dialog component that forwards its style to the form it made.
class IXStyledDialog {
 public:
  virtual plat::TCustomForm* Form() const = 0;

 protected:
  ~IXStyledDialog() = default;
};

class TXForm;

// The skin data that paints a form's frame: a border of given widths in the
// form's colour, an optional caption frame class and a shadow.
class TXCustomFormSkinData : public TXSkinData {
  PLAT_CLASS(TXCustomFormSkinData, TXSkinData)

 public:
  TXCustomFormSkinData() = default;
  explicit TXCustomFormSkinData(plat::TComponent* owner) : TXSkinData(owner) {}
  void Construct() override;
  // Scales the border to the screen.
  void Loaded() override;

  std::string CaptionClassName;
  bool AlphaStyle = false;
  TXFormColorData* AlphaColor() const { return alpha_color_.get(); }
  TXFormColorData* Color() const { return color_.get(); }
  TXActiveColorData* CaptionColor() const { return caption_color_.get(); }
  TXBorders* Border() const { return border_.get(); }

  // Shrinks the rectangle by the border.
  void AdjustClientRect(plat::TCustomForm& form, plat::TRect& rect) override;
  // Fills the canvas's clip rectangle with the colour of the form's state.
  void PaintFrame(plat::TCustomForm& form, plat::TCanvas& canvas) override;
  // Sizing edges of a sizeable form, the caption above the border's top.
  plat::LRESULT HitTest(plat::TCustomForm& form, plat::TPoint point) override;

  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXFormColorData> alpha_color_;
  plat::Owned<TXFormColorData> color_;
  plat::Owned<TXActiveColorData> caption_color_;
  plat::Owned<TXBorders> border_;
};

// What a TXForm looks like. Each setter (but SkinData's) does nothing for
// an unchanged value; a dialog that owns the style forwards to its form's.
class TXFormStyle : public TXPersistent {
  PLAT_CLASS(TXFormStyle, TXPersistent)

 public:
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  // To a TXWinForm: its border style, position, default monitor and listing.
  void AssignTo(plat::TPersistent* dest) override;

  // The form or the dialog component that made the style.
  plat::TComponent* StyleOwner() const { return owner_; }
  void SetStyleOwner(plat::TComponent* owner) { owner_ = owner; }

  TXCustomFormSkinData* SkinData() const { return skin_data_; }
  void SetSkinData(TXCustomFormSkinData* data);
  const std::string& SkinDataName() const { return skin_data_name_; }
  void SetSkinDataName(const std::string& name);
  const std::string& SkinStyle() const { return skin_style_; }
  void SetSkinStyle(const std::string& style);
  plat::TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(plat::TFormBorderStyle style);
  plat::TPosition Position() const { return position_; }
  void SetPosition(plat::TPosition position);
  plat::TDefaultMonitor DefaultMonitor() const { return default_monitor_; }
  void SetDefaultMonitor(plat::TDefaultMonitor monitor);
  bool optShowTaskBar() const { return show_task_bar_; }
  void SetoptShowTaskBar(bool value);

  const plat::TClass* CaptionFrameClass() const { return caption_frame_class_; }
  void SetCaptionFrameClass(const plat::TClass* cls) { caption_frame_class_ = cls; }
  XSkin::TXSkin* Skin() const { return skin_; }
  void SetSkin(XSkin::TXSkin* skin) { skin_ = skin; }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  friend class TXForm;
  // The form the style acts on (forwarded for a dialog), and the style
  // that gets the call instead of this one (none: this one).
  TXForm* OwnerForm() const;
  TXFormStyle* Forward() const;

  plat::TComponent* owner_ = nullptr;          // not owned
  TXCustomFormSkinData* skin_data_ = nullptr;  // not owned; the form watches it
  std::string skin_data_name_ = "Form";
  std::string skin_style_;
  plat::TFormBorderStyle border_style_ = plat::TFormBorderStyle::bsSizeable;
  plat::TPosition position_ = plat::TPosition::poDesigned;
  plat::TDefaultMonitor default_monitor_ = plat::TDefaultMonitor::dmActiveForm;
  bool show_task_bar_ = true;
  const plat::TClass* caption_frame_class_ = nullptr;
  XSkin::TXSkin* skin_ = nullptr;  // not owned: the process-wide list's
};

class TXForm : public TXWinForm, public XSkin::IXSkinnedForm {
  PLAT_CLASS(TXForm, TXWinForm)

 public:
  TXForm() = default;
  explicit TXForm(plat::TComponent* owner) : TXWinForm(owner) {}
  void Construct() override;
  void BeforeDestruction() override;
  ~TXForm() override;
  void Loaded() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void WndProc(plat::TMessage& message) override;

  TXFormStyle& Style() const { return *style_; }
  XSkin::TXSkin* FormSkin() const override { return style_->Skin(); }
  TXCustomFormSkinData* SkinData() const { return style_->SkinData(); }
  plat::TCustomFrame* CaptionFrame() const { return caption_frame_; }
  TXAlphaForm* AlphaForm() const { return alpha_form_; }
  // The window's shape, as the window has it; none: the whole window.
  const std::optional<plat::TRegion>& WindowRegion() const { return WindowRgn(); }

  bool NoActivate = false;
  bool Fade = false;
  bool ReEnableAfterCancelMode = false;
  uint8_t TargetAlpha = 255;
  uint8_t FadeStep = 5;
  bool Fading() const { return fading_; }
  bool IsActive() const { return active_; }
  plat::TNotifyEvent OnMove;

  virtual void UpdateSkin();
  virtual void ApplySkin();
  virtual void Activated() {}
  virtual void Deactivated() {}
  virtual void WindowPosChanged();
  virtual void UpdateRegion();
  void UpdateAlphaFrame();

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  void FormResized() override;
  void DoShow() override;
  void DoHide() override;
  void Activate() override;
  void Deactivate() override;
  // Runs the fade-in now: each step through FadeTo, then the target; a hide
  // asked for meanwhile is done at the end.
  void FadeIn();
  // One step of a fade: the value, then a short wait.
  virtual void FadeTo(uint8_t alpha);

  static void RegisterHandlers();
  void WMNCHitTest(plat::TMessage& m);
  void WMNCCalcSize(plat::TMessage& m);
  void WMNCPaint(plat::TMessage& m);
  void WMMove(plat::TMessage& m);
  void WMCancelMode(plat::TMessage& m);
  void CMTextChanged(plat::TMessage& m);
  void CMControlChange(plat::TMessage& m);

 private:
  friend class TXFormStyle;
  bool Painted() const;
  void RecreateCaptionFrame();
  void FadeTimer(plat::TObject* sender);
  void ReEnableTimer(plat::TObject* sender);
  void ShadowActivated(plat::TObject* sender);
  void CancelTimer(TXStartTimer*& timer);

  plat::Owned<TXFormStyle> style_;
  plat::TCustomFrame* caption_frame_ = nullptr;  // owned by the form
  TXAlphaForm* alpha_form_ = nullptr;            // owned by the form
  bool active_ = false;
  bool fading_ = false;
  bool hide_pending_ = false;
  TXStartTimer* fade_timer_ = nullptr;      // free notification
  TXStartTimer* reenable_timer_ = nullptr;  // free notification
};
