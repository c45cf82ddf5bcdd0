// Skin data: the components whose hooks paint, size, hit-test and shape the
// skinned forms, the named skins that group them, the image boxes a skin
// carries, and the colour records of a skinned frame. No skin of this system
// carries form data, so the forms built on these look like platform forms;
// the hooks still answer, so the skinned paths can be run by tests.
#pragma once

#include <optional>
#include <string>

#include "core/collections.h"
#include "core/image_containers.h"
#include "core/object_model.h"
#include "platform/colors.h"
#include "platform/forms.h"
#include "platform/regions.h"

// The private message that tells controls their skin changed.
inline constexpr plat::UINT XM_SKINCHANGED = 0x8064;

enum TXPaintType { ptWindows, ptSkin, ptImage, ptImageText };

class TXSkinData : public plat::TComponent {
  PLAT_CLASS(TXSkinData, plat::TComponent)

 public:
  TXSkinData() = default;
  explicit TXSkinData(plat::TComponent* owner) : plat::TComponent(owner) {}

  TXPaintType PaintType() const { return paint_type_; }
  void SetPaintType(TXPaintType value) { paint_type_ = value; }

  // The non-client size of a skinned form: `rect` is its client rectangle.
  virtual void AdjustClientRect(plat::TCustomForm& form, plat::TRect& rect);
  // Paints the frame of a skinned form on a canvas clipped to it.
  virtual void PaintFrame(plat::TCustomForm& form, plat::TCanvas& canvas);
  // The part of the form under `point`, relative to the form's outer
  // top-left corner.
  virtual plat::LRESULT HitTest(plat::TCustomForm& form, plat::TPoint point);
  // The window region of a control; none when not rounded (the region
  // routines then make one of their own).
  virtual std::optional<plat::TRegion> ControlRegion(plat::TControl& control, bool rounded);

  // Answers a WM_NCHITTEST of the form (a screen point) through HitTest.
  void DoHitTest(plat::TCustomForm& form, plat::TMessage& message);

  static void DescribeProperties(plat::TPropTable& t);

 private:
  TXPaintType paint_type_ = ptSkin;
};

class TXSkinDataList : public TXComponentList<TXSkinData> {
 public:
  using TXComponentList<TXSkinData>::TXComponentList;
};

// An image box a skin names by its ImagesName.
class TXSkinImagesBox : public TXImagesBox {
  PLAT_CLASS(TXSkinImagesBox, TXImagesBox)

 public:
  TXSkinImagesBox() = default;
  explicit TXSkinImagesBox(plat::TComponent* owner) { PreConstruct(owner); }

  const std::string& ImagesName() const { return images_name_; }
  void SetImagesName(const std::string& value) { images_name_ = value; }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  std::string images_name_;
};

class TXSkinImagesList : public TXComponentList<TXSkinImagesBox> {
 public:
  using TXComponentList<TXSkinImagesBox>::TXComponentList;
};

// A colour for an inactive (index 0) and an active (index 1) state.
class TXActiveColorData : public TXPersistent {
  PLAT_CLASS(TXActiveColorData, TXPersistent)

 public:
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;

  plat::TColor colOff = plat::clBtnFace;
  plat::TColor colOn = plat::clBtnFace;
  plat::TColor Colors(bool active) const { return active ? colOn : colOff; }

  static void DescribeProperties(plat::TPropTable& t);
};

class TXFormColorData : public TXActiveColorData {
  PLAT_CLASS(TXFormColorData, TXActiveColorData)

 public:
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;

  uint8_t Alpha = 255;

  static void DescribeProperties(plat::TPropTable& t);
};

namespace XSkin {

// A named group of skin data and image boxes, neither owned.
class TXSkin : public plat::TComponent {
  PLAT_CLASS(TXSkin, plat::TComponent)

 public:
  TXSkin() = default;
  explicit TXSkin(plat::TComponent* owner) : plat::TComponent(owner) {}
  void Construct() override;

  TXSkinDataList& SkinData() { return *data_; }
  TXSkinImagesList& Images() { return *images_; }
  const std::string& SkinName() const { return skin_name_; }
  void SetSkinName(const std::string& name) { skin_name_ = name; }

 private:
  plat::Owned<TXSkinDataList> data_;
  plat::Owned<TXSkinImagesList> images_;
  std::string skin_name_;
};

class TXSkinList : public TXComponentList<TXSkin> {
 public:
  using TXComponentList<TXSkin>::TXComponentList;
};

// A form that carries a skin (the skinned forms).
class IXSkinnedForm {
 public:
  virtual TXSkin* FormSkin() const = 0;

 protected:
  ~IXSkinnedForm() = default;
};

// The process-wide skins (owned) and the default skin among them; none
// before unit start-up and after shut-down.
TXSkinList* Skins();
TXSkin* DefaultSkin();

// The first listed skin of that name (case counts), else the default.
TXSkin* FindXSkin(const std::string& name);
// The first skin data of the skin that is a `cls` and has that component
// name (case counts); none otherwise.
TXSkinData* FindSkinData(TXSkin* skin, const std::string& name, const plat::TClass& cls);
// The same on the skin of the control's form, when that form is a skinned
// form with a skin.
TXSkinData* FindFormSkinData(plat::TControl* control, const std::string& name,
                             const plat::TClass& cls);
// Tells the form's skin components, then its child controls (XM_SKINCHANGED),
// that the skin changed.
void BroadcastSkinChanged(plat::TWinControl& form);

// Unit start-up and shut-down: the list with its default skin.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XSkin

// A component that finds its skin data by name on its owner's form.
class TXSkinComponent : public plat::TComponent {
  PLAT_CLASS(TXSkinComponent, plat::TComponent)

 public:
  TXSkinComponent() = default;
  explicit TXSkinComponent(plat::TComponent* owner) : plat::TComponent(owner) {}
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

  const std::string& SkinDataName() const { return skin_data_name_; }
  // A different name is stored and SkinDataNameChanged runs.
  void SetSkinDataName(const std::string& name);
  TXSkinData* SkinData() const { return skin_data_; }
  void SetSkinData(TXSkinData* data);
  // The skin data of SkinDataName and class `cls` on the owner's form.
  TXSkinData* FindOwnSkinData(const plat::TClass& cls) const;

  virtual void SkinDataNameChanged() {}
  virtual void SkinDataChanged() {}

  static void DescribeProperties(plat::TPropTable& t);

 private:
  std::string skin_data_name_;
  TXSkinData* skin_data_ = nullptr;  // not owned; free notification
};
