/*
 * Links controls to named style skins and keeps the registry those names are looked up in. A
 * control's skin link starts with the registry's default skin. Naming another one looks it up,
 * tells the observers and then has the control redrawn, with a form's window made anew.
 * InitializeUnit must run before links are made for them to get a skin; without a registry they
 * draw with the platform's active style.
 */
#include "ui/control_skin.h"

#include "core/core_app.h"
#include "platform/forms.h"

namespace {

// Without a control, or when its owner offers no engine, the application's engine is used.
IXEngine* EngineFor(plat::TControl* control) {
  IXEngine* engine = control ? plat::Supports<IXEngine>(control->Owner()) : nullptr;
  return engine ? engine : XCore::App::GetAppEngine();
}

// Made by InitializeUnit and freed by FinalizeUnit; null outside that span.
TXCVSkinEngine* engine_instance = nullptr;

}  // namespace

// TXControlSkin

TXControlSkin::TXControlSkin(plat::TControl* control)
    : TXControlObservable(control, EngineFor(control)) {
  if (TXCVSkinEngine* engine = XPulse::VCL::Skins::SkinEngine())
    style_skin_ = engine->DefaultSkin();
}

// The name is kept as given even when no skin has it: after "Dusk" with no such skin, SkinName
// answers "Dusk" while the default skin is in use. Without a registry the former skin stays.
void TXControlSkin::SetSkinName(const std::string& name) {
  skin_name_ = name;
  if (TXStyleSkin* skin = XPulse::VCL::Skins::FindSkin(name)) style_skin_ = skin;
  // Sent after the skin is switched, so observers that read the link see the new skin, but before
  // any window is restyled.
  NotifyNow(TXNotification<TXSkinChangedAspect>::Make(plat::New<TXSkinChangedAspect>(), Control()));
  plat::TControl* control = Control();
  if (!control) return;
  if (control->Is<plat::TCustomForm>()) {
    control->Perform(plat::CM_STYLECHANGED);
    control->Perform(plat::CM_RECREATEWND);
  }
  control->Invalidate();
}

plat::TCustomStyleServices& TXControlSkin::StyleServices() const {
  return style_skin_ ? style_skin_->StyleServices() : plat::StyleServices();
}

// TXSkin

namespace XPulse::VCL::Skins {

void TXSkin::SetStyleName(const std::string& name) {
  style_name_ = name;
  Changed();
}

void TXSkin::SetSkinName(const std::string& name) {
  skin_name_ = name;
  Changed();
}

// Update comes first so that observers find services matching the new name. Names are not
// compared, so setting the same one again notifies again.
void TXSkin::Changed() {
  Update();
  Observable().Notify(
      TXNotification<TXSkinChangedAspect>::Make(plat::New<TXSkinChangedAspect>(), this));
}

}  // namespace XPulse::VCL::Skins

// TXStyleSkin

void TXStyleSkin::Update() {
  // The system style is the only one; any other name takes the active style.
  services_ = StyleName() == plat::StyleServices().Name() ? &plat::StyleServices() : nullptr;
}

plat::TCustomStyleServices& TXStyleSkin::StyleServices() const {
  return services_ ? *services_ : plat::StyleServices();
}

// TXCVSkinEngine

void TXCVSkinEngine::Initialize() {
  TXInitializableObject::Initialize();
  skins_.reset(plat::New<TXSkins>(false));
  default_skin_.reset(plat::New<TXStyleSkin>());
  default_skin_->SetStyleName("Windows");
  default_skin_->SetSkinName("Windows");
  skins_->Add(default_skin_.get());
}

TXCVSkinEngine::~TXCVSkinEngine() {
  // The list lets go before the default skin it watches is freed.
  skins_.reset();
  default_skin_.reset();
}

// Registering a skin twice leaves one entry, so one UnregisterSkin takes it out.
void TXCVSkinEngine::RegisterSkin(TXStyleSkin* skin) {
  if (skin) skins_->AddUnique(skin);
}

void TXCVSkinEngine::UnregisterSkin(TXStyleSkin* skin) {
  // The default is refused because FindSkin falls back on it and the engine owns it.
  if (skin && skin != default_skin_.get()) skins_->Remove(skin);
}

TXStyleSkin* TXCVSkinEngine::FindSkin(const std::string& name) const {
  if (name.empty()) return DefaultSkin();
  for (int i = 0; i < skins_->Count(); ++i)
    if (skins_->Items(i)->SkinName() == name) return skins_->Items(i);
  return DefaultSkin();
}

namespace XPulse::VCL::Skins {

TXCVSkinEngine* SkinEngine() { return engine_instance; }

TXStyleSkin* FindSkin(const std::string& name) {
  return engine_instance ? engine_instance->FindSkin(name) : nullptr;
}

void InitializeUnit() {
  if (!engine_instance) engine_instance = plat::New<TXCVSkinEngine>();
}

void FinalizeUnit() {
  TXCVSkinEngine* engine = engine_instance;
  // Cleared before the engine is freed, so code that runs during its destruction finds no registry
  // instead of a dying one.
  engine_instance = nullptr;
  if (engine) engine->Free();
}

}  // namespace XPulse::VCL::Skins

// TXSkinnedInterfaces

int32_t TXSkinnedInterfaces::QueryInterface(const plat::TGUID& iid, void** out) {
  // Observers that ask the control for IXObservable get its skin link. Without a link the answer
  // is E_NOINTERFACE, and a null out only asks whether the interface is there.
  if (iid == IXObservable::IID) {
    TXControlSkin* skin = SkinLink();
    if (out) *out = skin ? static_cast<IXObservable*>(skin) : nullptr;
    return skin ? plat::S_OK : plat::E_NOINTERFACE;
  }
  return core::query_interface(dynamic_cast<plat::TObject*>(this), iid, out);
}
