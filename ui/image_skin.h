// Image skins: the process-wide skin of named picture boxes (the
// application's, error, information, question and warning pictures, and any
// further named boxes), and the data module that fills the five standard
// boxes at start-up from the skin pictures the build draws, each at 64, 48,
// 32 and 16 pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/image_containers.h"
#include "platform/forms.h"

// The skin of picture boxes. A slot never holds none: an empty slot, or one
// whose box was freed, holds the shared empty box.
class TXCVSkin : public TXComponent {
  PLAT_CLASS(TXCVSkin, TXComponent)

 public:
  TXCVSkin() = default;
  explicit TXCVSkin(TXImagesBox* empty_box) : empty_box_(empty_box) {}
  void Construct() override;
  ~TXCVSkin() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  TXImagesBox* EmptyBox() const { return empty_box_; }
  TXImagesBox* AppImages() const { return slots_[kApp]; }
  TXImagesBox* ErrorImages() const { return slots_[kError]; }
  TXImagesBox* InfoImages() const { return slots_[kInfo]; }
  TXImagesBox* QuestionImages() const { return slots_[kQuestion]; }
  TXImagesBox* WarningImages() const { return slots_[kWarning]; }
  // None puts the shared empty box in the slot.
  void SetAppImages(TXImagesBox* box) { SetSlot(kApp, box); }
  void SetErrorImages(TXImagesBox* box) { SetSlot(kError, box); }
  void SetInfoImages(TXImagesBox* box) { SetSlot(kInfo, box); }
  void SetQuestionImages(TXImagesBox* box) { SetSlot(kQuestion, box); }
  void SetWarningImages(TXImagesBox* box) { SetSlot(kWarning, box); }
  // Every slot back to the shared empty box.
  virtual void Reset();

  // The first listed box of that component name; the shared empty box when
  // none.
  TXImagesBox* FindImagesBox(const std::string& name) const;
  TXImageCollection* FindImages(const std::string& name) const {
    return FindImagesBox(name)->Images();
  }
  // Lists the box in place of a listed box of the same name.
  void AddImagesBox(TXImagesBox* box);
  int ImagesBoxCount() const { return boxes_->Count(); }

 private:
  enum Slot { kApp, kError, kInfo, kQuestion, kWarning, kSlotCount };
  void SetSlot(Slot slot, TXImagesBox* box);

  TXImagesBox* empty_box_ = nullptr;     // not owned
  TXImagesBox* slots_[kSlotCount] = {};  // not owned; free notifications
  plat::Owned<TXImagesBoxList> boxes_;   // does not own its boxes
};

// The data module of the standard pictures. Each of the four message boxes
// holds "64", "48", "32" and "16"; only "64" comes with the module, the
// others are resampled from it when the module is made. AppImages gets the
// program's icon as "Application", "Application16" and "Application48".
class TxskWinData : public plat::TDataModule {
  PLAT_CLASS(TxskWinData, plat::TDataModule)

 public:
  TxskWinData() = default;
  explicit TxskWinData(plat::TComponent* owner) : plat::TDataModule(owner) {}
  void Construct() override;
  // A box freed elsewhere is forgotten.
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  TXImagesBox* InfoImages() const { return info_; }
  TXImagesBox* QuestionImages() const { return question_; }
  TXImagesBox* ErrorImages() const { return error_; }
  TXImagesBox* WarningImages() const { return warning_; }
  TXImagesBox* AppImages() const { return app_; }

  void DataModuleCreate(plat::TObject* sender);

 private:
  TXImagesBox* NewBox(const std::string& name);

  // Owned as components of the module.
  TXImagesBox* info_ = nullptr;
  TXImagesBox* question_ = nullptr;
  TXImagesBox* error_ = nullptr;
  TXImagesBox* warning_ = nullptr;
  TXImagesBox* app_ = nullptr;
};

namespace XPulse::Skin {

// The program's icon at a size as PNG bytes; empty when there is none.
using TXIconResource = std::span<const uint8_t> (*)(int size);
// The embedded "MAINICON16", "MAINICON32" and "MAINICON48" pictures.
std::span<const uint8_t> EmbeddedMainIcon(int size);
// Puts another icon source in place (none: the embedded one); answers the
// one it replaces.
TXIconResource SetIconResource(TXIconResource source);
// The size of the picture that stands for the application's icon.
inline constexpr int kApplicationIconSize = 32;

// The process-wide skin and module; none outside start-up and shut-down.
TXCVSkin* CVSkin();
TxskWinData* SkinWinData();

TXImageCollection* SkinAppImages();
TXImageCollection* SkinErrorImages();
TXImageCollection* SkinInfoImages();
TXImageCollection* SkinQuestionImages();
TXImageCollection* SkinWarningImages();
TXImageCollection* FindSkinImages(const std::string& name);
TXImagesBox* FindSkinImagesBox(const std::string& name);
void AddSkinImagesBox(TXImagesBox* box);

// Unit start-up and shut-down: the skin with the shared empty box; then the
// module that fills the standard boxes.
void InitializeImageSkinUnit();
void FinalizeImageSkinUnit();
void InitializeSkinWinDataUnit();
void FinalizeSkinWinDataUnit();

}  // namespace XPulse::Skin
