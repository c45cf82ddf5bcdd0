/*
 * Registers two pictures of the uninstaller's message boxes, using the same text functions, icons,
 * buttons and defaults as the real run. Nothing is uninstalled: title, folder and file are fixed
 * samples.
 */
#include "installer/testing/uninstall_scenes.h"

#include "core/language_table.h"
#include "core/string_utils.h"
#include "installer/installer_texts.h"
#include "installer/uninstall_program.h"
#include "platform/testing/scenes.h"
#include "ui/command_rows.h"
#include "ui/testing/message_dialog_scenes.h"

namespace installer::testing {
namespace {

// The args keep only the address of `row`, so it must outlive them; the callers pass class objects
// from StaticClass().
XForms::TXMessageDialogArgs Message(const std::string& text, int icon, const plat::TClass& row,
                                    int default_tag) {
  XForms::TXMessageDialogArgs args;
  args.Text = text;
  args.Caption = "Keldane";
  args.Icon.number = icon;
  args.RowClass = &row;
  args.DefaultTag = default_tag;
  return args;
}

// The texts are formatted once the scene's form has loaded the English pack.
const plat::testing::TSceneRegistrar question("setup_uninstall_question", [] {
  TXWinForm* form = ui::testing::NewDialogForm();
  XForms::BuildMessageDialog(
      *form,
      Message(UninstallQuestion("Keldane"), kXIconQuestion, TXCmdYesNo::StaticClass(), plat::mrYes),
      nullptr);
  return form;
});

const plat::testing::TSceneRegistrar report("setup_uninstall_report", [] {
  TXWinForm* form = ui::testing::NewDialogForm();
  const std::string folder = "/home/ada/.local/share/corvane/Keldane/";
  // Two lines that stayed make this the partly-done text, and stay below the report's limit of 12,
  // so no line counting further ones appears.
  const std::string text = UninstallReport(
      "Keldane",
      {XCore::Strings::SafeFormat(XPulse::Lg::GetText(installer::kTxtStayHoldsFiles), {folder}),
       XCore::Strings::SafeFormat(XPulse::Lg::GetText(installer::kTxtStayRefused),
                                  {std::string("/home/ada/notes.txt")})});
  XForms::BuildMessageDialog(
      *form, Message(text, kXIconWarning, TXCmdOK::StaticClass(), plat::mrOk), nullptr);
  return form;
});

}  // namespace

// Empty on purpose: calling it makes a linker take this object from a static library, and with it
// the registrars above, which nothing else refers to.
void LinkUninstallScenes() {}

}  // namespace installer::testing
