#include "wizard/testing/page_scenes.h"

#include <fmt/format.h>

#include "core/core_app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/scenes.h"
#include "recovery/recovery_settings.h"
#include "recovery/work_gear.h"
#include "ui/control_skin.h"
#include "ui/generic_dialogs.h"
#include "ui/shared_fonts.h"
#include "ui/testing/message_dialog_scenes.h"
#include "wizard/action_page.h"
#include "wizard/cluster_error_dialog.h"
#include "wizard/disk_page.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/file_kind_images.h"
#include "wizard/file_types_page.h"
#include "wizard/finish_page.h"
#include "wizard/image_file_page.h"
#include "wizard/images_page.h"
#include "wizard/restoring_page.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/welcome_page.h"

namespace wizard::testing {

void TSceneEngine::Construct() {
  plat::TComponent::Construct();
  skin_.reset(plat::New<TXDovaVLMSkinData>(nullptr));
  engine_.reset(CreateVLMEngine(nullptr, plat::IRef<IXDRSkin>(skin_.get())));
}

void EnsureSceneUnits() {
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  XSkinData::InitSharedFonts();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  if (!XCore::App::CoreApp()) XCore::App::CreateCoreApp();
}

plat::test::TFakeDeviceLayer& SceneDevices(bool card_without_size) {
  static plat::test::TFakeDeviceLayer devices;
  for (const auto& v : SampleVolumes())
    devices.AddDevice(v.Path,
                      std::vector<uint8_t>(card_without_size && v.Name == "sdb1" ? 0 : 4096));
  return devices;
}

TXDRFileItem* AddFoundFile(TXDRFileCollection& files, plat::TMemoryStream& source,
                           const std::string& name, int64_t size) {
  TXDRFileItem* file = files.Add();
  file->Name = name;
  file->Extension = name.substr(name.rfind('.'));
  file->Blocks()->AddBlock(source.Size(), size);
  file->Created = plat::EncodeDateTime(2026, 7, 4, 9, 12 + int(files.Count()), 30, 0);
  return file;
}

TXDRFileItem* AddFoundPhoto(TXDRFileCollection& files, plat::TMemoryStream& source,
                            const std::string& name, const std::vector<uint8_t>& jpeg) {
  TXDRFileItem* file = AddFoundFile(files, source, name, int64_t(jpeg.size()));
  source.SetPosition(source.Size());
  source.Write(jpeg.data(), int64_t(jpeg.size()));
  plat::Owned<TXDRScanFormat> format = ScanFormatClassByExtension(".jpg")->Create();
  XDR::Gears::Work::TakeThumbnail(*format, *file, source);
  return file;
}

namespace {

// The form a scene shows its page on, at the wizard's page size unless told.
plat::TForm* NewPageForm(const char* caption, int width = 624, int height = 356) {
  EnsureSceneUnits();
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption(caption);
  form->SetClientSize(width, height);
  return form;
}

template <class TPage>
TPage* FillForm(plat::TForm* form, TPage* page) {
  page->SetParent(form);
  page->SetAlign(plat::TAlign::alClient);
  return page;
}

template <class TPage>
plat::TCustomForm* BuildPage(const char* caption, TPage** made = nullptr) {
  plat::TForm* form = NewPageForm(caption);
  TPage* page = FillForm(form, plat::New<TPage>(form));
  if (made) *made = page;
  return form;
}

// A page that asks the recovery engine for what it shows.
template <class TPage>
plat::TCustomForm* BuildEnginePage(const char* caption, TPage** made = nullptr) {
  plat::TForm* form = NewPageForm(caption);
  auto* engine = plat::New<TSceneEngine>(form);
  TPage* page = FillForm(form, TXCustomFrame::CreateWithEngine<TPage>(form, engine->Engine()));
  if (made) *made = page;
  return form;
}

// The scene's machine: the sample drives, the card of the size scene
// answering no size.
TXDRDiskFrm* last_disk_page = nullptr;

plat::TCustomForm* BuildDiskPage(const char* caption, bool unknown_size) {
  TScopedVolumes volumes(SampleVolumes());
  plat::TScopedDeviceLayer layer(SceneDevices(unknown_size));
  TXDRDiskFrm* page = nullptr;
  plat::TCustomForm* form = BuildPage<TXDRDiskFrm>(caption, &page);
  page->RefreshDrivesBtnClick(page->RefreshDrivesBtn);
  // The scene's devices go with this function: the drive's answer is waited for.
  plat::testing::PumpUntil([&] { return !page->Probing(); });
  last_disk_page = page;
  if (unknown_size) {
    page->CustomSizeBtn->SetChecked(true);
    page->SizeEdit->SetText("7.5");
    page->MBGBComboBox->SetItemIndex(1);
  }
  return form;
}

const plat::testing::TSceneRegistrar welcome("wizard_page_welcome", [] {
  return BuildEnginePage<TXDRWelcomeFrm>("Welcome page");
});
const plat::testing::TSceneRegistrar action("wizard_page_action",
                                            [] { return BuildPage<TXDRActionFrm>("Action page"); });
const plat::testing::TSceneRegistrar disk("wizard_page_disk",
                                          [] { return BuildDiskPage("Disk page", false); });
// The drive list dropped down, as the user looks for the card in it.
const plat::testing::TSceneRegistrar disk_list(
    "wizard_page_disk_list", [] { return BuildDiskPage("Disk page, drive list open", false); },
    [](plat::TCustomForm&) { last_disk_page->DriveBox->SetDroppedDown(true); });
const plat::testing::TSceneRegistrar disk_size("wizard_page_disk_size", [] {
  return BuildDiskPage("Disk page, size unknown", true);
});

// --- The file-types, restoring and finish pages.

// The product's settings for as long as the scene's form lives.
class TSceneSettings : public plat::TComponent {
  PLAT_CLASS(TSceneSettings, plat::TComponent)

 public:
  TSceneSettings() = default;
  explicit TSceneSettings(plat::TComponent* owner) : plat::TComponent(owner) {}
  void Construct() override {
    plat::TComponent::Construct();
    ini_.reset(plat::New<TXVLMIni>());
    ini_->Reset();
  }
  TXVLMIni* Ini() const { return ini_.get(); }

 private:
  plat::Owned<TXVLMIni> ini_;
};

template <class TAspect>
void SendInitData(TXCustomFrame* page, TAspect* aspect) {
  TXNotificationRef n = TXNotification<TXCustomAspect>::Make(aspect);
  page->ProcessInitDataNotification(n.Get());
}

// The product's default choice with a few extensions added by the user.
plat::TCustomForm* BuildFileTypesPage() {
  TXDRFileTypesFrm* page = nullptr;
  plat::TCustomForm* form = BuildPage<TXDRFileTypesFrm>("File types page", &page);
  auto* settings = plat::New<TSceneSettings>(form);
  settings->Ini()->FileTypes()->_png = true;
  settings->Ini()->FileTypes()->_3gp = true;
  settings->Ini()->FileTypes()->_wav = true;
  page->SetFilter(settings->Ini()->FileTypes());
  SendInitData(page, plat::New<XPulse::Dlgs::TXDialogInitDataAspect>());
  return form;
}

// A restore folder too long for the link: the middle of its path gives way.
plat::TCustomForm* BuildFinishPage() {
  TXDRFinishFrm* page = nullptr;
  plat::TCustomForm* form = BuildEnginePage<TXDRFinishFrm>("Finish page", &page);
  SendInitData(page, plat::New<XPulse::Dlgs::TXDialogInitFolderAspect>(
                         "/home/ann/Pictures/Holidays/2026/Summer by the sea with the whole "
                         "family/Recovered from the camera card/Restored photos"));
  return form;
}

const plat::testing::TSceneRegistrar file_types("wizard_page_file_types", BuildFileTypesPage);
const plat::testing::TSceneRegistrar restoring("wizard_page_restoring", [] {
  return BuildPage<TXDRRestoringFrm>("Restoring page");
});
const plat::testing::TSceneRegistrar finish("wizard_page_finish", BuildFinishPage);

// --- The disk-image page, copying and done, and the cluster read-error
// question, with the log lines a copy of a card with bad clusters writes.
plat::TCustomForm* BuildImageFilePage(const char* caption, bool done) {
  TXDRImageFileFrm* page = nullptr;
  plat::TCustomForm* form = BuildPage<TXDRImageFileFrm>(caption, &page);
  auto* log = plat::New<TXObservable>();
  page->ObserveLog(log);
  auto line = [log](const std::string& text) {
    log->NotifyObservers(
        TXNotification<TXLogStringAspect>::Make(plat::New<TXLogStringAspect>(text)));
  };
  line("Creating the disk image file /home/ana/Pictures/card-2026-12-17.bin");
  line("Unreadable cluster, written as zeros: 1874");
  line("Unreadable clusters, written as zeros: 2210-2213");
  if (done) {
    line("Skipped clusters, written as zeros: 5120-5129");
    line("The disk image file is complete.");
  }
  page->ObserveLog(nullptr);
  log->Free();
  page->ProcessInitDataNotification(TXNotification<TXDRDialogInitPageDataSaveAspect>::Make(
                                        plat::New<TXDRDialogInitPageDataSaveAspect>(done))
                                        .Get());
  return form;
}

const plat::testing::TSceneRegistrar image_file("wizard_page_image_file", [] {
  return BuildImageFilePage("Disk image page, copying", false);
});
const plat::testing::TSceneRegistrar image_file_done("wizard_page_image_file_done", [] {
  return BuildImageFilePage("Disk image page, done", true);
});
const plat::testing::TSceneRegistrar cluster_error(
    "wizard_cluster_error_dialog", []() -> plat::TCustomForm* {
      EnsureSceneUnits();
      auto* form = plat::New<TXDRClusterErrorFrm>(nullptr);
      if (!XPulse::Skin::CVSkin()) {
        // Taken down with the form, after its controls.
        plat::New<ui::testing::SceneSkin>(form);
        XPulse::Skin::InitializeImageSkinUnit();
        XPulse::Skin::InitializeSkinWinDataUnit();
        form->ErrorImage->SetImageFromCollection(XPulse::Skin::SkinErrorImages());
      }
      form->SetCaption("Read Error");
      form->ShowValues(4096, 1943552, 1875, 10);
      form->SetChoice(TXDRClusterErrorData::chSkipSeveral);
      return form;
    });

// --- The scanning and results page: a card's worth of found files made in
// code, their thumbnails taken from JPEGs on a memory source as the scan
// takes them, so that the preview reads the same source.

// What the results page refers to and does not own, for as long as the
// scene's form lives; made before the page, so the form frees it after.
class TSceneFoundFiles : public plat::TComponent {
  PLAT_CLASS(TSceneFoundFiles, plat::TComponent)

 public:
  TSceneFoundFiles() = default;
  explicit TSceneFoundFiles(plat::TComponent* owner) : plat::TComponent(owner) {}
  void Construct() override {
    plat::TComponent::Construct();
    skin_.reset(plat::New<TXDovaVLMSkinData>(nullptr));
    wizard::BuildSmallExtImages(*skin_, Small, 22, 16);
    wizard::BuildLargeExtImages(*skin_, Large, ThumbnailSize.Width, ThumbnailSize.Height);
    Settings.reset(plat::New<TXVLMIni>(nullptr));
    Files = plat::MakeOwned<TXDRFileCollection>();
    Source = plat::MakeOwned<plat::TMemoryStream>();
  }
  void BeforeDestruction() override {
    Settings.reset();
    plat::TComponent::BeforeDestruction();
  }

  TXDRFileItem* AddPhoto(const std::string& name, int width, int height, plat::TColor color) {
    return AddFoundPhoto(*Files, *Source, name,
                         plat::test::MakeJpeg(width, height, color, 80, true));
  }
  TXDRFileItem* AddFile(const std::string& name, int64_t size) {
    return AddFoundFile(*Files, *Source, name, size);
  }

  TXImageCollection Small, Large;
  plat::Owned<TXVLMIni> Settings;
  plat::Owned<TXDRFileCollection> Files;
  plat::Owned<plat::TMemoryStream> Source;

 private:
  plat::Owned<TXDovaVLMSkinData> skin_;
};

TXDRImagesFrm* last_images_page = nullptr;

// A card's photos, some portrait, two videos, a song and a file of a kind
// the list has no icon for, announced as the scan announces them.
plat::TCustomForm* BuildImagesPage(const char* caption, int width, int height, bool results,
                                   bool details_by_size) {
  plat::TForm* form = NewPageForm(caption, width, height);
  auto* found = plat::New<TSceneFoundFiles>(form);
  if (details_by_size) {
    found->Settings->ShowThumbnails = false;
    found->Settings->Sort = ssAscending;
    found->Settings->SortColumn = 2;
  }
  auto* page = FillForm(form, plat::New<TXDRImagesFrm>(form));
  page->SetSettings(found->Settings.get());
  page->SetPreviewSource(found->Source.get());
  page->SetFileKindImages(&found->Small, &found->Large);
  page->SetGroupByType(true);
  SendInitData(page, plat::New<XPulse::Dlgs::TXDialogInitDataAspect>());

  const plat::TColor colors[] = {plat::RGB(230, 160, 60), plat::RGB(80, 150, 220),
                                 plat::RGB(90, 190, 110), plat::RGB(220, 90, 120),
                                 plat::RGB(240, 220, 90), plat::RGB(150, 110, 210),
                                 plat::RGB(60, 200, 200), plat::RGB(200, 200, 200)};
  const int photos = results ? 8 : 5;
  for (int i = 0; i < photos; ++i) {
    const bool portrait = i % 3 == 2;
    const std::string name = fmt::format("IMG_{:04}.JPG", 4711 + i);
    found->AddPhoto(name, portrait ? 480 + 16 * i : 640 + 32 * i, portrait ? 640 : 480 + 24 * i,
                    colors[i]);
  }
  if (results) {
    found->AddFile("MVI_4720.AVI", 48234112);
    found->AddFile("000017.mov", 9876543)->Selected = false;
    found->AddFile("VOICE001.MP3", 1234567);
    found->AddFile("SETTINGS.XYZ", 2048)->Selected = false;
  } else {
    found->AddFile("MVI_4716.AVI", 48234112);
  }
  for (int i = 0; i < found->Files->Count(); ++i)
    page->OnAddFile(
        TXNotification<TXCustomAspect>::Make(plat::New<TXDRAddFileAspect>(found->Files->Items(i)))
            .Get());
  // The results page is entered once the scan has ended.
  SendInitData(page, plat::New<TXDRDialogInitPageDataPreviewAspect>(uint8_t(results)));
  last_images_page = page;
  return form;
}

const plat::testing::TSceneRegistrar scanning("wizard_page_scanning", [] {
  return BuildImagesPage("Scanning page, mid-scan", 624, 356, false, false);
});
const plat::testing::TSceneRegistrar results_thumbnails("wizard_page_results_thumbnails", [] {
  return BuildImagesPage("Results page, thumbnails by kind", 1240, 560, true, false);
});
const plat::testing::TSceneRegistrar results_details("wizard_page_results_details", [] {
  return BuildImagesPage("Results page, details sorted by size", 1240, 520, true, true);
});
const plat::testing::TSceneRegistrar results_preview(
    "wizard_page_results_preview",
    [] { return BuildImagesPage("Results page, a photo previewed", 900, 520, true, false); },
    [](plat::TCustomForm&) { last_images_page->RecoveredList->Items(1)->SetSelected(true); });

}  // namespace

void LinkPageScenes() {}

// The "wizard_page_" scenes above; counted here, beside them, so that one
// added or lost fails the scenes test.
int PageSceneCount() { return 14; }

}  // namespace wizard::testing
