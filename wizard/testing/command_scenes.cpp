/*
 * Registers five message boxes as named scenes. Each registrar holds a name and a function that
 * builds the form when called; these functions hand a text source and an icon to Message, which
 * loads the English pack, fills the dialog arguments and returns the form.
 */
#include "wizard/testing/command_scenes.h"

#include <functional>
#include <string>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "platform/testing/scenes.h"
#include "ui/command_rows.h"
#include "ui/testing/message_dialog_scenes.h"
#include "wizard/wizard_commands.h"

namespace wizard::testing {
namespace {

// The dialog as the command shows it, its text in English.
plat::TCustomForm* Message(const std::function<std::string()>& text, int icon) {
  XPulse::Lg::InitializeUnit();
  XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                               XPulse::Lg::kEmbeddedAppVer);
  XForms::TXMessageDialogArgs args;
  // The text comes as a function so that it is produced only after the pack is loaded; a ready
  // string would be made in whatever language stood before.
  args.Text = text();
  args.Caption = "Keldane";
  args.Icon.number = icon;
  args.RowClass = &TXCmdOK::StaticClass();
  return ui::testing::BuildMessageScene(args);
}

const plat::testing::TSceneRegistrar not_enough_space("wizard_message_not_enough_space", [] {
  return Message([] { return XDR::View::NotEnoughSpaceText("/media/anna/BACKUP"); }, kXIconWarning);
});

const plat::testing::TSceneRegistrar same_drive("wizard_message_same_drive", [] {
  return Message(XDR::View::SameDriveText, kXIconWarning);
});

const plat::testing::TSceneRegistrar folder_not_created("wizard_message_folder_not_created", [] {
  return Message(
      [] { return XDR::View::FolderNotCreatedText("/media/anna/CARD/notes.txt/Restored"); },
      kXIconWarning);
});

const plat::testing::TSceneRegistrar disconnected("wizard_message_disconnected", [] {
  return Message(XDR::View::DiskDisconnectedText, kXIconError);
});

const plat::testing::TSceneRegistrar access_refused("wizard_message_access_refused", [] {
  return Message([] { return XDR::View::DeviceAccessRefusedText("/dev/sdb"); }, kXIconWarning);
});

}  // namespace

// The body is empty because the call alone makes the linker take this object file out of a static
// library, and with it the registrars above.
void LinkCommandScenes() {}

}  // namespace wizard::testing
