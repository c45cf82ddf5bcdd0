/*
 * Checks the image control from three sides: the size it takes, the picture it ends up holding,
 * and the pixels it draws. The size and collection tests mostly use image objects with only a
 * width and height, since no drawing happens there; the position test grabs a real control on a
 * shown form and probes single pixels. Controls belong to the fixture's form while pictures belong
 * to the test, so a test must mind which of them goes first.
 */
#include "ui/images.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/image_converters.h"
#include "core/notifications.h"
#include "platform/forms.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"
#include "ui/testing/form_fixture.h"

namespace {

using plat::New;

class Images : public ui::testing::TWithForm {
 protected:
  // The form is both owner and parent, so a test need not free the control, though it may do so
  // earlier.
  template <class T = TXImage>
  T* MakeImage() {
    auto* image = New<T>(form_.get());
    image->SetParent(form_.get());
    return image;
  }
};

// An image object of that size, without picture data.
plat::Owned<TXImageObject> SizedImage(int width, int height) {
  auto image = plat::MakeOwned<TXImageObject>();
  image->SetWidth(width);
  image->SetHeight(height);
  return image;
}

TEST_F(Images, AnAutoSizedImageAddsTwoPixelsPerBevel) {
  struct Case {
    plat::TBevelCut outer, inner;
    int width, height;
  };
  // Each bevel adds 2 to both sides of 48 x 32: one gives 50 x 34, two give 52 x 36, whatever
  // their style.
  const Case cases[] = {
      {plat::TBevelCut::bvLowered, plat::TBevelCut::bvNone, 50, 34},
      {plat::TBevelCut::bvNone, plat::TBevelCut::bvNone, 48, 32},
      {plat::TBevelCut::bvRaised, plat::TBevelCut::bvLowered, 52, 36},
  };
  auto picture = SizedImage(48, 32);
  for (const auto& c : cases) {
    TXImage* image = MakeImage();
    image->SetBevelStyle(c.outer);
    image->SetImageBevelStyle(c.inner);
    image->SetAutoSize(true);
    image->SetImage(picture.get());
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
  }
}

TEST_F(Images, AnAutoSizedIconTakesTheEntryThatFitsThePreferredSize) {
  XMedia::Graphics::Converters::RegisterPictureClasses();
  auto icon = plat::MakeOwned<TXImageObject>();
  auto data = plat::test::StreamOf(plat::test::MakeIco({{48, 48}, {32, 32}, {16, 16}}));
  ASSERT_TRUE(icon->LoadFromStream("TIcon", *data));
  TXImage* image = MakeImage();
  image->SetAutoSize(true);
  // No preferred size is set yet, so the icon's entries are first searched by the SetImageSize
  // call that follows.
  image->SetImage(icon.get());
  image->SetImageSize(32);
  EXPECT_EQ(image->Width(), 32);
  EXPECT_EQ(image->Height(), 32);
  // Going down from 32 to 16 shows that the entry is looked up afresh in the stream, not scaled
  // from the previous choice.
  image->SetImageSize(16);
  EXPECT_EQ(image->Width(), 16);
}

TEST_F(Images, TheCollectionGivesTheSmallestImageAtLeastThePreferredSize) {
  struct Case {
    std::vector<int> widths;
    int preferred;
    int want;  // -1: none
  };
  // In 16, 32, 48 the first image is already no wider than 32, so it is never replaced and 16 is
  // the answer: the search relies on the largest coming first. In 256, 48, 24 the last is below
  // 32, so 48 stays.
  const Case cases[] = {
      {{256, 48, 32, 16}, 32, 32}, {{16, 32, 48}, 32, 16}, {{256, 48, 32, 16}, 0, 256},
      {{256, 48, 24}, 32, 48},     {{}, 32, -1},
  };
  for (const auto& c : cases) {
    TXImage* image = MakeImage();
    plat::Owned<TXImageCollection> images(New<TXImageCollection>());
    for (int w : c.widths) {
      auto* item = static_cast<TXImageItem*>(images->Add());
      item->Data()->SetWidth(w);
      item->Data()->SetHeight(w);
    }
    image->SetImageSize(c.preferred);
    image->SetImageFromCollection(images.get());
    TXImageObject* shown = image->ImageObject();
    EXPECT_EQ(shown ? shown->Width() : -1, c.want);
    // The control lives on with the form while the collection dies at the end of this pass, so the
    // pointer to its image is dropped first.
    image->SetImage(nullptr);
  }
}

// The shown pointer stays the control's own object throughout; only its content changes. Clearing
// shows as a width of 0.
TEST_F(Images, AContainedImageCopiesWhatItIsGivenAndClearsItsOwnForNone) {
  auto* image = MakeImage<TXContainedImage>();
  TXImageObject* own = image->OwnImage();
  ASSERT_NE(own, nullptr);
  auto picture = SizedImage(48, 32);
  image->SetImage(picture.get());
  EXPECT_EQ(image->ImageObject(), own);
  EXPECT_EQ(own->Width(), 48);
  image->SetImage(nullptr);
  EXPECT_EQ(image->ImageObject(), own);
  EXPECT_EQ(own->Width(), 0);
}

TEST_F(Images, AChangedImageObjectNotificationChangesTheShownImage) {
  TXImage* image = MakeImage();
  image->SetAutoSize(true);
  plat::Owned<TXObservable> source(New<TXObservable>());
  image->Observe(source.get(), AspectClass<TXChangedAspect>());  // not followed
  // Goes through GetObserver, the way a caller holding only the data reader would subscribe.
  image->GetObserver()->Observe(source.get(), AspectClass<TXImageObjectChangedAspect>());
  auto picture = SizedImage(40, 30);
  source->Notify(TXNotification<TXImageObjectChangedAspect>::Make(
      New<TXImageObjectChangedAspect>(picture.get())));
  EXPECT_EQ(image->ImageObject(), picture.get());
  EXPECT_EQ(image->Width(), 40);
  // The control goes first: its subscription goes with it.
  image->Free();
  // Nothing is checked after this call: the point is that it no longer reaches the control, which
  // has been destroyed.
  source->Notify(TXNotification<TXImageObjectChangedAspect>::Make(
      New<TXImageObjectChangedAspect>(picture.get())));
}

TEST_F(Images, AGenericDialogFindsTheImageAsItsDataReader) {
  TXImage* image = MakeImage();
  // Starting from a plain TObject pointer makes the cast below a cross-cast resolved at run time,
  // which works only if the control really inherits the reader interface.
  plat::TObject* form_side = image;
  auto* reader = dynamic_cast<XPulse::Dlgs::IXDataReader<TXImageObject>*>(form_side);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetObserver(), static_cast<IXObserver*>(image));
  auto picture = SizedImage(20, 10);
  reader->ReadData(picture.get());
  EXPECT_EQ(image->ImageObject(), picture.get());
}

// A picture object holding a red JPEG.
plat::Owned<TXImageObject> RedJpeg(int width, int height) {
  XMedia::Graphics::Converters::RegisterPictureClasses();
  auto image = plat::MakeOwned<TXImageObject>();
  auto data = plat::test::StreamOf(plat::test::MakeJpeg(width, height, plat::clRed));
  EXPECT_TRUE(image->LoadFromStream("TJPEGImage", *data));
  return image;
}

bool IsRed(plat::TColor c) {
  // JPEG is lossy, so pure red comes back slightly off; the limits leave room for that and still
  // exclude white and the bevel greys.
  c = plat::ColorToRGB(c);
  return plat::GetRValue(c) > 200 && plat::GetGValue(c) < 60 && plat::GetBValue(c) < 60;
}

TEST_F(Images, EachPositionFamilyPlacesThePictureInsideTheBevel) {
  struct Case {
    TXImagePosition position;
    plat::TBevelCut image_bevel;
    bool top_left_red, centre_red, corner_red;
  };
  // The bevel leaves 98 x 58 from (1, 1) for a 40 x 20 picture. At its own size it ends at (41,
  // 21), so only the first probe is red. Covering needs a scale of 58 / 20 = 2.9, which makes it
  // 116 wide, more than the 98 there are.
  const Case cases[] = {
      {ipDefault, plat::TBevelCut::bvNone, true, false, false},    // own size, top-left
      {ipBestFit, plat::TBevelCut::bvNone, false, true, false},    // never enlarged, centred
      {ipBestFit, plat::TBevelCut::bvRaised, false, true, false},  // the same, framed
      {ipCenter, plat::TBevelCut::bvNone, true, true, true},       // covering
      {ipStretch, plat::TBevelCut::bvNone, true, true, true},      // stretched
  };
  auto picture = RedJpeg(40, 20);
  form_->Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.position));
    TXImage* image = MakeImage();
    image->SetBounds(10, 10, 100, 60);
    image->SetBevelStyle(plat::TBevelCut::bvLowered);
    image->SetImageBevelStyle(c.image_bevel);
    image->SetBgColor(plat::clWhite);
    image->SetPosition(c.position);
    image->SetImage(picture.get());
    image->EnsureWidget();
    plat::TBitmap grab;
    plat::testing::GrabControl(*image, grab);
    ASSERT_EQ(grab.Width(), 100);
    const plat::TColor shadow = plat::ColorToRGB(plat::clBtnShadow);
    // The outer bevel is lowered: shadow at the top left, highlight on the right column and bottom
    // row. It must survive the covering picture too, which is why Paint draws it last.
    EXPECT_EQ(plat::ColorToRGB(grab.Canvas().Pixel(0, 0)), shadow);
    const plat::TColor highlight = plat::ColorToRGB(plat::clBtnHighlight);
    EXPECT_EQ(plat::ColorToRGB(grab.Canvas().Pixel(99, 30)), highlight);
    EXPECT_EQ(plat::ColorToRGB(grab.Canvas().Pixel(50, 59)), highlight);
    EXPECT_EQ(IsRed(grab.Canvas().Pixel(3, 3)), c.top_left_red);
    EXPECT_EQ(IsRed(grab.Canvas().Pixel(50, 30)), c.centre_red);
    EXPECT_EQ(IsRed(grab.Canvas().Pixel(96, 56)), c.corner_red);
    if (c.image_bevel != plat::TBevelCut::bvNone) {
      // A frame of the outer bevel's colours around the centred picture
      // (30, 20)-(70, 40).
      EXPECT_EQ(plat::ColorToRGB(grab.Canvas().Pixel(29, 30)), shadow);
      // Pixels 19 and 70 lie just outside the picture, and white at 28 shows that the frame is one
      // pixel thick. The image bevel is raised here, yet shadow is on the top left, because the
      // outer bevel's colours are used.
      EXPECT_EQ(plat::ColorToRGB(grab.Canvas().Pixel(50, 19)), shadow);
      EXPECT_EQ(plat::ColorToRGB(grab.Canvas().Pixel(70, 30)), highlight);
      EXPECT_EQ(plat::ColorToRGB(grab.Canvas().Pixel(28, 30)), plat::clWhite);
    }
    // The next case puts its control at the same bounds, so this one must be gone from the form.
    image->Free();
  }
}

TEST_F(Images, OnlyPicturesWithTransparencyLetTheBackgroundBeErased) {
  TXImage* image = MakeImage();
  // Without a picture nothing covers the background, so the message goes to the inherited handler,
  // as it does for the PNG below. The control decides by the kind of picture and does not look at
  // its pixels.
  EXPECT_EQ(image->Perform(plat::WM_ERASEBKGND), 0);
  auto jpeg = RedJpeg(8, 8);
  image->SetImage(jpeg.get());
  EXPECT_EQ(image->Perform(plat::WM_ERASEBKGND), 1);
  auto png = plat::MakeOwned<TXImageObject>();
  auto data = plat::test::StreamOf(plat::test::MakePng(8, 8, 0x80FF0000u));
  ASSERT_TRUE(png->LoadFromStream("TPngImage", *data));
  image->SetImage(png.get());
  EXPECT_EQ(image->Perform(plat::WM_ERASEBKGND), 0);
}

}  // namespace
