/*
 * Registers two scenes: the folder chooser opened on a sample tree made on disk, and a form with a
 * marquee bar above an ordinary one. Each builder returns a form that owns its parts, the sample
 * tree included. The marquee scene also has a second function, which gets the built form and moves
 * the bar on by hand.
 */
#include "ui/testing/folder_scenes.h"

#include <filesystem>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "platform/testing/scenes.h"
#include "ui/folder_dialog.h"
#include "ui/indicators.h"

namespace ui::testing {
namespace {

// A small tree of folders for the chooser to show, removed with the form.
class SampleTree : public plat::TComponent {
  PLAT_CLASS(SampleTree, plat::TComponent)

 public:
  void Construct() override {
    plat::TComponent::Construct();
    // A unique name keeps runs at the same time from sharing, and then removing, one tree.
    Root = plat::CreateUniqueFolder(
        (std::filesystem::temp_directory_path() / "corvane_folders_").string());
    for (const char* sub : {"Card backup", "Card backup/DCIM", "Card backup/DCIM/100CANON",
                            "Card backup/MUSIC", "Recovered", "Recovered/Holiday 2024", ".cache"})
      std::filesystem::create_directories(std::filesystem::path(Root) / sub);
  }
  ~SampleTree() override {
    std::error_code ec;
    // The form with an error code doesn't throw on a failed removal, which in a destructor would
    // end the program. An empty Root means that no folder was made.
    if (!Root.empty()) std::filesystem::remove_all(Root, ec);
  }
  std::string Root;
};

const plat::testing::TSceneRegistrar chooser("folder_chooser", [] {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  auto* form = plat::New<TXFolderFrm>(nullptr);
  auto* tree = plat::New<SampleTree>(form);
  // Lives only until this function returns, so the form has to take what it needs in ReadOptions.
  TXFolderDialogOptions options;
  options.Title = "Choose a folder";
  options.Instruction = "Restore the found files to:";
  form->ReadOptions(&options);
  form->HandleNeeded();
  form->FolderTreeView->SetPath(tree->Root + "/Recovered/Holiday 2024");
  return form;
});

// The marquee chunk a few steps into the bar, as the user sees it moving.
const plat::testing::TSceneRegistrar marquee(
    "marquee_bar",
    [] {
      // Comes before the bars are made, so that the marquee's style hook is there for them.
      XPulse::VCL::Indicators::InitializeUnit();
      auto* form = plat::New<plat::TForm>(nullptr);
      form->SetClientSize(320, 110);
      form->SetCaption("Preparing the scan");
      auto add = [form](const std::string& text, int top, bool marquee) {
        auto* label = plat::New<plat::TLabel>(form);
        label->SetParent(form);
        label->SetBounds(16, top, 288, 15);
        label->SetCaption(text);
        auto* bar = plat::New<TXProgressBar>(form);
        bar->SetParent(form);
        bar->SetBounds(16, top + 20, 288, 19);
        bar->SetPosition(40);
        // Both bars get position 40; only the style makes the first one a marquee.
        if (marquee) bar->SetStyle(plat::TProgressBarStyle::pbstMarquee);
      };
      add("Reading the card's layout...", 10, true);
      add("Scanned 40 %", 58, false);
      return form;
    },
    [](plat::TCustomForm& form) {
      // Steps the hook directly instead of waiting for a timer, so the chunk stands at the same
      // place in each run. Labels, and bars without this hook, are passed over by the casts.
      for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* bar = dynamic_cast<TXProgressBar*>(form.Controls(i)))
          if (auto* hook = dynamic_cast<TXProgressBarStyleHook*>(bar->StyleHook()))
            for (int step = 0; step < 4; ++step) hook->Tick(nullptr);
    });

}  // namespace

// Empty, but a call to it makes the linker take in this object file with its static registrars.
void LinkFolderScenes() {}

}  // namespace ui::testing
