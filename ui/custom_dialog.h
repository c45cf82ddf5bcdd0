// Dialog components: gears that own the recipe for a dialog window (form
// class, style, caption, and for TXCustomDialog a content frame and a
// command row) and make the window only when the dialog is shown. They show
// it modally or modelessly, size and place it, close it with a result (also
// on the integer command kDialogCloseCommand, 104, that forms and command
// rows post with the result as decimal text, so a dialog closes after the
// click's handler has returned), put the caption again after a language
// change and, by default, free the form once it is closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/component_gears.h"
#include "platform/forms.h"
#include "ui/base_forms.h"

class TXCommandFrame;

// Where TXCustomDialog puts its form (bits of its position flags).
enum : uint8_t {
  kDlgPosOffScreen = 1,  // 20 pixels below the desktop
  kDlgPosAtY = 2,        // top at the point's y (relative: above the control)
  kDlgPosAboveY = 4,     // bottom at the point's y
  kDlgPosAtX = 8,        // left at the point's x (relative: left of the control)
  kDlgPosLeftOfX = 16,   // right edge at the point's x
  kDlgPosCentre = 32,    // centred on a monitor's work area
  kDlgPosRelative = 64,  // against the relative control
};

namespace XDlg {

// Where a dialog's form goes, from nothing but its inputs. `named` is the
// monitor the style's default monitor names (the primary one when it names
// none that exists); `monitors` are all of them, for the desktop and for
// dmDesktop, which centres on the monitor holding the point, unclamped.
// Centred on another monitor the form stays inside that monitor's work area.
// `relative` is the relative control's rectangle on the screen.
struct TXPlacement {
  uint8_t Flags = kDlgPosCentre;
  plat::TPoint Point;
  plat::TRect Form;  // the form's current rectangle
  std::optional<plat::TRect> Relative;
  plat::TDefaultMonitor DefaultMonitor = plat::TDefaultMonitor::dmActiveForm;
  plat::TMonitorInfo Named;
  std::vector<plat::TMonitorInfo> Monitors;
};
plat::TPoint DialogPosition(const TXPlacement& p);

// The client size before the row is added: the requested size (scaled; 0 =
// none), else the content frame's with use_frame_size, else the form's
// client size.
struct TXSizing {
  int Width = 0;
  int Height = 0;
  std::optional<plat::TPoint> Frame;  // the frame's width and height
  bool UseFrameSize = true;
  int ClientWidth = 0;
  int ClientHeight = 0;
};
plat::TPoint DialogClientSize(const TXSizing& s);

// The monitors of the screen, and the one `monitor` names for `form`.
std::vector<plat::TMonitorInfo> ScreenMonitors();
plat::TMonitorInfo NamedMonitor(plat::TDefaultMonitor monitor);

// What a dialog uses to put its warning to the user; the message box by
// default. Tests replace it and get the old one back.
using TXDialogErrorProc = void (*)(const std::string& text);
TXDialogErrorProc SetDialogErrorProc(TXDialogErrorProc proc);

}  // namespace XDlg

class TXCustomWinDialog : public XEngine::TXGear, public IXStyledDialog {
  PLAT_CLASS(TXCustomWinDialog, XEngine::TXGear)

 public:
  TXCustomWinDialog() = default;
  explicit TXCustomWinDialog(plat::TComponent* owner) { PreConstruct(owner); }
  // The style, InitDialog, Localize registered (it runs once); a form made
  // at once when InitDialog cleared the free-form flag.
  void Construct() override;
  void ConstructionFailed() override;
  // Localize unregistered, Close with 2, FreeForm.
  void BeforeDestruction() override;
  ~TXCustomWinDialog() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // Command 104 closes with its argument read as an integer (2 when it is
  // not a number); other commands go to the gear.
  void DoIntCommand(plat::TObject* Sender, int32_t Monitor, XEngine::TXHitType Hit,
                    const std::string& HitName, int32_t Command, const std::string& Args) override;

  bool optSilentError = false;
  bool optAlwaysRearrange = false;
  TXFormStyle& XStyle() const { return *style_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int32_t CustomTag = 0;
  plat::TNotifyEvent OnExecute;
  plat::TNotifyEvent OnExecuted;

  // Modal show: 0 at once when the form is shown modally already; 2 when
  // making or showing it raised (told to the user unless optSilentError).
  int ExecuteModal();
  // ExecuteModal answered 1.
  bool Execute() { return ExecuteModal() == plat::mrOk; }

  virtual void UpdateCaption();
  virtual void Localize() { UpdateCaption(); }
  // Modeless show: 1 when shown, 0 without form.
  virtual int Show();
  // Stores the result; a modal form gets it as modal result, a visible
  // modeless one is hidden; then FormHidden, AfterClose, and FreeForm with
  // the free-form flag. Answers 1 when there was a form, else 0.
  virtual int Close(int result);
  virtual bool HasForm() const { return form_ != nullptr; }
  virtual bool IsVisible() const { return form_ && form_->Visible(); }
  // The form is modal; then it is brought to the front.
  virtual bool IsShowingModal();

  plat::TCustomForm* Form() const override { return form_; }
  int LastResult() const { return last_result_; }
  bool FreeFormAfterClose() const { return free_form_; }
  // On: a form that exists and is not shown is freed now, and every form
  // once it closes; off: the form is made now and kept for the next show.
  void SetFreeForm(bool value);

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  virtual void InitDialog() {}
  virtual void CreateForm();
  virtual void FreeForm();
  virtual void BeforeShow() {}
  virtual void AfterClose() {}
  virtual void DoExecute();
  virtual void DoExecuted();
  virtual void SetupForm() {}
  virtual int ShowFormModal();
  virtual void FormHidden() {}

  // Kept with a free notification.
  void SetForm(plat::TCustomForm* form);
  // UpdateCaption, DoExecute, BeforeShow, the form's modal show (0 without
  // one), DoExecuted, Close with the result; answers the result.
  int RunModal(plat::TCustomForm* modal_form);
  // Setup pending: SetupForm, once per made form.
  void RunPendingSetup();
  // A kept form is set up again before it next shows (its data changed).
  void SetupAgain() { setup_pending_ = true; }
  void SetLastResult(int result) { last_result_ = result; }
  // Gives the result to a modal form, or hides a visible one.
  static void CloseForm(plat::TCustomForm& form, int result);

  const plat::TClass* form_class_ = nullptr;
  std::string default_caption_;
  bool auto_width_ = false;
  int remembered_client_width_ = 0;
  bool free_form_ = true;

 private:
  plat::Owned<TXFormStyle> style_;
  plat::TCustomForm* form_ = nullptr;
  std::string caption_;
  bool setup_pending_ = false;
  int last_result_ = 0;
};

// A frame's click: the two values the content frame sends.
using TXCmdClickEvent = plat::TMethod<void(plat::TObject* Sender, int32_t WParam, int32_t LParam)>;

// The base of content frames that report clicks to their dialog.
class TXContentFrame : public plat::TFrame {
  PLAT_CLASS(TXContentFrame, plat::TFrame)

 public:
  TXContentFrame() = default;
  explicit TXContentFrame(plat::TComponent* owner) { PreConstruct(owner); }
  TXCmdClickEvent OnCmdClick;
};

using TXDialogResizeEvent = plat::TMethod<void(plat::TObject* Dialog, int& Width, int& Height)>;
using TXDialogRealignEvent = plat::TMethod<void(plat::TObject* Dialog, int& Left, int& Top)>;

class TXCustomDialog : public TXCustomWinDialog {
  PLAT_CLASS(TXCustomDialog, TXCustomWinDialog)

 public:
  TXCustomDialog() { form_class_ = &TXForm::StaticClass(); }
  explicit TXCustomDialog(plat::TComponent* owner) : TXCustomDialog() { PreConstruct(owner); }
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  TXCmdClickEvent OnCmdClick;
  TXDialogResizeEvent OnResize;
  TXDialogRealignEvent OnRealign;
  plat::TNotifyEvent OnMove;
  plat::TNotifyEvent OnShow;
  plat::TNotifyEvent OnHide;

  // The frame that hosts the dialog's content; a command row made for the
  // dialog sends its clicks there first.
  plat::TCustomFrame* ContentFrame() const { return content_frame_; }
  TXCommandFrame* CommandRow() const { return command_row_; }

  int DlgWidth() const { return dlg_width_; }
  int DlgHeight() const { return dlg_height_; }
  void SetDlgWidth(int width);
  void SetDlgHeight(int height);
  uint8_t PositionFlags() const { return position_flags_; }
  void SetPositionFlags(uint8_t flags) { position_flags_ = flags; }
  plat::TPoint PositionPoint() const { return position_point_; }
  void SetPositionPoint(plat::TPoint point) { position_point_ = point; }
  plat::TControl* RelativeControl() const { return relative_; }
  void SetRelativeControl(plat::TControl* control);
  bool UseFrameSize() const { return use_frame_size_; }
  void SetUseFrameSize(bool value) { use_frame_size_ = value; }
  plat::TWinControl* HostControl() const { return host_; }
  // The control into which the content frame and row go instead of the form.
  virtual void SetHostControl(plat::TWinControl* host);

  virtual void UpdateSize();
  virtual void UpdatePosition();

  int Show() override;
  int Close(int result) override;
  bool HasForm() const override;
  bool IsVisible() const override;
  bool IsShowingModal() override;

 protected:
  virtual void DoCmdClick(plat::TObject* Sender, int32_t WParam, int32_t LParam);
  void CreateForm() override;
  void FreeForm() override;
  void BeforeShow() override;
  void AfterClose() override;
  int ShowFormModal() override;

  // Both kept with free notifications.
  void SetContentFrame(plat::TCustomFrame* frame);
  void SetCommandRow(TXCommandFrame* row);

  const plat::TClass* frame_class_ = nullptr;
  const plat::TClass* row_class_ = nullptr;

 private:
  // The frame into the host or the form, first in tab order; the row into
  // the frame's parent.
  void PlaceContent();
  void RouteFormMove(plat::TObject* sender);

  plat::TCustomFrame* content_frame_ = nullptr;
  TXCommandFrame* command_row_ = nullptr;
  plat::TWinControl* host_ = nullptr;
  plat::TControl* relative_ = nullptr;
  bool use_frame_size_ = true;
  int dlg_width_ = 0;
  int dlg_height_ = 0;
  plat::TPoint position_point_;
  uint8_t position_flags_ = kDlgPosCentre;
};

// A dialog with a cancel state, for progress dialogs.
class TXCustomCancelDialog : public TXCustomWinDialog {
  PLAT_CLASS(TXCustomCancelDialog, TXCustomWinDialog)

 public:
  TXCustomCancelDialog() = default;
  explicit TXCustomCancelDialog(plat::TComponent* owner) { PreConstruct(owner); }

  bool CanCancel() const { return can_cancel_; }
  virtual void SetCanCancel(bool value) { can_cancel_ = value; }
  bool Canceled() const { return canceled_; }
  // A change to true closes with 2, then fires OnCanceled.
  virtual void SetCanceled(bool value);
  plat::TNotifyEvent OnCanceled;

  static void DescribeProperties(plat::TPropTable& t);

  // Pumps the window messages waiting for the form.
  virtual void ProcessMessages();

 protected:
  virtual void Cancel() { Close(plat::mrCancel); }
  virtual void DoCanceled();

 private:
  bool can_cancel_ = false;
  bool canceled_ = false;
};

// The folder dialog's type, as the application wizard holds it.
class TXCustomFolderDialog : public TXCustomWinDialog {
  PLAT_CLASS(TXCustomFolderDialog, TXCustomWinDialog)

 public:
  TXCustomFolderDialog() = default;
  explicit TXCustomFolderDialog(plat::TComponent* owner) { PreConstruct(owner); }
  std::string Folder;
};
