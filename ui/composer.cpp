/*
 * Lays controls out in lines from a shared position. BeginCompose sets the parent, origin and
 * position; Add lends the position to a factory, which places its control there and moves it on;
 * the NewLine calls return to the left margin. Finish comes last and reads only the position's y,
 * so the height of the last line counts only if a new line follows it.
 */
#include "ui/composer.h"

#include "core/screen_metrics.h"

// TXComposableControl

plat::TControl* TXComposableControl::Compose(IXComposer* composer, const std::string& skin_name,
                                             plat::TPoint& position) {
  plat::TWinControl* parent = composer ? composer->GetParent() : nullptr;
  if (!parent) return nullptr;
  return CreateControl(composer, parent, position, skin_name);
}

// TXComposer

void TXComposer::Construct() {
  plat::TComponent::Construct();
  // The list owns its controls, so clearing it frees them.
  controls_.reset(plat::New<plat::TComponentList>(true));
  if (Owner() && Owner()->Is<plat::TWinControl>())
    SetParentControl(static_cast<plat::TWinControl*>(Owner()));
}

TXComposer::~TXComposer() {
  controls_.reset();
  // Withdraws the free notification, or the parent would later notify a composer that is gone.
  SetParentControl(nullptr);
}

bool TXComposer::BeginCompose(plat::TWinControl* parent, plat::TPoint origin, int scaled) {
  controls_->Clear();
  origin_ = origin;
  position_ = origin;
  max_x_ = 0;
  SetParentControl(parent);
  // Only 1 means scaled; any other number does not.
  scaled_ = scaled == 1;
  return scaled_;
}

IXComposer* TXComposer::Reset() {
  controls_->Clear();
  position_ = origin_;
  return this;
}

IXComposer* TXComposer::SetSkinName(const std::string& name) {
  skin_name_ = name;
  return this;
}

IXComposer* TXComposer::Add(TXComposableRef factory) {
  plat::TControl* control = factory ? factory->Compose(this, skin_name_, position_) : nullptr;
  // A factory that made nothing still takes its place in the list.
  controls_->Add(control);
  // Taken before a new line sends x back: lines ending at 120 and 80 give 120.
  if (position_.X > max_x_) max_x_ = position_.X;
  return this;
}

IXComposer* TXComposer::NewLine(int offset) {
  position_.X = origin_.X;
  position_.Y += offset;
  return this;
}

IXComposer* TXComposer::ScaledNewLine(int pixels) { return NewLine(XCore::Screen::Scaled(pixels)); }
IXComposer* TXComposer::NewLine15() { return ScaledNewLine(15); }
IXComposer* TXComposer::NewLine1() { return ScaledNewLine(1); }
IXComposer* TXComposer::NewLine5() { return ScaledNewLine(5); }
IXComposer* TXComposer::NewLine8() { return ScaledNewLine(8); }
IXComposer* TXComposer::NewLine20() { return ScaledNewLine(20); }

IXComposer* TXComposer::Finish() {
  int sum = 0;
  // Climbs past client-aligned parents, adding their tops. If the parent sits at top 10 in a form
  // that is not client-aligned and y is 200, the form's client height becomes 210. If the whole
  // chain is client-aligned, nothing is resized.
  for (plat::TWinControl* control = parent_; control; control = control->Parent()) {
    if (control->Align() != plat::TAlign::alClient) {
      control->SetClientSize(control->ClientWidth(), sum + position_.Y);
      break;
    }
    sum += control->Top();
  }
  return this;
}

void TXComposer::Notification(plat::TComponent* component, plat::TOperation operation) {
  plat::TComponent::Notification(component, operation);
  // The parent is being destroyed, so the pointer is dropped before anything can use it again.
  if (operation == plat::TOperation::opRemove && component == parent_) parent_ = nullptr;
}

int32_t TXComposer::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

void TXComposer::SetParentControl(plat::TWinControl* parent) {
  // Keeps the same parent from being registered twice.
  if (parent == parent_) return;
  if (parent_) parent_->RemoveFreeNotification(this);
  parent_ = parent;
  if (parent_) parent_->FreeNotification(this);
}
