// The results page on a card made in code, fed by a real deep scan: every
// found picture shows its thumbnail framed in the large list, every file
// without one the icon of its kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/colors.h"
#include "platform/message_queue.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/media_builders.h"
#include "platform/thread.h"
#include "recovery/recovery_engine.h"
#include "recovery/testing/fat_image_builder.h"
#include "recovery/testing/media_builders.h"
#include "ui/generic_dialogs.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/file_kind_images.h"
#include "wizard/images_page.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/testing/skin_picture_views.h"

namespace {

using Bytes = std::vector<uint8_t>;

class AllTypes : public TXManagedObject, public virtual IXDRIni {
  PLAT_CLASS(AllTypes, TXManagedObject)

 public:
  plat::Owned<TXDRFileTypes> Types{plat::New<TXDRFileTypes>()};
  TXDRFileTypes* GetFileTypes() override { return Types.get(); }
};

// A card as a camera leaves it: live and deleted photos, raw files (the NEF
// with a preview that gives a thumbnail; the engine makes none for a DNG), a
// clip, a photo written into free space, and a photo whose data breaks off
// after its header.
struct Card {
  recovery::testing::FatImageBuilder b{32, 40000, 1};
  Card() {
    using plat::test::MakeJpeg;
    using recovery::testing::RawWithPreview;
    b.MakeDir("DCIM");
    b.AddFile("DCIM/IMG_0001.JPG", MakeJpeg(640, 480, plat::clRed));
    b.AddFile("DCIM/IMG_0002.JPG", MakeJpeg(300, 400, plat::clLime));
    b.AddFile("DCIM/IMG_0003.DNG",
              RawWithPreview("Canon", MakeJpeg(160, 120, plat::clBlue), 4096, true));
    b.AddFile("DCIM/IMG_0005.NEF",
              RawWithPreview("NIKON CORPORATION", MakeJpeg(160, 120, plat::clAqua), 4096));
    b.AddFile("DCIM/MOV_0001.AVI", recovery::testing::AviFile(4992, 5000));
    Bytes cut = MakeJpeg(400, 300, plat::clFuchsia);
    cut.resize(700);
    b.AddFile("DCIM/IMG_0004.JPG", cut);
    b.Delete("DCIM/IMG_0002.JPG");
    b.Patch(static_cast<int64_t>(b.ReadImage().size()) - (4 << 20),
            MakeJpeg(96, 64, plat::clYellow));
  }
};

class Ends : public plat::TObject {
  PLAT_CLASS(Ends, plat::TObject)

 public:
  bool Ended = false;
  void On(IXNotification* n) {
    if (AspectOf<TXOperationThreadTerminatedAspect>(n)) Ended = true;
  }
};

uint32_t Argb(plat::TColor colour) {
  const plat::TColor c = plat::ColorToRGB(colour);
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

class ResultsCard : public wizard::testing::TPageTest {
 protected:
  void SetUp() override {
    TPageTest::SetUp();
    engine_.reset(CreateVLMEngine(plat::IRef<IXDRIni>(ini_.get()), nullptr));
    XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                                 XPulse::Lg::kEmbeddedAppVer);
    skin_.reset(plat::New<TXDovaVLMSkinData>(nullptr));
    wizard::BuildSmallExtImages(*skin_, small_kinds_, 22, 16);
    wizard::BuildLargeExtImages(*skin_, large_kinds_, 72, 72);
    page_ = plat::New<TXDRImagesFrm>(form_.get());
    page_->SetParent(form_.get());
    page_->SetAlign(plat::TAlign::alClient);
    page_->SetFileKindImages(&small_kinds_, &large_kinds_);
    page_->ProcessInitDataNotification(
        TXNotification<TXCustomAspect>::Make(plat::New<XPulse::Dlgs::TXDialogInitDataAspect>())
            .Get());
  }
  void TearDown() override {
    form_.reset();
    engine_.reset();
    TPageTest::TearDown();
  }

  // The page fed by the engine's add-file notifications, as the view gear
  // relays them, until the scan ended and every file is listed.
  void Scan(const std::string& image) {
    page_->Engine = engine_.get();
    engine_->DataGear()->SourceKind = 2;
    engine_->DataGear()->ImageFile = image;
    plat::Owned<Ends> ends(plat::New<Ends>());
    IXObservable* gear = engine_->ViewGear();
    gear->SubscribeAll(TXObserverMethod::Of<&Ends::On>(ends.get()));
    gear->SubscribeAll(TXObserverMethod::Of<&TXDRImagesFrm::OnAddFile>(page_));
    gear->NotifyObservers(
        TXNotification<TXDRActionDeepScan>::Make(plat::New<TXDRActionDeepScan>()));
    while (!ends->Ended || plat::LiveThreadCount() > 0 || page_->PendingFiles() > 0) {
      plat::WaitMessage(20);
      plat::ProcessMessages();
    }
    gear->UnsubscribeCallback(TXObserverMethod::Of<&TXDRImagesFrm::OnAddFile>(page_));
    gear->UnsubscribeCallback(TXObserverMethod::Of<&Ends::On>(ends.get()));
  }

  plat::TListItem* ItemNamed(const std::string& name) const {
    for (int i = 0; i < page_->RecoveredList->ItemCount(); ++i)
      if (page_->RecoveredList->Items(i)->Caption() == name) return page_->RecoveredList->Items(i);
    return nullptr;
  }

  // The large list's picture as the icon view draws it.
  plat::Owned<plat::TBitmap> LargePicture(int index) const {
    return wizard::testing::ListEntry(*page_->LargeImages(), index);
  }
  static uint32_t At(const plat::TBitmap& bitmap, int x, int y) {
    return reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y))[x] | 0xFF000000u;
  }

  plat::Owned<TXDovaVLMSkinData> skin_;
  TXImageCollection small_kinds_, large_kinds_;
  TXDRImagesFrm* page_ = nullptr;
  plat::Owned<AllTypes> ini_{plat::New<AllTypes>()};
  // Made once the framework is up, so that its queue is the running application's.
  plat::Owned<TXVLMEngine> engine_;
};

TEST_F(ResultsCard, ThumbnailsAreFramedIn72AndFilesWithoutOneShowTheirKind) {
  if (plat::test::MkfsFatPath().empty()) GTEST_SKIP() << "mkfs.fat missing";
  Card card;
  Scan(card.b.ImagePath());

  const int kinds = static_cast<int>(wizard::FileKindExtensions().size());
  ASSERT_EQ(page_->LargeImages()->Width(), 72);
  ASSERT_EQ(page_->LargeImages()->Height(), 72);
  const uint32_t back = Argb(page_->ListColor), frame = Argb(plat::clBtnShadow);
  struct Want {
    const char* name;
    plat::TColor photo;  // clNone: no thumbnail
    bool portrait;
    const char* kind;
  };
  const Want wants[] = {
      {"IMG_0001.JPG", plat::clRed, false, ".jpg"},  {"!MG_0002.JPG", plat::clLime, true, ".jpg"},
      {"IMG_0005.NEF", plat::clAqua, false, ".nef"}, {"000001.jpg", plat::clYellow, false, ".jpg"},
      {"IMG_0003.DNG", plat::clNone, false, ".dng"}, {"MOV_0001.AVI", plat::clNone, false, ".avi"},
      {"IMG_0004.JPG", plat::clNone, false, ".jpg"},
  };
  EXPECT_EQ(page_->RecoveredList->ItemCount(), static_cast<int>(std::size(wants)));
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    plat::TListItem* item = ItemNamed(w.name);
    ASSERT_NE(item, nullptr);
    auto* file = static_cast<TXDRFileItem*>(item->Data());
    EXPECT_EQ(file->SmallImageIndex, wizard::FileKindIndex(w.kind));
    if (w.photo == plat::clNone) {
      EXPECT_EQ(item->ImageIndex(), wizard::FileKindIndex(w.kind));
      continue;
    }
    // The picture held once: in the list, no longer in the found file.
    EXPECT_GE(item->ImageIndex(), kinds);
    EXPECT_TRUE(file->Thumbnail()->IsEmpty());
    const auto picture = LargePicture(item->ImageIndex());
    EXPECT_TRUE(Near(At(*picture, 36, 36), Argb(w.photo), 12)) << std::hex << At(*picture, 36, 36);
    // From the edge inwards across the shorter side: list colour, the frame,
    // then the photo.
    auto along = [&](int i) { return w.portrait ? At(*picture, i, 36) : At(*picture, 36, i); };
    EXPECT_EQ(along(0), back);
    int i = 0;
    while (i < 36 && along(i) == back) ++i;
    EXPECT_GT(i, 1);
    EXPECT_EQ(along(i), frame) << i;
    EXPECT_TRUE(Near(along(i + 2), Argb(w.photo), 12)) << i;
  }

  // The details view shows every file by its kind.
  page_->ShowDetailsBtn->SetChecked(true);
  page_->ShowThnClick(page_->ShowDetailsBtn);
  for (const Want& w : wants)
    EXPECT_EQ(ItemNamed(w.name)->ImageIndex(), wizard::FileKindIndex(w.kind)) << w.name;
}

}  // namespace
