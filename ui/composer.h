// The flow-layout composer: short composed texts and small groups of
// controls (the about text, the explanations of the disk and finish pages,
// the main window's share area, the composed message dialog) are built by
// handing factories to a composer, which places each new control to the
// right of the last one and starts new lines at the left margin.
// Compositions are named procedures kept in a table that pages look up.
#pragma once

#include <string>

#include "core/collections.h"
#include "core/object_model.h"
#include "platform/controls.h"

class IXComposer;

// Makes one control at a position on the composer's parent and moves the
// position past it.
class IXComposableControlFactory : public virtual plat::IInterface {
  PLAT_INTERFACE(IXComposableControlFactory, "{7720267C-0EC0-469F-AB31-E8D58E9DB2F9}")

 public:
  // The new control, or none when the composer has no windowed parent.
  virtual plat::TControl* Compose(IXComposer* composer, const std::string& skin_name,
                                  plat::TPoint& position) = 0;

 protected:
  ~IXComposableControlFactory() = default;
};

using TXComposableRef = plat::IRef<IXComposableControlFactory>;

// The composer as compositions see it; the first ten calls answer the
// composer itself, so calls chain.
class IXComposer : public virtual plat::IInterface {
  PLAT_INTERFACE(IXComposer, "{D15FC555-2829-4B11-907F-36DD7D7C3D49}")

 public:
  // Frees the controls made so far and goes back to the origin.
  virtual IXComposer* Reset() = 0;
  virtual IXComposer* SetSkinName(const std::string& name) = 0;
  virtual IXComposer* Add(TXComposableRef factory) = 0;
  // Back to the origin's x, down by 15 (1, 5, 8, 20) screen-scaled pixels.
  virtual IXComposer* NewLine15() = 0;
  // Back to the origin's x, down by `offset` pixels as they are.
  virtual IXComposer* NewLine(int offset) = 0;
  virtual IXComposer* NewLine1() = 0;
  virtual IXComposer* NewLine5() = 0;
  virtual IXComposer* NewLine8() = 0;
  virtual IXComposer* NewLine20() = 0;
  // Fits the client height of the first parent up the chain that is not
  // client-aligned to what was composed.
  virtual IXComposer* Finish() = 0;
  virtual plat::TWinControl* GetParent() = 0;
  virtual bool IsScaled() = 0;
  // The largest x a composed control has reached.
  virtual int GetMaxWidth() = 0;

 protected:
  ~IXComposer() = default;
};

// A window part that composes into a composer of its own (the about box's
// product frame); compose methods are handed its composer.
class IXComposable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXComposable, "{5B0D2C41-8E7A-4F36-9C1B-2A6E4D9F7B13}")

 public:
  virtual IXComposer* GetComposer() = 0;

 protected:
  ~IXComposable() = default;
};

// The base of composable factories; counted, so a composition's factories go
// with their last reference.
class TXComposableControl : public TXManagedObject, public virtual IXComposableControlFactory {
  PLAT_CLASS(TXComposableControl, TXManagedObject)

 public:
  TXComposableControl() : TXManagedObject(core::rcCounted) {}

  // Makes the control through CreateControl when the composer has a parent.
  plat::TControl* Compose(IXComposer* composer, const std::string& skin_name,
                          plat::TPoint& position) override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    return TXManagedObject::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return TXManagedObject::_AddRef(); }
  int32_t _Release() override { return TXManagedObject::_Release(); }

 protected:
  // Makes the control on `parent` at `position` and advances the position.
  virtual plat::TControl* CreateControl(IXComposer* composer, plat::TWinControl* parent,
                                        plat::TPoint& position, const std::string& skin_name) = 0;
};

class TXComposer : public plat::TComponent, public virtual IXComposer {
  PLAT_CLASS(TXComposer, plat::TComponent)

 public:
  TXComposer() = default;
  // A windowed owner becomes the parent.
  explicit TXComposer(plat::TComponent* owner) { PreConstruct(owner); }
  void Construct() override;
  ~TXComposer() override;

  // Frees the controls of an earlier composition and starts one on `parent`
  // at `origin`; `scaled` 1 scales the gaps the factories leave. Answers
  // whether the composition is scaled.
  bool BeginCompose(plat::TWinControl* parent, plat::TPoint origin, int scaled);

  plat::TPoint Origin() const { return origin_; }
  plat::TPoint Position() const { return position_; }
  // The controls made in this composition, in order (none where a factory
  // made nothing); owned.
  const plat::TComponentList& Controls() const { return *controls_; }

  IXComposer* Reset() override;
  IXComposer* SetSkinName(const std::string& name) override;
  IXComposer* Add(TXComposableRef factory) override;
  IXComposer* NewLine15() override;
  IXComposer* NewLine(int offset) override;
  IXComposer* NewLine1() override;
  IXComposer* NewLine5() override;
  IXComposer* NewLine8() override;
  IXComposer* NewLine20() override;
  IXComposer* Finish() override;
  plat::TWinControl* GetParent() override { return parent_; }
  bool IsScaled() override { return scaled_; }
  int GetMaxWidth() override { return max_x_; }

  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  // A component, not counted.
  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 private:
  void SetParentControl(plat::TWinControl* parent);
  IXComposer* ScaledNewLine(int pixels);

  std::string skin_name_;
  plat::TWinControl* parent_ = nullptr;  // not owned; free notification
  bool scaled_ = false;
  plat::Owned<plat::TComponentList> controls_;
  plat::TPoint origin_{};
  plat::TPoint position_{};
  int max_x_ = 0;
};

// A composition: composes into the composer it is given.
using TXComposeMethod = void (*)(IXComposer* composer);

// Compositions by name, compared exactly (letter case counts); a missing
// name finds none.
class TXComposeMethods : public TXLitePairs<std::string, TXComposeMethod> {
 public:
  using TXLitePairs<std::string, TXComposeMethod>::TXLitePairs;
  TXComposeMethod Find(const std::string& name) const { return Values(name); }
};
