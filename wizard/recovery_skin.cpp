/*
 * Makes the module's three empty boxes, then hooks up the events that create and drop the compose
 * table and register the first box.
 */
#include "wizard/recovery_skin.h"

#include "ui/image_skin.h"

void TXCustomDRSkinData::Construct() {
  plat::TDataModule::Construct();
  auto box = [this](const char* name) {
    auto* b = plat::New<TXImagesBox>(this);
    b->SetName(name);
    return b;
  };
  images_ = box("ImagesBox");
  large_ext_images_ = box("LargeExtImagesBox");
  small_ext_images_ = box("SmallExtImagesBox");
  // The boxes are made before this, as DataModuleCreate hands images_ to the global skin.
  OnCreate = plat::TNotifyEvent::Of<&TXCustomDRSkinData::DataModuleCreate>(this);
  OnDestroy = plat::TNotifyEvent::Of<&TXCustomDRSkinData::DataModuleDestroy>(this);
}

TXCustomDRSkinData::~TXCustomDRSkinData() = default;

int32_t TXCustomDRSkinData::QueryInterface(const plat::TGUID& iid, void** out) {
  return core::query_interface(this, iid, out);
}

void TXCustomDRSkinData::DataModuleCreate(plat::TObject*) {
  compose_methods_ = std::make_unique<TXComposeMethods>();
  XPulse::Skin::AddSkinImagesBox(images_);
}

// GetComposeMethods answers null from here on, as before DataModuleCreate.
void TXCustomDRSkinData::DataModuleDestroy(plat::TObject*) { compose_methods_.reset(); }
