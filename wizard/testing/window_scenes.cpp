#include "wizard/testing/window_scenes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/core_app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/jpeg.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/gui_testing.h"
#include "platform/testing/media_builders.h"
#include "platform/testing/scenes.h"
#include "recovery/recovery_settings.h"
#include "recovery/work_gear.h"
#include "ui/control_skin.h"
#include "ui/generic_dialogs.h"
#include "ui/shared_fonts.h"
#include "wizard/disk_page.h"
#include "wizard/images_page.h"
#include "wizard/keldane_module.h"
#include "wizard/main_window.h"
#include "wizard/page_assembly.h"
#include "wizard/page_states.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/testing/page_scenes.h"
#include "wizard/view_gear.h"

namespace wizard::testing {
namespace {

constexpr const char* kTitle = "Corvane Velmora";

// What the program keeps beside its window: the settings, the skin with the
// command row's composition, and the engine whose view gear builds the
// wizard; the medium the found files come from. Given to the window once
// it is built, so that the window frees it once its own controls have gone:
// the engine then frees the frames and the main dialog.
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
    skin_->ComposeMethods()->Add("Main", &ComposeMainWindow);
    Source = plat::MakeOwned<plat::TMemoryStream>();
  }
  void BeforeDestruction() override {
    engine_.reset();
    plat::TComponent::BeforeDestruction();
  }

  // The wizard built and on its first page. The work is not plugged in:
  // entering a work page starts nothing, and the scene tells what the work
  // would tell.
  void Start() {
    engine_.reset(
        CreateVLMWizardEngine(plat::IRef<IXDRIni>(ini_.get()), plat::IRef<IXDRSkin>(skin_.get())));
    // Bound as the engine subscribed it, so that it names the same method.
    TXDREngine* engine = engine_.get();
    engine_->ViewGear()->UnsubscribeCallback(TXObserverMethod::Of<&TXDREngine::OnAction>(engine));
  }

  TXVLMWizardEngine* Engine() const { return engine_.get(); }
  TXVLMViewGear& View() const { return *engine_->WizardViewGear(); }
  TXVLMWizardPageGear& Gear() const { return *View().PageGear; }
  TXDRDataGear& Data() const { return *engine_->DataGear(); }
  TXVLMIni* Ini() const { return ini_.get(); }

  plat::Owned<plat::TMemoryStream> Source;

 private:
  plat::Owned<TXVLMIni> ini_;
  plat::Owned<TXDovaVLMSkinData> skin_;
  plat::Owned<TXVLMWizardEngine> engine_;
};

// The frame a page shows.
template <class T>
T* FrameOf(TSceneProgram& program, TXVLMPageID page) {
  return wizard::FrameOf<T>(program.Gear(), page);
}

// The pages the window scenes built so far have ended on.
std::set<TXVLMPageID>& shown_pages() {
  static std::set<TXVLMPageID> pages;
  return pages;
}

// The engine's progress, as the work tells it.
void Progress(TSceneProgram& program, int permille) {
  program.View().NotifyObservers(
      TXNotification<TXCustomAspect>::Make(plat::New<TXProgressChangedAspect>(permille)));
}

// The machine's card, stick and system disk; the disk page lists them when
// the wizard is built and again on Refresh Drives.
struct TSceneMachine {
  TSceneMachine() : volumes(SampleVolumes()), layer(SceneDevices()) {}
  TScopedVolumes volumes;
  plat::TScopedDeviceLayer layer;
};

// Builds the wizard, runs the scene's steps on it, and gives the window at
// the client size (0: as the pages left it).
plat::TCustomForm* WindowScene(const std::function<void(TSceneProgram&)>& steps, int width = 0,
                               int height = 0) {
  EnsureSceneUnits();
  plat::Application().SetTitle(kTitle);
  TSceneMachine machine;
  auto* program = plat::New<TSceneProgram>(nullptr);
  program->Start();
  TXVLMFrm* window = program->View().Form;
  window->InsertComponent(program);
  steps(*program);
  if (auto* page = program->Gear().Current()) shown_pages().insert(page->PageID);
  if (width) {
    window->SetWindowState(plat::TWindowState::wsNormal);
    window->SetClientSize(width, height);
  }
  return window;
}

// --- The disk image being written.

void LogLines(TSceneProgram& program, const std::vector<std::string>& lines) {
  for (const auto& text : lines)
    program.View().NotifyObservers(
        TXNotification<TXCustomAspect>::Make(plat::New<TXLogStringAspect>(text)));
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

TXDRFileItem* AddFound(TSceneProgram& program, const std::string& name, int64_t size) {
  return AddFoundFile(*program.Data().Files, *program.Source, name, size);
}

TXDRFileItem* AddPhoto(TSceneProgram& program, const std::string& name, int width, int height,
                       int look) {
  return AddFoundPhoto(*program.Data().Files, *program.Source, name,
                       HolidayPhoto(width, height, look));
}

// What a scan finds, told as the work tells it, the preview reading the
// scene's medium.
void FindFiles(TSceneProgram& program, bool whole_card) {
  FrameOf<TXDRImagesFrm>(program, wpImages)->SetPreviewSource(program.Source.get());
  const int photos = whole_card ? 10 : 6;
  for (int i = 0; i < photos; ++i) {
    const bool portrait = i % 3 == 2;
    AddPhoto(program, fmt::format("IMG_{:04}.JPG", 4711 + i), portrait ? 480 : 640,
             portrait ? 640 : 480, i);
  }
  AddFound(program, "MVI_4721.AVI", 48234112);
  if (whole_card) {
    AddFound(program, "000017.mov", 9876543)->Selected = false;
    AddFound(program, "VOICE001.MP3", 1234567);
    AddFound(program, "FILE0003.XYZ", 2048)->Selected = false;
  }
  TXDRFileCollection& files = *program.Data().Files;
  for (int i = 0; i < files.Count(); ++i)
    program.View().NotifyObservers(
        TXNotification<TXCustomAspect>::Make(plat::New<TXDRAddFileAspect>(files.Items(i))));
}

// --- The pages, in the order the wizard goes through them.

const std::string kRestoreFolder = "/media/anna/BACKUP/Recovered photos";

void ToDisk(TSceneProgram& program, TXVLMPageID page) {
  program.Data().Mode = page == wpDisk ? 0 : 1;
  if (page != wpDisk) program.Gear().GoTo(wpAction);
  program.Gear().GoTo(page);
  auto* disk = FrameOf<TXDRDiskFrm>(program, page);
  disk->RefreshDrivesBtnClick(disk->RefreshDrivesBtn);
  plat::testing::PumpUntil([&] { return !disk->Probing(); });
}

void ToImageFile(TSceneProgram& program, bool done) {
  TXDRDataGear& data = program.Data();
  data.Mode = 1;
  data.SourceKind = 1;
  data.ImageFile = "/home/anna/Pictures/card-2026-12-17.bin";
  program.Gear().GoTo(wpImageFile);
  Progress(program, done ? 1000 : 430);
  std::vector<std::string> lines = kCopyLines;
  if (done) {
    lines.push_back("Unreadable clusters, written as zeros: 5120-5129");
    lines.push_back("The disk image file is complete.");
  }
  LogLines(program, lines);
  if (done) program.Gear().GoTo(wpImageFileFinish);
}

void ToFileTypes(TSceneProgram& program) {
  program.Data().Mode = 1;
  TXDRFileTypes* types = program.Ini()->FileTypes();
  types->_png = true;
  types->_3gp = true;
  types->_wav = true;
  program.Gear().GoTo(wpAction);
  program.Gear().GoTo(wpDisk);
  program.Gear().GoTo(wpFileTypes);
}

void ToScanning(TSceneProgram& program, bool whole_card) {
  program.Gear().GoTo(wpDisk);
  program.Gear().GoTo(wpScanning);
  FindFiles(program, whole_card);
  Progress(program, whole_card ? 1000 : 380);
}

TXDRImagesFrm* results_page = nullptr;

void ToResults(TSceneProgram& program) {
  ToScanning(program, true);
  program.Gear().GoTo(wpImages);
  results_page = FrameOf<TXDRImagesFrm>(program, wpImages);
}

void ToRestoring(TSceneProgram& program) {
  ToResults(program);
  program.Data().TargetFolder = kRestoreFolder;
  program.Gear().GoTo(wpRestoring);
  Progress(program, 0);
  Progress(program, 620);
}

void ToFinish(TSceneProgram& program) {
  ToRestoring(program);
  Progress(program, 1000);
  program.Gear().GoTo(wpFinish);
}

using plat::testing::TSceneRegistrar;
const TSceneRegistrar window_welcome("wizard_window_welcome",
                                     [] { return WindowScene([](TSceneProgram&) {}); });
const TSceneRegistrar window_action("wizard_window_action", [] {
  return WindowScene([](TSceneProgram& p) {
    p.Data().Mode = 1;
    p.Gear().GoTo(wpAction);
  });
});
const TSceneRegistrar window_disk("wizard_window_disk", [] {
  return WindowScene([](TSceneProgram& p) { ToDisk(p, wpDisk); });
});
const TSceneRegistrar window_image_file_disk("wizard_window_image_file_disk", [] {
  return WindowScene([](TSceneProgram& p) { ToDisk(p, wpImageFileDisk); });
});
const TSceneRegistrar window_image_file("wizard_window_image_file", [] {
  return WindowScene([](TSceneProgram& p) { ToImageFile(p, false); });
});
const TSceneRegistrar window_image_file_finish("wizard_window_image_file_finish", [] {
  return WindowScene([](TSceneProgram& p) { ToImageFile(p, true); });
});
const TSceneRegistrar window_file_types("wizard_window_file_types",
                                        [] { return WindowScene(ToFileTypes); });
// The work pages with a list are shown larger, as the maximised window a
// scan leaves would show them.
const TSceneRegistrar window_scanning("wizard_window_scanning", [] {
  return WindowScene([](TSceneProgram& p) { ToScanning(p, false); }, 1000, 640);
});
// A photo selected, so that the preview shows it.
const TSceneRegistrar window_results(
    "wizard_window_results", [] { return WindowScene(ToResults, 1100, 760); },
    [](plat::TCustomForm&) { results_page->RecoveredList->Items(1)->SetSelected(true); });
// Maximised, as the scan leaves the window: on a desktop (scripts/screenshots
// --desktop) the window manager gives it the whole screen.
const TSceneRegistrar window_results_maximised(
    "wizard_window_results_maximised", [] { return WindowScene(ToResults); },
    [](plat::TCustomForm& form) {
      // The scene's window is not the program's main form, which the
      // scanning page maximises: it is maximised here.
      form.SetWindowState(plat::TWindowState::wsMaximized);
      results_page->RecoveredList->Items(1)->SetSelected(true);
    });
const TSceneRegistrar window_restoring("wizard_window_restoring",
                                       [] { return WindowScene(ToRestoring); });
const TSceneRegistrar window_finish("wizard_window_finish", [] { return WindowScene(ToFinish); });

}  // namespace

void LinkWindowScenes() {}

std::set<TXVLMPageID> WindowScenePages() { return shown_pages(); }

}  // namespace wizard::testing
