// Style skins: a named skin backed by one of the platform's styles, kept in a
// process-wide registry whose default skin is "Windows", and the skin link
// that every skinned control and form carries. The link is also the
// control's observable, so observers subscribe to the control itself.
// Only the system style exists here: every skin's services are the
// "Windows" style, and a name that is not registered falls back to it.
#pragma once

#include <string>

#include "core/collections.h"
#include "core/notification_kinds.h"
#include "core/notifications.h"
#include "core/observable_component.h"
#include "platform/controls.h"
#include "platform/themes.h"

// The notification that a skin changed; no payload.
class TXSkinAspect : public TXChangedAspect {
  PLAT_CLASS(TXSkinAspect, TXChangedAspect)
};

class TXSkinChangedAspect : public TXSkinAspect {
  PLAT_CLASS(TXSkinChangedAspect, TXSkinAspect)
};

class TXStyleSkin;

// The contained observable of a control; its owner is the control.
class TXControlObservable : public TXContainedObservable {
  PLAT_CLASS(TXControlObservable, TXContainedObservable)

 public:
  TXControlObservable() = default;
  TXControlObservable(plat::TControl* control, IXEngine* engine)
      : TXContainedObservable(control, engine), control_(control) {}
  plat::TControl* Control() const { return control_; }

 private:
  plat::TControl* control_ = nullptr;  // not owned
};

// The skin link of one control: the style skin it is drawn with (never
// none) and the name that chose it. Observers of the control subscribe here.
class TXControlSkin : public TXControlObservable {
  PLAT_CLASS(TXControlSkin, TXControlObservable)

 public:
  TXControlSkin() = default;
  // Bound to the engine of the control's owner when the owner is one, else
  // to the application engine; the style skin is the registry's default.
  explicit TXControlSkin(plat::TControl* control);

  TXStyleSkin* StyleSkin() const { return style_skin_; }
  const std::string& SkinName() const { return skin_name_; }
  // Takes the registered skin of that name (the default when none), tells
  // the observers, restyles a form's window, and repaints the control.
  void SetSkinName(const std::string& name);
  // The style services the control is drawn with.
  plat::TCustomStyleServices& StyleServices() const;

  // Delivers at once on the calling thread, whatever the engine: geometry
  // and focus changes reach the observers before the change returns.
  void NotifyNow(const TXNotificationRef& notification) { NotifyObservers(notification); }

 private:
  TXStyleSkin* style_skin_ = nullptr;  // not owned: the registry's
  std::string skin_name_;
};

namespace XPulse::VCL::Skins {

// A named skin. Setting either name runs Update, then tells the skin's own
// observers.
class TXSkin : public TXObservableComponent {
  PLAT_CLASS(TXSkin, TXObservableComponent)

 public:
  TXSkin() = default;
  explicit TXSkin(plat::TComponent* owner) : TXObservableComponent(owner) {}

  const std::string& StyleName() const { return style_name_; }
  void SetStyleName(const std::string& name);
  const std::string& SkinName() const { return skin_name_; }
  void SetSkinName(const std::string& name);
  virtual void Update() {}

 private:
  void Changed();

  std::string style_name_;
  std::string skin_name_;
};

}  // namespace XPulse::VCL::Skins

// A skin drawn with the services of the platform style of its style name
// (the active style's when there is no such style).
class TXStyleSkin : public XPulse::VCL::Skins::TXSkin {
  PLAT_CLASS(TXStyleSkin, XPulse::VCL::Skins::TXSkin)

 public:
  TXStyleSkin() = default;
  explicit TXStyleSkin(plat::TComponent* owner) : XPulse::VCL::Skins::TXSkin(owner) {}

  void Update() override;
  plat::TCustomStyleServices& StyleServices() const;

 private:
  plat::TCustomStyleServices* services_ = nullptr;  // not owned; none: the active style
};

class TXSkins : public TXComponentList<TXStyleSkin> {
 public:
  using TXComponentList<TXStyleSkin>::TXComponentList;
};

// The registry of style skins: the registered skins (not owned) and the
// default "Windows" skin, owned and registered first.
class TXCVSkinEngine : public TXInitializableObject {
  PLAT_CLASS(TXCVSkinEngine, TXInitializableObject)

 public:
  ~TXCVSkinEngine() override;
  void Initialize() override;

  TXStyleSkin* DefaultSkin() const { return default_skin_.get(); }
  TXSkins& Skins() { return *skins_; }
  // A skin stays registered until unregistered or freed.
  void RegisterSkin(TXStyleSkin* skin);
  void UnregisterSkin(TXStyleSkin* skin);
  // Empty: the default; else the first registered skin whose skin name is
  // the name (case counts); the default when none.
  TXStyleSkin* FindSkin(const std::string& name) const;

 private:
  plat::Owned<TXStyleSkin> default_skin_;
  plat::Owned<TXSkins> skins_;  // does not own its skins
};

namespace XPulse::VCL::Skins {

// The process-wide registry; none before unit start-up and after shut-down.
TXCVSkinEngine* SkinEngine();
// FindSkin of the process-wide registry; none without it.
TXStyleSkin* FindSkin(const std::string& name);

// Unit start-up and shut-down: the registry with its "Windows" skin.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::VCL::Skins

// What a skinned control answers for its interfaces: IXObservable is its
// skin's, and the control, freed by its owner, is not counted.
class TXSkinnedInterfaces : public virtual plat::IInterface {
 public:
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 protected:
  virtual ~TXSkinnedInterfaces() = default;
  // None while the control is made or after its skin has gone.
  virtual TXControlSkin* SkinLink() const = 0;
};

// A control of the platform that owns its skin link, made with the control
// and freed before the control's own parts go.
template <class Base>
class TXSkinned : public Base, public TXSkinnedInterfaces {
 public:
  using Base::Base;
  void Construct() override {
    Base::Construct();
    skin_.reset(plat::New<TXControlSkin>(this));
  }
  ~TXSkinned() override { skin_.reset(); }

  TXControlSkin* Skin() const { return skin_.get(); }

 protected:
  TXControlSkin* SkinLink() const override { return skin_.get(); }

 private:
  plat::Owned<TXControlSkin> skin_;
};
