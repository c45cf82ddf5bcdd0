#include "wizard/testing/window_scenes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/jpeg.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/scenes.h"
#include "recovery/recovery_settings.h"
#include "recovery/work_gear.h"
#include "ui/composable_frame.h"
#include "ui/control_skin.h"
#include "ui/generic_dialogs.h"
#include "ui/shared_fonts.h"
#include "wizard/action_page.h"
#include "wizard/disk_page.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/file_kind_images.h"
#include "wizard/file_types_page.h"
#include "wizard/finish_page.h"
#include "wizard/image_file_page.h"
#include "wizard/images_page.h"
#include "wizard/main_window.h"
#include "wizard/page_states.h"
#include "wizard/restoring_page.h"
#include "wizard/share_frame.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/welcome_page.h"

namespace wizard::testing {
namespace {

constexpr const char* kTitle = "Corvane Velmora";

void EnsureUnits() {
  if (!XPulse::VCL::Skins::SkinEngine()) XPulse::VCL::Skins::InitializeUnit();
  XSkinData::InitSharedFonts();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  if (!XCore::App::CoreApp()) XCore::App::CreateCoreApp();
}

// What the program keeps beside its window: the settings, the skin, the
// recovery engine on them, the file-kind pictures, the medium the found
// files come from, and the page controller. Owned by the window and made
// before the frames, so that the window frees it after them.
class TSceneProgram : public plat::TComponent {
  PLAT_CLASS(TSceneProgram, plat::TComponent)

 public:
  TSceneProgram() = default;
  explicit TSceneProgram(plat::TComponent* owner) : plat::TComponent(owner) {}
  void Construct() override {
    plat::TComponent::Construct();
    ini_.reset(plat::New<TXVLMIni>());
    ini_->Reset();
    skin_.reset(plat::New<TXDovaVLMSkinData>(nullptr));
    // No product view gear: it would build a window of its own.
    engine_.reset(plat::New<TXDREngine>());
    engine_->Bind(plat::IRef<IXDRIni>(ini_.get()), plat::IRef<IXDRSkin>(skin_.get()));
    wizard::BuildSmallExtImages(*skin_, Small, 22, 16);
    wizard::BuildLargeExtImages(*skin_, Large, ThumbnailSize.Width, ThumbnailSize.Height);
    Source = plat::MakeOwned<plat::TMemoryStream>();
    Gear.reset(plat::New<TXVLMWizardPageGear>(engine_.get()));
  }
  void BeforeDestruction() override {
    Gear.reset();
    engine_.reset();
    plat::TComponent::BeforeDestruction();
  }

  TXDREngine* Engine() const { return engine_.get(); }
  TXVLMIni* Ini() const { return ini_.get(); }
  TXDovaVLMSkinData* Skin() const { return skin_.get(); }
  TXDRDataGear& Data() const { return *engine_->DataGear(); }

  TXImageCollection Small, Large;
  plat::Owned<plat::TMemoryStream> Source;
  plat::Owned<TXVLMWizardPageGear> Gear;

 private:
  plat::Owned<TXVLMIni> ini_;
  plat::Owned<TXDovaVLMSkinData> skin_;
  plat::Owned<TXDREngine> engine_;
};

// The window with its frames and states, as the view gear builds it.
struct TSceneWindow {
  TXVLMFrm* Window = nullptr;
  TSceneProgram* Program = nullptr;
  TXDRDiskFrm* Disk = nullptr;
  TXDRImageFileFrm* ImageFile = nullptr;
  TXDRImagesFrm* Images = nullptr;
  TXDRFileTypesFrm* FileTypes = nullptr;
};

TSceneWindow BuildWindow() {
  EnsureUnits();
  plat::Application().SetTitle(kTitle);
  TSceneWindow s;
  s.Window = plat::New<TXVLMFrm>(nullptr);
  s.Program = plat::New<TSceneProgram>(s.Window);
  TXVLMFrm& window = *s.Window;
  TXDREngine* engine = s.Program->Engine();
  window.Engine = engine;
  TXImageCollection* pictures = s.Program->Skin()->GetImages();
  if (auto* tile = pictures->FindByName("tile")) window.TopPanel->SetTileImage(tile->Data());
  if (auto* top = pictures->FindByName("top")) window.TopPanel->SetTopImage(top->Data());
  window.XComposer->Add(TXComposableRef(plat::New<TXComposableFrame>(TXVLMShareFrm::StaticClass())));

  TXVLMWizardPageGear& gear = *s.Program->Gear;
  gear.SetDock(&window);
  window.SubscribeWizard(&gear);

  auto* welcome = TXCustomFrame::CreateWithEngine<TXDRWelcomeFrm>(&window, engine);
  auto* action = TXCustomFrame::CreateWithEngine<TXDRActionFrm>(&window, engine);
  s.Disk = TXCustomFrame::CreateWithEngine<TXDRDiskFrm>(&window, engine);
  s.ImageFile = TXCustomFrame::CreateWithEngine<TXDRImageFileFrm>(&window, engine);
  s.FileTypes = TXCustomFrame::CreateWithEngine<TXDRFileTypesFrm>(&window, engine);
  s.Images = TXCustomFrame::CreateWithEngine<TXDRImagesFrm>(&window, engine);
  s.Images->SetGroupByType(true);
  s.Images->SetFileKindImages(&s.Program->Small, &s.Program->Large);
  s.Images->SetPreviewSource(s.Program->Source.get());
  auto* restoring = TXCustomFrame::CreateWithEngine<TXDRRestoringFrm>(&window, engine);
  auto* finish = TXCustomFrame::CreateWithEngine<TXDRFinishFrm>(&window, engine);

  gear.AddPage(plat::New<TXVLMWelcomeWizardPageState>(engine, welcome));
  gear.AddPage(plat::New<TXVLMActionWizardPageState>(engine, action));
  gear.AddPage(plat::New<TXVLMDiskWizardPageState>(engine, s.Disk));
  gear.AddPage(plat::New<TXVLMImageFileDiskWizardPageState>(engine, s.Disk));
  gear.AddPage(plat::New<TXVLMImageFileWizardPageState>(engine, s.ImageFile));
  gear.AddPage(plat::New<TXVLMImageFileFinishWizardPageState>(engine, s.ImageFile));
  gear.AddPage(plat::New<TXVLMFileTypesWizardPageState>(engine, s.FileTypes));
  gear.AddPage(plat::New<TXVLMScanningWizardPageState>(engine, s.Images));
  gear.AddPage(plat::New<TXVLMImagesWizardPageState>(engine, s.Images));
  gear.AddPage(plat::New<TXVLMRestoringWizardPageState>(engine, restoring));
  gear.AddPage(plat::New<TXVLMFinishWizardPageState>(engine, finish));
  gear.Start();
  // The frames load their settings.
  gear.NotifyObservers(TXNotification<TXCustomAspect>::Make(plat::New<XPulse::Dlgs::TXDialogInitDataAspect>()));
  return s;
}

// The engine's progress, as the view gear passes it on to the window.
void Progress(TSceneWindow& s, int permille) {
  s.Window->ProgressChanged(
      TXNotification<TXCustomAspect>::Make(plat::New<TXProgressChangedAspect>(permille)).Get());
}

// The size the page leaves the window at; the work pages with a list are
// shown larger, as a user who maximised the window would see them.
plat::TCustomForm* Sized(TSceneWindow& s, int width = 0, int height = 0) {
  if (width) {
    s.Window->SetWindowState(plat::TWindowState::wsNormal);
    s.Window->SetClientSize(width, height);
  }
  return s.Window;
}

// --- The drives: the made-up machine's card, stick and system disk, read
// through a layer of the scene's own so that no real device is opened.

void ShowDrives(TSceneWindow& s) {
  static plat::test::TFakeDeviceLayer devices;
  for (const auto& v : SampleVolumes()) devices.AddDevice(v.Path, std::vector<uint8_t>(4096));
  TScopedVolumes volumes(SampleVolumes());
  plat::TScopedDeviceLayer layer(devices);
  s.Disk->RefreshDrivesBtnClick(s.Disk->RefreshDrivesBtn);
}

// --- The disk image being written.

void LogLines(TSceneWindow& s, const std::vector<std::string>& lines) {
  plat::Owned<TXObservable> log(plat::New<TXObservable>());
  s.ImageFile->ObserveLog(log.get());
  for (const auto& text : lines)
    log->NotifyObservers(TXNotification<TXLogStringAspect>::Make(plat::New<TXLogStringAspect>(text)));
  s.ImageFile->ObserveLog(nullptr);
}

const std::vector<std::string> kCopyLines = {
    "Creating the disk image file /home/anna/Pictures/card-2026-12-17.bin",
    "Unreadable cluster, written as zeros: 1874",
    "Unreadable clusters, written as zeros: 2210-2213",
};

// --- Found files: holiday photos drawn in code and kept as JPEGs on the
// scene's medium, their thumbnails taken as the scan takes them, then
// videos, a song and a file of no known kind.

struct TRgb {
  double R, G, B;
};

TRgb Mix(TRgb a, TRgb b, double t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

// A landscape: a sky fading to the horizon, a sun, far hills and near
// ground, each picture in its own light.
plat::test::Bytes HolidayPhoto(int width, int height, int look) {
  struct TLook {
    TRgb SkyTop, SkyLow, Sun, Far, Near;
    double Horizon;
  };
  static const TLook looks[] = {
      {{40, 110, 200}, {170, 210, 240}, {255, 250, 220}, {90, 130, 160}, {70, 150, 60}, 0.58},
      {{60, 40, 110}, {250, 150, 80}, {255, 220, 120}, {110, 60, 90}, {40, 50, 60}, 0.62},
      {{30, 130, 210}, {200, 230, 250}, {255, 255, 235}, {230, 235, 245}, {20, 110, 160}, 0.52},
      {{90, 120, 150}, {200, 200, 195}, {240, 240, 230}, {120, 110, 100}, {170, 110, 40}, 0.6},
      {{20, 80, 170}, {140, 190, 235}, {255, 245, 200}, {60, 110, 80}, {210, 190, 140}, 0.66},
  };
  const TLook& l = looks[look % 5];
  plat::Owned<plat::TBitmap> bitmap = plat::test::MakeBitmap(width, height, plat::clBlack);
  const double sun_x = width * (0.25 + 0.12 * (look % 4)), sun_y = height * l.Horizon * 0.45;
  const double sun_r = std::min(width, height) * 0.07;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap->ScanLine(y));
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width;
      const double far = height * (l.Horizon - 0.12 + 0.06 * std::sin(u * 7.0 + look));
      const double near = height * (l.Horizon + 0.05 * std::sin(u * 4.0 + 2.0 * look));
      TRgb c;
      if (y < far) {
        c = Mix(l.SkyTop, l.SkyLow, std::min(1.0, y / (height * l.Horizon)));
        const double d = std::hypot(x - sun_x, y - sun_y) / sun_r;
        if (d < 1.0)
          c = l.Sun;
        else if (d < 2.5)
          c = Mix(l.Sun, c, (d - 1.0) / 1.5);
      } else if (y < near) {
        c = Mix(l.Far, l.SkyLow, 0.25 * (near - y) / std::max(1.0, near - far));
      } else {
        c = Mix(l.Near, {0, 0, 0}, 0.35 * (y - near) / std::max(1.0, height - near));
      }
      row[x] = 0xFF000000u | (uint32_t(c.R) << 16) | (uint32_t(c.G) << 8) | uint32_t(c.B);
    }
  }
  plat::TMemoryStream out;
  plat::EncodeJPEG(*bitmap, 85, out);
  return out.Bytes();
}

TXDRFileItem* AddFound(TSceneWindow& s, const std::string& name, int64_t size) {
  TXDRFileItem* file = s.Program->Data().Files->Add();
  file->Name = name;
  file->Extension = name.substr(name.rfind('.'));
  file->Blocks()->AddBlock(s.Program->Source->Size(), size);
  file->Created = plat::EncodeDateTime(2026, 7, 4, 9, 12 + int(s.Program->Data().Files->Count()), 30, 0);
  return file;
}

TXDRFileItem* AddPhoto(TSceneWindow& s, const std::string& name, int width, int height, int look) {
  const plat::test::Bytes jpeg = HolidayPhoto(width, height, look);
  TXDRFileItem* file = AddFound(s, name, int64_t(jpeg.size()));
  plat::TMemoryStream& source = *s.Program->Source;
  source.SetPosition(source.Size());
  source.Write(jpeg.data(), int64_t(jpeg.size()));
  plat::Owned<TXDRScanFormat> format = ScanFormatClassByExtension(".jpg")->Create();
  XDR::Gears::Work::TakeThumbnail(*format, *file, source);
  return file;
}

// What a scan finds, told to the list one by one as the view gear tells it.
void FindFiles(TSceneWindow& s, bool whole_card) {
  const int photos = whole_card ? 10 : 6;
  for (int i = 0; i < photos; ++i) {
    const bool portrait = i % 3 == 2;
    AddPhoto(s, fmt::format("IMG_{:04}.JPG", 4711 + i), portrait ? 480 : 640, portrait ? 640 : 480, i);
  }
  AddFound(s, "MVI_4721.AVI", 48234112);
  if (whole_card) {
    AddFound(s, "000017.mov", 9876543)->Selected = false;
    AddFound(s, "VOICE001.MP3", 1234567);
    AddFound(s, "FILE0003.XYZ", 2048)->Selected = false;
  }
  TXDRFileCollection& files = *s.Program->Data().Files;
  for (int i = 0; i < files.Count(); ++i)
    s.Images->OnAddFile(
        TXNotification<TXCustomAspect>::Make(plat::New<TXDRAddFileAspect>(files.Items(i))).Get());
}

TSceneWindow last;

// --- The pages, in the order the wizard goes through them.

plat::TCustomForm* Welcome() {
  TSceneWindow s = BuildWindow();
  return Sized(s);
}

plat::TCustomForm* Action() {
  TSceneWindow s = BuildWindow();
  s.Program->Data().Mode = 1;
  s.Program->Gear->GoTo(wpAction);
  return Sized(s);
}

plat::TCustomForm* Disk(TXVLMPageID page) {
  TSceneWindow s = BuildWindow();
  s.Program->Data().Mode = page == wpDisk ? 0 : 1;
  if (page != wpDisk) s.Program->Gear->GoTo(wpAction);
  s.Program->Gear->GoTo(page);
  ShowDrives(s);
  return Sized(s);
}

plat::TCustomForm* ImageFile(bool done) {
  TSceneWindow s = BuildWindow();
  TXDRDataGear& data = s.Program->Data();
  data.Mode = 1;
  data.SourceKind = 1;
  data.ImageFile = "/home/anna/Pictures/card-2026-12-17.bin";
  s.Program->Gear->GoTo(wpImageFile);
  std::vector<std::string> lines = kCopyLines;
  if (done) {
    lines.push_back("Unreadable clusters, written as zeros: 5120-5129");
    lines.push_back("The disk image file is complete.");
    s.Program->Gear->GoTo(wpImageFileFinish);
  } else {
    Progress(s, 430);
  }
  LogLines(s, lines);
  return Sized(s);
}

plat::TCustomForm* FileTypes() {
  TSceneWindow s = BuildWindow();
  TXDRDataGear& data = s.Program->Data();
  data.Mode = 1;
  TXDRFileTypes* types = s.Program->Ini()->FileTypes();
  types->_png = true;
  types->_3gp = true;
  types->_wav = true;
  s.Program->Gear->GoTo(wpDisk);
  s.Program->Gear->GoTo(wpFileTypes);
  return Sized(s);
}

plat::TCustomForm* Scanning() {
  TSceneWindow s = BuildWindow();
  s.Program->Gear->GoTo(wpDisk);
  s.Program->Gear->GoTo(wpScanning);
  FindFiles(s, false);
  Progress(s, 380);
  return Sized(s, 1000, 640);
}

plat::TCustomForm* Results() {
  TSceneWindow s = BuildWindow();
  s.Program->Gear->GoTo(wpDisk);
  s.Program->Gear->GoTo(wpScanning);
  FindFiles(s, true);
  Progress(s, 1000);
  s.Program->Gear->GoTo(wpImages);
  last = s;
  return Sized(s, 1100, 760);
}

plat::TCustomForm* Restoring() {
  TSceneWindow s = BuildWindow();
  TXDRDataGear& data = s.Program->Data();
  data.TargetFolder = "/media/anna/BACKUP/Recovered photos";
  s.Program->Gear->GoTo(wpScanning);
  FindFiles(s, true);
  s.Program->Gear->GoTo(wpImages);
  s.Program->Gear->GoTo(wpRestoring);
  Progress(s, 620);
  return Sized(s);
}

plat::TCustomForm* Finish() {
  TSceneWindow s = BuildWindow();
  s.Program->Data().TargetFolder = "/media/anna/BACKUP/Recovered photos";
  s.Program->Gear->GoTo(wpFinish);
  return Sized(s);
}

using plat::testing::TSceneRegistrar;
const TSceneRegistrar welcome("wizard_window_welcome", Welcome);
const TSceneRegistrar action("wizard_window_action", Action);
const TSceneRegistrar disk("wizard_window_disk", [] { return Disk(wpDisk); });
const TSceneRegistrar image_file_disk("wizard_window_image_file_disk", [] { return Disk(wpImageFileDisk); });
const TSceneRegistrar image_file("wizard_window_image_file", [] { return ImageFile(false); });
const TSceneRegistrar image_file_finish("wizard_window_image_file_finish", [] { return ImageFile(true); });
const TSceneRegistrar file_types("wizard_window_file_types", FileTypes);
const TSceneRegistrar scanning("wizard_window_scanning", Scanning);
// A photo selected, so that the preview shows it.
const TSceneRegistrar results("wizard_window_results", Results, [](plat::TCustomForm&) {
  last.Images->RecoveredList->Items(1)->SetSelected(true);
});
const TSceneRegistrar restoring("wizard_window_restoring", Restoring);
const TSceneRegistrar finish("wizard_window_finish", Finish);

}  // namespace

void LinkWindowScenes() {}

}  // namespace wizard::testing
