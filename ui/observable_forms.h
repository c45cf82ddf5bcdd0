// The observable form, base of the newer dialog forms and of the recovery
// wizard's main window: it tells its observers when it is shown, hidden,
// moved, resized and destroyed, and puts every request to size, move,
// minimise, maximise or close it to them first, any of which may refuse.
// It also passes on to its own observers the notifications it observes
// elsewhere. Its look follows its own skin link; only the system style
// exists, so its style hook is registered and stays inert.
#pragma once

#include <string>

#include "core/notification_kinds.h"
#include "core/notifications.h"
#include "platform/forms.h"
#include "ui/control_skin.h"

// Request-action codes of a form.
enum : int32_t {
  acFormClose = -21,
  acFormMove = -22,
  acFormSize = -23,
  acFormMaximize = -24,
  acFormMinimize = -25,
};

// The form's own properties, read and written through an interface.
class IXFormOptions : public virtual plat::IInterface {
  PLAT_INTERFACE(IXFormOptions, "{0F753ED4-5346-45B9-9B7F-ED1051C22A15}")

 public:
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& value) = 0;
  virtual plat::TFormBorderStyle GetBorderStyle() = 0;
  virtual void SetBorderStyle(plat::TFormBorderStyle value) = 0;
  virtual plat::TRect GetBoundsRect() = 0;
  virtual void SetBoundsRect(const plat::TRect& value) = 0;
  virtual int GetClientWidth() = 0;
  virtual void SetClientWidth(int value) = 0;
  virtual int GetClientHeight() = 0;
  virtual void SetClientHeight(int value) = 0;
  virtual int GetLeft() = 0;
  virtual void SetLeft(int value) = 0;
  virtual int GetTop() = 0;
  virtual void SetTop(int value) = 0;
  virtual plat::TPosition GetPosition() = 0;
  virtual void SetPosition(plat::TPosition value) = 0;
  virtual plat::TWindowState GetWindowState() = 0;
  virtual void SetWindowState(plat::TWindowState value) = 0;
};

class IXObserver : public virtual plat::IInterface {
  PLAT_INTERFACE(IXObserver, "{A203CEA8-516D-48E2-BB7F-FC63B18ACCCC}")

 public:
  // Subscribes the observer's Notify for the aspect class (and a name filter).
  virtual void ObserveNamed(IXObservable* observable, const std::string& name_filter,
                            TXAspectClass aspect) = 0;
  virtual void Observe(IXObservable* observable, TXAspectClass aspect) = 0;
};

class IXNotifiable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXNotifiable, "{116CC764-855B-44F2-89B8-6AA5E0C15A43}")

 public:
  virtual void Notify(IXNotification* notification) = 0;
};

class IXForm : public virtual plat::IInterface {
  PLAT_INTERFACE(IXForm, "{51FD8AED-6CE6-4E4D-BA75-E390FE3DBDFA}")

 public:
  virtual IXObservable* GetObservable() = 0;
  virtual IXObserver* GetObserver() = 0;
  virtual IXFormOptions* GetFormOptions() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual plat::TModalResult ShowModalForm() = 0;
  virtual void SetModalResult(plat::TModalResult value) = 0;
  virtual void Release() = 0;
  virtual bool IsShowingModal() = 0;
  virtual bool IsVisible() = 0;
};

class TXCustomForm : public plat::TForm,
                     public TXSkinnedInterfaces,
                     public IXFormOptions,
                     public IXForm,
                     public IXNotifiable,
                     public IXObserver {
  PLAT_CLASS(TXCustomForm, plat::TForm)

 public:
  TXCustomForm() = default;
  explicit TXCustomForm(plat::TComponent* owner) : plat::TForm(owner) {}
  void Construct() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  ~TXCustomForm() override;
  void Loaded() override;
  void SetName(const std::string& name) override;
  void SetParent(plat::TWinControl* parent) override;
  void WndProc(plat::TMessage& message) override;
  bool CloseQuery() override;

  TXControlSkin* Skin() const { return skin_.get(); }
  bool ListInApp() const { return list_in_app_; }
  void SetListInApp(bool value);

  // Puts the request to the observers; unrefused, tells them the action
  // and answers true.
  bool RequestAction(int32_t code, int32_t argument);

  // Interfaces: the form is freed by its owner, never by a reference.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    return TXSkinnedInterfaces::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  // IXFormOptions
  std::string GetCaption() override { return Caption(); }
  void SetCaption(const std::string& value) override { plat::TForm::SetCaption(value); }
  plat::TFormBorderStyle GetBorderStyle() override { return BorderStyle(); }
  void SetBorderStyle(plat::TFormBorderStyle value) override { plat::TForm::SetBorderStyle(value); }
  plat::TRect GetBoundsRect() override { return BoundsRect(); }
  void SetBoundsRect(const plat::TRect& value) override { plat::TForm::SetBoundsRect(value); }
  int GetClientWidth() override { return ClientWidth(); }
  void SetClientWidth(int value) override { SetClientSize(value, ClientHeight()); }
  int GetClientHeight() override { return ClientHeight(); }
  void SetClientHeight(int value) override { SetClientSize(ClientWidth(), value); }
  int GetLeft() override { return Left(); }
  void SetLeft(int value) override { plat::TForm::SetLeft(value); }
  int GetTop() override { return Top(); }
  void SetTop(int value) override { plat::TForm::SetTop(value); }
  plat::TPosition GetPosition() override { return Position(); }
  void SetPosition(plat::TPosition value) override { plat::TForm::SetPosition(value); }
  plat::TWindowState GetWindowState() override { return WindowState(); }
  void SetWindowState(plat::TWindowState value) override { plat::TForm::SetWindowState(value); }

  // IXForm
  IXObservable* GetObservable() override { return skin_.get(); }
  IXObserver* GetObserver() override { return this; }
  IXFormOptions* GetFormOptions() override { return this; }
  void Show() override { plat::TForm::Show(); }
  void Hide() override { plat::TForm::Hide(); }
  plat::TModalResult ShowModalForm() override { return ShowModal(); }
  void SetModalResult(plat::TModalResult value) override { plat::TForm::SetModalResult(value); }
  void Release() override { plat::TForm::Release(); }
  bool IsShowingModal() override { return Modal(); }
  bool IsVisible() override { return Visible(); }

  // IXObserver, IXNotifiable: observed notifications go on to the form's
  // own observers.
  void ObserveNamed(IXObservable* observable, const std::string& name_filter,
                    TXAspectClass aspect) override;
  void Observe(IXObservable* observable, TXAspectClass aspect) override;
  void Notify(IXNotification* notification) override;

  virtual void Localize() {}

 protected:
  virtual void InitializeForm() {}
  virtual void FinalizeForm() {}
  virtual void FormHiding() {}
  virtual void FormShowing() {}
  // The style's handling of a message; false: not handled.
  virtual bool DoHandleStyleMessage(plat::TMessage& message);

  void DoCreate() override;
  void DoDestroy() override;
  void DoShow() override;
  void DoHide() override;
  TXControlSkin* SkinLink() const override { return skin_.get(); }

  static void RegisterHandlers();
  void WMSysCommand(plat::TMessage& m);
  void WMSizing(plat::TMessage& m);
  void WMMoving(plat::TMessage& m);
  void WMSize(plat::TMessage& m);
  void CMShowingChanged(plat::TMessage& m);

 private:
  void Tell(TXCustomAspect* aspect);
  // Request only; false when an observer refused.
  bool Request(int32_t code, int32_t argument);
  void Relay(IXNotification* notification) { Notify(notification); }

  plat::Owned<TXControlSkin> skin_;
  bool list_in_app_ = true;
};

// The hook through which a style would paint an observable form's frame
// with the form's own skin. Registered for TXCustomForm; the system style
// never calls it.
class TXFormStyleHook : public plat::TObject {
  PLAT_CLASS(TXFormStyleHook, plat::TObject)
};

namespace XPulse::VCL::Forms {

// Unit start-up and shut-down: the style hook registered and removed.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::VCL::Forms
