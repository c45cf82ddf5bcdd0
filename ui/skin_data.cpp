/*
 * Holds the named skins, finds skin data by name and class, and keeps components tied to the data
 * they use. A component's look-up runs from its owner to that control's form, to the form's skin
 * and through the skin's data list, and ends with null when a link is missing. The skins live in
 * one global list, which InitializeUnit must make before FindXSkin can answer anything but null.
 */
#include "ui/skin_data.h"

#include "ui/skinned_frame.h"

// --- TXSkinData

void TXSkinData::DescribeProperties(plat::TPropTable& t) {
  t.Enum("PaintType", {"ptWindows", "ptSkin", "ptImage", "ptImageText"}, &TXSkinData::PaintType,
         &TXSkinData::SetPaintType, ptSkin);
}

// The base hooks change nothing: the client rectangle stays as given, no frame is drawn and every
// point counts as client area.
void TXSkinData::AdjustClientRect(plat::TCustomForm&, plat::TRect&) {}

void TXSkinData::PaintFrame(plat::TCustomForm&, plat::TCanvas&) {}

plat::LRESULT TXSkinData::HitTest(plat::TCustomForm&, plat::TPoint) { return plat::HTCLIENT; }

std::optional<plat::TRegion> TXSkinData::ControlRegion(plat::TControl& control, bool rounded) {
  if (!rounded) return std::nullopt;
  return XForms::RoundedBoundsRegion(control.BoundsRect());
}

// Each half of LParam is read as a signed 16-bit number, since monitors left of or above the
// primary have negative coordinates: 0xFFF6 is -10, which on a form whose Left is -100 becomes 90.
// Read unsigned, it would be 65526.
void TXSkinData::DoHitTest(plat::TCustomForm& form, plat::TMessage& message) {
  const auto x = static_cast<int16_t>(message.LParam & 0xFFFF);
  const auto y = static_cast<int16_t>((message.LParam >> 16) & 0xFFFF);
  message.Result = HitTest(form, plat::TPoint{x - form.Left(), y - form.Top()});
}

// --- image boxes and colours

void TXSkinImagesBox::DescribeProperties(plat::TPropTable& t) {
  t.String("ImagesName", &TXSkinImagesBox::ImagesName, &TXSkinImagesBox::SetImagesName);
}

void TXActiveColorData::DescribeProperties(plat::TPropTable& t) {
  t.Integer("colOff", &TXActiveColorData::colOff, nullptr, plat::clBtnFace);
  t.Integer("colOn", &TXActiveColorData::colOn, nullptr, plat::clBtnFace);
}

void TXActiveColorData::DoClear() {
  TXPersistent::DoClear();
  colOff = plat::clBtnFace;
  colOn = plat::clBtnFace;
}

bool TXActiveColorData::AssignFrom(plat::TPersistent* source) {
  auto* s = dynamic_cast<TXActiveColorData*>(source);
  if (!s) return TXPersistent::AssignFrom(source);
  colOff = s->colOff;
  colOn = s->colOn;
  return true;
}

void TXFormColorData::DescribeProperties(plat::TPropTable& t) {
  t.Integer("Alpha", &TXFormColorData::Alpha, nullptr, 255);
}

void TXFormColorData::DoClear() {
  TXActiveColorData::DoClear();
  Alpha = 255;
}

// A source that has the two colours but no Alpha still succeeds and leaves Alpha as it was.
bool TXFormColorData::AssignFrom(plat::TPersistent* source) {
  if (!TXActiveColorData::AssignFrom(source)) return false;
  if (auto* s = dynamic_cast<TXFormColorData*>(source)) Alpha = s->Alpha;
  return true;
}

// --- skins

namespace XSkin {

// The lists exist only from here on, so SkinData and Images must not be called earlier.
void TXSkin::Construct() {
  plat::TComponent::Construct();
  data_ = plat::MakeOwned<TXSkinDataList>(false);
  images_ = plat::MakeOwned<TXSkinImagesList>(false);
}

namespace {
plat::Owned<TXSkinList> g_skins;
TXSkin* g_default = nullptr;  // in g_skins
}  // namespace

TXSkinList* Skins() { return g_skins.get(); }
TXSkin* DefaultSkin() { return g_default; }

TXSkin* FindXSkin(const std::string& name) {
  if (!g_skins) return nullptr;
  for (int i = 0; i < g_skins->Count(); ++i)
    if (g_skins->Items(i)->SkinName() == name) return g_skins->Items(i);
  return g_default;
}

// The class is tested along with the name, so data of another class under the same name does not
// hide a later match.
TXSkinData* FindSkinData(TXSkin* skin, const std::string& name, const plat::TClass& cls) {
  if (!skin) return nullptr;
  TXSkinDataList& list = skin->SkinData();
  for (int i = 0; i < list.Count(); ++i) {
    TXSkinData* d = list.Items(i);
    if (d && d->InheritsFrom(cls) && d->Name() == name) return d;
  }
  return nullptr;
}

TXSkinData* FindFormSkinData(plat::TControl* control, const std::string& name,
                             const plat::TClass& cls) {
  plat::TCustomForm* form = control ? control->ParentForm() : nullptr;
  auto* skinned = dynamic_cast<IXSkinnedForm*>(form);
  return skinned ? FindSkinData(skinned->FormSkin(), name, cls) : nullptr;
}

// Components go first, so one that looks up its data again in SkinDataNameChanged has it before
// the controls get the message.
void BroadcastSkinChanged(plat::TWinControl& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TXSkinComponent*>(form.Components(i))) c->SkinDataNameChanged();
  plat::TMessage m{XM_SKINCHANGED, 0, 0, 0};
  form.Broadcast(m);
}

void InitializeUnit() {
  if (g_skins) return;
  g_skins = plat::MakeOwned<TXSkinList>(true);
  g_default = plat::New<TXSkin>(nullptr);
  g_skins->Add(g_default);
}

// The default pointer is cleared before the list frees its skins, so DefaultSkin does not answer a
// dying skin meanwhile.
void FinalizeUnit() {
  g_default = nullptr;
  g_skins.reset();
}

}  // namespace XSkin

// --- TXSkinComponent

void TXSkinComponent::DescribeProperties(plat::TPropTable& t) {
  t.String("SkinDataName", &TXSkinComponent::SkinDataName, &TXSkinComponent::SetSkinDataName);
}

void TXSkinComponent::SetSkinDataName(const std::string& name) {
  if (name == skin_data_name_) return;
  skin_data_name_ = name;
  SkinDataNameChanged();
}

// The old data is unregistered before the new is registered, which keeps the notification in place
// when both are the same. Equal values are not filtered out, so SkinDataChanged runs then too;
// during destruction the hook is left out.
void TXSkinComponent::SetSkinData(TXSkinData* data) {
  if (skin_data_) skin_data_->RemoveFreeNotification(this);
  skin_data_ = data;
  if (data) data->FreeNotification(this);
  if (!HasState(plat::csDestroying)) SkinDataChanged();
}

TXSkinData* TXSkinComponent::FindOwnSkinData(const plat::TClass& cls) const {
  auto* control = dynamic_cast<plat::TControl*>(Owner());
  return XSkin::FindFormSkinData(control, skin_data_name_, cls);
}

// Data freed elsewhere arrives here as opRemove; clearing the pointer keeps SkinData from
// answering a dead object.
void TXSkinComponent::Notification(plat::TComponent* component, plat::TOperation operation) {
  plat::TComponent::Notification(component, operation);
  if (operation == plat::TOperation::opRemove && component == skin_data_) {
    skin_data_ = nullptr;
    if (!HasState(plat::csDestroying)) SkinDataChanged();
  }
}
