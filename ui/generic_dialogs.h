// The newer, generic dialogs: a component that holds an options object and
// a data object and runs an observable form. Options and data go to the
// form through the reader interfaces it offers before it is shown; the data
// comes back through its writer interface when the form hides. Concrete
// dialogs derive from an instance and make their option and data objects
// (CreateDataObjects) and their form object (CreateFormInstance); both run
// from the creation protocol, so they reach the concrete class. Also here:
// the notification kinds that ask dialogs and wizard pages to fill their
// controls from data and to write them back.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "core/core_app.h"
#include "core/language_table.h"
#include "core/notification_kinds.h"
#include "core/notifications.h"
#include "core/object_model.h"
#include "ui/base_forms.h"
#include "ui/observable_forms.h"

namespace XPulse::Dlgs {

// A page or dialog is asked to fill its controls from its data.
class TXDialogInitDataAspect : public TXCustomAspect {
  PLAT_CLASS(TXDialogInitDataAspect, TXCustomAspect)
};
class TXDialogInitPageDataAspect : public TXDialogInitDataAspect {
  PLAT_CLASS(TXDialogInitPageDataAspect, TXDialogInitDataAspect)
};
class TXDialogInitFolderAspect : public TXDialogInitDataAspect {
  PLAT_CLASS(TXDialogInitFolderAspect, TXDialogInitDataAspect)

 public:
  TXDialogInitFolderAspect() = default;
  explicit TXDialogInitFolderAspect(std::string folder) : Folder(std::move(folder)) {}
  XCORE_ASPECT_ASSIGN(TXDialogInitFolderAspect, Folder = s->Folder)
  std::string Folder;
};

// A page or dialog is asked to write its controls back into its data.
class TXDialogUpdateDataAspect : public TXCustomAspect {
  PLAT_CLASS(TXDialogUpdateDataAspect, TXCustomAspect)
};
class TXDialogUpdatePageDataAspect : public TXDialogUpdateDataAspect {
  PLAT_CLASS(TXDialogUpdatePageDataAspect, TXDialogUpdateDataAspect)
};

// The base of the option and data objects of the generic dialogs.
class TXDialogData : public TXComponent {
  PLAT_CLASS(TXDialogData, TXComponent)

 public:
  TXDialogData() = default;
  explicit TXDialogData(plat::TComponent* owner) { PreConstruct(owner); }
};

// The about box's options: the product picture and its facts.
class TXCustomAboutProductOptions : public TXDialogData {
  PLAT_CLASS(TXCustomAboutProductOptions, TXDialogData)

 public:
  TXCustomAboutProductOptions() = default;
  explicit TXCustomAboutProductOptions(plat::TComponent* owner) { PreConstruct(owner); }
  virtual plat::TObject* GetProductImage() { return nullptr; }
  virtual void UpdateProductInfo() {}
};

// How other parts reach a generic dialog.
template <class TData>
class IXDialog {
 public:
  virtual IXObservable* GetObservable() = 0;
  virtual bool ExecuteOK() = 0;
  virtual int Execute() = 0;
  virtual int Show() = 0;
  virtual int Close(int result) = 0;
  virtual TData* GetData() = 0;
  virtual void Refresh() = 0;

 protected:
  ~IXDialog() = default;
};

// A dialog that makes its form only when needed.
class IXLazy {
 public:
  virtual bool HasForm() = 0;
  virtual bool GetFreeFormOnHide() = 0;
  virtual void SetFreeFormOnHide(bool value) = 0;

 protected:
  ~IXLazy() = default;
};

// What a dialog's form offers; the dialog finds each by dynamic_cast. A
// TXCustomForm descendant answers the getters with its IXForm ones.
template <class TOptions>
class IXOptionsReader {
 public:
  virtual IXObserver* GetObserver() = 0;
  virtual void ReadOptions(TOptions* options) = 0;

 protected:
  ~IXOptionsReader() = default;
};

template <class TData>
class IXDataReader {
 public:
  virtual IXObserver* GetObserver() = 0;
  virtual void ReadData(TData* data) = 0;

 protected:
  ~IXDataReader() = default;
};

template <class TData>
class IXDataWriter {
 public:
  virtual IXObservable* GetObservable() = 0;
  virtual void WriteData(TData*& data) = 0;

 protected:
  ~IXDataWriter() = default;
};

// The engine a dialog's observable goes through: the owner's, else the
// application engine; none without either.
IXEngine* DialogEngine(plat::TComponent* owner);

template <class TOptions, class TData>
class TXCustomDialog : public TXComponent, public IXDialog<TData>, public IXLazy {
  PLAT_CLASS(TXCustomDialog, TXComponent)

 public:
  TXCustomDialog() = default;
  explicit TXCustomDialog(plat::TComponent* owner) { PreConstruct(owner); }

  // The observable, CreateDataObjects, Localize registered; the form made at
  // once when CreateDataObjects turned free-form-on-hide off.
  void Construct() override {
    TXComponent::Construct();
    observable_ = plat::MakeOwned<TXContainedObservable>(this, DialogEngine(Owner()));
    CreateDataObjects();
    XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&TXCustomDialog::Localize>(this));
    if (!free_form_on_hide_) CreateForm();
  }
  void ConstructionFailed() override {
    XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCustomDialog::Localize>(this));
    TXComponent::ConstructionFailed();
  }
  // Observers hear TXDestroyingAspect first; then the form is closed with 2
  // and freed.
  void BeforeDestruction() override {
    *alive_ = false;
    XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCustomDialog::Localize>(this));
    observable_->NotifyObservers(
        TXNotification<TXDestroyingAspect>::Make(plat::New<TXDestroyingAspect>(), this));
    Close(plat::mrCancel);
    FreeForm();
    observable_.reset();
    TXComponent::BeforeDestruction();
  }

  // IXDialog
  IXObservable* GetObservable() override { return observable_.get(); }
  bool ExecuteOK() override { return Execute() == plat::mrOk; }
  // 0 when the form is shown modally already; 2 when making or showing it
  // raised (nobody is told).
  int Execute() override {
    last_result_ = 0;
    if (IsShowingModal()) return 0;
    int result;
    try {
      if (!HasForm()) CreateForm();
      result = ShowFormModal();
    } catch (...) {
      result = plat::mrCancel;
    }
    XForms::ApplicationFormsChanged();
    return result;
  }
  int Show() override { return 0; }
  int Close(int /*result*/) override { return 0; }
  TData* GetData() override { return data_; }
  void Refresh() override {}

  // IXLazy
  bool HasForm() override { return false; }
  bool GetFreeFormOnHide() override { return free_form_on_hide_; }
  // On: a form that is not visible is freed at once; off: the form is made
  // at once when there is none.
  void SetFreeFormOnHide(bool value) override {
    if (value == free_form_on_hide_) return;
    free_form_on_hide_ = value;
    if (value) {
      if (HasForm() && !IsVisible()) FreeForm();
    } else if (!HasForm()) {
      CreateForm();
    }
  }

  virtual bool IsVisible() { return false; }
  virtual bool IsShowingModal() { return false; }
  TOptions* Options() const { return options_; }
  int LastResult() const { return last_result_; }

 protected:
  virtual void CreateForm() {}
  virtual void FreeForm() {}
  // The concrete dialog makes its option and data objects here, and frees
  // them in its destructor.
  virtual void CreateDataObjects() {}
  virtual void CreateFormInstance() {}
  virtual void FreeFormInstance() {}
  virtual void PassInput() {}
  virtual void FetchOutput() {}
  virtual int ShowFormModal() { return 0; }
  virtual void Localize() {}

  TOptions* options_ = nullptr;
  TData* data_ = nullptr;
  bool free_form_on_hide_ = true;
  int last_result_ = 0;
  // Cleared when destruction starts: a modal show still on the stack then
  // touches nothing of the dialog.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  plat::Owned<TXContainedObservable> observable_;
};

template <class TOptions, class TData, class TDialogForm>
class TXDialog : public TXCustomDialog<TOptions, TData> {
  using Base = TXCustomDialog<TOptions, TData>;
  PLAT_CLASS(TXDialog, Base)

 public:
  TXDialog() = default;
  explicit TXDialog(plat::TComponent* owner) { this->PreConstruct(owner); }

  void Notification(plat::TComponent* component, plat::TOperation operation) override {
    if (operation == plat::TOperation::opRemove && component == form_) {
      keeper_ = nullptr;
      form_ = nullptr;
    }
    Base::Notification(component, operation);
  }

  int Show() override {
    this->last_result_ = 0;
    if (!form_) CreateForm();
    if (!form_) return 0;
    PassInput();
    form_->Show();
    return 1;
  }
  int Close(int result) override {
    if (!form_) return 0;
    this->last_result_ = result;
    if (form_->HasState(plat::csDestroying)) return 1;
    if (form_->IsShowingModal())
      form_->SetModalResult(result);
    else
      form_->Hide();
    return 1;
  }
  bool HasForm() override { return form_ != nullptr; }
  bool IsVisible() override { return form_ && form_->IsVisible(); }
  bool IsShowingModal() override { return form_ && form_->IsShowingModal(); }

  TDialogForm* Form() const { return form_; }

 protected:
  void CreateForm() override {
    this->CreateFormInstance();
    if (!form_) return;
    form_->FreeNotification(this);
    form_->GetObservable()->SubscribeKept(
        &TXHiddenAspect::StaticClass(), keeper_,
        TXKeeperReleaseMethod::Of<&TXDialog::FormObservableGone>(this),
        TXObserverMethod::Of<&TXDialog::FormHidden>(this));
  }
  void FreeForm() override {
    keeper_ = nullptr;
    this->FreeFormInstance();
    TDialogForm* form = form_;
    if (!form) return;
    form_ = nullptr;
    try {
      if (IXObservable* o = this->GetObservable()) o->UnsubscribeObserver(form);
      form->RemoveFreeNotification(this);
      if (!form->HasState(plat::csDestroying)) form->Release();
    } catch (...) {
    }
  }
  void PassInput() override {
    if (auto* r = dynamic_cast<IXOptionsReader<TOptions>*>(form_)) r->ReadOptions(this->options_);
    if (auto* r = dynamic_cast<IXDataReader<TData>*>(form_)) r->ReadData(this->data_);
  }
  void FetchOutput() override {
    if (this->last_result_ == plat::mrCancel) return;
    if (auto* w = dynamic_cast<IXDataWriter<TData>*>(form_)) w->WriteData(this->data_);
  }
  int ShowFormModal() override {
    this->last_result_ = 0;
    if (!form_) return 0;
    PassInput();
    const std::shared_ptr<bool> alive = this->alive_;
    const int result = form_->ShowModalForm();
    if (!*alive) return plat::mrCancel;
    this->last_result_ = result;
    return result;
  }

  // The concrete dialog's CreateFormInstance sets it.
  TDialogForm* form_ = nullptr;

 private:
  // The form hid: its state goes into the data, and by default the form goes.
  void FormHidden(IXNotification* /*notification*/) {
    std::exception_ptr error;
    try {
      FetchOutput();
    } catch (...) {
      error = std::current_exception();
    }
    if (this->free_form_on_hide_) FreeForm();
    if (error) std::rethrow_exception(error);
  }
  // The keeper is detached already; dropping it later touches nothing.
  void FormObservableGone(plat::TObject* /*owner*/) {}

  plat::IRef<IXObserverKeeper> keeper_;
};

}  // namespace XPulse::Dlgs
