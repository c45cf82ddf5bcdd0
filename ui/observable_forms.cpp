/*
 * Gives a form observers: window messages and life-cycle steps become aspects, which go out
 * through the form's skin. Actions that can be refused are first sent as a request, and the
 * observers' answer is read back from the request object before the platform's handling goes on.
 * The skin therefore has to exist before the platform builds the form, and the sending methods do
 * nothing without one. Alongside this the form keeps its entry in the application's form list in
 * step with its visibility, and takes font, texts and a default icon from shared sources.
 */
#include "ui/observable_forms.h"

#include "core/core_app.h"
#include "core/language_table.h"
#include "platform/themes.h"
#include "ui/base_forms.h"
#include "ui/buttons.h"
#include "ui/image_skin.h"
#include "ui/shared_fonts.h"

namespace {

// The form's icon from the application pictures' "Application16", when the
// form has none and the picture is there.
void GiveDefaultIcon(plat::TCustomForm& form) {
  // An icon already set is kept, which also makes the second call, from Loaded, harmless for a
  // form that got its icon in AfterConstruction.
  if (!form.Icon().Empty()) return;
  TXImageCollection* images = XPulse::Skin::SkinAppImages();
  TXImageItem* item = images ? images->FindByName("Application16") : nullptr;
  plat::TMemoryStream* data = item ? item->Data()->DataStream() : nullptr;
  if (!data || data->Size() == 0) return;
  plat::Owned<plat::TGraphic> picture =
      plat::NewGraphic(plat::FindGraphicClass(item->Data()->DataClass()));
  if (!picture) return;
  try {
    // The stream belongs to the image item and serves other forms too, so an earlier read may have
    // left its position at the end.
    data->SetPosition(0);
    picture->LoadFromStream(*data);
  } catch (const std::exception&) {
    // A picture that cannot be read costs the form its icon, not its construction.
    return;
  }
  plat::TBitmap bitmap;
  bitmap.Assign(*picture);
  form.Icon().SetImage(bitmap);
}

}  // namespace

void TXCustomForm::RegisterHandlers() {
  plat::OnMessage<&TXCustomForm::WMSysCommand, TXCustomForm>(plat::WM_SYSCOMMAND);
  plat::OnMessage<&TXCustomForm::WMSizing, TXCustomForm>(plat::WM_SIZING);
  plat::OnMessage<&TXCustomForm::WMMoving, TXCustomForm>(plat::WM_MOVING);
  plat::OnMessage<&TXCustomForm::WMMoving, TXCustomForm>(plat::WM_MOVE);
  plat::OnMessage<&TXCustomForm::WMSize, TXCustomForm>(plat::WM_SIZE);
  plat::OnMessage<&TXCustomForm::CMShowingChanged, TXCustomForm>(plat::CM_SHOWINGCHANGED);
}

void TXCustomForm::Construct() {
  // A static local is initialised once, so the handlers are registered with the first form and
  // shared by the later ones.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  // The skin comes first: the platform's construction already moves and
  // sizes the form, which observers hear through it.
  skin_.reset(plat::New<TXControlSkin>(this));
  plat::TForm::Construct();
  IXEngine* engine = nullptr;
  if (Owner() && XCore::Types::ObjectSupports(Owner(), engine)) skin_->SetEngine(engine);
  // Only notes the wish; AfterConstruction passes it on to SetListInApp.
  list_in_app_ = true;
}

void TXCustomForm::AfterConstruction() {
  plat::TForm::AfterConstruction();
  Font().Assign(XSkinData::UIFont());
  // The localizer list holds a method bound to this form, so BeforeDestruction has to take the
  // same one off before the form goes.
  XPulse::Lg::RegisterLocalizer(TXAnyProcedure::Of<&TXCustomForm::Localize>(this));
  SetListInApp(list_in_app_);
  // Forms are built in code here, not loaded: the icon comes now.
  if (!HasState(plat::csDesigning)) GiveDefaultIcon(*this);
}

void TXCustomForm::BeforeDestruction() {
  XPulse::Lg::UnregisterLocalizer(TXAnyProcedure::Of<&TXCustomForm::Localize>(this));
  plat::TForm::BeforeDestruction();
}

// Drops the skin before the platform's part of the form is destroyed; Tell, Request and Notify
// test for a missing skin.
TXCustomForm::~TXCustomForm() { skin_.reset(); }

void TXCustomForm::Loaded() {
  plat::TForm::Loaded();
  Font().Assign(XSkinData::UIFont());
  if (!HasState(plat::csDesigning)) GiveDefaultIcon(*this);
}

void TXCustomForm::SetName(const std::string& name) {
  // A name may come out changed to be unique, so code that needs it should read it back. An empty
  // name skips this and clears the name.
  plat::TForm::SetName(name.empty() ? name : XCore::Types::MakeUniqueComponentName(*this, name));
}

void TXCustomForm::SetParent(plat::TWinControl* parent) {
  plat::TForm::SetParent(parent);
  if (parent) Localize();
}

void TXCustomForm::SetListInApp(bool value) {
  list_in_app_ = value;
  // A hidden form is not listed even when value is true; the stored wish lets DoShow list it
  // later.
  XForms::ListInApplication(*this, value && Visible());
}

void TXCustomForm::Tell(TXCustomAspect* aspect) {
  TXNotificationRef n = TXNotification<TXCustomAspect>::Make(aspect, this);
  if (skin_) skin_->NotifyNow(n);
}

bool TXCustomForm::Request(int32_t code, int32_t argument) {
  auto* request = plat::New<TXRequestActionAspect>(code, argument);
  TXNotificationRef n = TXNotification<TXRequestActionAspect>::Make(request, this);
  if (skin_) skin_->NotifyNow(n);
  // The answer is read as soon as NotifyNow returns, so an observer has to set Denied during the
  // notification. With no skin nobody can object, and the request keeps its initial state.
  return !request->Denied;
}

// Asks and, if allowed, announces the action at once, before the caller carries it out.
// WMSysCommand calls Request and Tell itself so that the action falls between them.
bool TXCustomForm::RequestAction(int32_t code, int32_t argument) {
  if (!Request(code, argument)) return false;
  Tell(plat::New<TXActionAspect>(code, argument));
  return true;
}

void TXCustomForm::ObserveNamed(IXObservable* observable, const std::string& name_filter,
                                TXAspectClass aspect) {
  if (observable)
    observable->SubscribeNamed(name_filter, aspect,
                               TXObserverMethod::Of<&TXCustomForm::Relay>(this));
}

void TXCustomForm::Observe(IXObservable* observable, TXAspectClass aspect) {
  if (observable) observable->Subscribe(aspect, TXObserverMethod::Of<&TXCustomForm::Relay>(this));
}

void TXCustomForm::Notify(IXNotification* notification) {
  if (skin_ && notification) skin_->NotifyNow(TXNotificationRef(notification));
}

void TXCustomForm::DoCreate() {
  InitializeForm();
  plat::TForm::DoCreate();
}

// Runs in the reverse sense of DoCreate: FinalizeForm comes before the platform's own step, as
// InitializeForm does there, and the form leaves the list in between.
void TXCustomForm::DoDestroy() {
  // Observers hear of it while the form is still whole.
  Tell(plat::New<TXDestroyingAspect>());
  FinalizeForm();
  XForms::ListInApplication(*this, false);
  plat::TForm::DoDestroy();
}

void TXCustomForm::DoShow() {
  if (HasState(plat::csDesigning)) return plat::TForm::DoShow();
  // The form is listed before FormShowing runs, while observers hear of it only after the
  // platform's part. DoHide unlists whatever list_in_app_ says, so clearing the wish while the
  // form is shown leaves no entry behind.
  if (list_in_app_) XForms::ListInApplication(*this, true);
  FormShowing();
  plat::TForm::DoShow();
  Tell(plat::New<TXShownAspect>());
}

void TXCustomForm::DoHide() {
  if (HasState(plat::csDesigning)) return plat::TForm::DoHide();
  FormHiding();
  plat::TForm::DoHide();
  XForms::ListInApplication(*this, false);
  Tell(plat::New<TXHiddenAspect>());
}

// The platform's query comes first, then the observers'; either can stop the closing. Only when
// both agree does closing the main form end the application.
bool TXCustomForm::CloseQuery() {
  if (!plat::TForm::CloseQuery()) return false;
  if (!RequestAction(acFormClose, 0)) return false;
  if (plat::Application().MainForm() == this) XCore::App::TerminateApp();
  return true;
}

void TXCustomForm::WMSysCommand(plat::TMessage& m) {
  if (HasState(plat::csDesigning)) return Inherited(TXCustomForm::StaticClass(), m);
  int32_t code = 0;
  // The low bits carry the edge of a border drag or a caption double click:
  // compared as given, those would pass the vetoes.
  switch (m.WParam & plat::SC_COMMAND_MASK) {
    // Example: dragging the caption sends 0xF012, which the mask turns into 0xF010, SC_MOVE.
    case plat::SC_SIZE: code = acFormSize; break;
    case plat::SC_MOVE: code = acFormMove; break;
    case plat::SC_MINIMIZE: code = acFormMinimize; break;
    case plat::SC_MAXIMIZE: code = acFormMaximize; break;
    default: return Inherited(TXCustomForm::StaticClass(), m);
  }
  // A refused command is not passed on, so the platform never starts it. For a move or size,
  // Inherited returns when the drag is over, so observers are told of it afterwards.
  if (!Request(code, 0)) return;
  Inherited(TXCustomForm::StaticClass(), m);
  Tell(plat::New<TXActionAspect>(code, 0));
}

void TXCustomForm::WMSizing(plat::TMessage& m) {
  if (!HasState(plat::csDesigning) && !Request(acFormSize, 0)) {
    // WM_SIZING passes the proposed rectangle by pointer. Writing the present bounds into it holds
    // the form at its size, and the result 1 marks the message as handled. The request is repeated
    // for each step of the drag.
    if (auto* rect = reinterpret_cast<plat::TRect*>(m.LParam)) *rect = BoundsRect();
    m.Result = 1;
    return;
  }
  Inherited(TXCustomForm::StaticClass(), m);
}

// Serves WM_MOVING and WM_MOVE, so observers hear of a drag while it goes on and again when the
// position has changed.
void TXCustomForm::WMMoving(plat::TMessage& m) {
  Inherited(TXCustomForm::StaticClass(), m);
  Tell(plat::New<TXMovingAspect>());
}

void TXCustomForm::WMSize(plat::TMessage& m) {
  Inherited(TXCustomForm::StaticClass(), m);
  Tell(plat::New<TXSizeChangedAspect>());
}

void TXCustomForm::CMShowingChanged(plat::TMessage& m) {
  XForms::ApplicationFormsChanged();
  Inherited(TXCustomForm::StaticClass(), m);
}

void TXCustomForm::WndProc(plat::TMessage& m) {
  // The hook is asked only when the style takes messages, and a message it handles does not reach
  // the platform's WndProc.
  if (XPulse::VCL::Buttons::StyleTakesMessages(*this, skin_.get()) && DoHandleStyleMessage(m))
    return;
  plat::TForm::WndProc(m);
}

// The base form handles none; a derived form overrides this and answers true for a message it has
// dealt with.
bool TXCustomForm::DoHandleStyleMessage(plat::TMessage&) { return false; }

namespace XPulse::VCL::Forms {

void InitializeUnit() {
  plat::TStyleManager::RegisterStyleHook(TXCustomForm::StaticClass(),
                                         TXFormStyleHook::StaticClass());
}

// Has to name the same pair of classes as InitializeUnit, since the pair identifies the
// registration.
void FinalizeUnit() {
  plat::TStyleManager::UnRegisterStyleHook(TXCustomForm::StaticClass(),
                                           TXFormStyleHook::StaticClass());
}

}  // namespace XPulse::VCL::Forms
