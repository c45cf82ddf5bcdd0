/*
 * Keeps one picture on a control and derives both the control's size and its drawing from it. A
 * new picture comes in through SetImage, which stores it, then sizes, then repaints; collections
 * and change notifications end there too. Storing is a virtual step, so the contained variant can
 * copy into its own object while the rest stays the same. Sizing and painting have to agree on the
 * bevels: AdjustSize adds two pixels for each one, and Paint moves in by one on every side for the
 * outer one.
 */
#include "ui/images.h"

#include "core/image_drawing.h"
#include "core/resampling.h"

namespace {

namespace G = XMedia::VCL::Graphics;

// The edge colours of a bevel cut: top-left, then bottom-right.
void BevelColors(plat::TBevelCut cut, plat::TColor shadow, plat::TColor highlight,
                 plat::TColor& first, plat::TColor& second) {
  // bvLowered and bvNone both take the default branch. bvNone still needs colours, because Paint
  // also uses them for the frame round a best-fit picture when there is no outer bevel.
  switch (cut) {
    case plat::TBevelCut::bvRaised:
      first = highlight;
      second = shadow;
      break;
    case plat::TBevelCut::bvSpace: first = second = shadow; break;
    default: first = shadow; second = highlight;
  }
}

}  // namespace

// TXImage

void TXImage::RegisterHandlers() {
  plat::OnMessage<&TXImage::WMEraseBkgnd, TXImage>(plat::WM_ERASEBKGND);
}

void TXImage::Construct() {
  // The static's initialiser runs once, at the first construction, so the message handlers are
  // registered a single time however many controls are made.
  static const bool registered = (RegisterHandlers(), true);
  (void)registered;
  TXGraphicControl::Construct();
}

void TXImage::Loaded() {
  TXGraphicControl::Loaded();
  // AdjustSize does nothing during loading, so the size is worked out here, after the base class
  // has finished its own part.
  AdjustSize();
}

void TXImage::SetImage(TXImageObject* image) {
  // Must come first: AdjustSize reads the stored picture, and in the contained variant that is the
  // copy made by this call.
  SetImageObject(image);
  if (AutoSize()) AdjustSize();
  Invalidate();
}

void TXImage::SetImageItem(TXImageItem* item) { SetImage(item ? item->Data() : nullptr); }

void TXImage::SetImageFromCollection(TXImageCollection* images) {
  if (!images || images->Count() == 0) {
    SetImage(nullptr);
    return;
  }
  TXImageObject* chosen = images->Items(0)->Data();
  // A preferred size of 0 keeps the first image. Otherwise a choice that is too wide gives way to
  // any later image still wide enough: with widths 256, 48, 32, 16 and a preference of 32 the
  // choice goes 256, 48, 32 and stays, since 32 is no longer too wide.
  if (image_size_ > 0)
    for (int i = 1; i < images->Count(); ++i) {
      TXImageObject* candidate = images->Items(i)->Data();
      if (chosen->Width() > image_size_ && candidate->Width() >= image_size_) chosen = candidate;
    }
  SetImage(chosen);
}

void TXImage::SetImageSize(int pixels) {
  if (pixels == image_size_) return;
  image_size_ = pixels;
  // AdjustSize checks AutoSize itself. An image already picked from a collection is not picked
  // again; the new size counts at the next SetImageFromCollection.
  AdjustSize();
}

void TXImage::SetBevelStyle(plat::TBevelCut value) {
  if (value == bevel_style_) return;
  bevel_style_ = value;
  if (AutoSize()) AdjustSize();
  Invalidate();
}

void TXImage::SetImageBevelStyle(plat::TBevelCut value) {
  if (value == image_bevel_style_) return;
  image_bevel_style_ = value;
  if (AutoSize()) AdjustSize();
  Invalidate();
}

void TXImage::SetPosition(TXImagePosition value) {
  if (value == position_) return;
  position_ = value;
  Invalidate();
}

void TXImage::SetResample(bool value) {
  if (value == resample_) return;
  resample_ = value;
  Invalidate();
}

void TXImage::SetBgColor(plat::TColor value) {
  if (value == bg_color_) return;
  bg_color_ = value;
  Invalidate();
}

void TXImage::ObserveNamed(IXObservable* observable, const std::string& name_filter,
                           TXAspectClass aspect) {
  // Other aspects are dropped without a subscription, so callers may offer this control any
  // aspect.
  if (!observable || aspect != AspectClass<TXImageObjectChangedAspect>()) return;
  plat::IRef<IXObserverKeeper> keeper;
  observable->SubscribeNamedKept(name_filter, aspect, keeper,
                                 TXKeeperReleaseMethod::Of<&TXImage::ObservableGone>(this),
                                 TXObserverMethod::Of<&TXImage::ImageObjectChanged>(this));
  // Holding the keeper ties the subscription to the control's lifetime. ObservableGone can stay
  // empty because the control keeps no pointer to the observable.
  keepers_.push_back(std::move(keeper));
}

void TXImage::Observe(IXObservable* observable, TXAspectClass aspect) {
  ObserveNamed(observable, {}, aspect);
}

void TXImage::ImageObjectChanged(IXNotification* notification) {
  // The picture announced is stored as a plain pointer, so it has to outlive its use here; the
  // contained variant copies it instead.
  if (auto* aspect = AspectOf<TXImageObjectChangedAspect>(notification)) SetImage(aspect->Data);
}

void TXImage::AdjustSize() {
  if (HasState(plat::csLoading)) return;
  if (!AutoSize() || !image_) {
    TXGraphicControl::AdjustSize();
    return;
  }
  // One pixel on each side per bevel: a 48 x 32 picture with both bevels gives a control of 52 x
  // 36.
  int bevel = bevel_style_ != plat::TBevelCut::bvNone ? 2 : 0;
  if (image_bevel_style_ != plat::TBevelCut::bvNone) bevel += 2;
  if (image_size_ > 0 && image_->IsIcon()) {
    plat::TMemoryStream* data = image_->DataStream();
    // The stream may have been left anywhere by an earlier read, and the icon directory is at its
    // start.
    data->SetPosition(0);
    const G::TXBestIcon best = G::ReadBestIcon(*data, TXSize{image_size_, image_size_});
    if (best.Icon) {
      // The chosen entry's size is written into the image object itself, so whoever shares that
      // object sees it too. Without a usable entry the old size stays.
      image_->SetWidth(best.Size.Width);
      image_->SetHeight(best.Size.Height);
    }
  }
  SetBounds(Left(), Top(), image_->Width() + bevel, image_->Height() + bevel);
}

void TXImage::WMEraseBkgnd(plat::TMessage& m) {
  // Pictures without transparency cover the background: no need to erase it.
  if (image_ && !image_->IsIconOrPng()) {
    // A non-zero result tells Windows that the background has been dealt with.
    m.Result = 1;
    return;
  }
  Inherited(StaticClass(), m);
}

void TXImage::Paint() {
  TXGraphicControl::Paint();
  plat::TCanvas& canvas = Canvas();
  canvas.Brush.Color = bg_color_;
  canvas.Brush.Style = plat::TBrushStyle::bsSolid;
  const plat::TCustomStyleServices& style =
      Skin() ? Skin()->StyleServices() : plat::StyleServices();
  const plat::TColor shadow =
      style.Enabled() ? style.GetSystemColor(plat::clBtnShadow) : plat::clBtnShadow;
  const plat::TColor highlight =
      style.Enabled() ? style.GetSystemColor(plat::clBtnHighlight) : plat::clBtnHighlight;
  plat::TColor first = shadow, second = highlight;
  BevelColors(bevel_style_, shadow, highlight, first, second);

  plat::TRect rect = ClientRect();
  const bool bevel = bevel_style_ != plat::TBevelCut::bvNone;
  if (bevel) {
    rect.Left += 1;
    rect.Top += 1;
    rect.Right -= 1;
    rect.Bottom -= 1;
  }
  if (image_) {
    // A null kernel is how the drawing routines are told not to resample. ipDefault takes none, as
    // it draws at the picture's own size.
    const TXFilterKernel* kernel = resample_ ? &XMedia::Graphics::Filters::SharedKernel() : nullptr;
    switch (position_) {
      case ipDefault: G::DrawStreamImage(canvas, rect.Left, rect.Top, image_); break;
      case ipBestFit:
        if (image_bevel_style_ != plat::TBevelCut::bvNone)
          G::DrawStreamImageFramed(canvas, rect, image_, kernel, first, second);
        else
          G::DrawStreamImageFit(canvas, rect, image_, kernel);
        break;
      case ipCenter: G::DrawStreamImageFill(canvas, rect, image_, kernel); break;
      // Every position without a case above is drawn stretched.
      default: G::DrawStreamImageStretched(canvas, rect, image_, kernel);
    }
  }
  // Last, so that a covering picture, drawn past its rectangle, keeps it.
  if (bevel) G::DrawBevelFrame(canvas, ClientRect(), first, second);
}

void TXImage::DescribeProperties(plat::TPropTable& t) {
  // The last argument of each entry is its default and matches the field's initial value; change
  // the two together.
  t.Boolean("AutoSize", &plat::TControl::AutoSize, &plat::TControl::SetAutoSize, false);
  t.Enum("Position",
         {"ipDefault", "ipCustom", "ipBestFit", "ipStretch", "ipFitWidth", "ipFitHeight",
          "ipCenter", "ipTile", "ipColorOnly", "ipDownScaledBestFit", "ipDownScaledCenter"},
         &TXImage::Position, &TXImage::SetPosition, ipDefault);
  t.Boolean("Resample", &TXImage::Resample, &TXImage::SetResample, false);
  const std::vector<std::string> cuts = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  t.Enum("BevelStyle", cuts, &TXImage::BevelStyle, &TXImage::SetBevelStyle,
         plat::TBevelCut::bvNone);
  t.Enum("ImageBevelStyle", cuts, &TXImage::ImageBevelStyle, &TXImage::SetImageBevelStyle,
         plat::TBevelCut::bvNone);
  t.Integer("BgColor", &TXImage::BgColor, &TXImage::SetBgColor,
            static_cast<int32_t>(plat::clBtnFace));
}

// TXContainedImage

void TXContainedImage::Construct() {
  TXImage::Construct();
  own_.reset(plat::New<TXImageObject>());
  // Called on the base class by name, as the override would treat this as a picture to copy. From
  // here on the control shows its own object, empty at first.
  TXImage::SetImageObject(own_.get());
}

TXContainedImage::~TXContainedImage() {
  // The shown pointer is cleared before its object is freed, so the base destructors never see it
  // dangling.
  TXImage::SetImageObject(nullptr);
  own_.reset();
}

void TXContainedImage::SetImageObject(TXImageObject* image) {
  // Before Construct has made the object there is nothing to copy into, so the call is ignored.
  if (!own_) return;
  if (!image)
    own_->Clear();
  else if (image != own_.get())
    own_->Assign(image);
  TXImage::SetImageObject(own_.get());
}
