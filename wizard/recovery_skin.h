// The recovery wizard's skin: the data module that holds its pictures in
// three boxes (the wizard's own pictures, and a kind overlay per file
// extension at the large and the small size) and its table of compose
// methods, reached by the engine's view gear, the main window and the pages
// through IXDRSkin.
#pragma once

#include <memory>

#include "core/image_containers.h"
#include "platform/forms.h"
#include "recovery/recovery_engine.h"
#include "ui/composer.h"

// The skin's base: the boxes "ImagesBox", "LargeExtImagesBox" and
// "SmallExtImagesBox", empty here. On creation it registers ImagesBox with
// the global skin, in place of a box of that name registered before, so
// that framework code finds the wizard's pictures by the name "ImagesBox".
// A component, not counted: it lives as long as its owner keeps it.
class TXCustomDRSkinData : public plat::TDataModule, public virtual IXDRSkin {
  PLAT_CLASS(TXCustomDRSkinData, plat::TDataModule)

 public:
  TXCustomDRSkinData() = default;
  explicit TXCustomDRSkinData(plat::TComponent* owner) : plat::TDataModule(owner) {}
  void Construct() override;
  ~TXCustomDRSkinData() override;

  TXImagesBox* ImagesBox() const { return images_; }
  TXImagesBox* LargeExtImagesBox() const { return large_ext_images_; }
  TXImagesBox* SmallExtImagesBox() const { return small_ext_images_; }
  TXComposeMethods* ComposeMethods() const { return compose_methods_.get(); }

  TXComposeMethods* GetComposeMethods() override { return compose_methods_.get(); }
  TXImageCollection* GetImages() override { return images_->Images(); }
  TXImageCollection* GetSmallExtImages() override { return small_ext_images_->Images(); }
  TXImageCollection* GetLargeExtImages() override { return large_ext_images_->Images(); }

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  void DataModuleCreate(plat::TObject* sender);
  void DataModuleDestroy(plat::TObject* sender);

 private:
  // Owned as components of the module.
  TXImagesBox* images_ = nullptr;
  TXImagesBox* large_ext_images_ = nullptr;
  TXImagesBox* small_ext_images_ = nullptr;
  std::unique_ptr<TXComposeMethods> compose_methods_;
};
