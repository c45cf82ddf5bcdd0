/*
 * Keeps one skin and one picture module for the process and passes pictures from the module to the
 * skin. The module fills its boxes from embedded PNG pictures, scales the smaller sizes and puts
 * the boxes into the skin's slots. The skin unit therefore has to start before the module's unit,
 * or the slots keep the empty box. Freed boxes are reported through Notification, so neither side
 * keeps a pointer to one. The free functions at the end answer null or do nothing while there is
 * no skin.
 */
#include "ui/image_skin.h"

#include "core/resampling.h"
#include "platform/png.h"
#include "platform/stream.h"
#include "ui/embedded_skin_pictures.h"

namespace {

TXCVSkin* skin_instance = nullptr;
TXImagesBox* empty_box_instance = nullptr;
TxskWinData* win_data_instance = nullptr;
// Null stands for EmbeddedMainIcon.
XPulse::Skin::TXIconResource icon_resource = nullptr;

// A picture item of the collection from PNG bytes; false when they do not
// decode.
bool AddPng(TXImageCollection& images, const std::string& name, std::span<const uint8_t> bytes) {
  // Checked before an item is added, so a picture missing at some size leaves no trace in the
  // collection.
  if (bytes.empty()) return false;
  plat::Owned<plat::TMemoryStream> data(plat::New<plat::TMemoryStream>());
  data->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  data->SetPosition(0);
  // The item has to exist before its data can be loaded. If decoding fails it is deleted again, so
  // that no named item without a picture remains.
  TXImageItem* item = images.Add();
  item->SetName(name);
  if (item->Data()->LoadFromStream(plat::TPngImage::StaticClass().ClassName(), *data)) return true;
  images.Delete(item->Index());
  return false;
}

bool DecodePng(TXImageObject& object, plat::TPngImage& png) {
  plat::TMemoryStream* data = object.DataStream();
  if (!data || data->Size() == 0) return false;
  data->SetPosition(0);
  png.LoadFromStream(*data);
  return !png.Empty();
}

// "48", "32" and "16", each resampled from "64".
void AddSmallerSizes(TXImagesBox& box) {
  // A box without a usable "64" is left as it is.
  TXImageItem* large = box.Images()->FindByName("64");
  plat::TPngImage source;
  if (!large || !DecodePng(*large->Data(), source)) return;
  // Each size is drawn from the 64-pixel source and not from the size before it, so the losses of
  // one scaling do not carry into the next.
  for (int size : {48, 32, 16}) {
    plat::TPngImage target;
    target.CreateBlank(size, size, true);
    XMedia::Graphics::Filters::ResizePngLanczos(source, target, size, size, nullptr);
    TXImageItem* item = box.Images()->Add();
    item->SetName(std::to_string(size));
    item->Data()->LoadFromObject(&target);
  }
}

}  // namespace

// TXCVSkin

void TXCVSkin::Construct() {
  TXComponent::Construct();
  boxes_.reset(plat::New<TXImagesBoxList>(false));
  // Fills the slots with the empty box, so the accessors have a box to answer before a picture is
  // set. A skin made without an empty box keeps null slots.
  Reset();
}

TXCVSkin::~TXCVSkin() { boxes_.reset(); }

void TXCVSkin::Reset() {
  for (int slot = 0; slot < kSlotCount; ++slot) SetSlot(static_cast<Slot>(slot), nullptr);
}

void TXCVSkin::SetSlot(Slot slot, TXImagesBox* box) {
  if (!box) box = empty_box_;
  slots_[slot] = box;
  // Asks the box to report when it is freed; without this the slot would keep a dangling pointer.
  // A box that was replaced may still report later, but then it matches no slot and changes
  // nothing.
  if (box) box->FreeNotification(this);
}

void TXCVSkin::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove) {
    // The same box can sit in several slots, so the loop does not stop at the first match. If the
    // empty box itself goes, the slots become null, as there is nothing left to fall back on. The
    // field is cleared after the loop because the loop compares with it.
    for (auto& slot : slots_)
      if (slot == component) slot = component == empty_box_ ? nullptr : empty_box_;
    if (component == empty_box_) empty_box_ = nullptr;
  }
  TXComponent::Notification(component, operation);
}

TXImagesBox* TXCVSkin::FindImagesBox(const std::string& name) const {
  TXImagesBox* box = boxes_->FindByName(name);
  return box ? box : empty_box_;
}

void TXCVSkin::AddImagesBox(TXImagesBox* box) {
  if (!box) return;
  // The old entry goes first, so a name stays listed once and lookups find the new box. Adding the
  // same box twice also leaves one entry.
  const int old = boxes_->IndexOfName(box->Name());
  if (old >= 0) boxes_->Delete(old);
  boxes_->Add(box);
  box->FreeNotification(this);
}

// TxskWinData

void TxskWinData::Construct() {
  plat::TDataModule::Construct();
  info_ = NewBox("InfoImages");
  question_ = NewBox("QuestionImages");
  error_ = NewBox("ErrorImages");
  warning_ = NewBox("WarningImages");
  app_ = NewBox("AppImages");
  // What the module is stored with: the 64-pixel pictures.
  AddPng(*info_->Images(), "64", XPulse::Skin::FindEmbeddedPicture("Information"));
  AddPng(*question_->Images(), "64", XPulse::Skin::FindEmbeddedPicture("Question"));
  AddPng(*error_->Images(), "64", XPulse::Skin::FindEmbeddedPicture("Error"));
  AddPng(*warning_->Images(), "64", XPulse::Skin::FindEmbeddedPicture("Warning"));
  // The handler scales from the "64" pictures, so it is attached after they are in place.
  OnCreate = plat::TNotifyEvent::Of<&TxskWinData::DataModuleCreate>(this);
}

// The module's pointers become null here, while a skin slot falls back to the empty box, so
// callers of the module's accessors have to expect null.
void TxskWinData::Notification(plat::TComponent* component, plat::TOperation operation) {
  if (operation == plat::TOperation::opRemove)
    for (TXImagesBox** box : {&info_, &question_, &error_, &warning_, &app_})
      if (*box == component) *box = nullptr;
  plat::TDataModule::Notification(component, operation);
}

TXImagesBox* TxskWinData::NewBox(const std::string& name) {
  auto* box = plat::New<TXImagesBox>(this);
  box->SetName(name);
  return box;
}

void TxskWinData::DataModuleCreate(plat::TObject*) {
  using XPulse::Skin::kApplicationIconSize;
  // The source is read once, while the module is being made. A later SetIconResource does not
  // change the pictures already loaded.
  const XPulse::Skin::TXIconResource icon =
      icon_resource ? icon_resource : &XPulse::Skin::EmbeddedMainIcon;
  AddPng(*app_->Images(), "Application", icon(kApplicationIconSize));
  AddPng(*app_->Images(), "Application16", icon(16));
  AddPng(*app_->Images(), "Application48", icon(48));
  // The application box is left out, since its sizes come from the icon source.
  for (TXImagesBox* box : {info_, question_, error_, warning_}) AddSmallerSizes(*box);
  // A module made without a skin still fills its own boxes.
  if (TXCVSkin* skin = XPulse::Skin::CVSkin()) {
    skin->SetAppImages(app_);
    skin->SetErrorImages(error_);
    skin->SetInfoImages(info_);
    skin->SetQuestionImages(question_);
    skin->SetWarningImages(warning_);
  }
}

namespace XPulse::Skin {

std::span<const uint8_t> EmbeddedMainIcon(int size) {
  return FindEmbeddedPicture("MAINICON" + std::to_string(size));
}

TXIconResource SetIconResource(TXIconResource source) {
  // The answer is never null, so a caller can pass it back later to restore the earlier source.
  TXIconResource old = icon_resource ? icon_resource : &EmbeddedMainIcon;
  icon_resource = source;
  return old;
}

TXCVSkin* CVSkin() { return skin_instance; }
TxskWinData* SkinWinData() { return win_data_instance; }

namespace {
// The member pointer chooses the slot, so the null check for the skin is written once for the five
// functions below.
TXImageCollection* SlotImages(TXImagesBox* (TXCVSkin::*slot)() const) {
  return skin_instance ? (skin_instance->*slot)()->Images() : nullptr;
}
}  // namespace

TXImageCollection* SkinAppImages() { return SlotImages(&TXCVSkin::AppImages); }
TXImageCollection* SkinErrorImages() { return SlotImages(&TXCVSkin::ErrorImages); }
TXImageCollection* SkinInfoImages() { return SlotImages(&TXCVSkin::InfoImages); }
TXImageCollection* SkinQuestionImages() { return SlotImages(&TXCVSkin::QuestionImages); }
TXImageCollection* SkinWarningImages() { return SlotImages(&TXCVSkin::WarningImages); }

TXImageCollection* FindSkinImages(const std::string& name) {
  return skin_instance ? skin_instance->FindImages(name) : nullptr;
}

TXImagesBox* FindSkinImagesBox(const std::string& name) {
  return skin_instance ? skin_instance->FindImagesBox(name) : nullptr;
}

void AddSkinImagesBox(TXImagesBox* box) {
  if (skin_instance) skin_instance->AddImagesBox(box);
}

void InitializeImageSkinUnit() {
  if (skin_instance) return;
  // The empty box comes first because the skin takes it in its constructor and fills its slots
  // with it.
  empty_box_instance = plat::New<TXImagesBox>();
  skin_instance = plat::New<TXCVSkin>(empty_box_instance);
}

void FinalizeImageSkinUnit() {
  TXCVSkin* skin = skin_instance;
  TXImagesBox* empty = empty_box_instance;
  // The globals are cleared before anything is freed, so code that runs during the teardown finds
  // no skin instead of a half-destroyed one. The skin goes before the empty box that its slots
  // point to.
  skin_instance = nullptr;
  empty_box_instance = nullptr;
  if (skin) skin->Free();
  if (empty) empty->Free();
}

void InitializeSkinWinDataUnit() {
  if (!win_data_instance) win_data_instance = plat::New<TxskWinData>();
}

void FinalizeSkinWinDataUnit() {
  // Freeing the module frees its boxes too. A skin that is still alive hears of each one and puts
  // the empty box in its slot.
  TxskWinData* data = win_data_instance;
  win_data_instance = nullptr;
  if (data) data->Free();
}

}  // namespace XPulse::Skin
