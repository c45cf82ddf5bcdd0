/*
 * Puts the wizard's messages and questions through one message box hook, and its folder choice
 * through two commands run in turn. The other message helpers end in ask_user, so a missing hook
 * is dealt with there alone. failure_text only builds a string, which the caller shows.
 */
#include "wizard/page_dialogs.h"

#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/forms.h"
#include "ui/command_rows.h"
#include "ui/message_dialog.h"
#include "wizard/wizard_commands.h"

using XPulse::Lg::GetText;

namespace wizard {

int ask_user(const std::string& text, int icon, int default_tag, const plat::TClass& row_class) {
  if (!MessageBoxProc) return default_tag;
  return MessageBoxProc(text, "", TXMessageIcon{icon, {}}, default_tag, row_class);
}

void tell_user(const std::string& text, int icon) {
  ask_user(text, icon, plat::mrOk, TXCmdOK::StaticClass());
}

void warn_nothing_checked() { tell_user(GetText(kTextNothingChecked), kXIconWarning); }

bool ask_stop(const TXWizardText& question) {
  // Without a message box routine the default mrNo comes back, so the answer is false and the work
  // goes on.
  return ask_user(GetText(question), kXIconQuestion, plat::mrNo,
                  TXCmdStopContinue::StaticClass()) == plat::mrYes;
}

std::string failure_text(const TXErrorData& error, const TXDRDataGear* data) {
  std::string text;
  if (error.Code == errAccessDenied) {
    std::string device;
    // Kind 2 reads from an image file, so its name stands in for the disk path; without a data
    // gear the device stays empty.
    if (data) device = data->SourceKind == 2 ? data->ImageFile : data->GetDiskPath();
    text = XDR::View::DeviceAccessRefusedText(device);
  } else if (error.Code == errWrite) {
    // For a write error SubCode fills the message's number: 3 is inserted as "3".
    text =
        XCore::Strings::SafeFormat(GetText(kTextFilesNotWritten), {std::to_string(error.SubCode)});
  } else {
    text = GetText(kTextWorkFailed);
  }
  return text + "\n" + XCore::Strings::SafeFormat(GetText(kTextErrorDetails), {error.ToText()});
}

bool choose_restore_folder(TXDRDataGear& data) {
  TXDRSelectRestoreFolderCommand select;
  select.Execute();
  if (select.Folder.empty()) return false;
  // An image file source passes an empty disk path. TargetFolder is set only after the check
  // succeeds, so a refused folder leaves the earlier one in place.
  TXDRCheckDiskAndRestoreFolderCommand check(
      data.SourceKind == 2 ? std::string() : data.GetDiskPath(),
      static_cast<uint64_t>(data.Files->SelectedSize()), select.Folder);
  check.Execute();
  if (!check.Success) return false;
  data.TargetFolder = select.Folder;
  return true;
}

}  // namespace wizard
