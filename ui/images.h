// The framework's image control: one image object (encoded picture bytes
// with their class) shown inside optional bevels, at its own size, fitted,
// framed, covering or stretched, optionally resampled with the shared
// Lanczos kernel. It follows changes of the image object that its observed
// observables announce. The contained variant owns a copy of its image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_containers.h"
#include "core/image_geometry.h"
#include "platform/ext_controls.h"
#include "ui/generic_dialogs.h"
#include "ui/graphic_control.h"
#include "ui/observable_forms.h"

class TXImage : public TXGraphicControl,
                public virtual IXObserver,
                public XPulse::Dlgs::IXDataReader<TXImageObject> {
  PLAT_CLASS(TXImage, TXGraphicControl)

 public:
  TXImage() = default;
  explicit TXImage(plat::TComponent* owner) : TXGraphicControl(owner) {}
  void Construct() override;
  void Loaded() override;

  // The image shown (not owned here); none.
  TXImageObject* ImageObject() const { return image_; }
  // Shows the image: stores it, resizes with AutoSize, repaints.
  void SetImage(TXImageObject* image);
  // The item's image; none for no item.
  void SetImageItem(TXImageItem* item);
  // Of images expected from the largest down: the first, or with a
  // preferred size the smallest one still at least that wide; none for an
  // empty or missing collection.
  void SetImageFromCollection(TXImageCollection* images);
  // The preferred width for SetImageFromCollection and icons; 0: none.
  int ImageSize() const { return image_size_; }
  void SetImageSize(int pixels);

  plat::TBevelCut BevelStyle() const { return bevel_style_; }
  void SetBevelStyle(plat::TBevelCut value);
  plat::TBevelCut ImageBevelStyle() const { return image_bevel_style_; }
  void SetImageBevelStyle(plat::TBevelCut value);
  TXImagePosition Position() const { return position_; }
  void SetPosition(TXImagePosition value);
  bool Resample() const { return resample_; }
  void SetResample(bool value);
  plat::TColor BgColor() const { return bg_color_; }
  void SetBgColor(plat::TColor value);

  // The data reader's half: the observer, and reading an image in.
  IXObserver* GetObserver() override { return this; }
  void ReadData(TXImageObject* image) override { SetImage(image); }

  // IXObserver: only TXImageObjectChangedAspect is followed.
  void ObserveNamed(IXObservable* observable, const std::string& name_filter,
                    TXAspectClass aspect) override;
  void Observe(IXObservable* observable, TXAspectClass aspect) override;

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  virtual void SetImageObject(TXImageObject* image) { image_ = image; }
  void AdjustSize() override;
  void Paint() override;

  static void RegisterHandlers();
  void WMEraseBkgnd(plat::TMessage& m);
  void ImageObjectChanged(IXNotification* notification);
  void ObservableGone(plat::TObject*) {}

 private:
  // The subscriptions, ended when the control goes first.
  std::vector<plat::IRef<IXObserverKeeper>> keepers_;
  int image_size_ = 0;
  plat::TBevelCut bevel_style_ = plat::TBevelCut::bvNone;
  plat::TBevelCut image_bevel_style_ = plat::TBevelCut::bvNone;
  TXImageObject* image_ = nullptr;  // not owned
  TXImagePosition position_ = ipDefault;
  bool resample_ = false;
  plat::TColor bg_color_ = plat::clBtnFace;
};

// An image control that shows its own copy of the image it is given.
class TXContainedImage : public TXImage {
  PLAT_CLASS(TXContainedImage, TXImage)

 public:
  TXContainedImage() = default;
  explicit TXContainedImage(plat::TComponent* owner) : TXImage(owner) {}
  void Construct() override;
  ~TXContainedImage() override;

  TXImageObject* OwnImage() const { return own_.get(); }

 protected:
  // Copies the image into its own object; none clears it.
  void SetImageObject(TXImageObject* image) override;

 private:
  plat::Owned<TXImageObject> own_;
};
