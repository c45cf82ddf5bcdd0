#include "ui/images.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/notifications.h"
#include "platform/forms.h"
#include "ui/testing/style_skins_fixture.h"

namespace {

using plat::New;

class Images : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override {
    TWithStyleSkins::SetUp();
    form_.reset(New<plat::TForm>(nullptr));
    form_->SetClientSize(300, 200);
  }
  void TearDown() override {
    form_.reset();
    TWithStyleSkins::TearDown();
  }

  template <class T = TXImage>
  T* MakeImage() {
    auto* image = New<T>(form_.get());
    image->SetParent(form_.get());
    return image;
  }

  plat::Owned<plat::TForm> form_;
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

TEST_F(Images, TheCollectionGivesTheSmallestImageAtLeastThePreferredSize) {
  struct Case {
    std::vector<int> widths;
    int preferred;
    int want;  // -1: none
  };
  const Case cases[] = {
      {{256, 48, 32, 16}, 32, 32},
      {{16, 32, 48}, 32, 16},
      {{256, 48, 32, 16}, 0, 256},
      {{256, 48, 24}, 32, 48},
      {{}, 32, -1},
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
    image->SetImage(nullptr);
  }
}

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
  image->GetObserver()->Observe(source.get(), AspectClass<TXImageObjectChangedAspect>());
  auto picture = SizedImage(40, 30);
  source->Notify(TXNotification<TXImageObjectChangedAspect>::Make(
      New<TXImageObjectChangedAspect>(picture.get())));
  EXPECT_EQ(image->ImageObject(), picture.get());
  EXPECT_EQ(image->Width(), 40);
  // The control goes first: its subscription goes with it.
  image->Free();
  source->Notify(TXNotification<TXImageObjectChangedAspect>::Make(
      New<TXImageObjectChangedAspect>(picture.get())));
}

}  // namespace
