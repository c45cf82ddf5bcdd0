/*
 * Starts and stops the framework units around each test, swaps the drive list's source of volumes,
 * and records notifications. The volume listers take no arguments, so what they return is kept in
 * file-level variables that the scoped classes fill. Two live objects of one scoped class would
 * therefore share the same data.
 */
#include "wizard/testing/page_fixture.h"

#include "core/core_app.h"
#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "platform/testing/gui_application.h"
#include "platform/testing/gui_testing.h"
#include "ui/image_skin.h"
#include "ui/message_dialog.h"
#include "wizard/drive_combo_box.h"

namespace wizard::testing {

void TDialogUnitsTest::SetUp() {
  TWithStyleSkins::SetUp();
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  XPulse::Skin::InitializeImageSkinUnit();
  XPulse::Skin::InitializeSkinWinDataUnit();
  XForms::InitializeMessageDialogUnit();
}

// Undoes SetUp in reverse, so each unit is finalised while those started before it are still up.
void TDialogUnitsTest::TearDown() {
  XForms::FinalizeMessageDialogUnit();
  XPulse::Skin::FinalizeSkinWinDataUnit();
  XPulse::Skin::FinalizeImageSkinUnit();
  XPulse::Lg::FinalizeUnit();
  plat::testing::ResetApplication();
  TWithStyleSkins::TearDown();
}
namespace {

std::vector<plat::TVolumeEntry> current;
std::vector<plat::TVolumeEntry> Current() { return current; }

plat::TVolumeRoots machine_roots;
std::vector<plat::TVolumeEntry> MachineVolumes() { return plat::ListVolumes(machine_roots); }

plat::TVolumeEntry Volume(const std::string& name, plat::TVolumeKind kind, int64_t size,
                          const std::string& label, const std::string& mount) {
  plat::TVolumeEntry v;
  v.Name = name;
  v.Path = "/dev/" + name;
  v.Kind = kind;
  v.Size = size;
  v.Label = label;
  v.MountPoint = mount;
  return v;
}

}  // namespace

void TPageTest::SetUp() {
  plat::test::EnsureGuiApplication();
  XPulse::Lg::InitializeUnit();
  XCore::App::CreateCoreApp();
  form_.reset(plat::New<plat::TForm>(nullptr));
}

void TPageTest::TearDown() {
  form_.reset();
  // A closed modal form (the help viewer) is freed by a posted message: let
  // it go while the engine its controls report to still lives.
  plat::Application().ProcessMessages();
  XCore::App::FreeCoreApp();
  XPulse::Lg::FinalizeUnit();
}

std::vector<plat::TVolumeEntry> SampleVolumes() {
  using K = plat::TVolumeKind;
  // The sizes come to 7.4 GiB, about 14.45 GiB, 512 MiB and 238 GiB. The card has a label but no
  // mount point, the stick the reverse. SceneDevices looks for the name "sdb1" to choose the card
  // that answers no size.
  return {Volume("sdb1", K::Removable, 7945689497LL, "TESTCARD", ""),
          Volume("sdc1", K::Removable, 15518924800LL, "", "/media/stick"),
          Volume("sda1", K::Fixed, 536870912LL, "EFI", "/boot/efi"),
          Volume("sda2", K::Fixed, 255550554112LL, "", "/")};
}

TScopedVolumes::TScopedVolumes(std::vector<plat::TVolumeEntry> volumes) {
  // Filled before the lister is set, and cleared only after it is unset, so Current is never
  // installed over an outdated list.
  current = std::move(volumes);
  TXDriveComboBox::SetVolumeLister(&Current);
}

TScopedVolumes::~TScopedVolumes() {
  TXDriveComboBox::SetVolumeLister(nullptr);
  current.clear();
}

TScopedMachineVolumes::TScopedMachineVolumes(const plat::TVolumeRoots& roots) {
  // Copied because MachineVolumes reads the roots at each later call, when the caller's object may
  // be gone.
  machine_roots = roots;
  TXDriveComboBox::SetVolumeLister(&MachineVolumes);
}

TScopedMachineVolumes::~TScopedMachineVolumes() { TXDriveComboBox::SetVolumeLister(nullptr); }

TAspectRecorder::TAspectRecorder(IXObservable* observable) : observable_(observable) {
  observable->SubscribeAll(TXObserverMethod::Of<&TAspectRecorder::Seen>(this));
}

TAspectRecorder::~TAspectRecorder() {
  // The callback is identified by method and object, so this must match the pair given to
  // SubscribeAll. The observable has to outlive the recorder, as it is used here.
  observable_->UnsubscribeCallback(TXObserverMethod::Of<&TAspectRecorder::Seen>(this));
}

void TAspectRecorder::Seen(IXNotification* notification) {
  // Holding a reference keeps the notification after the announcing call returns; the raw pointers
  // from Of rely on it until Clear or destruction.
  seen_.push_back(TXNotificationRef(notification));
}

}  // namespace wizard::testing
