#include "wizard/testing/page_scenes.h"

#include "core/app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/scenes.h"
#include "ui/control_skin.h"
#include "ui/shared_fonts.h"
#include "ui/testing/message_dialog_scenes.h"
#include "wizard/action_page.h"
#include "wizard/cluster_error_dialog.h"
#include "wizard/disk_page.h"
#include "wizard/dova_vlm_skin.h"
#include "recovery/recovery_settings.h"
#include "ui/generic_dialogs.h"
#include "wizard/file_types_page.h"
#include "wizard/finish_page.h"
#include "wizard/restoring_page.h"
#include "wizard/image_file_page.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/welcome_page.h"

namespace wizard::testing {
namespace {

void EnsureUnits() {
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  XSkinData::InitSharedFonts();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  if (!XCore::App::CoreApp()) XCore::App::CreateCoreApp();
}

template <class TPage>
plat::TCustomForm* BuildPage(const char* caption, TPage** made = nullptr) {
  EnsureUnits();
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption(caption);
  form->SetClientSize(624, 356);
  auto* page = plat::New<TPage>(form);
  page->SetParent(form);
  page->SetAlign(plat::TAlign::alClient);
  if (made) *made = page;
  return form;
}

// The scene's machine: its drives read through a layer of its own, so that
// building the scene never opens a real device. The card of the size scene
// answers no size.
TXDRDiskFrm* last_disk_page = nullptr;

plat::TCustomForm* BuildDiskPage(const char* caption, bool unknown_size) {
  static plat::test::TFakeDeviceLayer devices;
  for (const auto& v : SampleVolumes())
    devices.AddDevice(v.Path, std::vector<uint8_t>(unknown_size && v.Name == "sdb1" ? 0 : 4096));
  TScopedVolumes volumes(SampleVolumes());
  plat::TScopedDeviceLayer layer(devices);
  TXDRDiskFrm* page = nullptr;
  plat::TCustomForm* form = BuildPage<TXDRDiskFrm>(caption, &page);
  page->RefreshDrivesBtnClick(page->RefreshDrivesBtn);
  last_disk_page = page;
  if (unknown_size) {
    page->CustomSizeBtn->SetChecked(true);
    page->SizeEdit->SetText("7.5");
    page->MBGBComboBox->SetItemIndex(1);
  }
  return form;
}

// The product's skin and a recovery engine bound to it, as the program has
// them, for as long as the scene's form lives. Made before the page, so the
// form frees them after it.
class TSceneEngine : public plat::TComponent {
  PLAT_CLASS(TSceneEngine, plat::TComponent)

 public:
  TSceneEngine() = default;
  explicit TSceneEngine(plat::TComponent* owner) : plat::TComponent(owner) {}
  void Construct() override {
    plat::TComponent::Construct();
    skin_.reset(plat::New<TXDovaVLMSkinData>(nullptr));
    engine_.reset(plat::New<TXDREngine>());
    engine_->Bind(nullptr, plat::IRef<IXDRSkin>(skin_.get()));
  }
  TXDREngine* Engine() const { return engine_.get(); }

 private:
  plat::Owned<TXDovaVLMSkinData> skin_;
  plat::Owned<TXDREngine> engine_;
};

plat::TCustomForm* BuildWelcomePage() {
  EnsureUnits();
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("Welcome page");
  form->SetClientSize(624, 356);
  auto* engine = plat::New<TSceneEngine>(form);
  auto* page = TXCustomFrame::CreateWithEngine<TXDRWelcomeFrm>(form, engine->Engine());
  page->SetParent(form);
  page->SetAlign(plat::TAlign::alClient);
  return form;
}

const plat::testing::TSceneRegistrar welcome("wizard_page_welcome", BuildWelcomePage);
const plat::testing::TSceneRegistrar action("wizard_page_action", [] {
  return BuildPage<TXDRActionFrm>("Action page");
});
const plat::testing::TSceneRegistrar disk("wizard_page_disk", [] {
  return BuildDiskPage("Disk page", false);
});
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
  EnsureUnits();
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetCaption("Finish page");
  form->SetClientSize(624, 356);
  auto* engine = plat::New<TSceneEngine>(form);
  auto* page = TXCustomFrame::CreateWithEngine<TXDRFinishFrm>(form, engine->Engine());
  page->SetParent(form);
  page->SetAlign(plat::TAlign::alClient);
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
    log->NotifyObservers(TXNotification<TXLogStringAspect>::Make(plat::New<TXLogStringAspect>(text)));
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
const plat::testing::TSceneRegistrar cluster_error("wizard_cluster_error_dialog", []() -> plat::TCustomForm* {
  EnsureUnits();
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

}  // namespace

void LinkPageScenes() {}

}  // namespace wizard::testing
